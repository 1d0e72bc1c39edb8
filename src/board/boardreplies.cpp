/*
 * Turns reply frames into values and display lines, with no state kept between calls. LEN at R[3]
 * counts the bytes from R[4] on, echoes included, so a text's length is LEN minus the fixed bytes
 * before it. The parsers that return an optional, a bool or a report check the frame against their
 * own request first and hand back nothing usable when it does not fit. The two station functions
 * make no such check and rely on their caller for it. ESP items also serve as indexes into the
 * label and name tables.
 */
#include "board/boardreplies.h"

#include "board/ansitext.h"
#include "board/boardanswers.h"
#include "board/boardcommands.h"
#include "board/boardrecords.h"

#include <algorithm>

namespace {
// The characters from R[from] that a reply of this LEN carries (count may be negative).
QString TextRun(const uint8_t* r, int from, int count) { return BytesToChars(r + from, std::max(count, 0)); }

QString Decimal(quint64 v) { return QString::number(v); }

// True when r is a reply of a form the request with this DATA documents (echo and LEN).
bool Answers(const uint8_t* r, std::initializer_list<uint8_t> request)
{
    QByteArray data;
    for (uint8_t b : request)
        data.append(char(b));
    return ReplyLayoutOf(data).Fits(r);
}

// "IP Address  : 192.168.10.5" from four reply bytes, the highest position first.
QString AddressLine(const char* label, const uint8_t* bytes)
{
    return QString::fromUtf8(label) + DottedAddress(AddressAt(bytes));
}
}  // namespace

std::optional<QString> IdentityText(const uint8_t* r, uint8_t sub)
{
    if (!Answers(r, {sub}))
        return std::nullopt;
    // The echo takes one of the LEN bytes: LEN 6 gives five characters, R[5] to R[9].
    return TextRun(r, 5, ReplyLen(r) - 1);
}

std::optional<StationMac> ParseStationMac(const uint8_t* r)
{
    if (ReplyLen(r) != 7 || r[4] != MAC_ADDRESS_CMD)
        return std::nullopt;
    StationMac m;
    m.mac = MacText(r + 5);
    // R[9] and R[10] are the last two MAC bytes, joined low byte first, so the ID shows them in
    // the reverse of their order in the MAC text.
    m.idHex = Hex4(uint16_t(r[10] << 8 | r[9]));
    m.line = QStringLiteral("STA : ") + m.mac;
    m.id = QStringLiteral("ID  : ") + m.idHex;
    return m;
}

std::optional<QString> MacAddressMenuLine(const uint8_t* r)
{
    if (ReplyLen(r) != 7 || r[4] != MAC_ADDRESS_CMD)
        return std::nullopt;
    return QStringLiteral("MAC Address: ") + MacText(r + 5);
}

std::optional<QString> EspInfoValue(const uint8_t* r, int item)
{
    if (item < 0 || item >= EspInfoItemCount || r[4] != ESP_INFO_CMD || r[5] != item)
        return std::nullopt;
    // The comparison relies on the MAC items being numbered before the chip items. LEN 8 is the
    // two echo bytes plus six address bytes.
    if (item <= ESP_MAC_ETH)
        return ReplyLen(r) == 8 ? std::optional<QString>(MacText(r + 6)) : std::nullopt;
    // The length rules of the chip items live in EspInfoNumber alone, so the text and the bare
    // number accept the same replies.
    const std::optional<uint32_t> value = EspInfoNumber(r, item);
    return value ? std::optional<QString>(EspInfoNumberText(item, *value)) : std::nullopt;
}

std::optional<uint32_t> EspInfoNumber(const uint8_t* r, int item)
{
    if (item < ESP32_ChipRevision || item >= EspInfoItemCount || r[4] != ESP_INFO_CMD || r[5] != item)
        return std::nullopt;
    const int len = ReplyLen(r);
    // The revision is a single byte after the two echo bytes, hence LEN 3; the other chip items
    // carry four bytes, hence LEN 6.
    if (item == ESP32_ChipRevision)
        return len == 3 ? std::optional<uint32_t>(r[6]) : std::nullopt;
    if (len != 6)
        return std::nullopt;
    return AddressAt(r + 6);  // 32-bit little-endian
}

QString EspInfoNumberText(int item, uint32_t value)
{
    switch (item) {
    case ESP32_ChipRevision: return Decimal(value);
    case ESP32_CPUFrequency: return Decimal(value) + QStringLiteral("MHz");
    case ESP32_FlashChipSize: return Decimal(value) + QStringLiteral("byte");
    // Integer division drops the fraction: 40000000 gives "40MHz", and 26500000 would give
    // "26MHz".
    default: return Decimal(value / 1000000) + QStringLiteral("MHz");  // Hz → whole MHz
    }
}

QString EspInfoStartupLine(int item, const QString& value)
{
    // Indexed by item number, so the labels must stay in the order of the item constants.
    static const char* const labels[EspInfoItemCount] = {
        "STA : ", "AP  : ", "BT  : ", "LAN : ", "Chip Revision : ", "Frequency : ", "Flash Size : ",
        "Flash Frequency : ",
    };
    if (item < 0 || item >= EspInfoItemCount)
        return value;
    return QString::fromLatin1(labels[item]) + value;
}

namespace {
const char* const EspInfoNames[EspInfoItemCount] = {
    "ESP_MAC_WIFI_STA",   "ESP_MAC_WIFI_SOFTAP", "ESP_MAC_BT",          "ESP_MAC_ETH",
    "ESP32_ChipRevision", "ESP32_CPUFrequency",  "ESP32_FlashChipSize", "ESP32_FlashFrequency",
};
// The position found here is returned as the item number, so the order must match EspInfoNames and
// the item constants.
const char* const EspInfoMenuNames[EspInfoItemCount] = {
    "ESPMACWIFISTA1",     "ESPMACWIFISOFTAP1",  "ESPMACBT1",           "ESPMACETH1",
    "ESP32ChipRevision1", "ESP32CPUFrequency1", "ESP32FlashChipSize1", "ESP32FlashFrequency1",
};
}  // namespace

QString EspInfoMenuLine(int item, const QString& value)
{
    if (item < 0 || item >= EspInfoItemCount)
        return value;
    return QString::fromLatin1(EspInfoNames[item]) + QStringLiteral(" : ") + value;
}

int EspInfoItemForMenu(const QString& objectName)
{
    for (int k = 0; k < EspInfoItemCount; ++k)
        if (objectName == QLatin1String(EspInfoMenuNames[k]))
            return k;
    return ESP_MAC_WIFI_STA;
}

std::optional<QString> ChipIdLine(const uint8_t* r)
{
    if (!Answers(r, {GET_PARAM_CMD, INFO_CHIP_ID}))
        return std::nullopt;
    // The low byte comes first: R[6] = 34 and R[7] = 12 (hex) give "Chip ID: 1234".
    return QStringLiteral("Chip ID: ") + Hex4(uint16_t(r[7] << 8 | r[6]));
}

std::optional<ModeWordBits> ModeWordOf(const uint8_t* r)
{
    if (!Answers(r, {GET_MODE_CMD}))
        return std::nullopt;
    return ModeWordBits(r[5] | r[6] << 8);
}

std::optional<UartParam> ParseUartParam(const uint8_t* r)
{
    if (!Answers(r, {GET_PARAM_CMD, PARAM_UART}))
        return std::nullopt;
    UartParam p;
    p.Byte0 = r[6];
    p.Byte1 = r[7];
    return p;
}

QString StationText(const uint8_t* r)
{
    // The echo is not examined, so the caller must already know that the reply belongs to the SSID
    // or password request. Two of the LEN bytes are echoes: LEN 10 leaves eight bytes of text.
    const int len = ReplyLen(r);
    return len <= 2 ? QString() : DecodeAnsiText(r + 6, len - 2);
}

QByteArray StationBytes(const uint8_t* r)
{
    const int len = ReplyLen(r);
    // The explicit length keeps zero bytes inside the run, and the constructor copies, so the
    // result outlives the reply buffer.
    return len <= 2 ? QByteArray() : QByteArray(reinterpret_cast<const char*>(r + 6), len - 2);
}

bool ParseTcpIpParam(const uint8_t* r, TcpIpParam& record)
{
    // DecodeTcpIpBlock reads 25 bytes without knowing how many arrived, so the exact LEN is
    // required before it runs. A shorter reply would otherwise overwrite good fields with bytes
    // the board never sent.
    if (!Answers(r, {GET_PARAM_CMD, PARAM_TCPIP}) || ReplyLen(r) != 2 + TcpIpBlockSize)
        return false;
    DecodeTcpIpBlock(r + 6, record);
    return true;
}

std::optional<WifiApReply> ParseWifiAp(const uint8_t* r)
{
    if (!Answers(r, {GET_PARAM_CMD, INFO_WIFI_AP}))
        return std::nullopt;
    WifiApReply a;
    a.record.APAddress = AddressAt(r + 6);
    int p = 10;
    a.record.APPort = ReadLe16(r, p);
    // Two echo bytes, four of address and two of port precede the name, so LEN 14 means six
    // characters. The stored APName includes the "AP  : " label and is not the bare name.
    a.record.APName = QStringLiteral("AP  : ") + TextRun(r, 12, ReplyLen(r) - 8);
    a.lines << QStringLiteral("IP  : ") + DottedAddress(a.record.APAddress)
            << QStringLiteral("Port: ") + Decimal(a.record.APPort) << a.record.APName;
    return a;
}

std::optional<BtMacReply> ParseBtTargetMac(const uint8_t* r)
{
    if (!Answers(r, {GET_PARAM_CMD, PARAM_BT_MAC}))
        return std::nullopt;
    BtMacReply b;
    const int len = ReplyLen(r);
    // Flagged separately so that a caller can tell "no target" from a reply of another length,
    // which also leaves mac empty.
    if (len == 1) {
        b.noAddress = true;
        return b;
    }
    // Three bytes come before the address, so LEN 9 shows six bytes and LEN 5 two. LEN 2 would
    // give -1, which is raised to one byte.
    b.lines << QStringLiteral("Mac address(BT): ") + MacText(r + 7, std::max(len - 3, 1));
    if (len == 9) {
        BtTargetMac mac{};
        std::copy(r + 7, r + 13, mac.begin());
        b.mac = mac;
    }
    return b;
}

std::optional<QString> ApriTitleLine(const uint8_t* r)
{
    if (!Answers(r, {GET_PARAM_CMD, INFO_APRI_TITLE}))
        return std::nullopt;
    return QStringLiteral("Name: ") + TextRun(r, 6, ReplyLen(r) - 2);
}

std::optional<QString> ApPasswordLine(const uint8_t* r)
{
    if (!Answers(r, {GET_PARAM_CMD, INFO_AP_PASSWORD}))
        return std::nullopt;
    return QStringLiteral("AP Password: ") + TextRun(r, 6, ReplyLen(r) - 2);
}

std::optional<QString> SsidListLine(const uint8_t* r)
{
    if (!Answers(r, {GET_PARAM_CMD, INFO_SSID_LIST}))
        return std::nullopt;
    return QStringLiteral("SSID List: ") + TextRun(r, 6, ReplyLen(r) - 2);
}

std::optional<QStringList> IpAddressLines(const uint8_t* r)
{
    if (!Answers(r, {GET_PARAM_CMD, INFO_IP_ADDRESS}))
        return std::nullopt;
    int p = 6;
    const uint16_t word = ReadLe16(r, p);
    // The first read left p at 8. R[8] and R[9] are single-byte fields taken directly below, so
    // the port starts at 10.
    p = 10;
    const uint16_t port = ReadLe16(r, p);
    return QStringList{
        QStringLiteral("SYS_DOUSA_PARAM: 0x") + Hex4(word),
        r[8] ? QStringLiteral("接続中") : QStringLiteral("未接続"),
        QStringLiteral("TCPIPPARAMMODE: 0x") + Hex2(r[9]),
        QStringLiteral("Port: ") + Decimal(port),
        QStringLiteral("アドレス: ") + DottedAddress(AddressAt(r + 12), QLatin1Char(':')),
    };
}

QString ApAddressCaption(uint32_t address)
{
    return QStringLiteral("IPアドレス： ") + DottedAddress(address, QLatin1Char(':'));
}

QString ApPortCaption(uint16_t port) { return QStringLiteral("ポート番号： ") + Decimal(port); }

ModeInfoReport ParseModeInfo(const uint8_t* r)
{
    ModeInfoReport m;
    if (!Answers(r, {MODE_INFO_CMD}))
        return m;
    // Set before the interface test, so a reply from another interface counts as a success with no
    // lines.
    m.ok = true;
    if (r[5] != IfWiFi)
        return m;  // the report exists only for the WiFi interface

    // The MAC arrives last byte first.
    uint8_t mac[6];
    // R[11] becomes the first byte and R[6] the last, because MacText prints in array order.
    for (int k = 0; k < 6; ++k)
        mac[k] = r[11 - k];
    auto port = [r](int at) { return Decimal(uint16_t(r[at] | r[at + 1] << 8)); };
    // R[12] to R[27] hold one set of addresses. R[28] to R[52] follow the field order of the
    // 25-byte TCP/IP block, starting with its flags, which is why some labels appear twice. Flags
    // of 2 show fTCPServer 0 and fDHCP 1. The closing text starts at R[53], after 49 counted
    // bytes, so LEN 59 gives ten characters, and LEN 49 or less gives an empty last line.
    m.lines << QStringLiteral("MAC Address : ") + MacText(mac)
            << AddressLine("IP Address  : ", r + 12) << AddressLine("sub net mask: ", r + 16)
            << AddressLine("Gate Way    : ", r + 20) << AddressLine("DNS Server  : ", r + 24)
            << QStringLiteral("fTCPServer  : ") + Decimal(r[28] & 0x01)
            << QStringLiteral("fDHCP       : ") + Decimal((r[28] >> 1) & 0x01)
            << AddressLine("sub net mask: ", r + 29) << QStringLiteral("TCPPort     : ") + port(33)
            << AddressLine("IP Address  : ", r + 35) << QStringLiteral("Serve Port  : ") + port(39)
            << AddressLine("Sever IP    : ", r + 41) << AddressLine("Gate Way    : ", r + 45)
            << AddressLine("DNS Server  : ", r + 49) << TextRun(r, 53, ReplyLen(r) - 49);
    return m;
}
