#pragma once
// The quenbo-cli commands. Each one opens the link, confirms the board with a read
// (the mode-word read: the window's connection probe writes the mode word and must
// never run from a read-only command), then runs the board layer's own routines.
#include "board/boardconfig.h"
#include "board/configrestore.h"
#include "board/configsave.h"
#include "cli/cliargs.h"
#include "board/configjson.h"

#include <QTextStream>

// Runs one parsed command line; out gets the results, err one line per error (and
// the decoded log with --verbose). Returns the exit code.
int RunCliCommand(const CliOptions& options, QTextStream& out, QTextStream& err);
