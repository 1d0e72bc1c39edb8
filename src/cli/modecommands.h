#pragma once
// The board's modes: `mode get | set WORD` reads or writes the mode word,
// `system-mode NAME` switches the board's system mode. Their arguments are checked
// before the port opens.
#include "cli/cliargs.h"

#include <QTextStream>

int RunMode(const CliOptions& o, QTextStream& out, QTextStream& err);
int RunSystemMode(const CliOptions& o, QTextStream& out, QTextStream& err);
