// What the window needs to get a lost connection back and to show it: the watch that
// tells when the serial device is back, and the status texts.
#include "connect/connectionstatus.h"
#include "connect/reconnectwatch.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int ShortPollMs = 10;
// A poll that never comes within a test: only a change in a device folder can tell.
constexpr int NoPollMs = 3600 * 1000;

PortEntry Adapter(const QString& name, const QString& serial = QStringLiteral("A1B2"))
{
    return {name, QStringLiteral("USB Serial"), QStringLiteral("/dev/") + name, QStringLiteral("FTDI"), 0x0403,
            0x6001, serial};
}

// A port list the test changes while the watch polls it.
struct ChangingPorts {
    QList<PortEntry> ports;
    PortList::Source Source()
    {
        return [this] { return ports; };
    }
};

// A device folder of the test's own, standing in for /dev: the system makes a node
// here when a device comes and removes it when it goes.
struct FakeDeviceFolder {
    QTemporaryDir dir;
    QString Path(const QString& name = {}) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }
    bool MakeNode(const QString& name)
    {
        QFile node(Path(name));
        return node.open(QIODevice::WriteOnly);
    }
    bool RemoveNode(const QString& name) { return QFile::remove(Path(name)); }
};

}  // namespace

Q_DECLARE_METATYPE(ConnectionState)

class TestReconnect : public QObject {
    Q_OBJECT
private slots:
    void sameDevice_data();
    void sameDevice();
    void serialDeviceComingBack();
    void serialDeviceMustLeaveFirstWhenAsked();
    void unlistedPathComingBack();
    void stopEndsTheWatch();
    void deviceFolderChangeTellsAtOnce();
    void deviceFolderMadeLater();
    void leavingSeenWhenTheFolderChanges();
    void unlistedPathsFolderIsWatched();
    void statusTexts_data();
    void statusTexts();
    void savedLogHeader();
};

void TestReconnect::sameDevice_data()
{
    QTest::addColumn<PortEntry>("listed");
    QTest::addColumn<bool>("same");
    QTest::newRow("same name and adapter") << Adapter("ttyUSB0") << true;
    QTest::newRow("numbered anew, same serial number") << Adapter("ttyUSB1") << true;
    QTest::newRow("another adapter on the same name") << Adapter("ttyUSB0", "ZZ99") << false;
    PortEntry otherMaker = Adapter("ttyUSB0");
    otherMaker.VendorId = 0x10C4;
    QTest::newRow("another maker's chip") << otherMaker << false;
}

void TestReconnect::sameDevice()
{
    QFETCH(PortEntry, listed);
    QFETCH(bool, same);
    QCOMPARE(ReconnectWatch::SameDevice(Adapter("ttyUSB0"), listed), same);
    // Without a serial number only the name tells; a built-in port has nothing else.
    const PortEntry plain{QStringLiteral("ttyS0"), QString()};
    QVERIFY(ReconnectWatch::SameDevice(plain, plain));
    QVERIFY(!ReconnectWatch::SameDevice(plain, PortEntry{QStringLiteral("ttyS1"), QString()}));
    QVERIFY(!ReconnectWatch::SameDevice(Adapter("ttyUSB0", QString()), Adapter("ttyUSB1", QString())));
}

void TestReconnect::serialDeviceComingBack()
{
    ChangingPorts list;
    list.ports = {PortEntry{QStringLiteral("ttyS0"), QString()}};
    ReconnectWatch watch(list.Source());
    watch.SetPollMs(ShortPollMs);
    QSignalSpy back(&watch, &ReconnectWatch::SerialDeviceBack);
    watch.WatchSerial(Adapter("ttyUSB0"));
    QTest::qWait(50);
    QCOMPARE(back.size(), 0);
    list.ports << Adapter("ttyUSB0", "ZZ99");  // not this one
    QTest::qWait(50);
    QCOMPARE(back.size(), 0);
    list.ports << Adapter("ttyUSB1");
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, 2000);
    QCOMPARE(back.first().first().toString(), QStringLiteral("ttyUSB1"));
    QVERIFY(!watch.Watching());
}

void TestReconnect::serialDeviceMustLeaveFirstWhenAsked()
{
    ChangingPorts list;
    list.ports = {Adapter("ttyUSB0")};
    ReconnectWatch watch(list.Source());
    watch.SetPollMs(ShortPollMs);
    QSignalSpy back(&watch, &ReconnectWatch::SerialDeviceBack);
    watch.WatchSerial(Adapter("ttyUSB0"), true);
    QTest::qWait(60);
    QCOMPARE(back.size(), 0);  // still listed all along: not back
    list.ports.clear();
    QTest::qWait(40);
    list.ports = {Adapter("ttyUSB0")};
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, 2000);

    // Without the condition a listed device counts at the first look.
    back.clear();
    watch.WatchSerial(Adapter("ttyUSB0"));
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, 2000);
}

void TestReconnect::unlistedPathComingBack()
{
    // A pseudo-terminal's link is never in the system's list: its path is what vanishes
    // with the board and comes back with it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tty-board"));
    ChangingPorts empty;
    ReconnectWatch watch(empty.Source());
    watch.SetPollMs(ShortPollMs);
    QSignalSpy back(&watch, &ReconnectWatch::SerialDeviceBack);
    watch.WatchSerial(PortEntry{path, QString()});
    QTest::qWait(50);
    QCOMPARE(back.size(), 0);
#ifdef Q_OS_UNIX
    // A link left behind to a terminal that is gone is not the board back.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
    QTest::qWait(50);
    QCOMPARE(back.size(), 0);
    QVERIFY(QFile::remove(path));
#endif
    QFile node(path);
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, 2000);
    QCOMPARE(back.first().first().toString(), path);

    // Asked to see it leave first: present all along is not back.
    back.clear();
    watch.WatchSerial(PortEntry{path, QString()}, true);
    QTest::qWait(50);
    QCOMPARE(back.size(), 0);
    QVERIFY(node.remove());
    QTest::qWait(40);
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, 2000);

    // A relative name is a listed port's name, never a file beside the program.
    QVERIFY(!ReconnectWatch::PathPresent(QStringLiteral("tst_reconnect")));
}

void TestReconnect::stopEndsTheWatch()
{
    ChangingPorts list;
    ReconnectWatch watch(list.Source());
    watch.SetPollMs(ShortPollMs);
    QSignalSpy back(&watch, &ReconnectWatch::SerialDeviceBack);
    watch.WatchSerial(Adapter("ttyUSB0"));
    QVERIFY(watch.Watching());
    watch.Stop();
    QVERIFY(!watch.Watching());
    list.ports = {Adapter("ttyUSB0")};
    QTest::qWait(100);
    QCOMPARE(back.size(), 0);
    // A new watch replaces the old one: only the device watched last counts.
    watch.WatchSerial(Adapter("ttyUSB9"));
    watch.WatchSerial(Adapter("ttyUSB0"));
    QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, 2000);
    QCOMPARE(back.first().first().toString(), QStringLiteral("ttyUSB0"));
}

void TestReconnect::deviceFolderChangeTellsAtOnce()
{
    // The adapter is listed again when its node is made: the change in the folder has
    // the list looked at without waiting for the poll.
    FakeDeviceFolder dev;
    ChangingPorts list;
    ReconnectWatch watch(list.Source());
    watch.SetPollMs(NoPollMs);
    watch.SetSettleMs(ShortPollMs);
    watch.SetDeviceFolders({dev.Path()});
    QSignalSpy back(&watch, &ReconnectWatch::SerialDeviceBack);
    watch.WatchSerial(Adapter("ttyUSB0"));

    // Something else came: looked at, not this device, still watching.
    list.ports << Adapter("ttyUSB3", "ZZ99");
    QVERIFY(dev.MakeNode(QStringLiteral("ttyUSB3")));
    list.ports << Adapter("ttyUSB1");
    QVERIFY(dev.MakeNode(QStringLiteral("ttyUSB1")));
    QTRY_COMPARE(back.size(), 1);
    QCOMPARE(back.first().first().toString(), QStringLiteral("ttyUSB1"));
    QVERIFY(!watch.Watching());

    // Stopped, the watch no longer listens to the folder.
    back.clear();
    watch.WatchSerial(Adapter("ttyUSB7"));
    watch.Stop();
    list.ports << Adapter("ttyUSB7");
    QVERIFY(dev.MakeNode(QStringLiteral("ttyUSB7")));
    QTest::qWait(100);
    QCOMPARE(back.size(), 0);
}

void TestReconnect::deviceFolderMadeLater()
{
    // udev makes /dev/serial/by-id with the first adapter: a folder that is missing
    // when the watch starts is taken up once its parent folder shows it.
    FakeDeviceFolder dev;
    const QString byId = dev.Path(QStringLiteral("serial/by-id"));
    ChangingPorts list;
    ReconnectWatch watch(list.Source());
    watch.SetPollMs(NoPollMs);
    watch.SetSettleMs(ShortPollMs);
    watch.SetDeviceFolders({dev.Path(), byId});
    QSignalSpy back(&watch, &ReconnectWatch::SerialDeviceBack);
    watch.WatchSerial(Adapter("ttyUSB0"));
    QVERIFY(QDir().mkpath(byId));
    // The node in /dev came before the adapter was set up: seen, not yet recognised.
    QTest::qWait(100);
    QCOMPARE(back.size(), 0);
    list.ports << Adapter("ttyUSB0");
    QVERIFY(QFile::link(dev.Path(QStringLiteral("ttyUSB0")), byId + QStringLiteral("/usb-FTDI_A1B2-if00-port0")));
    QTRY_COMPARE(back.size(), 1);
}

void TestReconnect::leavingSeenWhenTheFolderChanges()
{
    // A device that must leave first, unplugged and plugged in again within one settle
    // time: its leaving is seen when its node goes, so its coming back counts.
    FakeDeviceFolder dev;
    ChangingPorts list;
    list.ports = {Adapter("ttyUSB0")};
    QVERIFY(dev.MakeNode(QStringLiteral("ttyUSB0")));
    ReconnectWatch watch(list.Source());
    watch.SetPollMs(NoPollMs);
    watch.SetSettleMs(300);
    watch.SetDeviceFolders({dev.Path()});
    QSignalSpy back(&watch, &ReconnectWatch::SerialDeviceBack);
    watch.WatchSerial(Adapter("ttyUSB0"), true);
    QFileSystemWatcher alsoWatching({dev.Path()});
    QSignalSpy changed(&alsoWatching, &QFileSystemWatcher::directoryChanged);
    list.ports.clear();
    QVERIFY(dev.RemoveNode(QStringLiteral("ttyUSB0")));
    QVERIFY(changed.wait());
    list.ports = {Adapter("ttyUSB0")};
    QVERIFY(dev.MakeNode(QStringLiteral("ttyUSB0")));
    QTRY_COMPARE(back.size(), 1);
}

void TestReconnect::unlistedPathsFolderIsWatched()
{
    // A device opened by its path (a pseudo-terminal's link) comes back in its own
    // folder, which is none of the system's device folders.
    FakeDeviceFolder links;
    ChangingPorts empty;
    ReconnectWatch watch(empty.Source());
    watch.SetPollMs(NoPollMs);
    watch.SetSettleMs(ShortPollMs);
    watch.SetDeviceFolders({});
    QSignalSpy back(&watch, &ReconnectWatch::SerialDeviceBack);
    watch.WatchSerial(PortEntry{links.Path(QStringLiteral("tty-board")), QString()});
    QVERIFY(links.MakeNode(QStringLiteral("tty-board")));
    QTRY_COMPARE(back.size(), 1);
    QCOMPARE(back.first().first().toString(), links.Path(QStringLiteral("tty-board")));
}

void TestReconnect::statusTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("serverMode");
    QTest::addColumn<QString>("boardId");
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::newRow("serial, connecting") << int(TransportSerial) << 0 << QString() << ConnectionState::Connecting
                                        << "ttyUSB0  38400bps 奇数パリティ  接続中" << "Quenbo - ttyUSB0";
    QTest::newRow("serial, connected") << int(TransportSerial) << 0 << "5634" << ConnectionState::Connected
                                       << "ttyUSB0  38400bps 奇数パリティ  ID 5634  接続済み" << "Quenbo - ttyUSB0";
    QTest::newRow("TCP client, lost") << int(TransportTcp) << 0 << "5634" << ConnectionState::Lost
                                      << "TCP 192.168.1.20:10778  ID 5634（前回接続時）  切断"
                                      << "Quenbo - TCP 192.168.1.20:10778";
    QTest::newRow("TCP server, reconnecting") << int(TransportTcp) << 1 << "5634" << ConnectionState::Reconnecting
                                              << "TCP 192.168.10.1:3336  ID 5634（前回接続時）  再接続中"
                                              << "Quenbo - TCP 192.168.10.1:3336";
    QTest::newRow("no transport") << int(TransportNone) << 0 << QString() << ConnectionState::Lost
                                  << "ポートなし  切断" << "Quenbo - ポートなし";
}

void TestReconnect::statusTexts()
{
    QFETCH(int, kind);
    QFETCH(int, serverMode);
    QFETCH(QString, boardId);
    QFETCH(ConnectionState, state);
    QFETCH(QString, status);
    QFETCH(QString, title);
    LinkConfig link;
    link.TransportKind = kind;
    link.PortName = QStringLiteral("ttyUSB0");
    link.ComSpeed = 2;
    link.Parity = 1;
    link.ServerMode = serverMode;
    link.ListenAddress = QStringLiteral("192.168.10.1");
    link.ListenPort = 3336;
    link.RemoteAddress = QStringLiteral("192.168.1.20");
    link.RemotePort = 10778;
    QCOMPARE(ConnectionStatusText(link, boardId, state), status);
    QCOMPARE(ConnectionTitle(QStringLiteral("Quenbo"), link), title);
}

void TestReconnect::savedLogHeader()
{
    LinkConfig link;
    link.PortName = QStringLiteral("COM3");
    const QDateTime at(QDate(2026, 12, 16), QTime(14, 5, 9), Qt::OffsetFromUTC, 9 * 3600);
    QCOMPARE(LogFileHeader(at, QStringLiteral("1.0.0.0"), link, QStringLiteral("5634")),
             (QStringList{"日時: 2026-12-16T14:05:09+09:00", "Quenbo 1.0.0.0", "ポート: COM3  19200bps パリティなし",
                          "ボードID: 5634", ""}));
    // Saved before any board answered: the ID is said to be unknown, not left out.
    SetTcpClient(link, QStringLiteral("192.168.1.20"), 10777);
    QCOMPARE(LogFileHeader(at, QStringLiteral("1.0.0.0"), link, QString()).mid(2, 2),
             (QStringList{"ポート: TCP 192.168.1.20:10777", "ボードID: 不明"}));
}

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"
