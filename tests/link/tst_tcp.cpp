// The TCP transports on loopback: the tool as client of the board and as server
// the board connects to.
#include "frame/frame.h"
#include "support/testsupport.h"
#include "link/logmemo.h"
#include "link/tcpconnect.h"
#include "link/ttcomxdlg.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString DebugIni(QTemporaryDir& dir)
{
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    f.write("[ComDebug]\nfDispTxInfo=1\n");
    return ini;
}

// The link as a TCP client of 127.0.0.1:port, and as a server listening on port.
LinkConfig ClientConfig(quint16 port)
{
    LinkConfig c;
    c.TransportKind = TransportTcp;
    c.ServerMode = 0;
    c.RemoteAddress = QStringLiteral("127.0.0.1");
    c.RemotePort = port;
    return c;
}

LinkConfig ServerConfig(quint16 port)
{
    LinkConfig c;
    c.TransportKind = TransportTcp;
    c.ServerMode = 1;
    c.ListenPort = port;
    return c;
}
}  // namespace

class TestTcp : public QObject {
    Q_OBJECT
private slots:
    void clientExchangesFramesAndLargeBlocks();
    void clientRetriesWithDelayWhenRefused();
    void serverTargetsNewestPeer();
    void clientSaysWhenTheBoardIsLostAndBack();
    void serverSaysWhenTheLastPeerLeftAndOneIsBack();
    void oneConnectionAttemptPerRound();
};

void TestTcp::clientExchangesFramesAndLargeBlocks()
{
    QTemporaryDir dir;
    QTcpServer board;
    QVERIFY(board.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    connect(&board, &QTcpServer::newConnection, this, [&] { peer = board.nextPendingConnection(); });

    RecordingPrompt prompt;
    StringListMemo memo;
    LinkConfig c = ClientConfig(board.serverPort());
    c.ComDebug = ReadComDebugSection(DebugIni(dir));
    TTComXDlg link(c, &memo);
    QVERIFY(link.IsLinkOpen());
    QVERIFY(memo.lines.contains(QStringLiteral("ClientSocket1Connect00")));
    QVERIFY(WaitFor([&] { return peer != nullptr; }));

    const QByteArray request = MakeFrame(0, 0x45, {0x90});
    QCOMPARE(link.SendFrame(request), int(request.size()));
    QVERIFY(WaitFor([&] { return peer->bytesAvailable() >= request.size(); }));
    QCOMPARE(peer->readAll(), request);

    // 3000 bytes of noise and then the answer arrive in order through several reads.
    QTimer tick;
    connect(&tick, &QTimer::timeout, &link, &TTComXDlg::TimerTick);
    tick.start(50);
    const QByteArray answer = MakeFrame(0, 0x30, {0x90, 'O', 'K'});
    peer->write(QByteArray(3000, char(0x55)) + answer);
    peer->flush();
    QVERIFY(link.WaitAck());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(link.Response()), int(answer.size())), answer);

    peer->disconnectFromHost();
    QVERIFY(WaitFor([&] { return !link.IsLinkOpen(); }));
    QVERIFY(memo.lines.contains(QStringLiteral("ClientSocket1Disconnect00")));
    QVERIFY(prompt.boxes.isEmpty());
}

void TestTcp::clientRetriesWithDelayWhenRefused()
{
    QTemporaryDir dir;
    RecordingPrompt prompt;
    StringListMemo memo;
    QObject owner;
    LinkConfig c = ClientConfig(FreePort());  // nothing listens there
    c.ComDebug = ReadComDebugSection(DebugIni(dir));
    // The constructor waits for the connection; end that wait after a second.
    QTimer::singleShot(1000, &owner, [&] {
        if (auto* l = owner.findChild<TTComXDlg*>())
            l->AbortWaits();
    });
    TTComXDlg link(c, &memo, &owner);
    QVERIFY(!link.IsLinkOpen());
    const int errors = int(memo.lines.count(QStringLiteral("ClientSocket1Error")));
    QVERIFY2(errors >= 2 && errors <= 10, qPrintable(QString::number(errors)));  // retried, but not in a tight loop
    QVERIFY(prompt.boxes.isEmpty());  // never shown to the user
    QCOMPARE(link.SendFrame(MakeFrame(0, 0x45, {0x90})), 0);
}

void TestTcp::serverTargetsNewestPeer()
{
    QTemporaryDir dir;
    RecordingPrompt prompt;
    StringListMemo memo;
    const quint16 port = FreePort();
    QTcpSocket first;
    QTcpSocket second;
    QTimer::singleShot(200, this, [&] { first.connectToHost(QHostAddress::LocalHost, port); });
    LinkConfig c = ServerConfig(port);
    c.ComDebug = ReadComDebugSection(DebugIni(dir));
    TTComXDlg link(c, &memo);  // waits for the board to connect
    QVERIFY(link.IsLinkOpen());
    QVERIFY(memo.lines.contains(QStringLiteral("ServerSocket1Listen")));
    QVERIFY(memo.lines.contains(QStringLiteral("ActiveConnections: 1")));

    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(WaitFor([&] { return memo.lines.contains(QStringLiteral("ActiveConnections: 2")); }));
    const QByteArray frame = MakeFrame(0, 0x45, {0x93});
    QCOMPARE(link.SendFrame(frame), int(frame.size()));
    QVERIFY(WaitFor([&] { return second.bytesAvailable() >= frame.size(); }));
    QCOMPARE(second.readAll(), frame);
    QCOMPARE(first.bytesAvailable(), qint64(0));

    // Reads from either peer reach the ring; any peer leaving closes the link.
    first.write(MakeFrame(0, 0x30, {}));
    QVERIFY(WaitFor([&] { return memo.lines.contains(QStringLiteral("ServerSocket1ClientRead")); }));
    first.disconnectFromHost();
    QVERIFY(WaitFor([&] { return !link.IsLinkOpen(); }));
    QVERIFY(memo.lines.contains(QStringLiteral("ServerSocket1ClientDisconnect")));
    QCOMPARE(second.state(), QAbstractSocket::ConnectedState);
}

namespace {
int Count(const StringListMemo& memo, const QString& prefix)
{
    return int(memo.lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix))).size());
}
const QString kLost = QStringLiteral("NG: TCP link to the board lost (");
const QString kBack = QStringLiteral("TCP link to the board is back (");
}  // namespace

void TestTcp::clientSaysWhenTheBoardIsLostAndBack()
{
    // Debug lines off: the two lines are for every user.
    QTcpServer board;
    QVERIFY(board.listen(QHostAddress::LocalHost, 0));
    const quint16 port = board.serverPort();
    QTcpSocket* peer = nullptr;
    connect(&board, &QTcpServer::newConnection, this, [&] { peer = board.nextPendingConnection(); });
    RecordingPrompt prompt;
    StringListMemo memo;
    LinkConfig c = ClientConfig(port);
    TTComXDlg link(c, &memo);
    QVERIFY(link.IsLinkOpen());
    QVERIFY(WaitFor([&] { return peer != nullptr; }));
    QVERIFY(memo.lines.isEmpty());  // the first connection is no news

    // The board resets the connection and is gone for good.
    board.close();
    peer->abort();
    QVERIFY(WaitFor([&] { return Count(memo, kLost) == 1; }));
    QVERIFY2(memo.lines.first().startsWith(kLost + QStringLiteral("127.0.0.1:%1)").arg(port)),
             qPrintable(memo.lines.first()));
    QTest::qWait(4 * TTComXDlg::ClientRetryDelayMs);  // several refused reconnection rounds
    QCOMPARE(memo.lines.size(), 1);
    QVERIFY(!link.IsLinkOpen());

    // It comes back on the same port.
    peer = nullptr;
    QVERIFY(board.listen(QHostAddress::LocalHost, port));
    QVERIFY(WaitFor([&] { return link.IsLinkOpen(); }));
    QCOMPARE(memo.lines, (QStringList{memo.lines.first(), kBack + QStringLiteral("127.0.0.1:%1)").arg(port)}));

    // Our own close is not a loss.
    link.OpenLink();
    QVERIFY(link.IsLinkOpen());
    QCOMPARE(Count(memo, kLost), 1);
    QVERIFY(prompt.boxes.isEmpty());
}

void TestTcp::serverSaysWhenTheLastPeerLeftAndOneIsBack()
{
    RecordingPrompt prompt;
    StringListMemo memo;
    const quint16 port = FreePort();
    QTcpSocket first;
    QTcpSocket second;
    QTimer::singleShot(200, this, [&] { first.connectToHost(QHostAddress::LocalHost, port); });
    LinkConfig c = ServerConfig(port);
    TTComXDlg link(c, &memo);
    QVERIFY(link.IsLinkOpen());
    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(second.waitForConnected(2000));
    QTest::qWait(100);
    first.disconnectFromHost();  // another peer is still there: not lost
    QTest::qWait(200);
    QCOMPARE(Count(memo, kLost), 0);
    second.abort();  // the last peer leaves
    QVERIFY(WaitFor([&] { return Count(memo, kLost) == 1; }));
    QCOMPARE(memo.lines.first(), kLost + QStringLiteral("port %1): the last peer left").arg(port));
    first.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(WaitFor([&] { return Count(memo, kBack) == 1; }));
    QCOMPARE(memo.lines.size(), 2);
    QVERIFY(prompt.boxes.isEmpty());
}

void TestTcp::oneConnectionAttemptPerRound()
{
#ifdef Q_OS_WIN
    QSKIP("the socket's own connect is used here");
#endif
    // A refused attempt is reported once, and nothing else is tried behind it.
    TcpConnectAttempt attempt;
    QStringList failures;
    int connected = 0;
    attempt.Failed = [&](const QString& error) { failures << error; };
    attempt.Connected = [&](qintptr d) {
        ++connected;
        TcpConnectAttempt::CloseDescriptor(d);
    };
    QVERIFY(attempt.Start(QHostAddress(QHostAddress::LocalHost), FreePort()));
    QVERIFY(attempt.IsPending());
    QVERIFY(WaitFor([&] { return !failures.isEmpty(); }));
    QTest::qWait(100);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(connected, 0);
    QVERIFY(!attempt.IsPending());

    // Against a board that accepts and drops every connection, each retry round of the
    // link connects exactly once.
    QTcpServer board;
    QVERIFY(board.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    connect(&board, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* peer = board.nextPendingConnection()) {
            ++accepted;
            peer->abort();
            peer->deleteLater();
        }
    });
    QTemporaryDir dir;
    RecordingPrompt prompt;
    StringListMemo memo;
    LinkConfig c = ClientConfig(board.serverPort());
    c.ComDebug = ReadComDebugSection(DebugIni(dir));
    TTComXDlg link(c, &memo);
    QVERIFY(WaitFor([&] { return memo.lines.count(QStringLiteral("ClientSocket1Connect00")) >= 3; }));
    link.OpenLink();  // our own close, then a fresh attempt
    QVERIFY(WaitFor([&] { return accepted >= memo.lines.count(QStringLiteral("ClientSocket1Connect00")); }));
    QCOMPARE(accepted, int(memo.lines.count(QStringLiteral("ClientSocket1Connect00"))));

    // A host name is looked up by the socket, which then connects as before.
    QVERIFY(!attempt.Start(QHostAddress(), 1));
}

QTEST_GUILESS_MAIN(TestTcp)
#include "tst_tcp.moc"
