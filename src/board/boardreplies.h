#pragma once
// Judging and rendering the board's replies. Every function takes the link's
// Response bytes (R[n] is byte n: R[3] LEN, R[4] the first DATA byte) and returns
// values and log lines; nothing here sends, waits or touches a window. A reply
// that fails its LEN or echo check gives no value even though it was an ACK: the
// link already ignores such ACKs (boardanswers.h), and whatever else fills Response
// (a test, a caller that bypassed the link's judgement) never becomes a value of
// another request.
//
// Response holds a whole frame of the longest length, so reading a fixed position
// past a short reply stays inside it (BoardExchange gives 0 there, never bytes of an
// earlier answer); texts and byte runs are taken only as far as LEN reaches.
#include "board/records.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

inline int ReplyLen(const uint8_t* r) { return r[3]; }

// --- identity -----------------------------------------------------------------
// The version or model text: the LEN - 1 characters from R[5]; needs R[4] = sub
// (ROM_VERSION_CMD or MODEL_NAME_CMD; the reader/writer's 'O' answers echo the same).
std::optional<QString> IdentityText(const uint8_t* r, uint8_t sub);

// --- MAC and chip ---------------------------------------------------------------
struct StationMac {
    QString line;  // "STA : 24-0A-C4-12-34-56"
    QString id;    // "ID  : 5634" (sixth MAC byte high, fifth low)
    QString mac;   // the values of the two lines: "24-0A-C4-12-34-56"
    QString idHex; // "5634"
};
// MAC_ADDRESS_CMD reply: LEN 7, echo 05, six MAC bytes from R[5].
std::optional<StationMac> ParseStationMac(const uint8_t* r);
// The same check, rendered for the service menu: "MAC Address: 24-0A-...".
std::optional<QString> MacAddressMenuLine(const uint8_t* r);

// ESP_INFO_CMD reply value, formatted ("24-0A-C4-12-34-56", "1", "240MHz",
// "4194304byte", "40MHz"). Needs echo 07, the requested item, and LEN 8 for the
// MAC items, 3 for the chip revision, 6 for the 32-bit items; items above 7 fail.
std::optional<QString> EspInfoValue(const uint8_t* r, int item);
// The number of a chip item (ESP32_ChipRevision .. ESP32_FlashFrequency) as the
// board sends it (the flash frequency in Hz), with the same checks.
std::optional<uint32_t> EspInfoNumber(const uint8_t* r, int item);
// A chip item's number as EspInfoValue shows it ("1", "240MHz", "4194304byte", "40MHz").
QString EspInfoNumberText(int item, uint32_t value);
// The address-box line of an item: "STA : ", "AP  : ", "BT  : ", "LAN : ",
// "Chip Revision : ", "Frequency : ", "Flash Size : ", "Flash Frequency : " + value.
QString EspInfoStartupLine(int item, const QString& value);
// The service-menu line: "ESP_MAC_WIFI_STA : " ... "ESP32_FlashFrequency : " + value.
QString EspInfoMenuLine(int item, const QString& value);
// The ESP_INFO_CMD item of a service-menu entry by its object name
// ("ESPMACWIFISTA1" .. "ESP32FlashFrequency1"); any other name gives item 0.
int EspInfoItemForMenu(const QString& objectName);

// INFO_CHIP_ID reply: LEN 4, echo 03 70 → "Chip ID: " + hex of R[7] * 256 + R[6].
std::optional<QString> ChipIdLine(const uint8_t* r);

// --- network parameters -----------------------------------------------------------
// GET_MODE_CMD reply: echo 00 and LEN 3 or more (11 with a network board's state
// after the word) → R[5] + 256 * R[6].
std::optional<ModeWordBits> ModeWordOf(const uint8_t* r);
// PARAM_UART reply: LEN 4, echo 03 01, the two bytes from R[6].
std::optional<UartParam> ParseUartParam(const uint8_t* r);
// PARAM_SSID / PARAM_PASSWORD reply: the LEN - 2 code-page bytes from R[6]
// (LEN 1 or 2: empty).
QString StationText(const uint8_t* r);
// The same bytes as the board keeps them, undecoded: what the save writes back.
QByteArray StationBytes(const uint8_t* r);
// PARAM_TCPIP reply: with echo 03 04 and LEN 27 fills the record from the block at
// R[6] and returns true; anything else leaves the record as it was.
bool ParseTcpIpParam(const uint8_t* r, TcpIpParam& record);

struct WifiApReply {
    WiFi_AP record;
    QStringList lines;  // "IP  : 192.168.4.1", "Port: 80", "AP  : " + name
};
// INFO_WIFI_AP reply: needs echo 03 71 and LEN 8 or more; address R[6..9], port
// R[10..11], the LEN - 8 name characters from R[12].
std::optional<WifiApReply> ParseWifiAp(const uint8_t* r);

struct BtMacReply {
    QStringList lines;      // "Mac address(BT): ..." unless LEN is 1
    std::optional<BtTargetMac> mac;  // only with LEN 9
    bool noAddress = false;  // LEN 1: the board holds no target address
};
// PARAM_BT_MAC reply: any reply that echoes 03 06 is a success: LEN - 3 bytes from
// R[7] (at least one) are shown; the six bytes R[7..12] are taken only from a reply
// of LEN 9. A reply of LEN 1 (the sub-command alone) says the board holds no
// address: a success with no line and no address. Nothing for another echo.
std::optional<BtMacReply> ParseBtTargetMac(const uint8_t* r);

// Service-menu items of the "ESP32の情報取得" submenu: echo 03 and the item, then
// the LEN - 2 characters from R[6].
std::optional<QString> ApriTitleLine(const uint8_t* r);   // 03 72 → "Name: " + text
std::optional<QString> ApPasswordLine(const uint8_t* r);  // 03 FE → "AP Password: " + text
std::optional<QString> SsidListLine(const uint8_t* r);    // 03 74 → "SSID List: " + text
// INFO_IP_ADDRESS reply (echo 03 73), shown without a LEN check: mode word,
// connection state, mode flags, port, and the address with ':' between the octets.
std::optional<QStringList> IpAddressLines(const uint8_t* r);

// Captions of the access-point labels of the main window.
QString ApAddressCaption(uint32_t address);  // "IPアドレス： 192:168:4:1"
QString ApPortCaption(uint16_t port);        // "ポート番号： 80"

// --- mode information report --------------------------------------------------------
struct ModeInfoReport {
    bool ok = false;    // false: echo other than 09, or no interface code (LEN 1): "NG"
    QStringList lines;  // fifteen lines for a WiFi board, none for any other interface
};
ModeInfoReport ParseModeInfo(const uint8_t* r);
