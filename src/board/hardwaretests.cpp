/*
 * Turns the hardware checks into board commands: the free functions build or decode bytes without
 * touching the link, while the BoardTests methods run the exchanges and log the outcome. Judge is
 * the common last step that writes the result line and hands the same bool back; only the buzzer
 * bypasses it and goes straight to the link. The clock check reads first and then sets, and the
 * set alone decides its result. Text for the LCD must pass through LcdPrintBytes first, because
 * LcdPrint itself checks no length.
 */
#include "board/hardwaretests.h"

#include "board/ansitext.h"
#include "board/boardcommands.h"
#include "board/resultlines.h"
#include "link/boardlink.h"

namespace {

constexpr const char* RtcWeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
}  // namespace

// Rows 0 and 2 selected with only row 2 on give select 0x05 and state 0x04. The arrays are handled
// independently, so a state bit can be set for a row that is not selected.
LedCommand LedBytes(const std::array<bool, LedRows>& selected, const std::array<bool, LedRows>& on)
{
    LedCommand led;
    for (int n = 0; n < LedRows; ++n) {
        if (selected[size_t(n)])
            led.select |= uint8_t(1u << n);
        if (on[size_t(n)])
            led.state |= uint8_t(1u << n);
    }
    return led;
}

// LEN counts the echo byte as well, so the smallest accepted value is 1 + 7 = 8; a longer reply
// passes and its extra bytes are ignored. Register values are taken as they come, without a range
// check.
std::optional<RtcClock> ParseRtcReply(const uint8_t* r)
{
    // R[3] LEN, R[4] the echoed sub-command, R[5] .. R[11] the registers.
    if (r[3] < 1 + RtcClockBytes || r[4] != RTC_GET_CMD)
        return std::nullopt;
    RtcClock c;
    c.second = r[5];
    c.minute = r[6];
    c.hour = r[7];
    c.day = r[8];
    c.month = r[9];
    c.year = r[10];
    c.weekday = r[11];
    return c;
}

QString RtcDateLine(const RtcClock& c)
{
    // The weekday comes from the board unchecked, so the comparison keeps the index inside the
    // seven names.
    const QString weekday = c.weekday < 7 ? QString::fromLatin1(RtcWeekdayNames[c.weekday]) : QStringLiteral("?");
    return QStringLiteral("%1年%2月%3日(%4)  %5時%6分%7秒")
        .arg(2000 + c.year)
        .arg(c.month)
        .arg(c.day)
        .arg(weekday)
        .arg(c.hour)
        .arg(c.minute)
        .arg(c.second);
}

std::optional<RtcClock> RtcClockFor(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // The year register is one byte: 2255 gives 255, while 2256 would wrap to 0 and be sent as
    // 2000.
    if (!d.isValid() || !t.isValid() || d.year() < 2000 || d.year() > 2255)
        return std::nullopt;
    RtcClock c;
    c.second = uint8_t(t.second());
    c.minute = uint8_t(t.minute());
    c.hour = uint8_t(t.hour());
    c.day = uint8_t(d.day());
    c.month = uint8_t(d.month());
    c.year = uint8_t(d.year() - 2000);
    c.weekday = uint8_t(d.dayOfWeek() % 7);  // Qt counts 1 Monday .. 7 Sunday
    return c;
}

QByteArray RtcSetData(const RtcClock& c)
{
    QByteArray data;
    // The list order is the wire order and must match the one ParseRtcReply reads from R[5] on.
    for (uint8_t b : {RTC_SET_CMD, c.second, c.minute, c.hour, c.day, c.month, c.year, c.weekday})
        data.append(char(b));
    return data;
}

LcdText LcdPrintBytes(const QString& text)
{
    LcdText out;
    const std::optional<QByteArray> bytes = EncodeAnsiText(text);
    if (!bytes) {
        out.refusal = QStringLiteral("LCDに表示できない文字が含まれています。");
        return out;
    }
    // The limit applies to encoded bytes, not characters, so it can only be tested after the
    // encoding; 28 bytes pass and 29 are refused.
    if (bytes->size() > LcdPrintMaxBytes) {
        out.refusal = QStringLiteral("LCDに一度に送れる文字列は%1バイトまでです（入力: %2バイト）。")
                          .arg(LcdPrintMaxBytes)
                          .arg(bytes->size());
        return out;
    }
    out.bytes = *bytes;
    return out;
}

bool BoardTests::Judge(bool ok, LogForce force)
{
    m_exchange.Log().WriteLog(OutcomeLine(ok), force);
    return ok;
}

bool BoardTests::Single(uint8_t sub, LogForce force)
{
    return Judge(m_exchange.Run(BoardRequest::Ack(QByteArray(1, char(sub)), force)), force);
}

bool BoardTests::LedTest(const LedCommand& led)
{
    QByteArray data;
    for (uint8_t b : {SET_PARAM_CMD, PARAM_LED_SW, led.select, led.state})
        data.append(char(b));
    return Judge(m_exchange.Run(BoardRequest::Ack(data, LogForce::Always)), LogForce::Always);
}

bool BoardTests::SwitchTest()
{
    QByteArray data;
    data.append(char(GET_PARAM_CMD));
    data.append(char(PARAM_LED_SW));
    return Judge(m_exchange.Run(BoardRequest::Ack(data, LogForce::Always)), LogForce::Always);
}

void BoardTests::BuzzerTest()
{
    // Without a link nothing is sent and nothing is logged.
    if (BoardLink* link = m_exchange.Link())
        link->SendBuzzer(0x01, 0x00);
}

bool BoardTests::RtcTest(const QDateTime& pcNow)
{
    AppLog& log = m_exchange.Log();
    // Stays empty both when the exchange fails and when the reply cannot be decoded, so either
    // case logs NG below.
    std::optional<RtcClock> read;
    if (m_exchange.Run(BoardRequest::Ack(QByteArray(1, char(RTC_GET_CMD)), LogForce::Debug)))
        read = ParseRtcReply(m_exchange.Response());
    if (read) {
        log.WriteLog(RtcDateLine(*read), LogForce::Debug);
        log.WriteLog(QStringLiteral("OK"), LogForce::Debug);
    } else {
        log.WriteLog(QStringLiteral("NG"), LogForce::Debug);
    }
    // The clock is set whatever the read found: a clock that cannot be read is the
    // one most in need of setting.
    const std::optional<RtcClock> set = RtcClockFor(pcNow);
    if (!set)
        return Judge(false, LogForce::Debug);
    // A failed read has already logged its own NG, yet the method still returns true if this set
    // is acknowledged.
    return Judge(m_exchange.Run(BoardRequest::Ack(RtcSetData(*set), LogForce::Debug)), LogForce::Debug);
}

bool BoardTests::LcdInit()
{
    return Single(LCD_INIT_CMD, LogForce::Debug);
}

bool BoardTests::TouchCalibrate()
{
    return Single(TOUCH_CALIBRATE_CMD, LogForce::Debug);
}

bool BoardTests::LcdPrint(const QByteArray& bytes)
{
    QByteArray data(1, char(LCD_PRINT_CMD));
    data += bytes;
    return Judge(m_exchange.Run(BoardRequest::Ack(data, LogForce::Debug)), LogForce::Debug);
}
