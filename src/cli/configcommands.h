#pragma once
// The configuration as a file: `read-config` writes the board's as a JSON document,
// `diff` compares a file with the board, `write-config` writes a file to the board
// with the window's save sequence (restart and read-back included).
#include "board/configfile.h"
#include "cli/cliargs.h"

#include <QTextStream>

#include <optional>

int RunReadConfig(const CliOptions& o, QTextStream& out, QTextStream& err);
// diff and write-config: the file is checked whole before the port opens.
int RunDiffOrWrite(const CliOptions& o, QTextStream& out, QTextStream& err);

// The configuration file at path, checked whole; nothing, with the error line
// written, when it cannot be used.
std::optional<ConfigFile> LoadConfigFile(const QString& path, QTextStream& err);
