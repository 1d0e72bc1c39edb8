#pragma once
// The interface board's own command set. The board answers one command of the
// reader/writer frame protocol itself, CMD 0x45 ('E'); DATA[0] of an 'E' frame is
// the sub-command, the bytes after it are its arguments. Replies are ACK frames
// whose DATA starts with an echo of the request's leading bytes: one echo byte for
// the single-byte sub-commands (values from R[5]), two for GET_PARAM_CMD items and
// ESP_INFO_CMD (sub-command and item, values from R[6]). R[n] is byte n of the
// link's Response: R[2] CMD, R[3] LEN, R[4] the first DATA byte.
#include <cstdint>

inline constexpr uint8_t BOARD_CMD = 0x45;  // 'E'

// Sub-commands (DATA[0]).
inline constexpr uint8_t GET_MODE_CMD = 0x00;         // read the mode word
inline constexpr uint8_t SET_MODE_CMD = 0x01;         // write it: word low, word high
inline constexpr uint8_t GET_PARAM_CMD = 0x03;        // read a parameter item
inline constexpr uint8_t SET_PARAM_CMD = 0x04;        // write a parameter item
inline constexpr uint8_t MAC_ADDRESS_CMD = 0x05;      // station MAC
inline constexpr uint8_t EEPROM_INIT_CMD = 0x06;
inline constexpr uint8_t ESP_INFO_CMD = 0x07;         // ESP32 information item 0-7
inline constexpr uint8_t MODE_INFO_CMD = 0x09;        // network state report
inline constexpr uint8_t RESTART_CMD = 0x0A;
inline constexpr uint8_t SYSTEM_MODE_CMD = 0x0B;
inline constexpr uint8_t RTC_SET_CMD = 0x80;
inline constexpr uint8_t RTC_GET_CMD = 0x81;
inline constexpr uint8_t LCD_INIT_CMD = 0x83;
inline constexpr uint8_t LCD_PRINT_CMD = 0x84;
inline constexpr uint8_t TOUCH_CALIBRATE_CMD = 0x85;
inline constexpr uint8_t ROM_VERSION_CMD = 0x90;
inline constexpr uint8_t MODEL_NAME_CMD = 0x93;

// Items of GET_PARAM_CMD / SET_PARAM_CMD (DATA[1]). Items 0x70 and above are read-only.
inline constexpr uint8_t PARAM_UART = 0x01;
inline constexpr uint8_t PARAM_SSID = 0x02;
inline constexpr uint8_t PARAM_PASSWORD = 0x03;
inline constexpr uint8_t PARAM_TCPIP = 0x04;
inline constexpr uint8_t PARAM_PROG = 0x05;
inline constexpr uint8_t PARAM_BT_MAC = 0x06;
inline constexpr uint8_t PARAM_THROUGH = 0x08;
inline constexpr uint8_t PARAM_LED_SW = 0x55;
inline constexpr uint8_t INFO_CHIP_ID = 0x70;
inline constexpr uint8_t INFO_WIFI_AP = 0x71;
inline constexpr uint8_t INFO_APRI_TITLE = 0x72;
inline constexpr uint8_t INFO_IP_ADDRESS = 0x73;
inline constexpr uint8_t INFO_SSID_LIST = 0x74;
inline constexpr uint8_t INFO_AP_PASSWORD = 0xFE;

// Items of ESP_INFO_CMD (DATA[1]).
enum EspInfoItem : int {
    ESP_MAC_WIFI_STA = 0,
    ESP_MAC_WIFI_SOFTAP = 1,
    ESP_MAC_BT = 2,
    ESP_MAC_ETH = 3,
    ESP32_ChipRevision = 4,
    ESP32_CPUFrequency = 5,
    ESP32_FlashChipSize = 6,
    ESP32_FlashFrequency = 7,
};
inline constexpr int EspInfoItemCount = 8;

// Modes of SYSTEM_MODE_CMD (DATA[1]).
inline constexpr uint8_t SYSMODE_INTERFACE = 0x00;
inline constexpr uint8_t SYSMODE_FIRMWARE_REWRITE = 0x01;
inline constexpr uint8_t SYSMODE_OTA_WIFI = 0x02;
inline constexpr uint8_t SYSMODE_OTA_WEBSERVER = 0x03;
inline constexpr uint8_t SYSMODE_FTP = 0x04;
inline constexpr uint8_t SYSMODE_TEST = 0xF0;
inline constexpr uint8_t SYSMODE_TEST_LCD = 0xF1;

// Time-outs of the board commands.
inline constexpr int BoardAckTimeoutMs = 2000;
inline constexpr int SsidListTimeoutMs = 10000;  // the board scans the air before it answers
