#pragma once
// Everything the board holds about its interface configuration, as one value: the
// start-up read fills it, the window's panels show it, and the save writes it back.
// Fields no control owns travel inside it unchanged, so a save returns them exactly
// as the board gave them.
#include "board/records.h"

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QString>
#include <array>

// The parts of the configuration the board gives and takes one at a time. A group is
// only as good as its last read: the save writes a group back only when this board
// gave it in full, because a group that was not read holds the panels' design-time
// values (an empty SSID, an all-zero TCP/IP block) or bits the tool never saw.
enum class ConfigGroup : unsigned {
    ModeWord = 0x01,     // the mode word
    Uart = 0x02,         // the two UART bytes
    Station = 0x04,      // the station SSID and its password (read and written together)
    TcpIp = 0x08,        // the 25-byte TCP/IP block
    AccessPoint = 0x10,  // the board's own access point (read only)
    BtTarget = 0x20,     // the Bluetooth connection target
};
Q_DECLARE_FLAGS(ConfigGroups, ConfigGroup)
Q_DECLARE_OPERATORS_FOR_FLAGS(ConfigGroups)

// The groups in the order the configuration read asks for them.
inline constexpr std::array<ConfigGroup, 6> ConfigGroupOrder{{
    ConfigGroup::ModeWord,
    ConfigGroup::Uart,
    ConfigGroup::Station,
    ConfigGroup::TcpIp,
    ConfigGroup::AccessPoint,
    ConfigGroup::BtTarget,
}};
inline constexpr ConfigGroups AllConfigGroups{ConfigGroup::ModeWord, ConfigGroup::Uart,        ConfigGroup::Station,
                                              ConfigGroup::TcpIp,    ConfigGroup::AccessPoint, ConfigGroup::BtTarget};

// The name the log, the boxes and the command line use: "mode word", "UART",
// "SSID/password", "TCP/IP", "access point", "Bluetooth target".
QString ConfigGroupName(ConfigGroup group);
// The names joined by ", " in the read's order ("UART, TCP/IP"); empty for none.
QString ConfigGroupNames(ConfigGroups groups);
QList<ConfigGroup> ConfigGroupList(ConfigGroups groups);

// The one always-visible line after a read that did not give every group:
// "NG: not read from the board: TCP/IP, Bluetooth target".
QString NotReadLine(ConfigGroups notRead);

struct BoardConfig {
    ModeWordBits ModeWord = 0;  // mode word (interface in bits 0-2)
    UartParam Uart;                // serial speed and parity bytes
    // The WiFi station the board joins: the code-page bytes exactly as the board sent
    // them (shown decoded, written back as they are unless the user typed new text).
    QByteArray StationSsid;
    QByteArray StationPassword;
    TcpIpParam TcpIp;              // addresses, ports and the mode flags
    WiFi_AP Ap;                    // the board's own access point (read only)
    BtTargetMac BtMac{};           // Bluetooth connection target
    // The groups the last read of this board (start-up, "ボードから再読込", the save's
    // confirmation) gave in full; every other group holds what the panels showed
    // before, not what the board holds.
    ConfigGroups Read;

    ConfigGroups NotRead() const { return AllConfigGroups & ~Read; }
};
