// The byte layouts and log lines of the maintenance and hardware-test items, without
// a board: the clock registers both ways and the date line, the LED select and state
// bytes, the LCD text check and the system-mode byte of each menu item.
#include "board/hardwaretests.h"
#include "board/maintenance.h"

#include <QtTest>

// Table-driven checks of the board library's pure conversions, run with no link or port open. Qt
// Test pairs each test slot with the slot of the same name plus _data: the _data slot fills a
// table and the test runs once per row, fetching its columns by name, so slot names and column
// names must stay matched. The clock is checked in both directions, from registers to a printed
// line and from a date to the bytes that set it. The tests share no state, so rows can be added or
// reordered freely.
class TestHardwareTests : public QObject {
    Q_OBJECT
private slots:
    void rtcDateLine_data();
    void rtcDateLine();
    void rtcReplyNeedsAllRegisters_data();
    void rtcReplyNeedsAllRegisters();
    void rtcRegistersFromThePcClock_data();
    void rtcRegistersFromThePcClock();
    void ledBytes_data();
    void ledBytes();
    void lcdText_data();
    void lcdText();
    void systemModeBySender_data();
    void systemModeBySender();
};

namespace {
// An ACK answer to RTC_GET_CMD as the link's Response holds it, padded with zeros as
// the decoder leaves it.
QByteArray RtcAnswer(const QByteArray& data)
{
    // The fourth byte counts the data, the sub-command echo included: echo plus seven registers
    // gives 08. The byte before the final 0D is a fixed 00, not computed from the data.
    QByteArray r = QByteArray::fromHex("020030") + char(data.size()) + data + QByteArray::fromHex("03000D");
    r.resize(300, '\0');
    return r;
}
}  // namespace

void TestHardwareTests::rtcDateLine_data()
{
    QTest::addColumn<QByteArray>("registers");
    QTest::addColumn<QString>("line");
    // Registers run second, minute, hour, day, month, year, weekday, in plain binary rather than
    // BCD: 0E is 14 hours and 15 is 21, added to 2000.
    QTest::newRow("Monday 3 May 2021") << QByteArray::fromHex("09050E03051501")
                                       << QStringLiteral("2021年5月3日(Mon)  14時5分9秒");
    // 1 January 2000 was a Saturday, yet Sun is expected: the weekday name comes from its register
    // (0 is Sunday) and is not worked out from the date.
    QTest::newRow("Sunday, midnight, year byte 0") << QByteArray::fromHex("00000001010000")
                                                   << QStringLiteral("2000年1月1日(Sun)  0時0分0秒");
    QTest::newRow("Saturday, last second of a year") << QByteArray::fromHex("3B3B171F0C6306")
                                                     << QStringLiteral("2099年12月31日(Sat)  23時59分59秒");
    // The year byte must be taken as unsigned: FF is 255, giving 2255.
    QTest::newRow("year byte FF") << QByteArray::fromHex("0A0A0A0A0AFF03")
                                  << QStringLiteral("2255年10月10日(Wed)  10時10分10秒");
    // A clock chip with a garbled weekday register: no name to show.
    QTest::newRow("weekday 7") << QByteArray::fromHex("09050E03051507")
                               << QStringLiteral("2021年5月3日(?)  14時5分9秒");
    QTest::newRow("weekday FF") << QByteArray::fromHex("09050E030515FF")
                                << QStringLiteral("2021年5月3日(?)  14時5分9秒");
}

void TestHardwareTests::rtcDateLine()
{
    QFETCH(QByteArray, registers);
    QFETCH(QString, line);
    // The registers follow an 81 echo byte, which the parser requires before it accepts them.
    const QByteArray answer = RtcAnswer(QByteArray(1, char(0x81)) + registers);
    const std::optional<RtcClock> clock = ParseRtcReply(reinterpret_cast<const uint8_t*>(answer.constData()));
    // QVERIFY leaves the test on failure, so the dereference below never meets an empty optional.
    QVERIFY(clock);
    QCOMPARE(RtcDateLine(*clock), line);
}

void TestHardwareTests::rtcReplyNeedsAllRegisters_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("echo and seven registers") << QByteArray::fromHex("8109050E03051501") << true;
    // Extra data is tolerated: seven registers are a minimum, not an exact count.
    QTest::newRow("one register more") << QByteArray::fromHex("8109050E0305150100") << true;
    // Only the count byte gives this away. The frame's closing 03 sits where the weekday would be
    // and would pass for Wednesday.
    QTest::newRow("six registers") << QByteArray::fromHex("8109050E030515") << false;
    QTest::newRow("echo only") << QByteArray::fromHex("81") << false;
    // 80 is the lead byte of the data that sets the clock, so an answer echoing it carries no time
    // to read.
    QTest::newRow("another sub-command's answer") << QByteArray::fromHex("8009050E03051501") << false;
}

void TestHardwareTests::rtcReplyNeedsAllRegisters()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, accepted);
    const QByteArray answer = RtcAnswer(data);
    QCOMPARE(ParseRtcReply(reinterpret_cast<const uint8_t*>(answer.constData())).has_value(), accepted);
}

void TestHardwareTests::rtcRegistersFromThePcClock_data()
{
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<QByteArray>("data");  // empty: the clock is not set
    // The 750 ms are dropped, not rounded up: the second stays 09.
    QTest::newRow("Monday 3 May 2021 14:05:09.750")
        << QDateTime(QDate(2021, 5, 3), QTime(14, 5, 9, 750)) << QByteArray::fromHex("8009050E03051501");
    // QDate numbers Sunday 7 while the register wants 0, hence the final 00.
    QTest::newRow("Sunday") << QDateTime(QDate(2024, 6, 2), QTime(0, 0, 0)) << QByteArray::fromHex("8000000002061800");
    // 2255 is the last year that fits, as 255 in one byte; 2256 below would need 256 and is
    // refused instead of wrapping to 2000.
    QTest::newRow("Monday 31 Dec 2255") << QDateTime(QDate(2255, 12, 31), QTime(23, 59, 59))
                                          << QByteArray::fromHex("803B3B171F0CFF01");
    QTest::newRow("first of 2000") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))
                                   << QByteArray::fromHex("8000000001010006");
    QTest::newRow("1999") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << QByteArray();
    QTest::newRow("2256") << QDateTime(QDate(2256, 1, 1), QTime(0, 0, 0)) << QByteArray();
}

void TestHardwareTests::rtcRegistersFromThePcClock()
{
    QFETCH(QDateTime, local);
    QFETCH(QByteArray, data);
    const std::optional<RtcClock> clock = RtcClockFor(local);
    // An empty data column stands for a date outside 2000 to 2255, for which no clock may come
    // back.
    QCOMPARE(clock.has_value(), !data.isEmpty());
    if (clock)
        QCOMPARE(RtcSetData(*clock).toHex(' '), data.toHex(' '));
}

void TestHardwareTests::ledBytes_data()
{
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QList<bool>>("on");
    QTest::addColumn<int>("select");
    QTest::addColumn<int>("state");
    QTest::newRow("dialog confirmed unchanged") << QList<bool>{1, 1, 1, 1} << QList<bool>{0, 0, 0, 0} << 0x0F << 0x00;
    // Row n of the lists is bit n of each byte: rows 0 and 2 give 01 + 04 = 05.
    QTest::newRow("both green on, reds unchecked")
        << QList<bool>{1, 0, 1, 0} << QList<bool>{1, 0, 1, 0} << 0x05 << 0x05;
    // The state bit follows the radio group even on an unchecked row; the board
    // ignores it there.
    QTest::newRow("LED2 red only, others on but unchecked")
        << QList<bool>{0, 0, 0, 1} << QList<bool>{1, 1, 1, 1} << 0x08 << 0x0F;
    // The state byte is still built when no row is selected: row 1 alone gives 02.
    QTest::newRow("nothing selected") << QList<bool>{0, 0, 0, 0} << QList<bool>{0, 1, 0, 0} << 0x00 << 0x02;
}

void TestHardwareTests::ledBytes()
{
    QFETCH(QList<bool>, selected);
    QFETCH(QList<bool>, on);
    QFETCH(int, select);
    QFETCH(int, state);
    std::array<bool, LedRows> s{}, o{};
    // Each data row must supply at least LedRows values in both lists, as they are indexed without
    // a size check here.
    for (int n = 0; n < LedRows; ++n) {
        s[size_t(n)] = selected[n];
        o[size_t(n)] = on[n];
    }
    const LedCommand led = LedBytes(s, o);
    QCOMPARE(int(led.select), select);
    QCOMPARE(int(led.state), state);
}

void TestHardwareTests::lcdText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("HELLO") << QStringLiteral("HELLO") << QByteArray("HELLO") << false;
    QTest::newRow("28 bytes") << QString(28, QLatin1Char('A')) << QByteArray(28, 'A') << false;
    // One byte too many refuses the whole text; it is not cut to 28, so no bytes come back.
    QTest::newRow("29 bytes") << QString(29, QLatin1Char('A')) << QByteArray() << true;
    // The limit is in code-page bytes: 14 kanji take 28 bytes, 15 take 30.
    QTest::newRow("14 kanji") << QString(14, QChar(0x6F22)) << QByteArray("\x8A\xBF").repeated(14) << false;
    QTest::newRow("15 kanji") << QString(15, QChar(0x6F22)) << QByteArray() << true;
    // Half-width katakana take one byte each, unlike the two of a kanji.
    QTest::newRow("half-width katakana") << QStringLiteral("ｱｲｳ") << QByteArray("\xB1\xB2\xB3") << false;
    // A single character without a code-page form refuses the text; it is not replaced by a
    // question mark.
    QTest::newRow("no code-page form") << QStringLiteral("A€B") << QByteArray() << true;
    // Empty text yields no bytes, just as a refusal does, so only the refusal message tells the
    // two apart.
    QTest::newRow("empty") << QString() << QByteArray() << false;
}

void TestHardwareTests::lcdText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    const LcdText lcd = LcdPrintBytes(text);
    QCOMPARE(!lcd.refusal.isEmpty(), refused);
    QCOMPARE(lcd.bytes.toHex(' '), bytes.toHex(' '));
}

void TestHardwareTests::systemModeBySender_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("mode");
    QTest::newRow("I/Fモード") << "MnESP32_IFMode" << 0x00;
    QTest::newRow("マイコン書換モード") << "MnESP32_ProgMode" << 0x01;
    QTest::newRow("OTA（WiFi)モード") << "MnESP32_OTAWiFi" << 0x02;
    QTest::newRow("OTA（WebServer)モード") << "MnESP32_OTAWebServer" << 0x03;
    QTest::newRow("FTPモード") << "MnFTPMode" << 0x04;
    QTest::newRow("TESTモード") << "ESP32_TESTMode" << 0xF0;
    QTest::newRow("TESTモード（LCDテスト）") << "MnTESTLCD1" << 0xF1;
    // An item without a mode of its own falls back to 00, the same byte as MnESP32_IFMode, so 00
    // does not prove that the name was recognised.
    QTest::newRow("another item") << "MnESP32LEDTest" << 0x00;
    QTest::newRow("no sender") << "" << 0x00;
}

void TestHardwareTests::systemModeBySender()
{
    QFETCH(QString, item);
    QFETCH(int, mode);
    QCOMPARE(int(SystemModeForMenu(item)), mode);
}

QTEST_MAIN(TestHardwareTests)
#include "tst_hardwaretests.moc"
