#pragma once
// The board configuration as a JSON document ("quenbo-board-config", version 1), the
// file format of read-config, diff and write-config (docs/config-format.md).
//
// Every field the board keeps travels, including the bits no named field owns: the
// mode word and the UART bytes are written whole ("modeWord", "uart.raw",
// "tcpip.flagsRaw") and the named fields on top of them decide their own bits, so an
// edited name wins and a file read from a board writes back exactly what it held.
#include "board/boardconfig.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

inline constexpr char ConfigFormatName[] = "quenbo-board-config";
inline constexpr int ConfigFormatVersion = 1;

// The document for a configuration; the station password only with withSecrets.
QJsonObject ConfigToJson(const BoardConfig& config, bool withSecrets);

// Where a backup came from, in its "origin" object: the board's ID and station MAC,
// the tool that wrote it and when. Shown before a file is loaded, never written to a
// board. Each field may be missing (a board whose MAC was not read, a hand-made file).
struct ConfigOrigin {
    QString BoardId;      // "5634"
    QString StationMac;   // "24-0A-C4-12-34-56"
    QString Tool;         // "Quenbo 1.0.0.0"
    QDateTime SavedAt;    // UTC; invalid when not given or not a date
    QJsonObject Json() const;
};

struct ConfigFile {
    ConfigFile() = default;
    ConfigFile(const BoardConfig& config, bool hasPassword, std::optional<ConfigOrigin> origin = std::nullopt)
        : Config(config), HasPassword(hasPassword), Origin(std::move(origin))
    {
    }
    BoardConfig Config;
    bool HasPassword = false;  // without one the board keeps its current password
    std::optional<ConfigOrigin> Origin;  // the file's "origin", when it has one
};

struct ConfigFileResult {
    std::optional<ConfigFile> File;
    QString Error;  // one line naming the field, when there is no file
};

// Reads and checks the whole document: format and version, unknown fields, types,
// ranges, addresses, MACs, and station texts that code page 932 cannot hold or that
// exceed the board's limits. Nothing is half-accepted: the first fault is the error.
ConfigFileResult ConfigFromJson(const QByteArray& document);

// One field that writing a file would change. The values are as the file format
// writes them (ports as numbers, the rest as plain text: the SSID without the quotes
// of its line); a secret has none.
struct ConfigChange {
    QString Field;      // "tcpip.boardPort"
    QString BoardText;  // "3335"
    QString FileText;   // "4001"
    QJsonValue Board;   // 3335
    QJsonValue File;    // 4001
    bool Secret = false;
    QString Line() const;      // "tcpip.boardPort: 3335 -> 4001"
    QJsonObject Json() const;  // {"field": "tcpip.boardPort", "board": 3335, "file": 4001}
};
QList<ConfigChange> ConfigChanges(const BoardConfig& board, const BoardConfig& target, ConfigGroups unknown = {});

// Field by field, what writing `target` over `board` changes: "tcpip.boardPort: 10777 -> 10778".
// The password is compared but never shown. Fields of the unknown groups (not read
// from the board) are left out: there is nothing to compare them with.
QStringList ConfigDifferences(const BoardConfig& board, const BoardConfig& target, ConfigGroups unknown = {});

// The TCP/IP mode flags by name, as the file writes them: {"lanServer": true, ...}.
QJsonObject TcpIpFlagsJson(uint8_t flags);

// Names of the interface values ("usb", "bluetooth", "ble", "wifi", "lan").
QString InterfaceName(int mode);
