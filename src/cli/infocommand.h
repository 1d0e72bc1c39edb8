#pragma once
// `quenbo-cli info`: the board's identity (ROM version, model, board ID, MAC
// addresses), its chip details, mode word and interface.
#include "cli/cliargs.h"

#include <QTextStream>

int RunInfo(const CliOptions& o, QTextStream& out, QTextStream& err);
