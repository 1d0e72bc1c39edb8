// Board records on the wire: number and address codecs, the 25-byte TCP/IP block,
// the interface selector mapping of the mode word, and the code-page texts.
#include "board/ansitext.h"
#include "board/boardcommands.h"
#include "board/boardrecords.h"
#include "frame/frame.h"
#include "support/testsupport.h"

#include <QtTest>
#include <functional>

// The codecs are called directly on bytes and records, with no link, timer or board, so a failure
// here points at the encoding itself. Expected bytes are written out by hand where possible, since
// a round trip alone would miss an error made the same way in both directions.
class TestBoardCodec : public QObject {
    Q_OBJECT
private slots:
    void requestFrames_data();
    void requestFrames();
    void littleEndianHelpers();
    void addressOctets_data();
    void addressOctets();
    void tcpIpBlockMatchesTheWorkedFrame();
    void tcpIpBlockRoundTripKeepsReservedBitsAndTexts();
    void selectorFromModeWord_data();
    void selectorFromModeWord();
    void selectorIntoModeWord_data();
    void selectorIntoModeWord();
    void modeFlagsByName_data();
    void modeFlagsByName();
    void ansiTextRoundTrip_data();
    void ansiTextRoundTrip();
    void ansiTextRefusesUnmappableCharacters();
    void ansiBytesAsShown_data();
    void ansiBytesAsShown();
};

// In these rows a frame is 02, ADR, the command 45, the DATA length, DATA, 03, SUM and 0D. SUM is
// the low byte of the sum from 02 through 03: 02+00+45+01+90+03 = DB.
void TestBoardCodec::requestFrames_data()
{
    QTest::addColumn<int>("adr");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("rom version, 8 bytes") << 0 << Hex("90") << Hex("02 00 45 01 90 03 DB 0D");
    // ADR counts in the sum, so 5 more in the address makes DB into E0.
    QTest::newRow("rom version ADR 5") << 5 << Hex("90") << Hex("02 05 45 01 90 03 E0 0D");
    QTest::newRow("get param item, 9 bytes") << 0 << Hex("03 01") << Hex("02 00 45 02 03 01 03 50 0D");
    // The mode word travels low byte first: 0x0004 becomes 04 00.
    QTest::newRow("set mode 0x0004") << 0 << Hex("01 04 00") << Hex("02 00 45 03 01 04 00 03 52 0D");
    QTest::newRow("restart") << 0 << Hex("0A") << Hex("02 00 45 01 0A 03 55 0D");
    QTest::newRow("uart write 25 00") << 0 << Hex("04 01 25 00") << Hex("02 00 45 04 04 01 25 00 03 78 0D");
}

void TestBoardCodec::requestFrames()
{
    QFETCH(int, adr);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    const auto f = BuildFrame(uint8_t(adr), BOARD_CMD, data);
    // BuildFrame can give no frame, so the result is checked before it is dereferenced.
    QVERIFY(f);
    // Compared as spaced hex text so that a mismatch prints readable bytes.
    QCOMPARE(f->toHex(' ').toUpper(), expected.toHex(' ').toUpper());
}

void TestBoardCodec::littleEndianHelpers()
{
    // 07 0D is 0x0D07 = 3335, and 05 0A A8 C0 is 0xC0A80A05. The last FF belongs to neither; the
    // position must stop at 6, before it.
    const QByteArray bytes = Hex("07 0D 05 0A A8 C0 FF");
    const auto* r = reinterpret_cast<const uint8_t*>(bytes.constData());
    int p = 0;
    // The readers move p past what they read, so consecutive fields need no offsets of their own.
    QCOMPARE(ReadLe16(r, p), uint16_t(3335));
    QCOMPARE(p, 2);
    QCOMPARE(ReadLe32(r, p), 0xC0A80A05u);
    QCOMPARE(p, 6);

    QByteArray out;
    // The writers take the offset and return the next one. The array starts empty, so writing also
    // has to extend it.
    QCOMPARE(PutLe16(out, 0x1234, 0), 2);
    QCOMPARE(PutLe16(out, 0xABCD, 2), 4);
    QCOMPARE(out, Hex("34 12 CD AB"));
    QCOMPARE(ByteToChar(0x41), QStringLiteral("A"));
    QCOMPARE(ByteToChar(0xB1), QString(QChar(0xB1)));  // one byte, one character of that code
}

// The wire carries the last octet first: 05 0A A8 C0 reads as 192.168.10.5.
void TestBoardCodec::addressOctets_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("dotted");
    QTest::addColumn<QString>("colons");
    QTest::newRow("board address") << Hex("05 0A A8 C0") << "192.168.10.5" << "192:168:10:5";
    QTest::newRow("access point") << Hex("01 04 A8 C0") << "192.168.4.1" << "192:168:4:1";
    QTest::newRow("mask") << Hex("00 FF FF FF") << "255.255.255.0" << "255:255:255:0";
    QTest::newRow("zero") << Hex("00 00 00 00") << "0.0.0.0" << "0:0:0:0";
}

void TestBoardCodec::addressOctets()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, dotted);
    QFETCH(QString, colons);
    // Reads four bytes from the pointer, so each wire row must hold at least four.
    const uint32_t a = AddressAt(reinterpret_cast<const uint8_t*>(wire.constData()));
    QCOMPARE(DottedAddress(a), dotted);
    QCOMPARE(DottedAddress(a, QLatin1Char(':')), colons);
    // The edit numbered 1 holds the first octet, and the octets make the value again.
    const Octets4 o = AddressOctets(a);
    QCOMPARE(QString::number(o[0]), dotted.section(QLatin1Char('.'), 0, 0));
    QCOMPARE(AddressFromOctets(o), a);
    // Closes the circle: the value written low byte first must give the bytes it was read from.
    QByteArray back;
    PutLe32(back, a, 0);
    QCOMPARE(back, wire);
}

void TestBoardCodec::tcpIpBlockMatchesTheWorkedFrame()
{
    // A LAN server with a fixed address: 255.255.255.0, port 3335, 192.168.1.10,
    // server 192.168.1.20:3335, gateway and DNS 192.168.1.1.
    TcpIpParam r;
    // Bit 0 is the LAN server switch; DHCP stays off, which makes the address fixed.
    r.ModeFlags = 0x01;
    r.SubnetMask = AddressFromOctets({255, 255, 255, 0});
    r.BoardPort = 3335;
    r.BoardIP = AddressFromOctets({192, 168, 1, 10});
    r.ServerPort = 3335;
    r.ServerIP = AddressFromOctets({192, 168, 1, 20});
    r.Gateway = AddressFromOctets({192, 168, 1, 1});
    r.DNSServer = r.Gateway;
    const QByteArray block = EncodeTcpIpBlock(r);
    QCOMPARE(block.size(), TcpIpBlockSize);
    // The sub-command and the item number come before the block, so LEN is 2 + 25 = 27, the 1B in
    // the expected frame.
    const auto f = BuildFrame(0, BOARD_CMD, QByteArray(1, char(SET_PARAM_CMD)) + char(PARAM_TCPIP) + block);
    QVERIFY(f);
    QCOMPARE(f->toHex(' ').toUpper(),
             Hex("02 00 45 1B 04 04 01 00 FF FF FF 07 0D 0A 01 A8 C0 07 0D 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0 03 57 0D")
                 .toHex(' ')
                 .toUpper());
}

void TestBoardCodec::tcpIpBlockRoundTripKeepsReservedBitsAndTexts()
{
    // Each address and port has a different value, so two swapped fields would show. Values with
    // the top bit set would expose a sign error while the bytes are put together.
    TcpIpParam in;
    in.ModeFlags = 0x88;  // only the reserved bits 3 and 7
    in.SubnetMask = 0x01020304;
    in.BoardPort = 0xFFFF;
    in.BoardIP = 0xC0A80A05;
    in.ServerPort = 1;
    in.ServerIP = 0xFFFFFFFF;
    in.Gateway = 0x80000001;
    in.DNSServer = 0x7F000001;
    TcpIpParam out;
    // The 25-byte block does not carry these texts, so decoding into a record that already has
    // them must leave them alone.
    out.TextA = QStringLiteral("kept");
    out.TextB = QStringLiteral("also kept");
    const QByteArray block = EncodeTcpIpBlock(in);
    DecodeTcpIpBlock(reinterpret_cast<const uint8_t*>(block.constData()), out);
    QCOMPARE(out.ModeFlags, in.ModeFlags);
    QCOMPARE(out.SubnetMask, in.SubnetMask);
    QCOMPARE(out.BoardPort, in.BoardPort);
    QCOMPARE(out.BoardIP, in.BoardIP);
    QCOMPARE(out.ServerPort, in.ServerPort);
    QCOMPARE(out.ServerIP, in.ServerIP);
    QCOMPARE(out.Gateway, in.Gateway);
    QCOMPARE(out.DNSServer, in.DNSServer);
    QCOMPARE(out.TextA, QStringLiteral("kept"));
    QCOMPARE(out.TextB, QStringLiteral("also kept"));
}

// Only the low three bits choose the interface: 0xFFFB ends in binary 011, which is 3, so WiFi at
// index 2. Values with no selector entry, such as 5 and 7, fall back to USB at index 0.
void TestBoardCodec::selectorFromModeWord_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("index");
    QTest::newRow("UART") << 0x0000 << 0;
    QTest::newRow("SPP") << 0x0001 << 1;
    QTest::newRow("BLE shows Bluetooth") << 0x0002 << 1;
    QTest::newRow("WiFi") << 0x0003 << 2;
    QTest::newRow("LAN") << 0x0004 << 3;
    QTest::newRow("5 is USB") << 0x0005 << 0;
    QTest::newRow("7 is USB") << 0x0007 << 0;
    QTest::newRow("high bits ignored") << 0xFFFB << 2;
}

void TestBoardCodec::selectorFromModeWord()
{
    QFETCH(int, word);
    QFETCH(int, index);
    QCOMPARE(SelectorIndexFromMode(ModeWordBits(word)), index);
}

// The low three bits are cleared and the new code put in; the rest stays. 0x0008 with LAN (code 4)
// gives 0x000C, since bit 3 is not part of the selector.
void TestBoardCodec::selectorIntoModeWord_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("USB keeps the high bits") << 0x00F4 << 0 << 0x00F0;
    // Bluetooth has one index for two codes, so reading BLE and writing the selection back changes
    // 2 to 1.
    QTest::newRow("BLE read, Bluetooth written as SPP") << 0x0002 << 1 << 0x0001;
    QTest::newRow("WiFi") << 0xFF00 << 2 << 0xFF03;
    QTest::newRow("LAN") << 0x0008 << 3 << 0x000C;
    // Index -1 still clears the low bits, 0x0013 to 0x0010, so the word then says USB.
    QTest::newRow("nothing selected") << 0x0013 << -1 << 0x0010;
}

void TestBoardCodec::selectorIntoModeWord()
{
    QFETCH(int, word);
    QFETCH(int, index);
    QFETCH(int, expected);
    QCOMPARE(int(ModeWordWithSelector(ModeWordBits(word), index)), expected);
}

// Member function pointers are wrapped in std::function, so one test body can drive every getter
// and setter pair.
void TestBoardCodec::modeFlagsByName_data()
{
    QTest::addColumn<int>("bit");
    QTest::addColumn<std::function<bool(const TcpIpParam&)>>("get");
    QTest::addColumn<std::function<void(TcpIpParam&, bool)>>("set");
    QTest::newRow("LAN server") << 0x01 << std::function<bool(const TcpIpParam&)>(&TcpIpParam::LanServer)
                                << std::function<void(TcpIpParam&, bool)>(&TcpIpParam::SetLanServer);
    QTest::newRow("LAN DHCP") << 0x02 << std::function<bool(const TcpIpParam&)>(&TcpIpParam::LanDhcp)
                              << std::function<void(TcpIpParam&, bool)>(&TcpIpParam::SetLanDhcp);
    QTest::newRow("BT master") << 0x04 << std::function<bool(const TcpIpParam&)>(&TcpIpParam::BtMaster)
                               << std::function<void(TcpIpParam&, bool)>(&TcpIpParam::SetBtMaster);
    QTest::newRow("WiFi server") << 0x10 << std::function<bool(const TcpIpParam&)>(&TcpIpParam::WiFiServer)
                                 << std::function<void(TcpIpParam&, bool)>(&TcpIpParam::SetWiFiServer);
    QTest::newRow("WiFi DHCP") << 0x20 << std::function<bool(const TcpIpParam&)>(&TcpIpParam::WiFiDhcp)
                               << std::function<void(TcpIpParam&, bool)>(&TcpIpParam::SetWiFiDhcp);
    QTest::newRow("access point") << 0x40 << std::function<bool(const TcpIpParam&)>(&TcpIpParam::ApMode)
                                  << std::function<void(TcpIpParam&, bool)>(&TcpIpParam::SetApMode);
}

void TestBoardCodec::modeFlagsByName()
{
    // Each name reads and writes its own bit only; the reserved bits 3 and 7 and the
    // other switches ride along untouched.
    QFETCH(int, bit);
    QFETCH(std::function<bool(const TcpIpParam&)>, get);
    QFETCH(std::function<void(TcpIpParam&, bool)>, set);
    // Starting from 00 shows a setter that sets a foreign bit; starting from FF shows one that
    // clears a foreign bit.
    for (const int others : {0x00, 0xFF}) {
        TcpIpParam r;
        // The bit under test starts cleared. For 0x04 with others FF the flags go FB, FF, FB.
        r.ModeFlags = uint8_t(others & ~bit);
        QVERIFY(!get(r));
        set(r, true);
        QVERIFY(get(r));
        QCOMPARE(int(r.ModeFlags), (others & ~bit) | bit);
        set(r, false);
        QVERIFY(!get(r));
        QCOMPARE(int(r.ModeFlags), others & ~bit);
    }
}

void TestBoardCodec::ansiTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Some Shift_JIS tables turn 5C into a yen sign and 7E into an overline; this row holds both
    // codes to their ASCII characters.
    QTest::newRow("ascii with backslash and tilde") << QStringLiteral("Net\\work~1") << QByteArray("Net\\work~1");
    QTest::newRow("empty") << QString() << QByteArray();
    // Full-width kana take two bytes each, the half-width kana of the next row one.
    QTest::newRow("japanese") << QStringLiteral("テスト") << Hex("83 65 83 58 83 67");
    QTest::newRow("half-width kana") << QStringLiteral("ｱｲ") << Hex("B1 B2");
}

void TestBoardCodec::ansiTextRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const auto encoded = EncodeAnsiText(text);
    // An empty text must give an empty byte array, not a refusal, so presence is checked apart
    // from content.
    QVERIFY(encoded);
    QCOMPARE(*encoded, bytes);
    QCOMPARE(DecodeAnsiText(*encoded), text);
}

void TestBoardCodec::ansiTextRefusesUnmappableCharacters()
{
    QVERIFY(!EncodeAnsiText(QStringLiteral("caf\u00e9")));
    // U+1F600 lies outside the 16-bit range, so the QString holds it as a surrogate pair; the
    // encoder must refuse that as well.
    QVERIFY(!EncodeAnsiText(QString::fromUtf8("\xF0\x9F\x98\x80")));
    // A refusal does not poison the next text.
    QVERIFY(EncodeAnsiText(QStringLiteral("plain")));
}

// The two flags are separate: a marker means bytes were lost in the display, while keeps asks
// whether saving the shown text would return the same bytes. ED 40 shows a proper character
// without a marker and still does not survive.
void TestBoardCodec::ansiBytesAsShown_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");      // what a field shows
    QTest::addColumn<bool>("undecodable");  // a marker stands for bytes
    QTest::addColumn<bool>("keeps");        // the text encodes back to the same bytes
    const QChar marker(QChar::ReplacementCharacter);
    QTest::newRow("ASCII") << QByteArray("Lab-5G") << "Lab-5G" << false << true;
    QTest::newRow("empty") << QByteArray() << "" << false << true;
    QTest::newRow("double-byte") << Hex("83 89 83 7B") << QStringLiteral("ラボ") << false << true;
    // FF and A0 start no character of the code page.
    QTest::newRow("41 FF 42") << Hex("41 FF 42") << QString(QStringLiteral("A") + marker + QStringLiteral("B"))
                              << true << false;
    QTest::newRow("A0 between kana") << Hex("B1 A0 B2") << QString(QStringLiteral("ｱ") + marker + QStringLiteral("ｲ"))
                                     << true << false;
    // A lead byte whose second byte is missing.
    QTest::newRow("lead byte at the end") << Hex("41 81") << QString(QStringLiteral("A") + marker) << true << false;
    // ED 40 decodes to the character code page 932 encodes as FA 5C.
    QTest::newRow("NEC-selected duplicate") << Hex("ED 40") << QStringLiteral("\u7E8A") << false << false;
}

void TestBoardCodec::ansiBytesAsShown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, undecodable);
    QFETCH(bool, keeps);
    const AnsiShownText shown = ShowAnsiBytes(bytes);
    QCOMPARE(shown.Text, text);
    QCOMPARE(shown.Undecodable, undecodable);
    // Asked of the bytes directly, because Undecodable being false does not prove that the text
    // encodes back to them.
    QCOMPARE(AnsiTextKeepsBytes(bytes), keeps);
}

// Starts a QCoreApplication without the GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestBoardCodec)
#include "tst_boardcodec.moc"
