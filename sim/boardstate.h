#pragma once
#include <optional>
// Everything the simulated interface board knows: its identity (MACs, chip facts,
// firmware texts), the settings it keeps in EEPROM, the information items it reports,
// the hardware it can test (LEDs, switch, clock, LCD) and the reader/writer behind it.
// Plain data with public fields: tests and the command line set them directly.
//
// Byte order conventions match the wire: 16- and 32-bit numbers little-endian,
// IPv4 addresses as 32-bit values whose most significant byte is the first octet.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>

namespace sim {

using MacAddress = std::array<uint8_t, 6>;

// 192.168.1.10 → 0xC0A8010A; the inverse writes the dotted form.
constexpr uint32_t Ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}
QString Ipv4Text(uint32_t address);
bool ParseIpv4(const QString& text, uint32_t& address);
QString MacText(const MacAddress& mac);  // "24-0A-C4-12-34-56"
bool ParseMac(const QString& text, MacAddress& mac);

// Little-endian helpers for reply building and request parsing.
void AppendLe16(QByteArray& out, uint16_t value);
void AppendLe32(QByteArray& out, uint32_t value);
uint16_t Le16At(const QByteArray& bytes, int pos);
uint32_t Le32At(const QByteArray& bytes, int pos);

// The 25-byte TCP/IP block of item PARAM_TCPIP.
struct TcpIpBlock {
    static constexpr int WireSize = 25;
    uint8_t ModeFlags = 0x00;  // bit0 LAN server, bit1 LAN DHCP, bit2 BT master, bit4 WiFi server,
                               // bit5 WiFi DHCP, bit6 access-point mode
    uint32_t SubnetMask = Ipv4(255, 255, 255, 0);
    uint16_t BoardPort = 3335;
    uint32_t BoardIP = Ipv4(192, 168, 1, 10);
    uint16_t ServerPort = 10777;
    uint32_t ServerIP = Ipv4(192, 168, 1, 20);
    uint32_t Gateway = Ipv4(192, 168, 1, 1);
    uint32_t DNSServer = Ipv4(192, 168, 1, 1);

    // The TCP role bits (bit 0 on LAN, bit 4 on WiFi) as the tool reads them: set, the
    // tool is the server and the board connects to it; clear, the board listens and
    // the tool connects. The tool keeps bit 0 in its settings file (fTCPServer) when
    // its window closes, so a record that contradicts how the board is reached turns
    // the tool's next start to the wrong side of the connection.
    void SetBoardConnects(bool connects);

    QByteArray Encode() const;
    static TcpIpBlock Decode(const QByteArray& bytes);  // bytes.size() == WireSize
    bool operator==(const TcpIpBlock& o) const { return Encode() == o.Encode(); }
};

// What the board keeps in EEPROM; the initialisation command restores these defaults.
struct StoredSettings {
    uint16_t ModeWord = 0x0000;  // ModeWordBits, interface in bits 0-2 (0 UART)
    // 19.2 kbit/s, no parity, first speed index 0 (19.2 kbit/s): the speed the tool tries
    // first, so a board fresh from its initialisation answers the tool as first started.
    uint8_t Uart[2] = {0x02, 0x00};
    QByteArray Ssid = "KB05-Office";  // raw bytes: the tool sends code page 932
    QByteArray Password = "kb05-secret";
    TcpIpBlock TcpIp;
    uint16_t ProgParam = 0x0000;
    MacAddress BtTargetMac = {0, 0, 0, 0, 0, 0};
    // False: the board has no Bluetooth target (reads answer the short form or a zero
    // address, see ReplyForms); writing a target sets it.
    bool HasBtTarget = true;
    uint8_t ThroughFlag = 0;
};

// Fixed facts of the ESP32 and the board firmware.
struct BoardIdentity {
    MacAddress StationMac = {0x24, 0x0A, 0xC4, 0x12, 0x34, 0x56};
    uint8_t ChipRevision = 1;
    uint32_t CpuMHz = 240;
    uint32_t FlashSize = 4194304;
    uint32_t FlashHz = 40000000;
    uint16_t ChipId = 0xC3A5;
    QByteArray RomVersion = "1.0.3";
    QByteArray ModelName = "ZN-KB05";

    // The ESP32 derives its other MACs from the station MAC: soft-AP +1, BT +2,
    // Ethernet +3 on the last byte.
    MacAddress DerivedMac(int offset) const;
};

// The board's own access point (item INFO_WIFI_AP).
struct AccessPoint {
    uint32_t Address = Ipv4(192, 168, 4, 1);
    uint16_t Port = 80;
    QByteArray Name = "ZN-KB05-AP";
};

// The network state the board is in right now (what "IP Address", the long mode-word
// reply and the mode information report show); a restart takes it from the settings.
struct NetworkStatus {
    bool Connected = true;
    uint32_t Address = Ipv4(192, 168, 1, 10);
    uint32_t SubnetMask = Ipv4(255, 255, 255, 0);
    uint32_t Gateway = Ipv4(192, 168, 1, 1);
    uint32_t DNSServer = Ipv4(192, 168, 1, 1);
};

// The reader/writer behind the board (control command 'O', buzzer 'B').
struct ReaderWriter {
    QByteArray RomVersion = "V1.02";
    QByteArray ModelName = "KX7-R100";
    uint8_t OperationMode[3] = {0x01, 0x00, 0x00};
    int BuzzerCount = 0;
};

struct BoardState {
    BoardIdentity Identity;
    StoredSettings Stored;
    AccessPoint Ap;
    NetworkStatus Network;
    QByteArray ApriTitle = "KB05 Config";
    QByteArray SsidList = "KB05-Office,Guest-AP,Lab-2G";
    QByteArray ApPassword = "kb05ap-pass";
    QByteArray ModeInfoText = "WiFi STA connected";
    uint8_t BtTargetReserved = 0x00;  // the byte before the MAC in the BT target reply
    // A written operation-mode word takes effect when the board restarts: the board
    // cannot switch the interface it is talking over in mid-session. Until then reads
    // report the word it runs with. (The tool's connection probe writes the word 0 on
    // every connect; a board that applied it at once would forget its interface.)
    std::optional<uint16_t> PendingModeWord;
    // Another board at the same address: from the next restart the board answers with
    // this station MAC (a test of the tool's same-board check).
    std::optional<MacAddress> StationMacAtRestart;

    // Test hardware.
    uint8_t LedSelect = 0;
    uint8_t LedState = 0;
    uint8_t SwitchState = 0;
    QByteArray LcdText;
    bool TouchCalibrated = false;
    uint8_t SystemMode = 0x00;
    // Real-time clock: it shows RtcBase plus the time since RtcSetAt (both taken from
    // the model's clock); the weekday register is kept apart from the date, as in the
    // clock chip, by the offset the last set left.
    QDateTime RtcBase;
    QDateTime RtcSetAt;
    int RtcWeekdayOffset = 0;

    ReaderWriter Rw;

    // The network status a board in this configuration comes up with.
    void ApplyStoredNetwork();
};

// The state file: identity, stored settings and information texts (not the test
// hardware or the clock). Byte texts are written as text when printable ASCII,
// otherwise as hex under a "...Hex" key, so raw code-page bytes survive.
QJsonObject StateToJson(const BoardState& state);
// Fills what the object holds and leaves the rest; false with a reason on a bad value.
bool StateFromJson(const QJsonObject& json, BoardState& state, QString* error);
bool LoadStateFile(const QString& path, BoardState& state, QString* error);
// Written atomically and readable by the owner only (it holds the WiFi password).
bool SaveStateFile(const QString& path, const BoardState& state, QString* error);

}  // namespace sim
