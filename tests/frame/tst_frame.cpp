// Frame building and checking against known-good frames of the board and the
// reader/writer protocol (requests and answers as they travel on the line).
#include "decode/rwrequests.h"
#include "frame/bytetext.h"
#include "frame/frame.h"
#include "support/testsupport.h"
#include <QtTest>

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: it calls a slot ending in _data first, then runs the slot
    // without that ending once for each row added there. Renaming one of the pair alone breaks the
    // link, and QFETCH then finds no data.
    void rebuildsWorkedFrames_data();
    void rebuildsWorkedFrames();
    void lengthLimits();
    void sumWrapsAndCoversAddress();
    void sumOfEveryLengthAndByteValue();
    void logHexLine();
    void controlCharactersEscaped_data();
    void controlCharactersEscaped();
    void readerWriterRequests_data();
    void readerWriterRequests();
};

void TestFrame::rebuildsWorkedFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    // Bytes in order: STX 02, ADR, CMD, LEN, then LEN data bytes, ETX 03, SUM, CR 0D. SUM is the
    // low byte of everything from STX to ETX; in the first row 02 + 00 + 45 + 01 + 90 + 03 = DB.
    const char* worked[][2] = {
        {"rom version", "02 00 45 01 90 03 DB 0D"},
        {"set mode 0", "02 00 45 03 01 00 00 03 4E 0D"},
        {"plain ack", "02 00 30 00 03 35 0D"},
        {"set mode 0x0004", "02 00 45 03 01 04 00 03 52 0D"},
        {"restart", "02 00 45 01 0A 03 55 0D"},
        {"uart 25 00", "02 00 45 04 04 01 25 00 03 78 0D"},
        {"tcp/ip write (34 bytes)", "02 00 45 1B 04 04 01 00 FF FF FF 07 0D 0A 01 A8 C0 07 0D 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0 03 57 0D"},
        {"prog param read", "02 00 45 02 03 05 03 54 0D"},
        {"prog param write", "02 00 45 04 04 05 34 12 03 9D 0D"},
        {"through on", "02 00 45 03 04 08 01 03 5A 0D"},
        {"through off", "02 00 45 03 04 08 00 03 59 0D"},
        {"eeprom init", "02 00 45 01 06 03 51 0D"},
        {"test mode", "02 00 45 02 0B F0 03 47 0D"},
        {"led all off", "02 00 45 04 04 55 0F 00 03 B6 0D"},
        {"rtc set", "02 00 45 08 80 09 05 0E 03 05 15 01 03 0C 0D"},
        {"lcd print HELLO", "02 00 45 06 84 48 45 4C 4C 4F 03 48 0D"},
    };
    for (const auto& w : worked)
        QTest::newRow(w[0]) << Hex(w[1]);
}

void TestFrame::rebuildsWorkedFrames()
{
    QFETCH(QByteArray, frame);
    // The cast keeps a LEN above 7F from turning negative where char is signed.
    const int len = uint8_t(frame[3]);
    // Seven bytes surround the data, four before it and three after. This checks the row itself
    // before LEN is used to cut the data out: the 34-byte row has LEN 1B, which is 27, and 27 + 7
    // = 34.
    QCOMPARE(frame.size(), len + 7);
    // Only ADR, CMD and the data are taken from the row, so the builder has to produce STX, LEN,
    // ETX, SUM and CR on its own.
    const auto built = BuildFrame(uint8_t(frame[1]), uint8_t(frame[2]), frame.mid(4, len));
    QVERIFY(built.has_value());
    // Compared as hex text so that a failure prints readable bytes.
    QCOMPARE(built->toHex(' '), frame.toHex(' '));
    QVERIFY(IsCompleteFrame(frame));
}

void TestFrame::lengthLimits()
{
    const auto empty = BuildFrame(0, 0x30, {});
    QVERIFY(empty.has_value());
    QCOMPARE(empty->size(), 7);
    // SUM sits at index LEN + 5, which is 5 when there is no data.
    QCOMPARE(uint8_t((*empty)[5]), uint8_t(0x02 + 0x30 + 0x03));  // SUM over 5 bytes

    const auto longest = BuildFrame(0, 0x45, QByteArray(255, char(0x01)));
    QVERIFY(longest.has_value());
    QCOMPARE(longest->size(), 262);
    QCOMPARE(uint8_t((*longest)[3]), uint8_t(255));
    // SUM over 260 bytes: 02 + 00 + 45 + FF + 255 x 01 + 03
    QCOMPARE(uint8_t((*longest)[260]), uint8_t((0x02 + 0x45 + 0xFF + 255 + 0x03) & 0xFF));
    QVERIFY(IsCompleteFrame(*longest));

    // 256 does not fit the one-byte LEN; cut to a byte it would read as 0, so the builder must
    // return no frame at all.
    QVERIFY(!BuildFrame(0, 0x45, QByteArray(256, char(0))).has_value());
}

void TestFrame::sumWrapsAndCoversAddress()
{
    // 02+00+45+01+90+03 = 0xDB; with ADR 0x05 both byte 1 and SUM change.
    const auto a0 = BuildFrame(0x00, 0x45, Hex("90"));
    const auto a5 = BuildFrame(0x05, 0x45, Hex("90"));
    QCOMPARE(uint8_t((*a0)[6]), uint8_t(0xDB));
    QCOMPARE(uint8_t((*a5)[1]), uint8_t(0x05));
    QCOMPARE(uint8_t((*a5)[6]), uint8_t(0xE0));
    // Bytes summing to 0x1DB keep the low byte.
    const auto wrap = BuildFrame(0x00, 0x45, Hex("90 FF 01"));  // 0xDB + 2 (LEN) + 0x100
    // With LEN 3 the SUM moves to index 8. The total is 02 + 45 + 03 + 90 + FF + 01 + 03 = 1DD, of
    // which DD is kept.
    QCOMPARE(uint8_t((*wrap)[8]), uint8_t(0xDD));
    QByteArray bad = *a0;
    // Only SUM is off, by one, while STX, LEN, ETX and CR stay valid, so nothing but the sum check
    // can reject this frame.
    bad[6] = char(0xDA);
    QVERIFY(!IsCompleteFrame(bad));
}

void TestFrame::sumOfEveryLengthAndByteValue()
{
    // The sum runs over STX .. ETX (LEN + 5 bytes) eight bytes at a time: every LEN,
    // with all-0xFF bytes (the largest lane totals) and with varied bytes, must give
    // the plain byte-by-byte sum, and bytes after the ETX must not count.
    for (uint8_t fill : {uint8_t(0xFF), uint8_t(0)}) {
        for (int len = 0; len <= 255; ++len) {
            uint8_t f[frame::BufferSize];
            // The whole buffer is filled, also past the ETX position, so a sum that runs too far
            // gives a wrong result. A fill of 0 selects the varied pattern; as 37 is odd, k * 37
            // goes through all 256 byte values before it repeats.
            for (int k = 0; k < int(sizeof f); ++k)
                f[k] = fill ? fill : uint8_t(k * 37 + len);
            // Set after the fill, which would overwrite it. No STX or ETX is placed, so FrameSum
            // can learn the length only from this byte.
            f[3] = uint8_t(len);
            // Kept wide and cut to a byte only in the comparison: 260 bytes of FF add up to 66300.
            unsigned expected = 0;
            for (int k = 0; k < len + 5; ++k)
                expected += f[k];
            QCOMPARE(FrameSum(f), uint8_t(expected));
        }
    }
}

void TestFrame::logHexLine()
{
    // Every byte is followed by a space, the last one included, and hex digits come out in upper
    // case whatever the input looked like.
    QCOMPARE(LogHexLine(Hex("02 00 45 01 90 03 DB 0D")), QStringLiteral("02 00 45 01 90 03 DB 0D "));
    QCOMPARE(LogHexLine(QByteArray()), QString());
    QCOMPARE(LogHexLine(Hex("0a ff")), QStringLiteral("0A FF "));
}

void TestFrame::controlCharactersEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    // Backslashes are not doubled, so the escaped form is for reading only: text that already
    // holds the characters \x1b prints the same as a real escape character.
    QTest::newRow("plain text and backslash stay") << QStringLiteral("KX7 v1.0\\x") << QStringLiteral("KX7 v1.0\\x");
    QTest::newRow("Japanese stays") << QStringLiteral("無線ＬＡＮ") << QStringLiteral("無線ＬＡＮ");
    QTest::newRow("terminal escape") << QStringLiteral("\x1b[2Jok") << QStringLiteral("\\x1b[2Jok");
    QTest::newRow("a made-up log line") << QStringLiteral("AP\nOK: 設定を確認しました")
                                        << QStringLiteral("AP\\x0aOK: 設定を確認しました");
    // The explicit length 6 is needed because the text would otherwise end at the NUL.
    QTest::newRow("NUL, CR, tab, DEL") << QString::fromLatin1("a\0b\r\t\x7f", 6) << QStringLiteral("a\\x00b\\x0d\\x09\\x7f");
    QTest::newRow("C1 control (a byte 0x9B as one character)") << QString(QChar(0x9B)) << QStringLiteral("\\x9b");
}

void TestFrame::controlCharactersEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    QCOMPARE(EscapeControlCharacters(text), printed);
    // A row's two columns differ exactly when its text holds a control character, so one row
    // checks the escaping, the detection and the refusal together. An empty refusal means the text
    // is accepted.
    QCOMPARE(HasControlCharacter(text), printed != text);
    QCOMPARE(ControlCharacterRefusal(QStringLiteral("port name"), text).isEmpty(), printed == text);
    // The refusal quotes the escaped form, so the message does not carry the control characters it
    // complains about.
    if (printed != text)
        QCOMPARE(ControlCharacterRefusal(QStringLiteral("port name"), text),
                 QStringLiteral("port name \"%1\" refused: it contains control characters").arg(printed));
}

void TestFrame::readerWriterRequests_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("rom version") << rw::RomVersionRequest(0) << Hex("02 00 4F 02 90 00 03 E6 0D");
    QTest::newRow("model name") << rw::ModelNameRequest(0) << Hex("02 00 4F 01 93 03 E8 0D");
    QTest::newRow("operation mode") << rw::OperationModeRequest(0) << Hex("02 00 4F 01 00 03 55 0D");
    QTest::newRow("buzzer") << rw::BuzzerRequest(0, 0x01, 0x00) << Hex("02 00 42 02 01 00 03 4A 0D");
    // The number goes into byte 1 and raises SUM by the same 5, from E6 to EB; the other bytes
    // match the row for 0.
    QTest::newRow("rom version IDNo 5") << rw::RomVersionRequest(5) << Hex("02 05 4F 02 90 00 03 EB 0D");
}

void TestFrame::readerWriterRequests()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

// Runs without a GUI application, so no display is needed. The moc include below has to stay
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
