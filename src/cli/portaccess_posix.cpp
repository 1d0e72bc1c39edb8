/*
 * Tells whether descriptor 2 is a terminal, using POSIX isatty.
 */
#include "cli/portaccess.h"

#include <unistd.h>

bool StderrIsTerminal() { return ::isatty(2) != 0; }
