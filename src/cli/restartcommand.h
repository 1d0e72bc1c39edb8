#pragma once
// `quenbo-cli restart`: restarts the board and by default waits until the same board
// answers again, so that the next command of a script finds it up.
#include "cli/cliargs.h"

#include <QTextStream>

int RunRestart(const CliOptions& o, QTextStream& out, QTextStream& err);
