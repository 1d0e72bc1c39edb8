#include "cli/portaccess.h"

#include <io.h>

// Windows grants serial ports to every user; a port in use shows when it is opened.
QString PortAccessHint(const QString&) { return QString(); }

bool StderrIsTerminal() { return _isatty(2) != 0; }
