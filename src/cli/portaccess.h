#pragma once
// Why the current user cannot open a serial port, in the command line's words. The
// inspection and the group to suggest are the window's (link/portaccess.h).
#include "link/portaccess.h"

#include <QString>

// "no such device", "permission denied: add yourself to the group ...", "busy: ...";
// empty when there is no problem.
QString PortAccessReason(const PortAccess& access);

// Empty when the device can be opened for reading and writing; otherwise the reason.
QString PortAccessHint(const QString& devicePath);

// Whether standard error is a terminal (progress lines only go there then).
bool StderrIsTerminal();
