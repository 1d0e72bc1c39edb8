#pragma once
// Backups of the board's configuration on disk, in the format of configjson.h: the
// window's "保存" and "開く" and quenbo-cli's read-config, diff and write-config read
// and write them through these functions alone.
#include "board/configjson.h"

#include <QList>
#include <QString>
#include <optional>

// The largest configuration file read. A backup is about 1.5 KB (2 KB with station
// bytes in hex); 1 MiB leaves room for any hand edit and, as for the settings file,
// bounds what a runaway file or a link to an endless device can make the tool read.
constexpr qint64 MaxConfigFileBytes = 1024 * 1024;

// "PATH: not a regular file" when a backup may not be written at path: it exists and
// is a folder, a FIFO or a device (links followed). Such a path is never opened (a
// FIFO's open waits for a reader) nor replaced. Empty when the path may be written.
QString ConfigFileDestinationRefusal(const QString& path);

// Writes the configuration as it was read from the board: always as a new file beside
// the old one, put in its place when complete, so a reader who opened the old file
// keeps reading it whole (ConfigFileDestinationRefusal first; a link's file is the one
// replaced). The station password goes in only with withPassword, and then the file
// is its owner's alone from its first byte: it is created readable by its owner only
// (nothing is chmod'ed afterwards). Without the password the new file keeps the old
// one's permissions. A configuration with a group the board did not give is refused:
// the file would hold values nobody read.
// With an origin the file carries it ("origin": board ID, station MAC, tool, time).
// Returns the failure as "PATH: reason", or an empty text when the file was written.
QString WriteConfigFile(const QString& path, const BoardConfig& config, bool withPassword,
                        const std::optional<ConfigOrigin>& origin = std::nullopt);

// Reads and checks a configuration file; the error is "PATH: reason". A folder, FIFO
// or device, or a file over MaxConfigFileBytes, is refused before it is read.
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
