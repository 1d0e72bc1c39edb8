#pragma once
// Log lines that carry a secret value. The service menu's "WiFi AP Password" writes
// the access point's password into the log because the user asked to see it; the
// memo shows it, but a log saved to a file (which travels: mailed, attached to a
// report) shows "********" in its place. The station password never reaches the log.
#include <QString>

// logText with the value of every such line replaced by "********".
QString MaskSecretValues(const QString& logText);
