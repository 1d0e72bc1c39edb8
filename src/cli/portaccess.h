#pragma once
// Why the current user may not be able to open a serial port, for the port list.
#include <QString>

// Empty when the device can be opened for reading and writing; otherwise one line
// naming the group that owns the device (on Linux usually "dialout").
QString PortAccessHint(const QString& devicePath);

// Whether standard error is a terminal (progress lines only go there then).
bool StderrIsTerminal();
