#pragma once
// `quenbo-cli provision FILE -p A -p B ...`: write-config of one file on many boards
// at once, one child process of this program per board, then one report.
#include "cli/cliargs.h"

#include <QTextStream>

int RunProvision(const CliOptions& o, QTextStream& out, QTextStream& err);
