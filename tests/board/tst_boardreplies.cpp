// Judging and rendering the board's replies, from byte fixtures. Each reply lies in
// a Response-sized buffer whose bytes past the frame hold stale 'Z's, as the link's
// copy of an earlier longer frame would: a parser that reads a text past LEN shows it.
#include "board/boardanswers.h"
#include "board/boardcommands.h"
#include "board/boardrecords.h"
#include "board/boardreplies.h"
#include "decode/responsedecoder.h"
#include "frame/frame.h"
#include "support/testsupport.h"

#include <QtTest>

namespace {
// The link's Response after the board answered with an ACK carrying DATA.
QByteArray Reply(const QByteArray& data)
{
    // The buffer starts out at its full size, so a parser may index any byte the link's own buffer
    // has without leaving the array. Data that BuildFrame cannot frame is not expected here,
    // because its result is dereferenced without a test.
    QByteArray r(DecoderState::BufferSize, 'Z');
    const QByteArray f = *BuildFrame(0x00, frame::ACK, data);
    // Exactly f.size() bytes are replaced by as many, so the buffer keeps its length and the 'Z's
    // after the frame stay in place. DATA then begins at R[4]: for DATA 03 06 the echo is R[4] =
    // 03 and R[5] = 06, with LEN 2 just before it in R[3].
    r.replace(0, f.size(), f);
    return r;
}
// The pointer leads into r's own storage and is valid no longer than r. Passing R(Reply(data))
// straight to a parser works because the temporary lives until the end of the full expression; a
// pointer kept across statements needs the reply in a named variable first, as stationMac does.
const uint8_t* R(const QByteArray& r) { return reinterpret_cast<const uint8_t*>(r.constData()); }

// Mode information block: interface code, then the fields as the board lays them out.
QByteArray ModeInfoData(uint8_t interfaceCode, const QByteArray& text)
{
    // The fixed part adds up to 49 bytes: the echo 09, the interface code, 22 bytes of MAC and
    // current addresses, and 25 bytes from the flags to the stored DNS. A text therefore begins at
    // DATA[49], and LEN 49 means that there is none.
    QByteArray d = Hex("09") + char(interfaceCode);
    d += Hex("56 34 12 C4 0A 24");  // MAC, last byte first
    // Addresses go out last octet first: 05 0A A8 C0 is 5, 10, 168, 192 and is reported as
    // 192.168.10.5. The current and stored addresses differ on purpose in the fixture, so a parser
    // that takes one for the other gives a visibly different line.
    d += Hex("05 0A A8 C0");        // current address 192.168.10.5
    d += Hex("00 FF FF FF");        // mask
    d += Hex("01 0A A8 C0");        // gateway
    d += Hex("08 08 08 08");        // DNS
    // With this value the WiFi report must give fTCPServer as 0 and fDHCP as 1.
    d += Hex("02");                 // flags: DHCP, client
    d += Hex("00 FF FF FF");        // stored mask
    // Ports are low byte first: 07 0D is 0x0D07 = 13 * 256 + 7 = 3335.
    d += Hex("07 0D");              // stored port 3335
    d += Hex("14 01 A8 C0");        // stored address
    d += Hex("50 00");              // server port 80
    d += Hex("1E 01 A8 C0");        // server address
    d += Hex("01 01 A8 C0");        // gateway
    d += Hex("01 01 A8 C0");        // DNS
    // The text is appended with no terminator, so its end is known from LEN alone; a parser that
    // looks for a zero byte would run on into the frame's tail and the 'Z's.
    return d + text;
}
}  // namespace

// Qt Test runs each private slot as a test, and a slot named X_data fills the table from which X
// is run once per row. The two names must stay paired, and a helper must not be made a private
// slot. Most tests wrap a row's DATA with Reply, give the result to a parser and compare what
// comes back. The last two pairs cut across the parsers: one checks which replies are refused, the
// other how replies are matched to requests.
class TestBoardReplies : public QObject {
    Q_OBJECT
private slots:
    void identityText_data();
    void identityText();
    void stationMac_data();
    void stationMac();
    void espInfo_data();
    void espInfo();
    void espInfoMenuItemBySender_data();
    void espInfoMenuItemBySender();
    void chipId_data();
    void chipId();
    void uartParam();
    void stationText_data();
    void stationText();
    void tcpIpParam();
    void wifiAp_data();
    void wifiAp();
    void btTargetMac_data();
    void btTargetMac();
    void diagnosticItems_data();
    void diagnosticItems();
    void ipAddressLines();
    void accessPointCaptions();
    void modeInfoWifiReport();
    void modeInfoOtherCases_data();
    void modeInfoOtherCases();
    void everyParserChecksEchoAndLen_data();
    void everyParserChecksEchoAndLen();
    void replyFormsOfEachRequest_data();
    void replyFormsOfEachRequest();
};

void TestBoardReplies::identityText_data()
{
    QTest::addColumn<QByteArray>("data");
    // The column is an int because the literals streamed into it are ints, and Qt Test requires
    // the streamed type to match the column's type. The test body narrows it to uint8_t.
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("text");  // "-": no text
    QTest::newRow("version 1.0.3") << Hex("90 31 2E 30 2E 33") << 0x90 << "1.0.3";
    // LEN 1 leaves LEN - 1 = 0 characters. This is a successful answer with an empty text, which
    // must stay distinct from a refused reply.
    QTest::newRow("echo only") << Hex("90") << 0x90 << "";
    QTest::newRow("model") << Hex("93 4B 42 30 35") << 0x93 << "KB05";
    // The model name is not the answer to a version request.
    QTest::newRow("echo of the other query") << Hex("93 4B 42 30 35") << 0x90 << "-";
    QTest::newRow("empty DATA") << QByteArray() << 0x90 << "-";
}

void TestBoardReplies::identityText()
{
    QFETCH(QByteArray, data);
    QFETCH(int, sub);
    QFETCH(QString, text);
    // A missing value is turned into "-", so an empty text and no text compare differently. With
    // an empty string as the fallback, the "echo only" row could not tell them apart.
    QCOMPARE(IdentityText(R(Reply(data)), uint8_t(sub)).value_or(QStringLiteral("-")), text);
}

void TestBoardReplies::stationMac_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("id");
    // The MAC comes in display order here, unlike in the mode information block. The ID is made of
    // the last two bytes taken low byte first: 34 56 gives 0x5634.
    QTest::newRow("good") << Hex("05 24 0A C4 12 34 56") << "STA : 24-0A-C4-12-34-56" << "ID  : 5634";
    // The bytes 0A 00 make the number 0x000A, and the ID must keep its four digits instead of
    // shrinking to "A".
    QTest::newRow("id digits padded") << Hex("05 00 00 00 00 0A 00") << "STA : 00-00-00-00-0A-00" << "ID  : 000A";
    // LEN must be exactly 7, the echo and six bytes. A longer reply is refused too, not cut down
    // to the first six bytes.
    QTest::newRow("LEN 8 fails") << Hex("05 24 0A C4 12 34 56 00") << "" << "";
    QTest::newRow("LEN 6 fails") << Hex("05 24 0A C4 12 34") << "" << "";
    QTest::newRow("wrong echo fails") << Hex("07 24 0A C4 12 34 56") << "" << "";
}

void TestBoardReplies::stationMac()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, line);
    QFETCH(QString, id);
    // The reply is held in a variable because two parsers read it. They must agree on whether it
    // is good, since both results are compared with the same expectation.
    const QByteArray r = Reply(data);
    const auto mac = ParseStationMac(R(r));
    const auto menu = MacAddressMenuLine(R(r));
    QCOMPARE(bool(mac), !line.isEmpty());
    QCOMPARE(bool(menu), !line.isEmpty());
    if (mac) {
        QCOMPARE(mac->line, line);
        QCOMPARE(mac->id, id);
        // mid(6) drops the six characters "STA : " and leaves the bare address, which the menu
        // shows behind its own caption. The dereference of menu is reached only after the
        // comparison above has shown that it holds a value.
        QCOMPARE(*menu, QStringLiteral("MAC Address: ") + line.mid(6));
    }
}

void TestBoardReplies::espInfo_data()
{
    // The item decides the reply's length: 0 to 3 carry a MAC (LEN 8), 4 carries one byte (LEN 3),
    // and 5 to 7 carry a 32-bit number, low byte first (LEN 6). The failing rows each break the
    // echo, the length or the item's range.
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("startupLine");  // empty: the reply fails
    QTest::addColumn<QString>("menuLine");
    QTest::newRow("0 station") << 0 << Hex("07 00 24 0A C4 12 34 56") << "STA : 24-0A-C4-12-34-56"
                               << "ESP_MAC_WIFI_STA : 24-0A-C4-12-34-56";
    QTest::newRow("1 soft AP") << 1 << Hex("07 01 24 0A C4 12 34 57") << "AP  : 24-0A-C4-12-34-57"
                               << "ESP_MAC_WIFI_SOFTAP : 24-0A-C4-12-34-57";
    QTest::newRow("2 bt") << 2 << Hex("07 02 24 0A C4 12 34 58") << "BT  : 24-0A-C4-12-34-58"
                          << "ESP_MAC_BT : 24-0A-C4-12-34-58";
    QTest::newRow("3 eth") << 3 << Hex("07 03 24 0A C4 12 34 59") << "LAN : 24-0A-C4-12-34-59"
                           << "ESP_MAC_ETH : 24-0A-C4-12-34-59";
    QTest::newRow("4 revision") << 4 << Hex("07 04 03") << "Chip Revision : 3" << "ESP32_ChipRevision : 3";
    QTest::newRow("5 cpu clock") << 5 << Hex("07 05 F0 00 00 00") << "Frequency : 240MHz"
                                 << "ESP32_CPUFrequency : 240MHz";
    // 00 00 40 00 read low byte first is 0x00400000 = 4194304, shown in bytes without conversion.
    QTest::newRow("6 flash size") << 6 << Hex("07 06 00 00 40 00") << "Flash Size : 4194304byte"
                                  << "ESP32_FlashChipSize : 4194304byte";
    // 00 5A 62 02 is 0x02625A00 = 40000000 Hz, shown divided by a million. The CPU clock in item 5
    // is already in MHz: F0 is 240.
    QTest::newRow("7 flash clock") << 7 << Hex("07 07 00 5A 62 02") << "Flash Frequency : 40MHz"
                                   << "ESP32_FlashFrequency : 40MHz";
    // FF C9 9A 3B is 0x3B9AC9FF = 999999999 Hz. Integer division gives 999; rounding would give
    // 1000 and fail the row.
    QTest::newRow("7 flash clock truncates") << 7 << Hex("07 07 FF C9 9A 3B") << "Flash Frequency : 999MHz"
                                             << "ESP32_FlashFrequency : 999MHz";
    QTest::newRow("item echo differs") << 2 << Hex("07 01 24 0A C4 12 34 56") << "" << "";
    QTest::newRow("sub-command echo differs") << 0 << Hex("05 00 24 0A C4 12 34 56") << "" << "";
    // Six bytes would be the right length for a 32-bit item, so the length has to be checked
    // against the item asked for and not against a set of lengths valid for some item.
    QTest::newRow("MAC item with LEN 6") << 1 << Hex("07 01 24 0A C4 12") << "" << "";
    QTest::newRow("revision with LEN 4") << 4 << Hex("07 04 03 00") << "" << "";
    QTest::newRow("32-bit item with LEN 8") << 6 << Hex("07 06 00 00 40 00 00 00") << "" << "";
    // The echo matches the requested item 8 and the length would suit a 32-bit value, but there is
    // no such item, so the reply is still refused.
    QTest::newRow("item above 7") << 8 << Hex("07 08 00 00 40 00") << "" << "";
}

void TestBoardReplies::espInfo()
{
    QFETCH(int, item);
    QFETCH(QByteArray, data);
    QFETCH(QString, startupLine);
    QFETCH(QString, menuLine);
    const auto value = EspInfoValue(R(Reply(data)), item);
    QCOMPARE(bool(value), !startupLine.isEmpty());
    if (value) {
        // The same parsed value feeds both renderings. They differ in caption only, so a change to
        // how a value is formatted must keep the two in step.
        QCOMPARE(EspInfoStartupLine(item, *value), startupLine);
        QCOMPARE(EspInfoMenuLine(item, *value), menuLine);
    }
}

void TestBoardReplies::espInfoMenuItemBySender_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("item");
    QTest::newRow("sta") << "ESPMACWIFISTA1" << 0;
    QTest::newRow("softap") << "ESPMACWIFISOFTAP1" << 1;
    QTest::newRow("eth") << "ESPMACETH1" << 3;
    QTest::newRow("flash clock") << "ESP32FlashFrequency1" << 7;
    // An unknown or empty name falls back to item 0, which is also the station MAC's own number.
    // The result alone does not tell a caller whether the name was recognised.
    QTest::newRow("other sender") << "ChipID1" << 0;
    QTest::newRow("no sender") << "" << 0;
}

void TestBoardReplies::espInfoMenuItemBySender()
{
    QFETCH(QString, name);
    QFETCH(int, item);
    QCOMPARE(EspInfoItemForMenu(name), item);
}

void TestBoardReplies::chipId_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("line");
    // The value is read low byte first: CD AB gives 0xABCD.
    QTest::newRow("good") << Hex("03 70 CD AB") << "Chip ID: ABCD";
    QTest::newRow("LEN 5") << Hex("03 70 CD AB 00") << "";
    QTest::newRow("wrong item") << Hex("03 71 CD AB") << "";
}

void TestBoardReplies::chipId()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, line);
    const auto l = ChipIdLine(R(Reply(data)));
    // An absent line becomes a null QString, which compares equal to the empty string in the
    // table. That is unambiguous here because a good reply always has at least its caption.
    QCOMPARE(l.value_or(QString()), line);
}

void TestBoardReplies::uartParam()
{
    // Both bytes have high bits set that do not belong to the speed codes: 0xE5 must give speed 5
    // and 0xF3 must give first speed 3. The accessors have to mask, while Byte0 and Byte1 keep the
    // whole bytes.
    const auto p = ParseUartParam(R(Reply(Hex("03 01 E5 F3"))));
    QVERIFY(p);
    QCOMPARE(p->SpeedCode(), 5);
    QCOMPARE(p->ParityCode(), 2);
    QCOMPARE(p->FirstSpeedCode(), 3);
    QCOMPARE(p->Byte0, uint8_t(0xE5));  // the carried bits stay as read
    QCOMPARE(p->Byte1, uint8_t(0xF3));
    // LEN must be exactly 4, so three bytes and five bytes are both refused.
    QVERIFY(!ParseUartParam(R(Reply(Hex("03 01 25")))));
    QVERIFY(!ParseUartParam(R(Reply(Hex("03 01 25 00 00")))));
}

void TestBoardReplies::stationText_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    // With the item missing from the echo, a length worked out as LEN - 2 would be -1. The result
    // must be an empty text, not a read into the rest of the buffer.
    QTest::newRow("LEN 1 is empty") << Hex("03") << "";
    QTest::newRow("LEN 2 is empty") << Hex("03 02") << "";
    QTest::newRow("ascii") << (Hex("03 02") + "HomeNet") << "HomeNet";
    // Six bytes make three characters, so LEN counts encoded bytes. The text must be cut by LEN
    // first and decoded afterwards.
    QTest::newRow("code page 932") << (Hex("03 02") + Hex("83 65 83 58 83 67")) << QStringLiteral("テスト");
}

void TestBoardReplies::stationText()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QCOMPARE(StationText(R(Reply(data))), text);
}

void TestBoardReplies::tcpIpParam()
{
    // The record is filled in beforehand to show what the parser leaves alone. ParseTcpIpParam
    // writes into the caller's record and reports by its return value whether it did so.
    TcpIpParam r;
    r.BoardPort = 1234;
    r.TextA = QStringLiteral("a");
    // LEN 26: still an answer, the record stays as it was.
    QVERIFY(!ParseTcpIpParam(R(Reply(Hex("03 04") + QByteArray(24, '\x11'))), r));
    QCOMPARE(r.BoardPort, uint16_t(1234));

    // The block is 25 bytes, so a complete reply has LEN 27. The order is flags, mask, board port,
    // board address, server port, server address, gateway, DNS, the same as in the second half of
    // ModeInfoData.
    const QByteArray block =
        Hex("41 00 FF FF FF 07 0D 05 0A A8 C0 50 00 14 01 A8 C0 01 01 A8 C0 08 08 08 08");
    QVERIFY(ParseTcpIpParam(R(Reply(Hex("03 04") + block)), r));
    QCOMPARE(r.ModeFlags, uint8_t(0x41));
    QCOMPARE(DottedAddress(r.SubnetMask), QStringLiteral("255.255.255.0"));
    QCOMPARE(r.BoardPort, uint16_t(3335));
    QCOMPARE(DottedAddress(r.BoardIP), QStringLiteral("192.168.10.5"));
    QCOMPARE(r.ServerPort, uint16_t(80));
    QCOMPARE(DottedAddress(r.ServerIP), QStringLiteral("192.168.1.20"));
    QCOMPARE(DottedAddress(r.Gateway), QStringLiteral("192.168.1.1"));
    QCOMPARE(DottedAddress(r.DNSServer), QStringLiteral("8.8.8.8"));
    // TextA is not part of the block, so it must survive a successful parse as well as a refused
    // one.
    QCOMPARE(r.TextA, QStringLiteral("a"));
}

void TestBoardReplies::wifiAp_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("lines");  // empty: the reply fails
    QTest::newRow("LEN 12 with a four-character name")
        << (Hex("03 71 01 04 A8 C0 50 00") + "KB05")
        << QStringList{"IP  : 192.168.4.1", "Port: 80", "AP  : KB05"};
    // The name is whatever follows the eight fixed bytes, so its length is LEN - 8. At LEN 8 the
    // name is empty, and the reply still succeeds with all three lines.
    QTest::newRow("LEN 8, no name") << Hex("03 71 01 04 A8 C0 50 00")
                                    << QStringList{"IP  : 192.168.4.1", "Port: 80", "AP  : "};
    QTest::newRow("wrong item") << (Hex("03 72 01 04 A8 C0 50 00") + "KB05") << QStringList();
}

void TestBoardReplies::wifiAp()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, lines);
    const auto a = ParseWifiAp(R(Reply(data)));
    QCOMPARE(bool(a), !lines.isEmpty());
    // A refused reply has no record to look at, so the rest of the body applies to accepted rows
    // alone.
    if (!a)
        return;
    QCOMPARE(a->lines, lines);
    QCOMPARE(DottedAddress(a->record.APAddress), QStringLiteral("192.168.4.1"));
    QCOMPARE(a->record.APPort, uint16_t(80));
    // APName holds the whole captioned line, "AP  : KB05", and not the bare name. Code that needs
    // the name itself must take the caption off.
    QCOMPARE(a->record.APName, lines.last());
}

void TestBoardReplies::btTargetMac_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("copied");
    // The address starts at R[7], after the echo 03 06 and one more byte, 00. LEN 9 therefore
    // carries 9 - 3 = 6 address bytes, which come in display order.
    QTest::newRow("LEN 9") << Hex("03 06 00 11 22 33 44 55 66") << QStringList{"Mac address(BT): 11-22-33-44-55-66"}
                           << true;
    // R[7] of a LEN 2 reply is the frame's own SUM byte (02+30+02+03+06+03), shown all the same.
    QTest::newRow("LEN 2 still shows R[7]") << Hex("03 06") << QStringList{"Mac address(BT): 40"} << false;
    // 6 - 3 = 3 bytes are shown, but an incomplete address is not handed on as a MAC.
    QTest::newRow("LEN 6 shows three bytes") << Hex("03 06 00 11 22 33")
                                             << QStringList{"Mac address(BT): 11-22-33"} << false;
    // The sub-command alone: the board holds no target, and no line is written.
    QTest::newRow("LEN 1: no address") << Hex("03") << QStringList{} << false;
}

void TestBoardReplies::btTargetMac()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, lines);
    QFETCH(bool, copied);
    const std::optional<BtMacReply> b = ParseBtTargetMac(R(Reply(data)));
    QVERIFY(b);
    QCOMPARE(b->lines, lines);
    // The lines to show and the address to use are separate results: a short reply can give a line
    // while mac stays empty. A caller must test mac before using it and not infer it from the
    // lines.
    QCOMPARE(bool(b->mac), copied);
    // noAddress marks the one-byte form alone. The LEN 2 and LEN 6 rows lack a usable MAC too, but
    // they do not count as the board holding no target.
    QCOMPARE(b->noAddress, data.size() == 1);
    if (copied)
        QCOMPARE(*b->mac, (BtTargetMac{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

void TestBoardReplies::diagnosticItems_data()
{
    QTest::addColumn<int>("which");  // 0 APRI TITLE, 1 AP password, 2 SSID list
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("line");
    QTest::newRow("title") << 0 << (Hex("03 72") + "Quenbo") << "Name: Quenbo";
    QTest::newRow("title, empty") << 0 << Hex("03 72") << "Name: ";
    QTest::newRow("title, wrong item") << 0 << (Hex("03 73") + "Quenbo") << "";
    QTest::newRow("ap password") << 1 << (Hex("03 FE") + "pass1234") << "AP Password: pass1234";
    QTest::newRow("ap password, wrong item") << 1 << (Hex("03 72") + "x") << "";
    QTest::newRow("ssid list") << 2 << (Hex("03 74") + "NetA,NetB") << "SSID List: NetA,NetB";
    QTest::newRow("ssid list, wrong item") << 2 << Hex("03 71") << "";
}

void TestBoardReplies::diagnosticItems()
{
    QFETCH(int, which);
    QFETCH(QByteArray, data);
    QFETCH(QString, line);
    const QByteArray r = Reply(data);
    // Any value of which other than 0 and 1 selects the SSID list, so a fourth kind of row needs
    // its own branch here.
    const auto l = which == 0 ? ApriTitleLine(R(r)) : which == 1 ? ApPasswordLine(R(r)) : SsidListLine(R(r));
    QCOMPARE(l.value_or(QString()), line);
}

void TestBoardReplies::ipAddressLines()
{
    const QStringList expected{
        "SYS_DOUSA_PARAM: 0x0103", QStringLiteral("接続中"), "TCPIPPARAMMODE: 0x41", "Port: 3335",
        QStringLiteral("アドレス: 192:168:10:5"),
    };
    // After the echo 03 73 come the word 03 01 (0x0103), the connection byte 01, the mode byte 41,
    // the port 07 0D (3335) and the address, last octet first. This report puts colons between the
    // octets, unlike the dotted addresses elsewhere.
    QCOMPARE(IpAddressLines(R(Reply(Hex("03 73 03 01 01 41 07 0D 05 0A A8 C0")))), expected);
    // A connection byte of 0 changes the second line to the "not connected" wording. The other
    // values being zero as well does not make the reply fail.
    QCOMPARE(IpAddressLines(R(Reply(Hex("03 73 00 00 00 00 00 00 00 00 00 00"))))->at(1), QStringLiteral("未接続"));
}

void TestBoardReplies::accessPointCaptions()
{
    // The octets are given in reading order and joined with colons. The colon after the caption is
    // the full-width one, unlike the ASCII colon in the IpAddressLines captions, so the two
    // strings cannot be shared.
    QCOMPARE(ApAddressCaption(AddressFromOctets({192, 168, 4, 1})), QStringLiteral("IPアドレス： 192:168:4:1"));
    QCOMPARE(ApPortCaption(80), QStringLiteral("ポート番号： 80"));
}

void TestBoardReplies::modeInfoWifiReport()
{
    const ModeInfoReport m = ParseModeInfo(R(Reply(ModeInfoData(IfWiFi, "ready"))));
    QVERIFY(m.ok);
    // Several captions occur twice, first for the current settings and then for the stored ones,
    // so the position of a line carries meaning. The captions are compared letter for letter,
    // spelling and padding included.
    const QStringList expected{
        "MAC Address : 24-0A-C4-12-34-56",
        "IP Address  : 192.168.10.5",
        "sub net mask: 255.255.255.0",
        "Gate Way    : 192.168.10.1",
        "DNS Server  : 8.8.8.8",
        "fTCPServer  : 0",
        "fDHCP       : 1",
        "sub net mask: 255.255.255.0",
        "TCPPort     : 3335",
        "IP Address  : 192.168.1.20",
        "Serve Port  : 80",
        "Sever IP    : 192.168.1.30",
        "Gate Way    : 192.168.1.1",
        "DNS Server  : 192.168.1.1",
        "ready",
    };
    QCOMPARE(m.lines, expected);
}

void TestBoardReplies::modeInfoOtherCases_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("lastLine");
    // The fifteenth line is the text, and it is present even when empty, so the line count does
    // not depend on the text.
    QTest::newRow("WiFi LEN 49: fifteen lines, last empty") << ModeInfoData(IfWiFi, {}) << true << 15 << "";
    // For an interface other than WiFi the reply is accepted but gives no lines. A caller must
    // take failure from ok and not from an empty list.
    QTest::newRow("LAN: nothing") << ModeInfoData(IfLan, "x") << true << 0 << "";
    QTest::newRow("UART: nothing") << ModeInfoData(IfUart, {}) << true << 0 << "";
    QTest::newRow("wrong echo") << (Hex("05") + ModeInfoData(IfWiFi, {}).mid(1)) << false << 0 << "";
}

void TestBoardReplies::modeInfoOtherCases()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, ok);
    QFETCH(int, lineCount);
    QFETCH(QString, lastLine);
    const ModeInfoReport m = ParseModeInfo(R(Reply(data)));
    QCOMPARE(m.ok, ok);
    QCOMPARE(m.lines.size(), lineCount);
    // last() may not be called on an empty list, hence the guard for the rows that expect no
    // lines.
    if (lineCount)
        QCOMPARE(m.lines.last(), lastLine);
}

void TestBoardReplies::everyParserChecksEchoAndLen_data()
{
    // Each parser against its own good reply and against replies it must not take a
    // value from: another sub-command or item in the echo (the answer to another
    // request) and a LEN its reply cannot have.
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("taken");
    const QByteArray mac6 = Hex("24 0A C4 12 34 56");
    const QByteArray block = Hex("41 00 FF FF FF 07 0D 05 0A A8 C0 50 00 14 01 A8 C0 01 01 A8 C0 08 08 08 08");
    struct Row {
        const char* name;
        const char* parser;
        QByteArray data;
        bool taken;
    };
    // The parser field is a key into the table of lambdas in the test body, so a new parser needs
    // an entry there and rows here. Each refused row differs from a good one in a single respect
    // where it can, which shows which check turned it down.
    const Row rows[] = {
        {"identity: good", "identity", Hex("90 31"), true},
        {"identity: echo of another sub-command", "identity", Hex("07 31"), false},
        {"identity: LEN 0", "identity", QByteArray(), false},
        {"station MAC: good", "stationMac", Hex("05") + mac6, true},
        {"station MAC: echo 07", "stationMac", Hex("07") + mac6, false},
        {"station MAC: LEN 8", "stationMac", Hex("05") + mac6 + Hex("00"), false},
        {"ESP item 3: good", "espInfo3", Hex("07 03") + mac6, true},
        {"ESP item 3: item 2 echoed", "espInfo3", Hex("07 02") + mac6, false},
        {"ESP item 3: LEN 7", "espInfo3", Hex("07 03") + mac6.left(5), false},
        {"chip ID: good", "chipId", Hex("03 70 CD AB"), true},
        {"chip ID: sub-command 07 echoed", "chipId", Hex("07 70 CD AB"), false},
        {"chip ID: LEN 3", "chipId", Hex("03 70 CD"), false},
        {"mode word: good", "modeWord", Hex("00 03 00"), true},
        {"mode word: long form", "modeWord", Hex("00 03 00 01 30 07 0D 0A 01 A8 C0"), true},
        // The answer to ESP_INFO_CMD item 3, late: R[5..6] would read as 0x2403.
        {"mode word: ESP info answer", "modeWord", Hex("07 03") + mac6, false},
        {"mode word: LEN 2", "modeWord", Hex("00 03"), false},
        {"mode word: LEN 1", "modeWord", Hex("00"), false},
        {"UART: good", "uart", Hex("03 01 05 00"), true},
        {"UART: chip ID answer", "uart", Hex("03 70 05 00"), false},
        {"UART: sub-command 04", "uart", Hex("04 01 05 00"), false},
        {"UART: LEN 3", "uart", Hex("03 01 05"), false},
        {"TCP/IP: good", "tcpip", Hex("03 04") + block, true},
        {"TCP/IP: item 05 echoed", "tcpip", Hex("03 05") + block, false},
        {"TCP/IP: LEN 26", "tcpip", Hex("03 04") + block.left(24), false},
        {"WiFi AP: good", "wifiAp", Hex("03 71 01 04 A8 C0 50 00"), true},
        {"WiFi AP: sub-command 07", "wifiAp", Hex("07 71 01 04 A8 C0 50 00"), false},
        {"WiFi AP: LEN 7", "wifiAp", Hex("03 71 01 04 A8 C0 50"), false},
        {"BT MAC: good", "btMac", Hex("03 06 00") + mac6, true},
        {"BT MAC: item 04 echoed", "btMac", Hex("03 04 00") + mac6, false},
        // The board's short form: no target address (a success that takes no address).
        {"BT MAC: LEN 1", "btMac", Hex("03"), true},
        {"BT MAC: LEN 1 of another sub-command", "btMac", Hex("04"), false},
        {"APRI title: good", "apriTitle", Hex("03 72") + "Q", true},
        {"APRI title: item FE echoed", "apriTitle", Hex("03 FE") + "Q", false},
        {"APRI title: LEN 1", "apriTitle", Hex("03"), false},
        {"AP password: good", "apPassword", Hex("03 FE") + "p", true},
        {"AP password: sub-command 04", "apPassword", Hex("04 FE") + "p", false},
        {"SSID list: good", "ssidList", Hex("03 74") + "NetA", true},
        {"SSID list: item 71 echoed", "ssidList", Hex("03 71") + "NetA", false},
        {"IP address: good", "ipAddress", Hex("03 73 03 01 01 41 07 0D 05 0A A8 C0"), true},
        {"IP address: item 71 echoed", "ipAddress", Hex("03 71 03 01 01 41 07 0D 05 0A A8 C0"), false},
        {"mode info: good", "modeInfo", ModeInfoData(IfLan, {}), true},
        {"mode info: LEN 1 has no interface code", "modeInfo", Hex("09"), false},
        {"mode info: echo 0A", "modeInfo", Hex("0A 03"), false},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.parser) << row.data << row.taken;
}

void TestBoardReplies::everyParserChecksEchoAndLen()
{
    QFETCH(QString, parser);
    QFETCH(QByteArray, data);
    QFETCH(bool, taken);
    // The lambdas below capture the pointer by reference, so the reply must stay alive in this
    // variable until the chosen one has run.
    const QByteArray reply = Reply(data);
    const uint8_t* r = R(reply);
    TcpIpParam record;
    // The parsers report success in different ways: an optional, a bool or an ok field. Wrapping
    // each in a function that returns bool lets one table drive them all.
    const QHash<QString, std::function<bool()>> parsers{
        {"identity", [&] { return IdentityText(r, 0x90).has_value(); }},
        {"stationMac", [&] { return ParseStationMac(r).has_value() && MacAddressMenuLine(r).has_value(); }},
        {"espInfo3", [&] { return EspInfoValue(r, ESP_MAC_ETH).has_value(); }},
        {"chipId", [&] { return ChipIdLine(r).has_value(); }},
        {"modeWord", [&] { return ModeWordOf(r).has_value(); }},
        {"uart", [&] { return ParseUartParam(r).has_value(); }},
        {"tcpip", [&] { return ParseTcpIpParam(r, record); }},
        {"wifiAp", [&] { return ParseWifiAp(r).has_value(); }},
        {"btMac", [&] { return ParseBtTargetMac(r).has_value(); }},
        {"apriTitle", [&] { return ApriTitleLine(r).has_value(); }},
        {"apPassword", [&] { return ApPasswordLine(r).has_value(); }},
        {"ssidList", [&] { return SsidListLine(r).has_value(); }},
        {"ipAddress", [&] { return IpAddressLines(r).has_value(); }},
        {"modeInfo", [&] { return ParseModeInfo(r).ok; }},
    };
    // This has to come before the call: value() returns an empty std::function for an unknown key,
    // and calling that throws. With the check, a mistyped key in the table fails as an ordinary
    // test failure.
    QVERIFY(parsers.contains(parser));
    QCOMPARE(parsers.value(parser)(), taken);
}

void TestBoardReplies::replyFormsOfEachRequest_data()
{
    // A request's DATA, an ACK's DATA, whether the link takes the ACK as its answer
    // (its echo does not contradict the request) and whether the answer has a form
    // the request documents (else the request fails at once instead of waiting on).
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("fits");
    // SET_PARAM_CMD 04, item 01 (UART) and its two bytes: a write may come back with no
    // echo, the sub-command, the sub-command and the item, or the whole request.
    const QByteArray uartWrite = Hex("04 01 25 01");
    // An empty DATA contradicts nothing, so it counts as the answer, and a write has no value to
    // bring back. The same empty reply to a read is accepted as the answer but does not fit, as
    // the "SSID: no echo" row shows.
    QTest::newRow("write: no echo") << uartWrite << QByteArray() << true << true;
    QTest::newRow("write: sub-command") << uartWrite << Hex("04") << true << true;
    QTest::newRow("write: sub-command and item") << uartWrite << Hex("04 01") << true << true;
    QTest::newRow("write: the whole request") << uartWrite << uartWrite << true << true;
    // The echo is compared as far as it goes: 04 agrees, but 02 is not the requested item 01, so
    // this ACK belongs to another request.
    QTest::newRow("write: another item") << uartWrite << Hex("04 02") << false << false;
    QTest::newRow("write: a read's echo") << uartWrite << Hex("03 01 25 01") << false << false;
    // All four bytes of the request are echoed, so nothing contradicts it, but the fifth byte
    // matches no documented form.
    QTest::newRow("write: longer than the request") << uartWrite << uartWrite + Hex("00") << true << false;
    // SET_MODE_CMD 01 with the word 0: the connection probe.
    QTest::newRow("probe: no echo") << Hex("01 00 00") << QByteArray() << true << true;
    QTest::newRow("probe: sub-command") << Hex("01 00 00") << Hex("01") << true << true;
    // The probe's sub-command is 01, and this reply begins with 00, the echo of a mode-word read.
    // It must not be taken as proof that the probe was answered.
    QTest::newRow("probe: mode-word reply") << Hex("01 00 00") << Hex("00 03 00") << false << false;
    QTest::newRow("restart: sub-command") << Hex("0A") << Hex("0A") << true << true;
    QTest::newRow("restart: one byte more") << Hex("0A") << Hex("0A 00") << true << false;
    // Reads: the echo, then the value; SSID and password may be the sub-command alone.
    QTest::newRow("SSID: LEN 1, empty") << Hex("03 02") << Hex("03") << true << true;
    QTest::newRow("SSID: LEN 2, empty") << Hex("03 02") << Hex("03 02") << true << true;
    QTest::newRow("SSID: a text") << Hex("03 02") << Hex("03 02 41 42") << true << true;
    QTest::newRow("SSID: no echo") << Hex("03 02") << QByteArray() << true << false;
    QTest::newRow("SSID: the password's echo") << Hex("03 02") << Hex("03 03 41") << false << false;
    QTest::newRow("password: LEN 1, empty") << Hex("03 03") << Hex("03") << true << true;
    QTest::newRow("BT target: LEN 1, no address") << Hex("03 06") << Hex("03") << true << true;
    QTest::newRow("BT target: LEN 9") << Hex("03 06") << Hex("03 06 00 11 22 33 44 55 66") << true << true;
    // Items without a short form: LEN 1 does not carry their value.
    QTest::newRow("UART read: LEN 1") << Hex("03 01") << Hex("03") << true << false;
    // A UART read needs the echo and two bytes, LEN 4. The echo here is right, so the link stops
    // waiting, and the missing byte makes the request fail.
    QTest::newRow("UART read: LEN 3") << Hex("03 01") << Hex("03 01 05") << true << false;
    QTest::newRow("mode word: no echo") << Hex("00") << QByteArray() << true << false;
    QTest::newRow("mode word: LEN 3") << Hex("00") << Hex("00 03 00") << true << true;
    QTest::newRow("station MAC: another sub-command") << Hex("05") << Hex("07 00 24 0A C4 12 34 56") << false << false;
}

void TestBoardReplies::replyFormsOfEachRequest()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, answers);
    QFETCH(bool, fits);
    const QByteArray frame = Reply(reply);
    const uint8_t* r = R(frame);
    // The two checks are made separately. False and false is another request's ACK, true and false
    // is an answer that fails the request, and true and true is a usable answer; no row expects a
    // reply to fit without being an answer.
    QCOMPARE(BoardAnswerTo(request).Accepts(r), answers);
    QCOMPARE(ReplyLayoutOf(request).Fits(r), fits);
}

// The tests need no window system, so they run under a QCoreApplication. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBoardReplies)
#include "tst_boardreplies.moc"
