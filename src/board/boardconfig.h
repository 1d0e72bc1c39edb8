#pragma once
// Everything the board holds about its interface configuration, as one value: the
// start-up read fills it, the window's panels show it, and the save writes it back.
// Fields no control owns travel inside it unchanged, so a save returns them exactly
// as the board gave them.
#include "board/records.h"

#include <QString>

struct BoardConfig {
    SYS_DOUSA_PARAM ModeWord = 0;  // operation-mode word (interface in bits 0-2)
    UartParam Uart;                // serial speed and parity bytes
    QString StationSsid;           // WiFi station the board joins
    QString StationPassword;
    TCPIPPARAM TcpIp;              // addresses, ports and the mode flags
    WiFi_AP Ap;                    // the board's own access point (read only)
    BtTargetMac BtMac{};           // Bluetooth connection target
};
