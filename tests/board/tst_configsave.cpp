// The configuration save's board side without the window: the frames of the write
// operations (against a scripted board on the in-memory pair), the plan that turns
// the panels' values into the records to write and checks the station texts, and
// the comparison the confirmation reports.
#include "board/ansitext.h"
#include "board/boardrecords.h"
#include "board/boardwrites.h"
#include "board/configsave.h"
#include "board/startupread.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "scriptedbench.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
QString HexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

using Bench = ScriptedBench;

// A board as the start-up read left it: every reserved bit set, so a plan that loses
// one shows.
BoardConfig ReadConfig()
{
    BoardConfig c;
    c.ModeWord = 0x00F4;  // LAN with the pass-through bits 4-7 set
    c.Uart.Byte0 = 0xC5;  // 115.2 kbit/s, no parity, bits 6-7 set
    c.Uart.Byte1 = 0xF3;  // first speed 3, bits 4-7 set
    c.StationSsid = "Old";
    c.StationPassword = "old-pass";
    c.TcpIp.TextA = QStringLiteral("a");
    c.TcpIp.ModeFlags = 0x88;  // only the reserved bits 3 and 7
    c.TcpIp.SubnetMask = 0xFFFF0000;
    c.TcpIp.BoardPort = 1;
    c.BtMac = {1, 2, 3, 4, 5, 6};
    c.Read = AllConfigGroups;
    return c;
}

SavePanelValues Panel(int iface)
{
    SavePanelValues p;
    p.Interface = iface;
    p.ComSpeed = 2;    // 19.2 kbit/s
    p.Parity = 2;      // even
    p.FirstSpeed = 1;
    p.Ssid = QStringLiteral("Lab-5G");
    p.Password = QStringLiteral("pw");
    p.LanRole = 1;     // server
    p.LanDhcp = 0;
    p.WifiRole = 0;    // client
    p.WifiDhcp = 1;
    p.Mask = {255, 255, 255, 0};
    p.BoardPort = 3335;
    p.BoardIP = {192, 168, 1, 10};
    p.ServerPort = 3336;
    p.ServerIP = {192, 168, 1, 20};
    p.Gateway = {192, 168, 1, 1};
    p.Dns = {8, 8, 4, 4};
    p.BtMac = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    return p;
}
}  // namespace

using PanelEdit = std::function<void(SavePanelValues&)>;
Q_DECLARE_METATYPE(PanelEdit)
Q_DECLARE_METATYPE(QList<SaveStep>)

class TestConfigSave : public QObject {
    Q_OBJECT
private slots:
    void writeFrames_data();
    void writeFrames();
    void refusedSsidSendsNoPassword();
    void overlongTextSendsNothing();
    void passwordFrameNeverTraced();
    void plan_data();
    void plan();
    void stationTextChecks_data();
    void stationTextChecks();
    void comparison();
    void groupsNotReadRefuseTheSave_data();
    void groupsNotReadRefuseTheSave();
    void unchangedStationFieldsKeepTheBoardsBytes_data();
    void unchangedStationFieldsKeepTheBoardsBytes();
    void stationComparedAsBytes_data();
    void stationComparedAsBytes();
    void saveReportText_data();
    void saveReportText();
    void restartedBoardIsFoundSoonAfterItsSilence();
    void stoppingTheWaitNeverCutsAWrite();
    void onlyTheSameBoardIsConfirmed_data();
    void onlyTheSameBoardIsConfirmed();
    void everyGroupIsWrittenAndReadBack_data();
    void everyGroupIsWrittenAndReadBack();
};

// Each write as it leaves, with ADR 0x00 (the link's default IDNo).
void TestConfigSave::writeFrames_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QStringList>("lines");  // debug display on, traces off
    // 19.2 kbit/s (2), even parity (2 << 4), first speed index 0: 25 00.
    QTest::newRow("UART 25 00") << 0 << QStringList{"02 00 45 04 04 01 25 00 03 78 0D"} << QStringList{"OK"};
    // LAN server, DHCP off; mask FF FF FF 00 travels as 00 FF FF FF; port 3335 = 0D07;
    // 192.168.1.10 as 0A 01 A8 C0; server .20 port 3335; gateway and DNS .1. LEN 0x1B.
    QTest::newRow("TCP/IP block")
        << 1
        << QStringList{"02 00 45 1B 04 04 01 00 FF FF FF 07 0D 0A 01 A8 C0 07 0D 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0 03 57 0D"}
        << QStringList{"OK"};
    QTest::newRow("Bluetooth target") << 2 << QStringList{"02 00 45 08 04 06 11 22 33 44 55 66 03 C1 0D"}
                                      << QStringList{"OK"};
    // "Lab" and "pw": the texts without length byte or terminator.
    QTest::newRow("SSID and password") << 3
                                       << QStringList{"02 00 45 05 04 02 4C 61 62 03 64 0D", "02 00 45 04 04 03 70 77 03 3C 0D"}
                                       << QStringList{"OK", "OK"};
    QTest::newRow("empty SSID and password: LEN 2")
        << 4 << QStringList{"02 00 45 02 04 02 03 52 0D", "02 00 45 02 04 03 03 53 0D"} << QStringList{"OK", "OK"};
}

void TestConfigSave::writeFrames()
{
    QFETCH(int, op);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, lines);
    Bench b;
    b.log.DebugDisplay = 1;
    for (const char* request : {"04 01 25 00", "04 02 4C 61 62", "04 03 70 77", "04 02", "04 03",
                                "04 06 11 22 33 44 55 66"})
        b.Ack(Hex(request));
    b.Ack(Hex("04 04 01 00 FF FF FF 07 0D 0A 01 A8 C0 07 0D 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0"));
    bool ok = false;
    switch (op) {
    case 0: {
        UartParam u;
        u.Byte0 = 0x25;
        ok = b.writes->SetUartParam(u);
        break;
    }
    case 1: {
        TcpIpParam r;
        r.TextA = QStringLiteral("never sent");
        r.ModeFlags = 0x01;
        r.SubnetMask = AddressFromOctets({255, 255, 255, 0});
        r.BoardPort = 3335;
        r.BoardIP = AddressFromOctets({192, 168, 1, 10});
        r.ServerPort = 3335;
        r.ServerIP = AddressFromOctets({192, 168, 1, 20});
        r.Gateway = r.DNSServer = AddressFromOctets({192, 168, 1, 1});
        ok = b.writes->SetTCPIPParam(r);
        break;
    }
    case 2: ok = b.writes->SetBTMacAddr({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, LogForce::Debug); break;
    case 3: ok = b.writes->SetWiFiSSIDPass("Lab", "pw"); break;
    case 4: ok = b.writes->SetWiFiSSIDPass(QByteArray(), QByteArray()); break;
    }
    QVERIFY(ok);
    QStringList sent;
    for (const QByteArray& f : b.board->frames)
        sent << HexOf(f);
    QCOMPARE(sent, frames);
    QCOMPARE(b.memo.lines, lines);
}

void TestConfigSave::refusedSsidSendsNoPassword()
{
    Bench b;
    b.log.DebugDisplay = 1;
    b.board->Answer(Hex("04 02 4C 61 62"), ScriptedBoard::Nack(0x44));
    b.Ack(Hex("04 03 70 77"));
    QVERIFY(!b.writes->SetWiFiSSIDPass("Lab", "pw"));
    QCOMPARE(b.board->requests.size(), 1);
    QVERIFY(!b.memo.lines.contains(QStringLiteral("OK")));

    // The Bluetooth write passes its caller's force on: "NG" even with debug display off.
    b.log.DebugDisplay = 0;
    b.memo.lines.clear();
    b.board->Answer(Hex("04 06 00 00 00 00 00 00"), ScriptedBoard::Nack(0x44));
    QVERIFY(!b.writes->SetBTMacAddr({}, LogForce::Always));
    QCOMPARE(b.memo.lines, QStringList{"NG"});
}

void TestConfigSave::overlongTextSendsNothing()
{
    Bench b;
    b.log.DebugDisplay = 1;
    QVERIFY(!b.writes->SetWiFiSSIDPass(QByteArray(33, 'S'), "pw"));
    QVERIFY(!b.writes->SetWiFiSSIDPass("Lab", QByteArray(65, 'p')));
    QTest::qWait(100);
    QVERIFY(b.board->frames.isEmpty());
    QCOMPARE(b.memo.lines, (QStringList{"NG", "NG"}));
}

void TestConfigSave::passwordFrameNeverTraced()
{
    Bench b;
    b.DebugOn();
    const QByteArray password = "Zq9-hidden";
    b.Ack(Hex("04 02 4C 61 62"));
    b.Ack(Hex("04 03") + password);
    QVERIFY(b.writes->SetWiFiSSIDPass("Lab", password));
    QCOMPARE(b.board->requests.value(1), Hex("04 03") + password);  // it did go out
    const QString all = b.memo.lines.join(QLatin1Char('\n'));
    QVERIFY(all.contains(QStringLiteral("02 00 45 05 04 02 4C 61 62")));  // the SSID frame is traced
    QVERIFY2(!all.contains(QStringLiteral("45 04 04 03")), qPrintable(all));
    QVERIFY2(!all.contains(HexOf(password.left(4))), qPrintable(all));
    QVERIFY2(!all.contains(QString::fromLatin1(password)), qPrintable(all));
}

void TestConfigSave::plan_data()
{
    QTest::addColumn<PanelEdit>("edit");
    QTest::addColumn<QString>("writes");  // groups the plan writes
    QTest::addColumn<int>("modeWord");
    QTest::addColumn<QString>("uart");
    QTest::addColumn<int>("modeFlags");
    QTest::addColumn<QString>("btMac");
    auto row = [](const char* name, PanelEdit e, const char* writes, int word, const char* uart, int flags,
                  const char* mac) {
        QTest::newRow(name) << e << QString::fromLatin1(writes) << word << QString::fromLatin1(uart) << flags
                            << QString::fromLatin1(mac);
    };
    const char* readMac = "01-02-03-04-05-06";
    // 0x00F4 saved as USB: only bits 0-2 change. UART: the radio codes into bits 0-5
    // and 0-3, bits 6-7 of byte 0 and 4-7 of byte 1 as read.
    row("USB", [](SavePanelValues& p) { p.Interface = 0; }, "uart", 0x00F0, "E2 F1", 0x88, readMac);
    row("USB, radio groups without a choice keep the codes read", [](SavePanelValues& p) {
        p.Interface = 0;
        p.ComSpeed = p.Parity = p.FirstSpeed = -1;
    }, "uart", 0x00F0, "C5 F3", 0x88, readMac);
    row("nothing selected is USB", [](SavePanelValues& p) { p.Interface = -1; }, "uart", 0x00F0, "E2 F1", 0x88, readMac);
    // LAN server (bit 0), WiFi DHCP (bit 5); reserved bits 3 and 7 kept.
    row("LAN", [](SavePanelValues& p) { p.Interface = 3; }, "tcpip", 0x00F4, "C5 F3", 0xA9, readMac);
    row("Bluetooth master", [](SavePanelValues& p) {
        p.Interface = 1;
        p.BtMaster = true;
    }, "tcpip btmac", 0x00F1, "C5 F3", 0xAD, "11-22-33-44-55-66");
    row("Bluetooth, master off: the target stays", [](SavePanelValues& p) { p.Interface = 1; }, "tcpip", 0x00F1,
        "C5 F3", 0xA9, readMac);
    row("WiFi station", [](SavePanelValues& p) { p.Interface = 2; }, "tcpip station", 0x00F3, "C5 F3", 0xA9, readMac);
    // With the access point the station texts are neither sent nor checked.
    row("WiFi access point", [](SavePanelValues& p) {
        p.Interface = 2;
        p.ApMode = true;
        p.Ssid = QString(40, QLatin1Char('x'));
    }, "tcpip", 0x00F3, "C5 F3", 0xE9, readMac);
    row("radio groups without a choice keep their flag bits", [](SavePanelValues& p) {
        p.Interface = 3;
        p.LanRole = p.LanDhcp = p.WifiRole = p.WifiDhcp = -1;
    }, "tcpip", 0x00F4, "C5 F3", 0x88, readMac);
}

void TestConfigSave::plan()
{
    QFETCH(PanelEdit, edit);
    QFETCH(QString, writes);
    QFETCH(int, modeWord);
    QFETCH(QString, uart);
    QFETCH(int, modeFlags);
    QFETCH(QString, btMac);
    SavePanelValues p = Panel(0);
    edit(p);
    const BoardConfig read = ReadConfig();
    const SavePlanResult r = BuildSavePlan(read, p);
    QVERIFY2(r.Plan, qPrintable(r.Error));
    const SavePlan& plan = *r.Plan;
    QStringList groups;
    if (plan.WriteUart)
        groups << "uart";
    if (plan.WriteTcpIp)
        groups << "tcpip";
    if (plan.WriteBtMac)
        groups << "btmac";
    if (plan.WriteStation)
        groups << "station";
    QCOMPARE(groups.join(' '), writes);
    QCOMPARE(plan.Interface, modeWord & 7);
    const BoardConfig& c = plan.Config;
    QCOMPARE(int(c.ModeWord), modeWord);
    QCOMPARE(Hex2(c.Uart.Byte0) + ' ' + Hex2(c.Uart.Byte1), uart);
    QCOMPARE(int(c.TcpIp.ModeFlags), modeFlags);
    QCOMPARE(MacText(c.BtMac.data()), btMac);
    QCOMPARE(c.TcpIp.TextA, QStringLiteral("a"));  // never touched
    if (plan.WriteTcpIp) {
        QCOMPARE(DottedAddress(c.TcpIp.SubnetMask), QStringLiteral("255.255.255.0"));
        QCOMPARE(DottedAddress(c.TcpIp.BoardIP), QStringLiteral("192.168.1.10"));
        QCOMPARE(DottedAddress(c.TcpIp.ServerIP), QStringLiteral("192.168.1.20"));
        QCOMPARE(DottedAddress(c.TcpIp.Gateway), QStringLiteral("192.168.1.1"));
        QCOMPARE(DottedAddress(c.TcpIp.DNSServer), QStringLiteral("8.8.4.4"));
        QCOMPARE(c.TcpIp.BoardPort, uint16_t(3335));
        QCOMPARE(c.TcpIp.ServerPort, uint16_t(3336));
    } else {
        QCOMPARE(c.TcpIp.SubnetMask, read.TcpIp.SubnetMask);
        QCOMPARE(c.TcpIp.BoardPort, read.TcpIp.BoardPort);
    }
    if (plan.WriteStation) {
        QCOMPARE(plan.SsidBytes, QByteArray("Lab-5G"));
        QCOMPARE(plan.PasswordBytes, QByteArray("pw"));
        QCOMPARE(c.StationSsid, QByteArray("Lab-5G"));
    } else {
        QCOMPARE(c.StationSsid, QByteArray("Old"));
        QCOMPARE(c.StationPassword, QByteArray("old-pass"));
    }
}

void TestConfigSave::stationTextChecks_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");  // a part of the box text; empty: accepted
    QTest::addColumn<QByteArray>("ssidBytes");
    const QString kanji16 = QString(16, QChar(0x6F22));  // 漢: two bytes in code page 932
    QTest::newRow("32 ASCII bytes") << QString(32, 'a') << QString(64, 'p') << "" << QByteArray(32, 'a');
    QTest::newRow("33 bytes") << QString(33, 'a') << "pw" << "SSIDが長すぎます。SSIDはコードページ932（Shift_JIS）で32バイトまで"
                              << QByteArray();
    QTest::newRow("16 kanji are 32 bytes") << kanji16 << "pw" << "" << QByteArray(EncodeAnsiText(kanji16).value_or(""));
    QTest::newRow("17 kanji are 34 bytes") << kanji16 + QChar(0x6F22) << "pw" << "32バイトまで" << QByteArray();
    QTest::newRow("half-width katakana are one byte each") << QString(32, QChar(0xFF71)) << "" << ""
                                                           << QByteArray(32, char(0xB1));
    QTest::newRow("65-byte password") << "Lab" << QString(65, 'p') << "パスワードが長すぎます。パスワードはコードページ932（Shift_JIS）で64バイトまで"
                                      << QByteArray();
    QTest::newRow("Hangul in the SSID") << QStringLiteral("랩") << "pw" << "SSIDにコードページ932（Shift_JIS）で表せない文字があります"
                                        << QByteArray();
    QTest::newRow("emoji in the password") << "Lab" << QStringLiteral("pw\U0001F600") << "パスワードにコードページ932"
                                           << QByteArray();
    QTest::newRow("both bad: the SSID is named") << QString(40, 'a') << QString(70, 'p') << "SSIDが長すぎます"
                                                 << QByteArray();
}

void TestConfigSave::stationTextChecks()
{
    QFETCH(QString, ssid);
    QFETCH(QString, password);
    QFETCH(QString, error);
    QFETCH(QByteArray, ssidBytes);
    SavePanelValues p = Panel(2);
    p.Ssid = ssid;
    p.Password = password;
    const SavePlanResult r = BuildSavePlan(ReadConfig(), p);
    if (error.isEmpty()) {
        QVERIFY2(r.Plan, qPrintable(r.Error));
        QCOMPARE(r.Plan->SsidBytes, ssidBytes);
        QCOMPARE(r.Plan->PasswordBytes, *EncodeAnsiText(password));
        return;
    }
    QVERIFY(!r.Plan);
    QVERIFY2(r.Error.contains(error), qPrintable(r.Error));
    QVERIFY(r.Error.contains(QStringLiteral("設定は書き込んでいません")));
}

void TestConfigSave::comparison()
{
    SavePanelValues p = Panel(2);
    p.Ssid = QStringLiteral("ラボLab");
    p.Password = QStringLiteral("Zq9-hidden");
    const SavePlanResult planned = BuildSavePlan(ReadConfig(), p);
    QVERIFY(planned.Plan);
    const SavePlan& plan = *planned.Plan;
    BoardConfig read = plan.Config;
    read.StationSsid = plan.SsidBytes;  // as the board reports it
    QCOMPARE(CompareSavedConfig(plan, read), QStringList());

    read.ModeWord = 0x0104;
    read.TcpIp.BoardIP = AddressFromOctets({192, 168, 1, 11});
    read.TcpIp.ServerPort = 1;
    read.StationSsid = "Lab-5F";
    read.StationPassword = "Zq9-hiddem";
    read.Uart.Byte0 = 0;  // not written on this path: not compared
    read.BtMac = {};
    const QStringList expected{
        "NG: ModeWord written 0x00F3, read 0x0104",
        "NG: BoardIP written 192.168.1.10, read 192.168.1.11",
        "NG: ServerPort written 3336, read 1",
        QStringLiteral("NG: SSID written ラボLab, read Lab-5F"),
        "NG: Password differs from the one written (not shown)",
    };
    QCOMPARE(CompareSavedConfig(plan, read), expected);
}

void TestConfigSave::groupsNotReadRefuseTheSave_data()
{
    QTest::addColumn<int>("interface");  // CBIBSel
    QTest::addColumn<bool>("apMode");
    QTest::addColumn<int>("read");        // ConfigGroups the read gave
    QTest::addColumn<int>("givenWhole");  // ConfigGroups the values give whole
    QTest::addColumn<QString>("refused"); // the groups the box names; empty: a plan
    const int all = int(AllConfigGroups);
    const int noStation = all & ~int(ConfigGroup::Station);
    const int modeOnly = int(ConfigGroup::ModeWord);
    QTest::newRow("everything read") << 2 << false << all << 0 << "";
    QTest::newRow("station not read: WiFi") << 2 << false << noStation << 0 << "SSID/password";
    QTest::newRow("station not read: WiFi access point writes no station") << 2 << true << noStation << 0 << "";
    QTest::newRow("station not read: USB") << 0 << false << noStation << 0 << "";
    QTest::newRow("read stopped after the mode word: LAN") << 3 << false << modeOnly << 0 << "TCP/IP";
    QTest::newRow("read stopped after the mode word: Bluetooth master")
        << 1 << false << modeOnly << 0 << "TCP/IP, Bluetooth target";
    QTest::newRow("nothing read: USB") << 0 << false << 0 << 0 << "mode word, UART";
    QTest::newRow("nothing read, everything given whole") << 2 << false << 0 << all << "";
    QTest::newRow("only the TCP/IP block given") << 3 << false << 0 << int(ConfigGroup::TcpIp) << "mode word";
}

void TestConfigSave::groupsNotReadRefuseTheSave()
{
    QFETCH(int, interface);
    QFETCH(bool, apMode);
    QFETCH(int, read);
    QFETCH(int, givenWhole);
    QFETCH(QString, refused);
    BoardConfig current = ReadConfig();
    current.Read = ConfigGroups::fromInt(unsigned(read));
    SavePanelValues p = Panel(interface);
    p.ApMode = apMode;
    p.BtMaster = true;
    p.GivenWhole = ConfigGroups::fromInt(unsigned(givenWhole));
    const SavePlanResult r = BuildSavePlan(current, p);
    if (refused.isEmpty()) {
        QVERIFY2(r.Plan, qPrintable(r.Error));
        return;
    }
    QVERIFY(!r.Plan);
    QCOMPARE(ConfigGroupNames(r.NotRead), refused);
    // The box names them in the window's words.
    QVERIFY2(r.Error.contains(ConfigGroupWindowNames(r.NotRead)) && r.Error.contains(QStringLiteral("ボードから再読込")),
             qPrintable(r.Error));
    QVERIFY(r.Error.contains(QStringLiteral("設定は書き込んでいません")));
}

void TestConfigSave::unchangedStationFieldsKeepTheBoardsBytes_data()
{
    // The board's SSID bytes, the text the field holds at the save, and the bytes the
    // save writes (empty with an error: the box's text in part).
    QTest::addColumn<QByteArray>("board");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("error");
    const QString marked = QStringLiteral("A\uFFFDB");
    QTest::newRow("41 FF 42 as shown") << Hex("41 FF 42") << marked << Hex("41 FF 42") << "";
    QTest::newRow("41 FF 42, typed over") << Hex("41 FF 42") << "AB" << QByteArray("AB") << "";
    QTest::newRow("41 FF 42, edited around the marker") << Hex("41 FF 42") << marked + "C" << QByteArray()
                                                        << "SSIDにコードページ932";
    QTest::newRow("ED 40 as shown") << Hex("ED 40") << QStringLiteral("\u7E8A") << Hex("ED 40") << "";
    QTest::newRow("the same character typed where the board had another")
        << QByteArray("x") << QStringLiteral("\u7E8A") << Hex("FA 5C") << "";
    QTest::newRow("lead byte at the end as shown") << Hex("41 81") << QStringLiteral("A\uFFFD") << Hex("41 81") << "";
}

void TestConfigSave::unchangedStationFieldsKeepTheBoardsBytes()
{
    QFETCH(QByteArray, board);
    QFETCH(QString, field);
    QFETCH(QByteArray, written);
    QFETCH(QString, error);
    BoardConfig current = ReadConfig();
    current.StationSsid = board;
    current.StationPassword = Hex("70 FF");  // "p" and a byte without a character
    SavePanelValues p = Panel(2);
    p.Ssid = field;
    p.Password = QStringLiteral("p\uFFFD");  // as shown
    const SavePlanResult r = BuildSavePlan(current, p);
    if (!error.isEmpty()) {
        QVERIFY(!r.Plan);
        QVERIFY2(r.Error.contains(error), qPrintable(r.Error));
        return;
    }
    QVERIFY2(r.Plan, qPrintable(r.Error));
    QCOMPARE(r.Plan->SsidBytes, written);
    QCOMPARE(r.Plan->Config.StationSsid, written);
    QCOMPARE(r.Plan->PasswordBytes, Hex("70 FF"));
}

void TestConfigSave::stationComparedAsBytes_data()
{
    QTest::addColumn<QByteArray>("ssidWritten");
    QTest::addColumn<QByteArray>("ssidRead");
    QTest::addColumn<QByteArray>("passwordRead");  // "pw" was written
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("the same bytes") << Hex("41 FF 42") << Hex("41 FF 42") << QByteArray("pw") << QStringList();
    // Both show as "A\uFFFDB"; only the bytes tell them apart.
    QTest::newRow("FF read back as FE") << Hex("41 FF 42") << Hex("41 FE 42") << QByteArray("pw")
                                        << QStringList{QStringLiteral("NG: SSID written A\uFFFDB, read A\uFFFDB")};
    // Decoded and encoded again ED 40 would equal FA 5C.
    QTest::newRow("ED 40 read back as FA 5C") << Hex("ED 40") << Hex("FA 5C") << QByteArray("pw")
                                              << QStringList{QStringLiteral("NG: SSID written \u7E8A, read \u7E8A")};
    QTest::newRow("password with a byte more") << QByteArray("Lab") << QByteArray("Lab") << Hex("70 77 81")
                                               << QStringList{"NG: Password differs from the one written (not shown)"};
}

void TestConfigSave::stationComparedAsBytes()
{
    QFETCH(QByteArray, ssidWritten);
    QFETCH(QByteArray, ssidRead);
    QFETCH(QByteArray, passwordRead);
    QFETCH(QStringList, lines);
    BoardConfig current = ReadConfig();
    current.StationSsid = ssidWritten;
    SavePanelValues p = Panel(2);
    p.Ssid = ShowAnsiBytes(ssidWritten).Text;  // left as shown: the board's bytes go back
    const SavePlanResult planned = BuildSavePlan(current, p);
    QVERIFY2(planned.Plan, qPrintable(planned.Error));
    QCOMPARE(planned.Plan->SsidBytes, ssidWritten);
    BoardConfig read = planned.Plan->Config;
    read.StationSsid = ssidRead;
    read.StationPassword = passwordRead;
    QCOMPARE(CompareSavedConfig(*planned.Plan, read), lines);
}

void TestConfigSave::saveReportText_data()
{
    using S = SaveStep;
    using R = SaveReport::Restart;
    QTest::addColumn<QList<SaveStep>>("written");
    QTest::addColumn<QList<SaveStep>>("notWritten");
    QTest::addColumn<int>("restart");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused at the first step") << QList<S>{} << QList<S>{S::Uart, S::ModeWord} << int(R::NotSent)
                                               << "written: nothing; not written: UART, mode word; the board was not restarted";
    QTest::newRow("SSID and password side by side are one")
        << QList<S>{S::TcpIp, S::Ssid, S::Password} << QList<S>{S::ModeWord} << int(R::NotSent)
        << "written: TCP/IP, SSID/password; not written: mode word; the board was not restarted";
    QTest::newRow("SSID without its password")
        << QList<S>{S::TcpIp, S::Ssid} << QList<S>{S::Password, S::ModeWord} << int(R::NotSent)
        << "written: TCP/IP, SSID; not written: password, mode word; the board was not restarted";
    QTest::newRow("restart not acknowledged") << QList<S>{S::TcpIp, S::BtTarget, S::ModeWord} << QList<S>{}
                                              << int(R::NotAcknowledged)
                                              << "written: TCP/IP, Bluetooth target, mode word; restart not acknowledged";
    QTest::newRow("everything") << QList<S>{S::Uart, S::ModeWord} << QList<S>{} << int(R::Acknowledged)
                                << "written: UART, mode word; the board was restarted";
    QTest::newRow("a restore that left groups of its file")
        << QList<S>{S::TcpIp, S::ModeWord} << QList<S>{} << int(R::Acknowledged)
        << "written: TCP/IP, mode word; the board was restarted; left as they were: UART, SSID/password";
}

void TestConfigSave::saveReportText()
{
    QFETCH(QList<SaveStep>, written);
    QFETCH(QList<SaveStep>, notWritten);
    QFETCH(int, restart);
    QFETCH(QString, text);
    using S = SaveStep;
    SaveReport report;
    report.Written = written;
    report.NotWritten = notWritten;
    report.RestartState = SaveReport::Restart(restart);
    if (text.contains(QLatin1String("left as they were")))
        report.LeftAsTheyWere = ConfigGroup::Station | ConfigGroup::Uart;
    QCOMPARE(SaveReportText(report), text);
    // The window's form names the same steps in its language, never the command line's words.
    const QString window = SaveReportWindowText(report);
    QVERIFY2(!window.contains(QLatin1String("written")) && !window.contains(QLatin1String("restart"))
                 && !window.contains(QLatin1String("mode word")),
             qPrintable(window));
    QCOMPARE(window.contains(QStringLiteral("ボードの値のまま")), bool(report.LeftAsTheyWere));
    QCOMPARE(window.contains(QStringLiteral("SSID/パスワード")),
             written.contains(S::Password) || bool(report.LeftAsTheyWere));
}

namespace {
// The save without a window: pauses on the event loop.
class EventLoopSaveView : public SaveView {
public:
    QStringList errors;
    void ShowSaveError(const QString& text) override { errors.append(text); }
    void Pause(int ms) override { QTest::qWait(ms); }
    StartupView& Panels() override { return m_panels; }
    bool Cancelled() const override { return false; }

private:
    NoPanels m_panels;
};

// The simulated board in memory, read, and deaf for 1000 ms after it acknowledged a
// restart, as a real one is while it starts up again.
struct RestartingBoard {
    RestartingBoard() { f.board.Model().setRestartSilenceMs(1000); }
    MemoryLinkFixture f;
    AppLog log{&f.memo};
    BoardQueries q{f.link.get(), log};
    BoardWrites w{f.link.get(), log};
    BoardConfig config = ReadConfig();
};

// The user pressed cancel before the save began, and the view reports every phase.
class StoppedView : public EventLoopSaveView {
public:
    QList<SavePhase> phases;
    void ShowPhase(SavePhase phase, QDeadlineTimer) override { phases << phase; }
    bool WaitStopped() const override { return true; }
};
}  // namespace

void TestConfigSave::restartedBoardIsFoundSoonAfterItsSilence()
{
    // The simulated board is deaf for 1000 ms after it acknowledged the restart. The
    // save polls it often: it is confirmed a fraction of a second after the silence,
    // not up to a whole poll interval of 1 s later.
    RestartingBoard b;
    EventLoopSaveView view;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(RunConfigSave(b.w, b.q, b.config, Panel(0), view).Outcome, SaveOutcome::Confirmed);
    QVERIFY2(clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(view.errors.isEmpty());
}

void TestConfigSave::stoppingTheWaitNeverCutsAWrite()
{
    // Only the wait for the restarted board may be stopped: a board left with half its
    // groups written is worse than a slow save. So a stop that is there from the start
    // still lets every write and the restart go, and only then ends the save, before
    // the first poll.
    RestartingBoard b;
    StoppedView view;
    const SaveResult r = RunConfigSave(b.w, b.q, b.config, Panel(0), view);

    QCOMPARE(r.Outcome, SaveOutcome::WaitStopped);
    QCOMPARE(r.Report.Written, (QList<SaveStep>{SaveStep::Uart, SaveStep::ModeWord}));
    QCOMPARE(r.Report.RestartState, SaveReport::Restart::Acknowledged);
    QStringList sent;
    for (const QByteArray& frame : b.f.board.receivedRequests())
        sent << HexOf(frame.mid(4, uint8_t(frame[3])));
    // The board's MAC first, for the confirmation to know it again; no poll after the restart.
    QCOMPARE(sent, (QStringList{"05", "04 01 E2 F1", "01 F0 00", "0A"}));
    QCOMPARE(view.phases, (QList<SavePhase>{SavePhase::Writing, SavePhase::Restarting, SavePhase::WaitingForBoard}));
    QVERIFY(view.errors.isEmpty());
    const QStringList& lines = b.f.memo.lines;
    QCOMPARE(lines.mid(lines.size() - 2).first(), QStringLiteral("OK: ボードを再起動しました"));
    QVERIFY(lines.last().contains(QStringLiteral("ボードの状態は不明です")));
}

using BoardSetup = std::function<void(MemoryBoard&)>;
Q_DECLARE_METATYPE(BoardSetup)

void TestConfigSave::onlyTheSameBoardIsConfirmed_data()
{
    // The board's station MAC is read before the first write and once the restarted
    // board answers. Every case below holds exactly what was written afterwards: only
    // the MACs decide.
    QTest::addColumn<BoardSetup>("setup");
    QTest::addColumn<SaveOutcome>("outcome");
    QTest::addColumn<QString>("line");  // the failure's line, in the log and the box
    QTest::addColumn<bool>("copiesRead");  // the copies are the answering board's
    QTest::addColumn<QString>("macBefore");
    const QString mac = QStringLiteral("24-0A-C4-12-34-56");
    QTest::newRow("the same board") << BoardSetup([](MemoryBoard&) {}) << SaveOutcome::Confirmed << QString() << true << mac;
    QTest::newRow("another board at the same address")
        << BoardSetup([](MemoryBoard& b) { b.state().StationMacAtRestart = sim::MacAddress{0x24, 0x0A, 0xC4, 0x12, 0x34, 0x57}; })
        << SaveOutcome::OtherBoard
        << QStringLiteral("NG: 再起動の後に別のボードが応答しました: 書き込んだボード 24-0A-C4-12-34-56、応答したボード "
                          "24-0A-C4-12-34-57")
        << false << mac;
    // A board that refuses the MAC read before the save may be swapped unseen.
    QTest::newRow("MAC not read before the save")
        << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x05).nack(0x44); }) << SaveOutcome::BoardUnknown
        << QStringLiteral("NG: 書き込みの前にボードの MAC アドレスを読めなかったため、再起動の後に応答したボードが"
                          "書き込んだボードか確かめられません")
        << true << QString();
    QTest::newRow("MAC not read after the restart")
        << BoardSetup([](MemoryBoard& b) {
               QObject::connect(&b, &MemoryBoard::requestReceived, &b, [&b](const QByteArray& frame) {
                   if (uint8_t(frame[4]) == 0x0A)
                       b.faults().forSub(0x05).nack(0x44);
               });
           })
        << SaveOutcome::BoardUnknown
        << QStringLiteral("NG: 再起動の後に応答したボードの MAC アドレスを読めないため、書き込んだボードか確かめられません")
        << true << mac;
}

void TestConfigSave::onlyTheSameBoardIsConfirmed()
{
    QFETCH(BoardSetup, setup);
    QFETCH(SaveOutcome, outcome);
    QFETCH(QString, line);
    QFETCH(bool, copiesRead);
    QFETCH(QString, macBefore);
    RestartingBoard b;
    b.f.board.Model().setRestartSilenceMs(100);
    setup(b.f.board);
    EventLoopSaveView view;
    const SaveResult r = RunConfigSave(b.w, b.q, b.config, Panel(0), view);

    QCOMPARE(r.Outcome, outcome);
    QCOMPARE(r.Report.Written, (QList<SaveStep>{SaveStep::Uart, SaveStep::ModeWord}));
    QCOMPARE(b.f.board.state().Stored.Uart[0], uint8_t(0xE2));  // written, whichever board answers now
    if (line.isEmpty()) {
        QVERIFY(view.errors.isEmpty());
    } else {
        QCOMPARE(view.errors, QStringList{QStringLiteral("設定の確認に失敗しました\n") + line});
        QVERIFY(b.f.memo.lines.contains(line));
        QVERIFY(!b.f.memo.lines.contains(QStringLiteral("OK: 設定を確認しました")));
    }
    // The board written is the one before the first write; a MAC not read is said.
    QCOMPARE(r.WrittenBoard ? r.WrittenBoard->mac : QString(), macBefore);
    QCOMPARE(b.f.memo.lines.contains(QStringLiteral("NG: Get MAC Address")), macBefore.isEmpty());
    // Another board's configuration was never read: no group of the copies is its.
    QCOMPARE(b.config.Read, copiesRead ? AllConfigGroups : ConfigGroups());
}

void TestConfigSave::everyGroupIsWrittenAndReadBack_data()
{
    // LAN is chosen: its own save writes the TCP/IP block and the mode word. The file's
    // other groups (UART, station, Bluetooth target) differ from the board.
    QTest::addColumn<bool>("everyGroup");
    QTest::addColumn<QList<SaveStep>>("written");
    QTest::addColumn<int>("left");  // ConfigGroups reported as left as they were
    const ConfigGroups others = ConfigGroup::Uart | ConfigGroup::Station | ConfigGroup::BtTarget;
    QTest::newRow("the interface's groups") << false << QList<SaveStep>{SaveStep::TcpIp, SaveStep::ModeWord}
                                            << int(others);
    QTest::newRow("every group") << true
                                 << QList<SaveStep>{SaveStep::Uart, SaveStep::TcpIp, SaveStep::BtTarget, SaveStep::Ssid,
                                                    SaveStep::Password, SaveStep::ModeWord}
                                 << 0;
}

void TestConfigSave::everyGroupIsWrittenAndReadBack()
{
    QFETCH(bool, everyGroup);
    QFETCH(QList<SaveStep>, written);
    QFETCH(int, left);
    RestartingBoard b;
    b.f.board.Model().setRestartSilenceMs(100);
    SavePanelValues panel = Panel(SelectorLan);
    panel.EveryGroup = everyGroup;
    panel.Wanted = ConfigGroup::ModeWord | ConfigGroup::TcpIp | ConfigGroup::Uart | ConfigGroup::Station
                   | ConfigGroup::BtTarget;
    EventLoopSaveView view;
    const SaveResult r = RunConfigSave(b.w, b.q, b.config, panel, view);

    QCOMPARE(r.Outcome, SaveOutcome::Confirmed);
    QCOMPARE(r.Report.Written, written);
    QCOMPARE(int(r.Report.LeftAsTheyWere), left);
    const sim::StoredSettings& s = b.f.board.state().Stored;
    QCOMPARE(s.Ssid == "Lab-5G", everyGroup);
    QCOMPARE(s.Uart[0] == 0xE2, everyGroup);  // 19.2 kbit/s, even parity, bits 6-7 as read
    QCOMPARE(s.BtTargetMac[0] == 0x11, everyGroup);
    QCOMPARE(s.TcpIp.BoardPort, uint16_t(3335));
    QVERIFY(view.errors.isEmpty());
    // Every group written was read back and compared: a board that comes back with
    // another Bluetooth target is not confirmed.
    if (!everyGroup)
        return;
    RestartingBoard again;
    again.f.board.Model().setRestartSilenceMs(100);
    QObject::connect(&again.f.board, &MemoryBoard::requestReceived, &again.f.board, [&again](const QByteArray& frame) {
        if (uint8_t(frame[4]) == 0x0A)  // the restart: the board comes up with another target
            again.f.board.state().Stored.BtTargetMac = {9, 9, 9, 9, 9, 9};
    });
    const SaveResult differs = RunConfigSave(again.w, again.q, again.config, panel, view);
    QCOMPARE(differs.Outcome, SaveOutcome::Differs);
    QCOMPARE(differs.Differences.size(), 1);
    QCOMPARE(differs.Differences[0].Field, QStringLiteral("BtTargetMac"));
}

QTEST_MAIN(TestConfigSave)
#include "tst_configsave.moc"
