/*
 * Reads single parameter groups from the board for the service editors and merges the dialogs'
 * choices into the values read. A read runs its exchange through GetParam or directly, then
 * decodes Response() before another exchange starts. Lines and requests share m_force, so trace
 * and results have the same visibility. The merge functions start from the value read, which is
 * how bits without a control go back to the board unchanged.
 */
#include "board/serviceeditors.h"

#include "board/ansitext.h"
#include "board/boardcommands.h"
#include "board/boardrecords.h"
#include "board/boardreplies.h"
#include "link/logmemo.h"

namespace {
// Reply layout of GET_MODE_CMD (R[n] = byte n of Response): R[4] echo 00, R[5..6]
// the word; the long form of a network board adds R[7] link state, R[8] the mode
// flags, R[9..10] the port and R[11..14] the address, last octet first.
constexpr int ModeLongLen = 11;
}  // namespace

void ServiceEditors::Line(const QString& text) { m_writes.Exchange().Log().WriteLog(text, m_force); }

// True says only that the exchange succeeded; each caller still has to check the length or content
// of the reply.
bool ServiceEditors::GetParam(uint8_t item, BoardRequest::Secret secret)
{
    QByteArray data;
    data.append(char(GET_PARAM_CMD));
    data.append(char(item));
    BoardRequest request = BoardRequest::Ack(data, m_force);
    request.secret = secret;
    return m_writes.Exchange().Run(request);
}

std::optional<UartParam> ServiceEditors::ReadUart()
{
    std::optional<UartParam> read;
    if (GetParam(PARAM_UART))
        read = ParseUartParam(m_writes.Exchange().Response());
    if (!read)
        Line(QStringLiteral("NG"));
    return read;
}

// A failed SSID query does not end the read: Ssid keeps its default and the password is still
// asked for. Only the password query decides whether a result is returned, and no NG line is
// written here.
std::optional<StationRead> ServiceEditors::ReadStation()
{
    StationRead read;
    if (GetParam(PARAM_SSID)) {
        read.Ssid = StationBytes(m_writes.Exchange().Response());
        Line(ShowAnsiBytes(read.Ssid).Text);
    }
    // The request is marked because its reply carries the password, which, unlike the SSID, is not
    // passed to Line.
    if (!GetParam(PARAM_PASSWORD, BoardRequest::Secret::InReply))
        return std::nullopt;
    read.Password = StationBytes(m_writes.Exchange().Response());
    return read;
}

std::optional<TcpIpParam> ServiceEditors::ReadTcpIp()
{
    TcpIpParam record;
    if (GetParam(PARAM_TCPIP) && ParseTcpIpParam(m_writes.Exchange().Response(), record))
        return record;
    Line(QStringLiteral("NG"));
    return std::nullopt;
}

std::optional<ModeWordRead> ServiceEditors::ReadModeWord()
{
    if (!m_writes.Exchange().Run(BoardRequest::Ack(QByteArray(1, char(GET_MODE_CMD)), m_force)))
        return std::nullopt;
    const uint8_t* r = m_writes.Exchange().Response();
    const std::optional<ModeWordBits> word = ModeWordOf(r);
    if (!word)
        return std::nullopt;  // no word in it: nothing to edit
    ModeWordRead read;
    read.Word = *word;
    read.StatusLines = ModeWordStatusLines(r);
    for (const QString& line : read.StatusLines)
        Line(line);
    return read;
}

std::optional<uint16_t> ServiceEditors::ReadProgParam()
{
    if (GetParam(PARAM_PROG)) {
        const uint8_t* r = m_writes.Exchange().Response();
        // LEN counts from R[4], so 4 means the reply ends at R[7] and the value fills R[6..7].
        if (ReplyLen(r) == 4) {
            int p = 6;
            return ReadLe16(r, p);
        }
    }
    Line(QStringLiteral("NG"));
    return std::nullopt;
}

bool ServiceEditors::SwitchThroughMode(bool on)
{
    // A length of 3 puts the last byte at R[6], the one shown below. A failed or differently sized
    // reply ends here, before the mode is written.
    if (!GetParam(PARAM_THROUGH) || ReplyLen(m_writes.Exchange().Response()) != 3) {
        Line(QStringLiteral("NG"));
        return false;
    }
    Line(QStringLiteral("OK: data -> ") + QString::number(m_writes.Exchange().Response()[6]));
    return m_writes.SetThroughMode(on, m_force);
}

// A negative argument keeps that field as read. With Byte0 0x13, speed 5 and parity -1 the result
// is 0x15: the low four bits change and the parity bits stay.
UartParam UartFromDialog(UartParam read, int speed, int parity, int firstSpeed)
{
    if (speed >= 0)
        read.SetSpeedCode(speed);
    if (parity >= 0)
        read.SetParityCode(parity);
    if (firstSpeed >= 0)
        read.SetFirstSpeedCode(firstSpeed);
    return read;
}

QStringList ModeWordStatusLines(const uint8_t* r)
{
    const std::optional<ModeWordBits> word = ModeWordOf(r);
    // The short form of the reply ends before R[7], so the length must be settled before the
    // state, flags, port and address are read.
    if (!word || ReplyLen(r) != ModeLongLen)
        return {};
    const int mode = InterfaceMode(*word);
    if (mode != IfWiFi && mode != IfLan)
        return {};
    const bool wifi = mode == IfWiFi;
    const uint8_t flags = r[8];
    // The mode flags byte holds both networks: LAN in bits 0-1, WiFi in bits 4-5.
    const bool server = flags & (wifi ? TcpIpParam::WiFiServerBit : TcpIpParam::LanServerBit);
    const bool automatic = flags & (wifi ? TcpIpParam::WiFiDhcpBit : TcpIpParam::LanDhcpBit);
    int p = 9;
    const uint16_t port = ReadLe16(r, p);
    return {
        r[7] ? QStringLiteral("接続中") : QStringLiteral("未接続"),
        server ? QStringLiteral("サーバーモード") : QStringLiteral("クライアントモード"),
        automatic ? QStringLiteral("自動接続") : QStringLiteral("マニュアル接続"),
        QStringLiteral("Port: ") + QString::number(port),
        QStringLiteral("アドレス: ") + DottedAddress(AddressAt(r + 11), QLatin1Char(':')),
    };
}

// The items follow the order of InterfaceModeNames, so an item's index equals its mode value;
// ModeWordFromEditor depends on that.
QStringList ModeEditorItems()
{
    QStringList items;
    for (const InterfaceModeName& name : InterfaceModeNames)
        items << QString::fromLatin1(name.editorItem);
    return items;
}

// Reading 0x0109 with modeIndex 3, bits[0] = 0, bits[1] = 1 and the rest negative gives 0x010B
// after the mode, 0x0103 once bit 3 is cleared and 0x0113 once bit 4 is set. Bit 8 is carried
// along.
ModeWordBits ModeWordFromEditor(ModeWordBits read, int modeIndex, const std::array<int, ModeWordBitGroups>& bits)
{
    unsigned word = read;
    // An index outside the five modes, such as -1, leaves the interface bits as read, even if they
    // hold a value without a name.
    if (modeIndex >= IfUart && modeIndex <= IfLan)
        word = WithInterfaceMode(ModeWordBits(word), modeIndex);
    for (int k = 0; k < ModeWordBitGroups; ++k) {
        const int value = bits[size_t(k)];
        if (value < 0)
            continue;
        // The three lowest bits belong to the interface mode, so group k sits at bit k + 3.
        const unsigned bit = 1u << (k + 3);
        word = value ? (word | bit) : (word & ~bit);
    }
    return ModeWordBits(word);
}
