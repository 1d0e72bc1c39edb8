// The simulated board through real transports: a QSerialPort on its pseudo-terminal
// and QTcpSockets on loopback, as the tool uses them. Every fault is observed by a
// real client; the pseudo-terminal must survive the tool closing and reopening it
// without burning CPU; TCP as client of the tool retries without spinning; and the
// tool's own link object talks to the board in the same thread.
#include "decode/rwrequests.h"
#include "frame/frame.h"
#include "link/boardlink.h"
#include "sim/simboard.h"
#include "sim/unsolicited.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <time.h>

using namespace sim;

namespace {

const QByteArray RomRequest = Hex("02 00 45 01 90 03 DB 0D");
const QByteArray RomReply = Hex("02 00 30 06 90 31 2E 30 2E 33 03 BB 0D");

// What a client saw: every read with the time it arrived.
struct Arrivals {
    QList<QPair<qint64, QByteArray>> reads;
    QByteArray all() const
    {
        QByteArray out;
        for (const auto& r : reads)
            out += r.second;
        return out;
    }
    qint64 firstAt() const { return reads.isEmpty() ? -1 : reads.first().first; }
    qint64 lastAt() const { return reads.isEmpty() ? -1 : reads.last().first; }
};

// The board runs in this process and answers within milliseconds: after this much
// silence no answer is coming, and after the expected bytes nothing more follows.
constexpr int kNoAnswerMs = 150;
constexpr int kSettleMs = 30;
// How long the tests watch the CPU time of an idle board; it may use a tenth of it.
constexpr int kIdleWatchMs = 150;

// Writes the request and collects what comes back until `expect` bytes arrived (then
// a short settle time for stray extra bytes), or `maxMs` passed.
Arrivals Talk(QIODevice& dev, const QByteArray& request, int expect, int maxMs = 1500)
{
    Arrivals got;
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto conn = QObject::connect(&dev, &QIODevice::readyRead, &loop, [&] {
        const QByteArray chunk = dev.readAll();
        if (!chunk.isEmpty())
            got.reads.append({clock.elapsed(), chunk});
        if (expect > 0 && got.all().size() >= expect)
            deadline.start(std::min<int>(deadline.remainingTime(), kSettleMs));
    });
    clock.start();
    dev.write(request);
    deadline.start(expect > 0 ? maxMs : kNoAnswerMs);
    loop.exec();
    QObject::disconnect(conn);
    return got;
}

std::unique_ptr<QSerialPort> OpenSerial(const QString& path)
{
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(path);
    port->setBaudRate(115200);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    if (!port->open(QIODevice::ReadWrite))
        return nullptr;
    return port;
}

std::unique_ptr<QTcpSocket> ConnectTcp(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(2000))
        return nullptr;
    return socket;
}

// A client of either transport, opened on a board.
std::unique_ptr<QIODevice> OpenClient(SimBoard& board, const QString& transport)
{
    if (transport == QLatin1String("pty")) {
        if (!board.startPty())
            return nullptr;
        return OpenSerial(board.ptySlavePath());
    }
    if (!board.listenTcp(0))
        return nullptr;
    return ConnectTcp(board.tcpPort());
}

QByteArray Nack(uint8_t code) { return *BuildFrame(0, frame::NACK, QByteArray(1, char(code))); }


}  // namespace

class TestSimTransport : public QObject {
    Q_OBJECT
private slots:
    void faultsSeenByClient_data();
    void faultsSeenByClient();
    void tcpCloseAndReset_data();
    void tcpCloseAndReset();
    void ptyClosedByToolCostsNoCpuAndReopens();
    void ptySymlink();
    void restartSilenceThenAnswers();
    void stopInsideARequestSlot_data();
    void stopInsideARequestSlot();
    void unsolicitedFramesReachEveryConnectedTool();
    void reportsPassAHeldBackAnswerButNeverSplitOne_data();
    void reportsPassAHeldBackAnswerButNeverSplitOne();
    void tcpClientRetriesWithoutSpinning();
    void toolLinkTalksToBoard_data();
    void toolLinkTalksToBoard();
};

void TestSimTransport::faultsSeenByClient_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("fault");      // --fault form, or "silent"
    QTest::addColumn<QByteArray>("first");   // answer to the first request
    QTest::addColumn<QByteArray>("second");  // answer to the same request again
    QTest::addColumn<int>("minDelayMs");     // the answer must not come sooner
    QTest::addColumn<int>("minReads");       // the answer arrives in at least this many pieces

    QByteArray badSum = RomReply;
    badSum[badSum.size() - 2] = char(uint8_t(badSum[badSum.size() - 2]) ^ 0xFF);
    for (const QString& transport : {QStringLiteral("pty"), QStringLiteral("tcp")}) {
        auto row = [&](const char* name) { return &QTest::newRow(qPrintable(transport + QStringLiteral(": ") + name)); };
        *row("no fault") << transport << "" << RomReply << RomReply << 0 << 1;
        *row("delay") << transport << "E90:delay=120" << RomReply << RomReply << 110 << 1;
        *row("split") << transport << "E90:split=4/40" << RomReply << RomReply << 0 << 3;
        *row("drop always") << transport << "E90:drop" << QByteArray() << QByteArray() << 0 << 0;
        *row("drop the first") << transport << "E90:drop=1" << QByteArray() << RomReply << 0 << 0;
        *row("bad sum") << transport << "E90:badsum" << badSum << badSum << 0 << 1;
        *row("nack") << transport << "E90:nack=44" << Nack(0x44) << Nack(0x44) << 0 << 1;
        *row("garbage") << transport << "E90:garbage=FF0055" << Hex("FF 00 55") + RomReply << Hex("FF 00 55") + RomReply << 0
                        << 1;
        *row("truncated") << transport << "E90:truncate" << RomReply.left(RomReply.size() - 2)
                          << RomReply.left(RomReply.size() - 2) << 0 << 1;
        *row("whole board silent") << transport << "silent" << QByteArray() << QByteArray() << 0 << 0;
        *row("fault on another item") << transport << "E03.01:drop" << RomReply << RomReply << 0 << 1;
    }
    // A pseudo-terminal has no connection to close: the answer is only swallowed.
    QTest::newRow("pty: close swallows the answer") << "pty" << "E90:close" << QByteArray() << QByteArray() << 0 << 0;
}

void TestSimTransport::faultsSeenByClient()
{
    QFETCH(QString, transport);
    QFETCH(QString, fault);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, minDelayMs);
    QFETCH(int, minReads);

    SimBoard board;
    if (fault == QLatin1String("silent"))
        board.setSilent(true);
    else if (!fault.isEmpty())
        QVERIFY(ParseFaultOption(fault, board.faults(), nullptr));
    if (transport == QLatin1String("pty"))
        QUENBO_REQUIRE_PTY();
    const auto client = OpenClient(board, transport);
    QVERIFY2(client, qPrintable(board.errorString()));

    const Arrivals a = Talk(*client, RomRequest, int(first.size()));
    QCOMPARE(a.all().toHex(' '), first.toHex(' '));
    if (!first.isEmpty()) {
        QVERIFY2(a.firstAt() >= minDelayMs, qPrintable(QString::number(a.firstAt())));
        QVERIFY2(a.reads.size() >= minReads, qPrintable(QString::number(a.reads.size())));
    }
    const Arrivals b = Talk(*client, RomRequest, int(second.size()));
    QCOMPARE(b.all().toHex(' '), second.toHex(' '));
    // Every request is recorded, answered or not.
    QCOMPARE(board.receivedRequests(), QList<QByteArray>({RomRequest, RomRequest}));
}

void TestSimTransport::tcpCloseAndReset_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("close") << "E90:close";
    QTest::newRow("reset") << "E90:reset";
}

void TestSimTransport::tcpCloseAndReset()
{
    QFETCH(QString, fault);
    SimBoard board;
    QVERIFY(ParseFaultOption(fault, board.faults(), nullptr));
    QVERIFY(board.listenTcp(0));
    auto client = ConnectTcp(board.tcpPort());
    QVERIFY(client);
    QVERIFY(WaitFor([&] { return board.tcpConnectionCount() == 1; }, 1000));

    // Other requests are still answered on that connection.
    QCOMPARE(Talk(*client, Hex("02 00 45 01 93 03 DE 0D"), 15).all().size(), 15);

    QSignalSpy disconnected(client.get(), &QTcpSocket::disconnected);
    QSignalSpy errors(client.get(), &QTcpSocket::errorOccurred);
    const Arrivals a = Talk(*client, RomRequest, 0);
    QVERIFY(a.all().isEmpty());
    QVERIFY(disconnected.count() == 1 || disconnected.wait(1000));
    QVERIFY(WaitFor([&] { return board.tcpConnectionCount() == 0; }, 1000));

    // The board keeps listening: a new connection gets answers (also to the faulty request,
    // which closes that one again).
    auto again = ConnectTcp(board.tcpPort());
    QVERIFY(again);
    QCOMPARE(Talk(*again, Hex("02 00 45 01 93 03 DE 0D"), 15).all().size(), 15);
}

void TestSimTransport::ptyClosedByToolCostsNoCpuAndReopens()
{
    SimBoard board;
    QUENBO_REQUIRE_PTY();
    QVERIFY(board.startPty());
    const QString path = board.ptySlavePath();

    // Nobody has opened the port yet.
    double cpu = ProcessCpuMs();
    QTest::qWait(kIdleWatchMs);
    QVERIFY2(ProcessCpuMs() - cpu < kIdleWatchMs / 10, qPrintable(QString::number(ProcessCpuMs() - cpu)));

    for (int round = 0; round < 3; ++round) {
        auto port = OpenSerial(path);
        QVERIFY(port);
        QCOMPARE(Talk(*port, RomRequest, int(RomReply.size())).all(), RomReply);
        port.reset();  // the tool closes the port: the master now reads EIO

        // While it is closed: no spinning, and nothing piles up for the next open.
        cpu = ProcessCpuMs();
        board.sendUnsolicited(TagReport8(0, Hex("E2 00")));
        QTest::qWait(kIdleWatchMs);
        const double used = ProcessCpuMs() - cpu;
        QVERIFY2(used < kIdleWatchMs / 10, qPrintable(QStringLiteral("%1 ms CPU in %2 ms").arg(used).arg(kIdleWatchMs)));
    }
    auto port = OpenSerial(path);
    QVERIFY(port);
    QVERIFY(!port->waitForReadyRead(kNoAnswerMs));  // no stale bytes
    QCOMPARE(Talk(*port, RomRequest, int(RomReply.size())).all(), RomReply);
}

void TestSimTransport::ptySymlink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath("tty-kb05");
    {
        // A link left by a crashed run points nowhere; it is replaced.
        QUENBO_REQUIRE_PTY();
        QVERIFY(QFile::link(QStringLiteral("/dev/pts/does-not-exist"), link));
        SimBoard board;
        QVERIFY2(board.startPty(link), qPrintable(board.errorString()));
        QCOMPARE(QFile::symLinkTarget(link), board.ptySlavePath());
        auto port = OpenSerial(link);
        QVERIFY(port);
        QCOMPARE(Talk(*port, RomRequest, int(RomReply.size())).all(), RomReply);
    }
    QVERIFY(!QFileInfo(link).isSymLink() && !QFileInfo::exists(link));  // removed with the board

    // Anything that is not a symlink is left alone.
    QFile plain(link);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("keep me");
    plain.close();
    SimBoard board;
    QUENBO_REQUIRE_PTY();
    QVERIFY(!board.startPty(link));
    QVERIFY(board.errorString().contains(QLatin1String("not a symlink")));
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QCOMPARE(plain.readAll(), QByteArray("keep me"));
}

void TestSimTransport::restartSilenceThenAnswers()
{
    QUENBO_REQUIRE_PTY();
    SimBoard board;
    board.setRestartSilenceMs(250);
    auto port = OpenClient(board, QStringLiteral("pty"));
    QVERIFY(port);
    const QByteArray restartAck = Hex("02 00 30 01 0A 03 40 0D");
    QCOMPARE(Talk(*port, Hex("02 00 45 01 0A 03 55 0D"), int(restartAck.size())).all().toHex(' '),
             restartAck.toHex(' '));
    QVERIFY(Talk(*port, RomRequest, 0).all().isEmpty());  // about 180 ms into the restart
    QTest::qWait(100);
    QCOMPARE(Talk(*port, RomRequest, int(RomReply.size())).all(), RomReply);
}

void TestSimTransport::stopInsideARequestSlot_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("pty") << "pty";
    QTest::newRow("tcp") << "tcp";
}

void TestSimTransport::stopInsideARequestSlot()
{
    // A test may pull the board away in the middle of an exchange, even from inside the
    // board's own signal, with more bytes of the same read still to be cut.
    QFETCH(QString, transport);
    QTemporaryDir dir;
    const QString link = dir.filePath("tty-kb05");
    SimBoard board;
    std::unique_ptr<QIODevice> client;
    if (transport == QLatin1String("pty")) {
        QUENBO_REQUIRE_PTY();
        QVERIFY(board.startPty(link));
        client = OpenSerial(link);
    } else {
        QVERIFY(board.listenTcp(0));
        client = ConnectTcp(board.tcpPort());
    }
    QVERIFY(client);
    connect(&board, &SimBoard::requestReceived, &board, [&board] { board.stop(); });
    QVERIFY(Talk(*client, RomRequest + RomRequest, 0).all().isEmpty());
    QCOMPARE(board.receivedRequests().size(), 1);
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    QCOMPARE(board.tcpPort(), quint16(0));
}

void TestSimTransport::unsolicitedFramesReachEveryConnectedTool()
{
    SimBoard board;
    QUENBO_REQUIRE_PTY();
    QVERIFY(board.startPty());
    QVERIFY(board.listenTcp(0));
    auto serial = OpenSerial(board.ptySlavePath());
    auto socket = ConnectTcp(board.tcpPort());
    QVERIFY(serial && socket);
    QVERIFY(WaitFor([&] { return board.tcpConnectionCount() == 1; }, 1000));

    const QByteArray tag = TagReport8(0, Hex("E2 00"), Hex("AA"), Hex("11 22"));
    board.sendUnsolicited(tag);
    QVERIFY(WaitFor([&] { return serial->bytesAvailable() >= tag.size() && socket->bytesAvailable() >= tag.size(); }, 1000));
    QCOMPARE(serial->readAll(), tag);
    QCOMPARE(socket->readAll(), tag);

    // Periodic reports: a sample frame of the kind, again and again.
    QVERIFY(!board.startPeriodic(QStringLiteral("no-such-kind"), 50));
    QVERIFY(board.startPeriodic(QStringLiteral("lcdclock"), 40));
    QVERIFY(WaitFor([&] { return socket->bytesAvailable() >= 3 * 15; }, 1500));
    board.stopPeriodic();
    const QByteArray reports = socket->readAll();
    QCOMPARE(reports.left(5), Hex("02 00 62 08 03"));
    QVERIFY(IsCompleteFrame(reports.left(15)));
}

void TestSimTransport::reportsPassAHeldBackAnswerButNeverSplitOne_data()
{
    // A tag report sent 60 ms after the request, while the answer is still on its way.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("reportFirst");
    QTest::newRow("answer held back 300 ms: the report comes first") << "E90:delay=300" << true;
    QTest::newRow("answer written in pieces: the report follows it whole") << "E90:split=4/40" << false;
}

void TestSimTransport::reportsPassAHeldBackAnswerButNeverSplitOne()
{
    QFETCH(QString, fault);
    QFETCH(bool, reportFirst);
    SimBoard board;
    QVERIFY(ParseFaultOption(fault, board.faults(), nullptr));
    const auto client = OpenClient(board, QStringLiteral("tcp"));
    QVERIFY2(client, qPrintable(board.errorString()));
    const QByteArray tag = TagReport8(0, Hex("E2 00"));
    QTimer::singleShot(60, &board, [&] { board.sendUnsolicited(tag); });
    const Arrivals a = Talk(*client, RomRequest, int(RomReply.size() + tag.size()));
    QCOMPARE(a.all().toHex(' '), (reportFirst ? tag + RomReply : RomReply + tag).toHex(' '));
}

void TestSimTransport::tcpClientRetriesWithoutSpinning()
{
    const quint16 port = FreePort();
    SimBoard board;
    board.setReconnectDelayMs(100);
    board.connectTcp(QStringLiteral("127.0.0.1"), port);

    // Nothing listens yet: every attempt is refused at once.
    const double cpu = ProcessCpuMs();
    QTest::qWait(kIdleWatchMs);
    QVERIFY2(ProcessCpuMs() - cpu < kIdleWatchMs / 10, qPrintable(QString::number(ProcessCpuMs() - cpu)));

    // The board runs on this thread's event loop: wait with the loop running.
    QTcpServer tool;
    QSignalSpy accepted(&tool, &QTcpServer::newConnection);
    QVERIFY(tool.listen(QHostAddress::LocalHost, port));
    QVERIFY(accepted.wait(2000));
    std::unique_ptr<QTcpSocket> peer(tool.nextPendingConnection());
    QCOMPARE(Talk(*peer, RomRequest, int(RomReply.size())).all(), RomReply);

    // The tool drops the connection: the board comes back by itself.
    peer->disconnectFromHost();
    QVERIFY(accepted.wait(2000));
    peer.reset(tool.nextPendingConnection());
    QCOMPARE(Talk(*peer, RomRequest, int(RomReply.size())).all(), RomReply);
}

void TestSimTransport::toolLinkTalksToBoard_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("serial port on the pseudo-terminal") << "pty";
    QTest::newRow("tool as TCP client") << "tcp-client";
    QTest::newRow("tool as TCP server") << "tcp-server";
}

void TestSimTransport::toolLinkTalksToBoard()
{
    QFETCH(QString, transport);
    SimBoard board;
    board.setReconnectDelayMs(50);
    LinkConfig c;
    if (transport == QLatin1String("pty")) {
        QUENBO_REQUIRE_PTY();
        QVERIFY(board.startPty());
        c.PortName = board.ptySlavePath();
    } else if (transport == QLatin1String("tcp-client")) {
        QVERIFY(board.listenTcp(0));
        c.TransportKind = TransportTcp;
        c.ServerMode = 0;
        c.RemoteAddress = QStringLiteral("127.0.0.1");
        c.RemotePort = board.tcpPort();
    } else {
        c.TransportKind = TransportTcp;
        c.ServerMode = 1;
        c.ListenPort = FreePort();
        board.connectTcp(QStringLiteral("127.0.0.1"), quint16(c.ListenPort));
    }
    BoardLink link(c, nullptr);
    QVERIFY(link.IsLinkOpen());
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &link, &BoardLink::TimerTick);
    tick.start(50);

    // The board answers inside the link's nested wait.
    link.SendFrame(RomRequest);
    QVERIFY(link.WaitAck());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(link.Response()), int(RomReply.size())), RomReply);

    uint8_t m1 = 0, m2 = 0, m3 = 0;
    board.state().Rw.OperationMode[1] = 0x22;
    QVERIFY(link.ReadOperationMode(m1, m2, m3));
    QCOMPARE(m2, uint8_t(0x22));

    // A refused read: the link sees the NACK.
    board.faults().forSub(0x03, 0x01).nack(0x44);
    const QByteArray uartRead = MakeFrame(0, 0x45, {0x03, 0x01});
    link.SendFrame(uartRead);
    QVERIFY(!link.WaitAck());
    QCOMPARE(link.ResponseCode(), 6);
    QCOMPARE(link.R(4), uint8_t(0x44));
    QCOMPARE(board.receivedRequests().size(), 3);
    QCOMPARE(board.receivedRequests().last(), uartRead);
}

QTEST_GUILESS_MAIN(TestSimTransport)
#include "tst_simtransport.moc"
