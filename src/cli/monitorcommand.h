#pragma once
// `quenbo-cli monitor`: the decoded traffic until Ctrl+C, SIGTERM or --seconds, with
// --capture also written to a file, or with --tags the tags the reader reports,
// counted. Nothing is sent after the connection's read.
#include "cli/cliargs.h"

#include <QTextStream>

int RunMonitor(const CliOptions& o, QTextStream& out, QTextStream& err);
