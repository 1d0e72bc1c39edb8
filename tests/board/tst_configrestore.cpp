// Writing a configuration file back: which of the file's whole words the save's
// copies take, for the panel values the file gives and for what a user makes of them
// in the window after loading it (another interface, AP mode on).
#include "board/configrestore.h"

#include <QtTest>

#include <functional>

namespace {
// The board as read: LAN, every bit no control owns set differently from the file.
BoardConfig Board()
{
    BoardConfig b;
    b.ModeWord = 0x00F4;          // LAN, pass-through bits 4-7
    b.Uart = UartParam{0xC5, 0xF3};  // 115.2 kbit/s; bits 6-7 and 4-7 of byte 1 set
    b.StationSsid = "Board-SSID";
    b.StationPassword = "board-secret";
    b.TcpIp.ModeFlags = 0x88;     // LAN client; the reserved bits 3 and 7 set
    b.Read = AllConfigGroups;
    return b;
}

// A file read from another board: WiFi, its own spare bits everywhere.
ConfigFile File(bool withPassword)
{
    ConfigFile f;
    f.Config.ModeWord = 0x0A03;          // WiFi, bits 9 and 11
    f.Config.Uart = UartParam{0x62, 0x71};  // 19.2 kbit/s, even parity; byte 0 bit 6, byte 1 bits 4-6
    f.Config.StationSsid = "File-SSID";
    f.Config.TcpIp.ModeFlags = 0x28;     // WiFi DHCP, reserved bit 3
    f.Config.Read = AllConfigGroups;
    if (withPassword)
        f.Config.StationPassword = "file-secret";
    f.HasPassword = withPassword;
    return f;
}

QByteArray UartBytes(const UartParam& u)
{
    QByteArray bytes;
    bytes.append(char(u.Byte0));
    bytes.append(char(u.Byte1));
    return bytes;
}

using Setup = std::function<void(BoardConfig& board, SavePanelValues& panel)>;
}  // namespace

Q_DECLARE_METATYPE(Setup)

class TestConfigRestore : public QObject {
    Q_OBJECT
private slots:
    void copiesTakeTheFileInTheGroupsWritten_data();
    void copiesTakeTheFileInTheGroupsWritten();
    void filePanelValues();
    void bleFileIsWrittenAsBluetooth();
};

void TestConfigRestore::copiesTakeTheFileInTheGroupsWritten_data()
{
    QTest::addColumn<bool>("withPassword");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("uart");  // the copies' two UART bytes
    QTest::addColumn<int>("flags");        // the copies' ModeFlags
    QTest::addColumn<QByteArray>("ssid");
    QTest::addColumn<QByteArray>("password");

    const Setup asLoaded = [](BoardConfig&, SavePanelValues&) {};
    QTest::newRow("WiFi station, with password") << true << asLoaded << QByteArray("\xC5\xF3", 2) << 0x28
                                                 << QByteArray("File-SSID") << QByteArray("file-secret");
    QTest::newRow("WiFi station, no password: the board's") << false << asLoaded << QByteArray("\xC5\xF3", 2) << 0x28
                                                            << QByteArray("File-SSID") << QByteArray("board-secret");
    QTest::newRow("AP mode ticked: station not written, the board's")
        << true << Setup([](BoardConfig&, SavePanelValues& p) { p.ApMode = true; }) << QByteArray("\xC5\xF3", 2)
        << 0x28 << QByteArray("Board-SSID") << QByteArray("board-secret");
    QTest::newRow("USB chosen after loading: the file's UART bytes")
        << true << Setup([](BoardConfig&, SavePanelValues& p) { p.Interface = SelectorUsb; })
        << QByteArray("\x62\x71", 2) << 0x88 << QByteArray("Board-SSID") << QByteArray("board-secret");
    // The file gives the UART whole: the save may write it although this board's UART
    // was not read, and then no bit of it is the panels' design-time value.
    QTest::newRow("USB, the board's UART not read") << true << Setup([](BoardConfig& b, SavePanelValues& p) {
        b.Read.setFlag(ConfigGroup::Uart, false);
        b.Uart = UartParam{};
        p.Interface = SelectorUsb;
    }) << QByteArray("\x62\x71", 2) << 0x88 << QByteArray("Board-SSID") << QByteArray("board-secret");
    QTest::newRow("LAN chosen after loading") << false
                                              << Setup([](BoardConfig&, SavePanelValues& p) { p.Interface = SelectorLan; })
                                              << QByteArray("\xC5\xF3", 2) << 0x28 << QByteArray("Board-SSID")
                                              << QByteArray("board-secret");
}

void TestConfigRestore::copiesTakeTheFileInTheGroupsWritten()
{
    QFETCH(bool, withPassword);
    QFETCH(Setup, setup);
    QFETCH(QByteArray, uart);
    QFETCH(int, flags);
    QFETCH(QByteArray, ssid);
    QFETCH(QByteArray, password);
    BoardConfig board = Board();
    const ConfigFile file = File(withPassword);
    SavePanelValues panel = FilePanelValues(file, board);
    setup(board, panel);

    const BoardConfig copies = RestoreCopies(board, file, panel);
    QCOMPARE(copies.ModeWord, ModeWordBits(0x0A03));
    QCOMPARE(UartBytes(copies.Uart), uart);
    QCOMPARE(int(copies.TcpIp.ModeFlags), flags);
    QCOMPARE(copies.StationSsid, ssid);
    QCOMPARE(copies.StationPassword, password);
    QCOMPARE(copies.Read, board.Read);

    // The save of these values takes the copies as they are: the spare bits it writes
    // are the file's, the rest the board's.
    const SavePlanResult planned = BuildSavePlan(copies, panel);
    QVERIFY2(planned.Plan, qPrintable(planned.Error));
    QCOMPARE(planned.Plan->Config.ModeWord & 0xFFF8, 0x0A00);
    QCOMPARE(planned.Plan->Config.Uart.Byte0 & 0xC0, copies.Uart.Byte0 & 0xC0);
    QCOMPARE(planned.Plan->Config.TcpIp.ModeFlags & 0x88, flags & 0x88);
}

void TestConfigRestore::filePanelValues()
{
    const BoardConfig board = Board();
    const SavePanelValues with = FilePanelValues(File(true), board);
    QCOMPARE(with.Interface, int(SelectorWiFi));
    QCOMPARE(with.ComSpeed, 2);
    QCOMPARE(with.Parity, 2);
    QCOMPARE(with.FirstSpeed, 1);
    QCOMPARE(with.WifiDhcp, 1);
    QCOMPARE(with.Ssid, QStringLiteral("File-SSID"));
    QCOMPARE(with.Password, QStringLiteral("file-secret"));
    QVERIFY(with.GivenWhole.testFlag(ConfigGroup::Station));
    QVERIFY(!with.GivenWhole.testFlag(ConfigGroup::AccessPoint));

    // Without a password the board keeps its own: the field shows it, and the station
    // may be written only when the board gave it.
    const SavePanelValues without = FilePanelValues(File(false), board);
    QCOMPARE(without.Password, QStringLiteral("board-secret"));
    QVERIFY(!without.GivenWhole.testFlag(ConfigGroup::Station));
    QVERIFY(without.GivenWhole.testFlag(ConfigGroup::Uart));
}

void TestConfigRestore::bleFileIsWrittenAsBluetooth()
{
    // A board in BLE reads as the selector's Bluetooth item, and the save writes it as
    // SPP: a file taken from it must do the same, never fall back to the UART.
    ConfigFile file = File(true);
    file.Config.ModeWord = 0x0A02;  // BLE, bits 9 and 11
    QCOMPARE(FilePanelValues(file, Board()).Interface, int(SelectorBluetooth));
    QString error;
    const WriteTarget target = PlanWrite(Board(), file, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(target.Plan.Interface, int(IfBtSpp));
    QVERIFY(target.Plan.WriteTcpIp);
    QVERIFY(!target.Plan.WriteUart);
    QCOMPARE(target.Plan.Config.ModeWord, ModeWordBits(0x0A01));
}

QTEST_MAIN(TestConfigRestore)
#include "tst_configrestore.moc"
