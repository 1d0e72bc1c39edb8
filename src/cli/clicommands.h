#pragma once
// The quenbo-cli commands, one file (or close family) each; this is the dispatcher.
// Each command that talks to a board opens one connection (cliconnection.h),
// confirms the board with a read, then runs the board layer's own routines.
#include "cli/cliargs.h"

#include <QTextStream>

// Runs one parsed command line; out gets the results, err one line per error (and
// the decoded log with --verbose). Returns the exit code.
int RunCliCommand(const CliOptions& options, QTextStream& out, QTextStream& err);
