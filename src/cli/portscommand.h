#pragma once
// `quenbo-cli ports`: the serial ports with their USB details, and why this user
// cannot open one when that is known. Needs no board.
#include "cli/cliargs.h"

#include <QTextStream>

int RunPorts(const CliOptions& o, QTextStream& out, QTextStream& err);
