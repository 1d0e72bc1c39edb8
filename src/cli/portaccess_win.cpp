/*
 * Asks the C runtime whether descriptor 2 is a character device.
 */
#include "cli/portaccess.h"

#include <io.h>

bool StderrIsTerminal() { return _isatty(2) != 0; }
