#pragma once
// The board's system modes (SYSTEM_MODE_CMD, DATA[1]) under the names each user of
// them knows: the window's "システムモード" items by objectName, the command line's
// system-mode keys. A mode added to the board is added here once.
#include "board/boardcommands.h"

#include <QString>
#include <cstdint>
#include <optional>

struct SystemMode {
    uint8_t mode;
    const char* menuName;  // objectName of the "システムモード" item
    const char* cliKey;    // argument of `quenbo-cli system-mode`
};

inline constexpr SystemMode SystemModes[] = {
    {SYSMODE_INTERFACE, "MnESP32_IFMode", "if"},
    {SYSMODE_FIRMWARE_REWRITE, "MnESP32_ProgMode", "prog"},
    {SYSMODE_OTA_WIFI, "MnESP32_OTAWiFi", "ota-wifi"},
    {SYSMODE_OTA_WEBSERVER, "MnESP32_OTAWebServer", "ota-web"},
    {SYSMODE_FTP, "MnFTPMode", "ftp"},
    {SYSMODE_TEST, "ESP32_TESTMode", "test"},
    {SYSMODE_TEST_LCD, "MnTESTLCD1", "test-lcd"},
};

// The mode byte for a "システムモード" item, by its objectName; any other sender (or
// none) gives the interface mode 0x00.
uint8_t SystemModeForMenu(const QString& objectName);
// The mode byte for a command-line key; nothing for an unknown key.
std::optional<uint8_t> SystemModeForKey(const QString& key);
// The command-line keys in the table's order, joined by separator, the last one by
// lastSeparator: ("|", "|") gives "if|prog|...|test-lcd".
QString SystemModeKeys(const QString& separator, const QString& lastSeparator);
