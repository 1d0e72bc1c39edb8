// Port names in the dialog: natural order, entry texts and the port a chosen entry
// stands for.
#include "connect/portlist.h"
#include "settings/serialcodes.h"

#include <QtTest>

// Checks the port-name helpers and the speed and parity code mappings on literal data, with a
// lambda in place of the system's port list. A slot with a matching _data slot runs once per row,
// and each row carries its expected result. PortEntry values pass through SortPorts or PortList,
// EntryText turns one into a list text, and EntryPortName takes that text apart again. The slots
// share no state, so their order does not matter. The metatype declaration lets PortEntry serve as
// a test data column.
Q_DECLARE_METATYPE(PortEntry)

class TestEnumCom : public QObject {
    Q_OBJECT
private slots:
    void sortOrder_data();
    void sortOrder();
    void caseOnlyDifferenceComparesEqual();
    void entryParsing_data();
    void entryParsing();
    void enumerateSortsWhatTheSourceReports();
    void entryTextAndToolTip_data();
    void entryTextAndToolTip();
    void speedAndParityCodes();
};

void TestEnumCom::sortOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    // Plain text order would give COM1, COM10, COM2; the digits must be compared as one number.
    QTest::newRow("COM numbers by value") << QStringList{"COM10", "COM2", "COM1"} << QStringList{"COM1", "COM2", "COM10"};
    QTest::newRow("three digits after two") << QStringList{"COM100", "COM99", "COM9"}
                                            << QStringList{"COM9", "COM99", "COM100"};
    QTest::newRow("ttyUSB by number") << QStringList{"ttyUSB10", "ttyUSB2", "ttyUSB1"}
                                      << QStringList{"ttyUSB1", "ttyUSB2", "ttyUSB10"};
    QTest::newRow("device families, case-insensitive")
        << QStringList{"ttyUSB0", "rfcomm0", "ttyACM0", "COM3"} << QStringList{"COM3", "rfcomm0", "ttyACM0", "ttyUSB0"};
    // 010 counts as 10 and so follows 9, although the character 0 sorts before 9.
    QTest::newRow("leading zeros count by value") << QStringList{"COM010", "COM9"} << QStringList{"COM9", "COM010"};
    QTest::newRow("a prefix sorts first") << QStringList{"ttyS10", "ttyS"} << QStringList{"ttyS", "ttyS10"};
}

void TestEnumCom::sortOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QList<PortEntry> ports;
    // The entries differ only in name, so nothing else can influence the order.
    for (const QString& n : names)
        ports.append({n, QStringLiteral("d")});
    SortPorts(ports);
    QStringList got;
    for (const auto& p : ports)
        got.append(p.PortName);
    QCOMPARE(got, sorted);
}

void TestEnumCom::caseOnlyDifferenceComparesEqual()
{
    QCOMPARE(ComparePortNames(QStringLiteral("com3"), QStringLiteral("COM3")), 0);
    // By character code a lower-case c follows C, so a negative result shows that case is ignored
    // and 3 against 4 decides.
    QVERIFY(ComparePortNames(QStringLiteral("com3"), QStringLiteral("COM4")) < 0);
    // Equal names keep their enumeration order (stable sort).
    QList<PortEntry> ports{{"COM3", "first"}, {"com3", "second"}};
    // The two names compare equal, so only the descriptions can reveal a swap.
    SortPorts(ports);
    QCOMPARE(ports.at(0).Description, QStringLiteral("first"));
}

void TestEnumCom::entryParsing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("number");  // -1: not a COM port
    QTest::newRow("plain") << "COM3(USB Serial Device)" << "COM3" << 3;
    // The name ends at the first parenthesis; cutting at the last one would pull part of the
    // description into it.
    QTest::newRow("description with parentheses") << "COM12(USB Serial Device (COM12))" << "COM12" << 12;
    QTest::newRow("empty description") << "COM7()" << "COM7" << 7;
    QTest::newRow("no parenthesis at all") << "COM5" << "COM5" << 5;
    // The trailing 0 is not reported as a number, because only COM names have one.
    QTest::newRow("linux device") << "ttyUSB0(FT232R USB UART)" << "ttyUSB0" << -1;
    QTest::newRow("COM without digits") << "COMX(odd)" << "COMX" << -1;
    QTest::newRow("path") << "/tmp/tty-kb05()" << "/tmp/tty-kb05" << -1;
}

void TestEnumCom::entryParsing()
{
    QFETCH(QString, entry);
    QFETCH(QString, portName);
    QFETCH(int, number);
    QCOMPARE(EntryPortName(entry), portName);
    const auto n = EntryPortNumber(entry);
    // An empty optional is folded into -1 to fit the table's int column.
    QCOMPARE(n.has_value() ? *n : -1, number);
}

void TestEnumCom::enumerateSortsWhatTheSourceReports()
{
    // The source lists COM10 first, so finding COM1 at index 0 proves that Enumerate sorted.
    PortList e([] { return QList<PortEntry>{{"COM10", "B"}, {"COM1", "A"}}; });
    QCOMPARE(e.Enumerate(), 2);
    QCOMPARE(EntryText(e[0]), QStringLiteral("COM1(A)"));
    QCOMPARE(EntryText(e[1]), QStringLiteral("COM10(B)"));
    PortList none([] { return QList<PortEntry>{}; });
    QCOMPARE(none.Enumerate(), 0);
}

// Records as QSerialPortInfo reports them for typical devices.
void TestEnumCom::entryTextAndToolTip_data()
{
    QTest::addColumn<PortEntry>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    // The ids are expected as four lower-case hex digits with leading zeros kept: 0x0403 becomes
    // 0403.
    PortEntry ftdi{"ttyUSB0", "FT232R USB UART", "/dev/ttyUSB0", "FTDI", quint16(0x0403), quint16(0x6001),
                       "A50285BI"};
    QTest::newRow("USB adapter") << ftdi << "ttyUSB0(FT232R USB UART)"
                                 << "/dev/ttyUSB0\nFT232R USB UART\nManufacturer: FTDI\nUSB VID:PID: 0403:6001\n"
                                    "Serial number: A50285BI";
    // An empty field drops its whole tooltip line, and an empty description also drops the
    // parentheses from the text.
    PortEntry cdc{"ttyACM0", "", "/dev/ttyACM0", "Espressif", quint16(0x303a), quint16(0x1001), ""};
    QTest::newRow("USB without description or serial")
        << cdc << "ttyACM0" << "/dev/ttyACM0\nManufacturer: Espressif\nUSB VID:PID: 303a:1001";
    PortEntry builtin{"ttyS0", "", "/dev/ttyS0", "", std::nullopt, std::nullopt, ""};
    QTest::newRow("built-in port: no parentheses") << builtin << "ttyS0" << "/dev/ttyS0";
    PortEntry blank{"ttyS1", "  ", "/dev/ttyS1", "", std::nullopt, std::nullopt, ""};
    QTest::newRow("blank description counts as none") << blank << "ttyS1" << "/dev/ttyS1";
    PortEntry win{"COM3", "USB Serial Device", "\\\\.\\COM3", "Microsoft", quint16(0x10c4), quint16(0xea60),
                      "0001"};
    QTest::newRow("Windows COM port") << win << "COM3(USB Serial Device)"
                                      << "\\\\.\\COM3\nUSB Serial Device\nManufacturer: Microsoft\n"
                                         "USB VID:PID: 10c4:ea60\nSerial number: 0001";
    // With no system location given, the tooltip falls back to the port name.
    PortEntry extra{"/tmp/tty-kb05", ""};
    QTest::newRow("extra port by path") << extra << "/tmp/tty-kb05" << "/tmp/tty-kb05";
}

void TestEnumCom::entryTextAndToolTip()
{
    QFETCH(PortEntry, port);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QCOMPARE(EntryText(port), text);
    QCOMPARE(EntryToolTip(port), toolTip);
    // The text still names the port for the code that reads the choice back.
    QCOMPARE(EntryPortName(EntryText(port)), port.PortName);
}

void TestEnumCom::speedAndParityCodes()
{
    // The stored code 0 is 19200, listed second; 1 is 9600, listed first.
    const int codes[] = {1, 0, 2, 3, 4};
    // Checks both directions, so the mappings must be inverse: index 0 gives code 1, and code 1
    // gives index 0.
    for (int index = 0; index < 5; ++index) {
        QCOMPARE(SpeedCodeFromIndex(index), codes[index]);
        QCOMPARE(SpeedIndexFromCode(codes[index]), index);
    }
    QCOMPARE(SpeedIndexFromCode(7), 1);  // unknown codes show 19200
    // Index -1, Qt's value for no selection, yields code 0, which is 19200.
    QCOMPARE(SpeedCodeFromIndex(-1), 0);
    QCOMPARE(ParityIndexFromCode(0), 0);
    QCOMPARE(ParityIndexFromCode(1), 1);
    QCOMPARE(ParityIndexFromCode(5), 2);
}

// Runs under QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestEnumCom)
#include "tst_portlist.moc"
