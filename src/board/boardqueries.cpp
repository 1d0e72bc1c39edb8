/*
 * Reads the board's identity, MAC address, chip facts and network settings, and reports them as
 * log lines. A query puts a sub-command and its arguments into a small DATA array, runs it through
 * the exchange and gives the link's answer buffer to a parser, which has to happen before the next
 * exchange replaces that buffer. An ACK alone is therefore not yet a result: an answer the parser
 * rejects mostly ends like a missing one. The two reader/writer items differ, because the link
 * sends their request itself and only the answer is collected here.
 */
#include "board/boardqueries.h"

#include "board/ansitext.h"
#include "board/boardcommands.h"
#include "board/boardreplies.h"
#include "board/resultlines.h"
#include "decode/responsedecoder.h"
#include "frame/bytetext.h"
#include "link/logmemo.h"
#include "link/boardlink.h"

namespace {

QByteArray Bytes(std::initializer_list<uint8_t> bytes)
{
    QByteArray b;
    for (uint8_t x : bytes)
        b.append(char(x));
    return b;
}

const QString RomTitle = QStringLiteral("ＲＯＭのバージョン情報");
const QString ModelTitle = QStringLiteral("Model Name");
}  // namespace

// The lines carry the board's own texts (identity, SSIDs, access point names): a
// control character in one is shown escaped, never let loose on the memo or a
// terminal, where a newline would start a line the board made up.
void BoardQueries::LogLine(const QString& text, LogForce force)
{
    const QString line = EscapeControlCharacters(text);
    // The kept copy is taken whatever force says, so it also receives debug lines that the log
    // leaves out while debug display is off.
    if (KeptLines)
        KeptLines->append(line);
    m_exchange.Log().WriteLog(line, force);
}

bool BoardQueries::GetParam(uint8_t item, LogForce force, BoardRequest::Secret secret)
{
    // The item number travels as the second DATA byte, and the wait is the plain ACK wait of 2000
    // ms. The secret is set afterwards because the factory takes none; it must be in place before
    // Run, which passes it on with the send.
    BoardRequest request = BoardRequest::Ack(Bytes({GET_PARAM_CMD, item}), force);
    request.secret = secret;
    return m_exchange.Run(request);
}

// ---------------------------------------------------------------------------
// Identity

std::optional<QString> BoardQueries::ReadIdentity(uint8_t sub, int timeoutMs, const QString& title,
                                                  const QString& prefix, const QString& failure)
{
    AppLog& log = m_exchange.Log();
    std::optional<QString> text;
    // The sub-command is used twice, as the request's only byte and as what the parser checks the
    // answer against. No ACK within timeoutMs and an ACK without a readable identity both leave
    // text empty and give the same failure line.
    if (m_exchange.Run(BoardRequest::Response(Bytes({sub}), timeoutMs, LogForce::Debug, title)))
        text = IdentityText(m_exchange.Response(), sub);
    if (!text) {
        log.WriteLogAlways(failure);
        return std::nullopt;
    }
    // This writes to the log directly, so it escapes the text itself and the line does not reach
    // KeptLines. The returned text is not escaped; a caller that displays it has to see to that.
    log.WriteLogAlways(EscapeControlCharacters(prefix + *text));
    return text;
}

std::optional<QString> BoardQueries::ReadRomVersion(int timeoutMs)
{
    // Returns the text with its caption, while ReadRomVersionText returns it bare. The log line is
    // already written by the inner read, so a caller need not log the result again.
    const std::optional<QString> text = ReadRomVersionText(timeoutMs);
    return text ? std::optional<QString>(RomVersionCaption(*text)) : std::nullopt;
}

std::optional<QString> BoardQueries::ReadModelName(int timeoutMs)
{
    const std::optional<QString> text = ReadModelNameText(timeoutMs);
    return text ? std::optional<QString>(ModelNameCaption(*text)) : std::nullopt;
}

std::optional<QString> BoardQueries::ReadRomVersionText(int timeoutMs)
{
    // The caption of an empty text serves as the prefix, which keeps the log line and the returned
    // caption in the same wording.
    return ReadIdentity(ROM_VERSION_CMD, timeoutMs, RomTitle, RomVersionCaption(QString()),
                        QStringLiteral("NG: Read ROM Version"));
}

std::optional<QString> BoardQueries::ReadModelNameText(int timeoutMs)
{
    return ReadIdentity(MODEL_NAME_CMD, timeoutMs, ModelTitle, ModelNameCaption(QString()),
                        QStringLiteral("NG: Read Model Name"));
}

void BoardQueries::MenuIdentity(uint8_t sub, const QString& title)
{
    std::optional<QString> text;
    // Unlike ReadIdentity this uses the fixed ACK wait and traces with Always, and its result line
    // goes through LogLine, so it is also kept in KeptLines.
    if (m_exchange.Run(BoardRequest::Ack(Bytes({sub}), LogForce::Always, title)))
        text = IdentityText(m_exchange.Response(), sub);
    LogLine(text ? QStringLiteral("OK: ") + *text : QStringLiteral("NG"), LogForce::Always);
}

void BoardQueries::MenuRomVersion() { MenuIdentity(ROM_VERSION_CMD, RomTitle); }
void BoardQueries::MenuModelName() { MenuIdentity(MODEL_NAME_CMD, ModelTitle); }

void BoardQueries::MenuRwAnswer(uint8_t sub)
{
    // The link built, traced and sent the reader/writer's request itself; its answer
    // echoes the control command's sub-command as the board's own identity answers do.
    std::optional<QString> text;
    // The wait applies to whatever the link sent last, so this has to follow the request directly.
    // It goes around Run: the tally does not count it and no reply layout is checked, which leaves
    // IdentityText as the only test of the answer's form.
    if (BoardLink* link = m_exchange.Link(); link && link->WaitAck())
        text = IdentityText(m_exchange.Response(), sub);
    LogLine(text ? QStringLiteral("OK: ") + *text : QStringLiteral("NG"), LogForce::Always);
}

void BoardQueries::MenuRwRomVersion()
{
    // Run's own busy test is bypassed on this path, so it is made here. With another command still
    // waiting nothing is sent, and the item reports NG instead of waiting on an answer meant for
    // that command.
    if (BoardLink* link = m_exchange.Link(); link && !link->IsBusy()) {
        link->RequestRomVersion();
        MenuRwAnswer(ROM_VERSION_CMD);
    } else {
        LogLine(QStringLiteral("NG"), LogForce::Always);
    }
}

void BoardQueries::MenuRwModelName()
{
    if (BoardLink* link = m_exchange.Link(); link && !link->IsBusy()) {
        link->RequestModelName();
        MenuRwAnswer(MODEL_NAME_CMD);
    } else {
        LogLine(QStringLiteral("NG"), LogForce::Always);
    }
}

// ---------------------------------------------------------------------------
// MAC and chip

std::optional<StationMac> BoardQueries::ReadStationMac()
{
    std::optional<StationMac> mac;
    if (m_exchange.Run(BoardRequest::Ack(Bytes({MAC_ADDRESS_CMD}), LogForce::Debug)))
        mac = ParseStationMac(m_exchange.Response());
    // A missing answer and an unparsable one give the same NG line, and the caller gets an empty
    // optional for both.
    m_exchange.Log().WriteLogAlways(mac ? mac->line : QStringLiteral("NG: Get MAC Address"));
    return mac;
}

// The same request and parser as ReadStationMac, but without a result line: the caller learns of a
// failure only from the empty return.
std::optional<StationMac> BoardQueries::CheckStationMac()
{
    if (!m_exchange.Run(BoardRequest::Ack(Bytes({MAC_ADDRESS_CMD}), LogForce::Debug)))
        return std::nullopt;
    return ParseStationMac(m_exchange.Response());
}

QString BoardQueries::ReadEspInfo(int item)
{
    // The value read has already logged this same line, or the NG line; the return is a copy for
    // the caller, empty on failure.
    const std::optional<QString> value = ReadEspInfoValue(item);
    return value ? EspInfoStartupLine(item, *value) : QString();
}

std::optional<QString> BoardQueries::ReadEspInfoValue(int item)
{
    std::optional<QString> value;
    // The range is tested before the cast to one byte, which would otherwise wrap: 256 would ask
    // for item 0 and -1 for item 255. An item out of range sends nothing but still logs the
    // failure line.
    if (item >= 0 && item < EspInfoItemCount
        && m_exchange.Run(BoardRequest::Ack(Bytes({ESP_INFO_CMD, uint8_t(item)}), LogForce::Debug)))
        value = EspInfoValue(m_exchange.Response(), item);
    m_exchange.Log().WriteLogAlways(value ? EspInfoStartupLine(item, *value) : QStringLiteral("NG: GetESPMACWIFISTA"));
    return value;
}

void BoardQueries::MenuMacAddress()
{
    std::optional<QString> line;
    if (m_exchange.Run(BoardRequest::Ack(Bytes({MAC_ADDRESS_CMD}), LogForce::Always)))
        line = MacAddressMenuLine(m_exchange.Response());
    LogLine(line.value_or(QStringLiteral("NG")), LogForce::Always);
}

void BoardQueries::MenuEspInfo(int item)
{
    std::optional<QString> value;
    if (item >= 0 && item < EspInfoItemCount
        && m_exchange.Run(BoardRequest::Ack(Bytes({ESP_INFO_CMD, uint8_t(item)}), LogForce::Always)))
        value = EspInfoValue(m_exchange.Response(), item);
    LogLine(value ? EspInfoMenuLine(item, *value) : QStringLiteral("NG"), LogForce::Always);
}

std::optional<uint32_t> BoardQueries::MenuChipFact(int item)
{
    std::optional<uint32_t> value;
    // The lower bound is higher than in MenuEspInfo because this item parses the answer as a
    // number. The number is returned besides being shown, so the caller need not read it back out
    // of the text.
    if (item >= ESP32_ChipRevision && item < EspInfoItemCount
        && m_exchange.Run(BoardRequest::Ack(Bytes({ESP_INFO_CMD, uint8_t(item)}), LogForce::Always)))
        value = EspInfoNumber(m_exchange.Response(), item);
    LogLine(value ? EspInfoMenuLine(item, EspInfoNumberText(item, *value)) : QStringLiteral("NG"), LogForce::Always);
    return value;
}

void BoardQueries::MenuChipId()
{
    std::optional<QString> line;
    if (GetParam(INFO_CHIP_ID, LogForce::Always))
        line = ChipIdLine(m_exchange.Response());
    LogLine(line.value_or(QStringLiteral("NG")), LogForce::Always);
}

// ---------------------------------------------------------------------------
// Network parameters

bool BoardQueries::ReadModeWord(int timeoutMs, ModeWordBits& word)
{
    // The word is written only after a successful parse; on false the caller's earlier value
    // stands. No result line is logged for either outcome.
    if (!m_exchange.Run(BoardRequest::Response(Bytes({GET_MODE_CMD}), timeoutMs, LogForce::Debug)))
        return false;
    const std::optional<ModeWordBits> read = ModeWordOf(m_exchange.Response());
    if (read)
        word = *read;
    return read.has_value();
}

bool BoardQueries::ReadUartParam(UartParam& param)
{
    std::optional<UartParam> read;
    if (GetParam(PARAM_UART, LogForce::Debug))
        read = ParseUartParam(m_exchange.Response());
    if (!read) {
        LogLine(QStringLiteral("NG"), LogForce::Debug);
        return false;
    }
    // Assigned only once the whole answer was parsed, so a failed read leaves the caller's
    // parameters as they were.
    param = *read;
    return true;
}

bool BoardQueries::ReadWifiStation(QByteArray& ssid, QByteArray& password)
{
    if (!GetParam(PARAM_SSID, LogForce::Debug))
        return false;
    // The name is taken out before the password is requested, because that answer replaces this
    // one in the link's buffer. If the second read fails, the method returns false with ssid
    // already new and password still old, so the two belong together only on true.
    ssid = StationBytes(m_exchange.Response());
    LogLine(ShowAnsiBytes(ssid).Text, LogForce::Debug);
    // The password read runs with the RX trace redacted and is never logged.
    if (!GetParam(PARAM_PASSWORD, LogForce::Debug, BoardRequest::Secret::InReply))
        return false;
    password = StationBytes(m_exchange.Response());
    return true;
}

bool BoardQueries::ReadTcpIpParam(TcpIpParam& record, bool* whole)
{
    const bool acked = GetParam(PARAM_TCPIP, LogForce::Debug);
    // The return value reports the ACK alone, and so does the logged line. An acknowledged answer
    // that does not parse returns true with whole set to false, so a caller that relies on the
    // record must pass whole and test it.
    const bool taken = acked && ParseTcpIpParam(m_exchange.Response(), record);
    if (whole)
        *whole = taken;
    LogLine(OutcomeLine(acked), LogForce::Debug);
    return acked;
}

bool BoardQueries::ReadWifiAp(WiFi_AP& record, LogForce force)
{
    std::optional<WifiApReply> reply;
    if (GetParam(INFO_WIFI_AP, force))
        reply = ParseWifiAp(m_exchange.Response());
    // Failure is logged with the caller's force and leaves the record untouched.
    if (!reply) {
        LogLine(QStringLiteral("NG"), force);
        return false;
    }
    for (const QString& line : reply->lines)
        LogLine(line, force);
    record = reply->record;
    return true;
}

bool BoardQueries::ReadBtTargetMac(BtTargetMac& mac, LogForce force, bool* whole)
{
    // Cleared first, so that both early returns below leave it false.
    if (whole)
        *whole = false;
    if (!GetParam(PARAM_BT_MAC, force)) {
        LogLine(QStringLiteral("NG"), force);
        return false;
    }
    const std::optional<BtMacReply> reply = ParseBtTargetMac(m_exchange.Response());
    if (!reply) {
        LogLine(QStringLiteral("NG"), force);
        return false;
    }
    // "No address" is a whole answer too: the copies then hold the all-zero address
    // the panels show for a board without a target.
    if (whole)
        *whole = reply->mac.has_value() || reply->noAddress;
    for (const QString& line : reply->lines)
        LogLine(line, force);
    // Three cases: an address is copied, a reported "no address" clears the caller's copy, and a
    // parsed reply with neither leaves it unchanged. The last still returns true, and only whole,
    // then false, tells it apart.
    if (reply->mac)
        mac = *reply->mac;
    else if (reply->noAddress)
        mac = BtTargetMac{};
    return true;
}

// The result is dropped on purpose of display only; after an NG line the record still holds its
// former contents.
void BoardQueries::MenuWifiApInfo(WiFi_AP& record) { ReadWifiAp(record, LogForce::Always); }

void BoardQueries::MenuApriTitle()
{
    std::optional<QString> line;
    if (GetParam(INFO_APRI_TITLE, LogForce::Always))
        line = ApriTitleLine(m_exchange.Response());
    LogLine(line.value_or(QStringLiteral("NG")), LogForce::Always);
}

void BoardQueries::MenuIpAddress()
{
    std::optional<QStringList> lines;
    if (GetParam(INFO_IP_ADDRESS, LogForce::Always))
        lines = IpAddressLines(m_exchange.Response());
    // A failed read becomes a list holding the single line NG, so the same loop writes both
    // outcomes.
    for (const QString& line : lines.value_or(QStringList{QStringLiteral("NG")}))
        LogLine(line, LogForce::Always);
}

void BoardQueries::MenuApPassword()
{
    // The user asked to see the access point's password, so the line shows it; the
    // reply's bytes are kept out of the RX trace all the same.
    std::optional<QString> line;
    if (GetParam(INFO_AP_PASSWORD, LogForce::Always, BoardRequest::Secret::InReply))
        line = ApPasswordLine(m_exchange.Response());
    LogLine(line.value_or(QStringLiteral("NG")), LogForce::Always);
}

void BoardQueries::MenuSsidList()
{
    // The board scans for networks before it answers; this item writes debug-only
    // lines, so with debug display off the log stays as it was.
    std::optional<QString> line;
    // Built here rather than through GetParam, whose ACK wait ends after 2000 ms; the scan gets
    // its own time limit.
    if (m_exchange.Run(BoardRequest::Response(Bytes({GET_PARAM_CMD, INFO_SSID_LIST}), SsidListTimeoutMs, LogForce::Debug)))
        line = SsidListLine(m_exchange.Response());
    if (line) {
        LogLine(*line, LogForce::Debug);
        LogLine(QStringLiteral("OK"), LogForce::Debug);
    } else {
        LogLine(QStringLiteral("NG"), LogForce::Debug);
    }
}

void BoardQueries::MenuModeInfo()
{
    if (!m_exchange.Run(BoardRequest::Ack(Bytes({MODE_INFO_CMD}), LogForce::Always))) {
        LogLine(QStringLiteral("NG"), LogForce::Always);
        return;
    }
    const ModeInfoReport report = ParseModeInfo(m_exchange.Response());
    // A report that is not ok is reduced to one NG line, and lines it may already hold are not
    // shown.
    if (!report.ok) {
        LogLine(QStringLiteral("NG"), LogForce::Always);
        return;
    }
    for (const QString& line : report.lines)
        LogLine(line, LogForce::Always);
}
