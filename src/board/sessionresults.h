#pragma once
// What the board session's operations give back, as values: the window shows them,
// the command line prints them, and resultlines.h turns them into the log's lines.
#include "board/boardconfig.h"
#include "board/configsave.h"
#include "board/startupread.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The board's identity and addresses as it sent them; a query that failed leaves
// its field empty (nullopt).
struct BoardIdentity {
    std::optional<QString> RomVersion;      // "1.0.3"
    std::optional<QString> ModelName;
    std::optional<QString> StationMac;      // "24-0A-C4-12-34-56"
    std::optional<QString> BoardId;         // "5634": the station MAC's last two bytes
    std::optional<QString> AccessPointMac;
    std::optional<QString> BluetoothMac;
    std::optional<QString> EthernetMac;
};

// The ESP32's chip facts, each as the board sent it.
struct ChipInfo {
    std::optional<uint32_t> Revision;
    std::optional<uint32_t> CpuMHz;
    std::optional<uint32_t> FlashBytes;
    std::optional<uint32_t> FlashHz;

    // The fact of an ESP_INFO_CMD chip item (ESP32_ChipRevision .. ESP32_FlashFrequency).
    std::optional<uint32_t>& Item(int item);
    const std::optional<uint32_t>& Item(int item) const;
};

// The board a read with the identity found, against the one an earlier read of the
// session identified by its station MAC (the ID and the MAC the window shows).
enum class BoardMatch {
    FirstKnown,   // no earlier read gave a station MAC: nothing to compare with
    Same,         // the same station MAC
    Other,        // another station MAC: another board answers on this port
    Unconfirmed,  // a board was known, and this read did not get the station MAC
};

// The read at start-up or on "ボードから再読込": what came and what did not.
struct BoardReadResult {
    StartupOutcome Outcome = StartupOutcome::NoModeWord;
    BoardIdentity Identity;  // empty for a reload (the identity is read once)
    BoardMatch Match = BoardMatch::FirstKnown;
    // The station MAC the earlier board had (for Same, Other and Unconfirmed).
    std::optional<QString> StationMacBefore;
    ConfigGroups Read;
    ConfigGroups NotRead() const { return AllConfigGroups & ~Read; }
    bool HasModeWord() const { return Read.testFlag(ConfigGroup::ModeWord); }
};

// What one query of the service menu gave: the lines the log got for it (its answer,
// or "NG"), and whether the board answered.
struct QueryAnswer {
    bool Answered = false;
    QStringList Lines;
};

// The single queries of the service menu, each one exchange whose answer goes to the
// log.
enum class ServiceQuery {
    RomVersion,     // RD_VERSION2
    ModelName,      // RD_MODELNAME2
    RwRomVersion,   // MnGetRomVer: the reader/writer's own version
    RwModelName,    // MnGetModelName
    MacAddress,     // MACAddress1
    ChipId,         // ChipID1
    ApriTitle,      // APRITITLE1
    IpAddress,      // IPAddress1
    ApPassword,     // WiFiAPPassword1
    SsidList,       // WiFiSSID1
    ModeInfo,       // MnModeInfo
    WifiApInfo,     // WiFiApName1: the access point, also into the configuration's copy
};
