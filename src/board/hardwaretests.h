#pragma once
// Hardware checks of the interface board: its four status LEDs, its switch, the
// reader/writer's buzzer, the real-time clock, the LCD and the touch panel. Each is
// one board command (the clock item reads the clock and then sets it from the PC).
// The byte layouts and log lines are plain functions here so they can be checked
// without a board; BoardTests runs the exchanges with the lines each item owes.
#include "board/boardexchange.h"
#include "link/logmemo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class AppLog;
class BoardLink;

// --- LEDs -----------------------------------------------------------------------
// Rows 0..3: LED1 green, LED1 red, LED2 green, LED2 red. The select byte has bit n
// set for a checked row (only those LEDs change); the state byte has bit n set for a
// row switched on. Bits 4-7 of both are 0.
struct LedCommand {
    uint8_t select = 0;
    uint8_t state = 0;
};
constexpr int LedRows = 4;
LedCommand LedBytes(const std::array<bool, LedRows>& selected, const std::array<bool, LedRows>& on);

// --- real-time clock ---------------------------------------------------------------
// The board's clock registers as they travel (plain binary, not BCD), in wire order
// after the sub-command or its echo.
struct RtcClock {
    uint8_t second = 0;
    uint8_t minute = 0;
    uint8_t hour = 0;     // 0-23
    uint8_t day = 0;      // of month
    uint8_t month = 0;    // 1-12
    uint8_t year = 0;     // year - 2000
    uint8_t weekday = 0;  // 0 Sunday .. 6 Saturday
};
constexpr int RtcClockBytes = 7;

// The clock of an RTC_GET_CMD answer (R[5] onward, after the echo byte). Nothing when
// the answer is too short to hold all seven registers or does not echo the request:
// a short reply must not show up as a made-up date.
std::optional<RtcClock> ParseRtcReply(const uint8_t* response);
// "2021年5月3日(Mon)  14時5分9秒": decimal without leading zeros; a weekday register
// above 6 has no name and shows "?".
QString RtcDateLine(const RtcClock& clock);
// The registers for a PC's local time (milliseconds dropped, weekday 0 = Sunday).
// Nothing for a year outside 2000..2255, which the year register cannot hold.
std::optional<RtcClock> RtcClockFor(const QDateTime& local);
// DATA of RTC_SET_CMD: 80 and the seven registers.
QByteArray RtcSetData(const RtcClock& clock);

// --- LCD -------------------------------------------------------------------------
// The board takes at most this many text bytes per LCD_PRINT_CMD.
constexpr int LcdPrintMaxBytes = 28;
// The text's bytes in the board's code page, or the message for the box that refuses
// it (too long, or a character the code page has no form for). An empty text gives
// empty bytes (the caller sends nothing then).
struct LcdText {
    QByteArray bytes;
    QString refusal;  // empty when the text can be sent
};
LcdText LcdPrintBytes(const QString& text);

class BoardTests {
public:
    BoardTests(BoardLink* link, AppLog& log) : m_exchange(link, log) {}

    BoardExchange& Exchange() { return m_exchange; }

    // SET_PARAM_CMD PARAM_LED_SW with the two bytes; "OK" / "NG" always shown.
    bool LedTest(const LedCommand& led);
    // GET_PARAM_CMD PARAM_LED_SW; "OK" / "NG" always shown. The switch bits in the
    // answer are for the received-frame trace; the test only shows that it answered.
    bool SwitchTest();
    // The reader/writer's buzzer (01 00); no wait and no result line.
    void BuzzerTest();
    // Reads the clock (the date line and "OK", or "NG"), then sets it to pcNow
    // whatever the read found ("OK" / "NG"; "NG" without sending when the PC's year
    // does not fit). Debug lines only. True when the set was acknowledged.
    bool RtcTest(const QDateTime& pcNow);
    // LCD_INIT_CMD, TOUCH_CALIBRATE_CMD: "OK" / "NG", debug only.
    bool LcdInit();
    bool TouchCalibrate();
    // LCD_PRINT_CMD with bytes from LcdPrintBytes: "OK" / "NG", debug only.
    bool LcdPrint(const QByteArray& bytes);

private:
    bool Single(uint8_t sub, LogForce force);
    bool Judge(bool ok, LogForce force);

    BoardExchange m_exchange;
};
