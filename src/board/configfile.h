#pragma once
// Backups of the board's configuration on disk, in the format of configjson.h: the
// window's "保存" and "開く" and quenbo-cli's read-config, diff and write-config read
// and write them through these functions alone.
#include "board/configjson.h"

#include <QList>
#include <QString>
#include <optional>

// Writes the configuration as it was read from the board. The station password goes
// in only with withPassword, and then the file is its owner's alone from its first
// byte: it is written as a new file created readable by its owner only and put in
// the place of any file of that name (a reader who opened the old file never sees the
// password; nothing is chmod'ed afterwards). A configuration with a group the board
// did not give is refused: the file would hold values nobody read.
// Returns the failure as "PATH: reason", or an empty text when the file was written.
QString WriteConfigFile(const QString& path, const BoardConfig& config, bool withPassword);

// Reads and checks a configuration file; the error is "PATH: reason".
ConfigFileResult ReadConfigFile(const QString& path);

struct ConfigFileComparison {
    std::optional<ConfigFile> File;
    QString Error;                // "PATH: reason", when there is no file
    QList<ConfigChange> Changes;  // what the file would change on the board
};

// Loads a file and lists, field by field, where it differs from the board's
// configuration. A file without a password keeps the board's, so the password is
// compared only when the file carries one (and then never shown). Groups the board
// did not give are left out: there is nothing to compare them with.
ConfigFileComparison CompareConfigFile(const QString& path, const BoardConfig& board);
