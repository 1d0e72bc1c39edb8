// The TCP transports on loopback: the tool as client of the board and as server
// the board connects to.
#include "connect/linkboxes.h"
#include "frame/frame.h"
#include "support/testsupport.h"
#include "link/logmemo.h"
#include "link/tcpconnect.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"

#include <QElapsedTimer>
#include <QHostAddress>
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

// The client's pause between connection attempts: a fifth of the tool's, so the
// tests see several rounds in little time.
constexpr int kRetryMs = BoardLink::ClientRetryDelayMs / 5;

// The link as a TCP client of 127.0.0.1:port, and as a server listening on port.
LinkConfig ClientConfig(quint16 port)
{
    LinkConfig c;
    c.TransportKind = TransportTcp;
    c.ServerMode = 0;
    c.RemoteAddress = QStringLiteral("127.0.0.1");
    c.RemotePort = port;
    c.Times.ClientRetryMs = kRetryMs;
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
    void serverServesOnePeerAtATime();
    void serverListensOnlyWhereItIsBound_data();
    void serverListensOnlyWhereItIsBound();
    void serverReportsABindAddressItCannotUse_data();
    void serverReportsABindAddressItCannotUse();
    void clientSaysWhenTheBoardIsLostAndBack();
    void serverSaysWhenItsPeerLeftAndOneIsBack();
    void oneConnectionAttemptPerRound();
    void newPeerStartsClean_data();
    void newPeerStartsClean();
    void serverTakesAPeerThatReconnectsAtOnce();
    void serverClosesAPeerThatDoesNotAnswer_data();
    void serverClosesAPeerThatDoesNotAnswer();
    void serverKeepsAQuietBoardThatAnswers();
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
    BoardLink link(c, &memo);
    QVERIFY(link.IsLinkOpen());
    QVERIFY(memo.lines.contains(QStringLiteral("ClientSocket1Connect00")));
    QVERIFY(WaitFor([&] { return peer != nullptr; }));

    const QByteArray request = MakeFrame(0, 0x45, {0x90});
    QCOMPARE(link.SendFrame(request), int(request.size()));
    QVERIFY(WaitFor([&] { return peer->bytesAvailable() >= request.size(); }));
    QCOMPARE(peer->readAll(), request);

    // 3000 bytes of noise and then the answer arrive in order through several reads.
    QTimer tick;
    connect(&tick, &QTimer::timeout, &link, &BoardLink::TimerTick);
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
    // The constructor waits for the connection; end that wait after a few rounds.
    QTimer::singleShot(4 * kRetryMs, &owner, [&] {
        if (auto* l = owner.findChild<BoardLink*>())
            l->AbortWaits();
    });
    BoardLink link(c, &memo, &owner);
    QVERIFY(!link.IsLinkOpen());
    const int errors = int(memo.lines.count(QStringLiteral("ClientSocket1Error")));
    QVERIFY2(errors >= 2 && errors <= 10, qPrintable(QString::number(errors)));  // retried, but not in a tight loop
    QVERIFY(prompt.boxes.isEmpty());  // never shown to the user
    QCOMPARE(link.SendFrame(MakeFrame(0, 0x45, {0x90})), 0);
}

namespace {
int Count(const StringListMemo& memo, const QString& prefix)
{
    return int(memo.lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix))).size());
}
const QString kLost = QStringLiteral("NG: TCP link to the board lost (");
const QString kBack = QStringLiteral("TCP link to the board is back (");
const QString kRefused = QStringLiteral("NG: TCP connection from ");
}  // namespace

void TestTcp::serverServesOnePeerAtATime()
{
    // Debug lines off: the refusal is for every user.
    RecordingPrompt prompt;
    StringListMemo memo;
    const quint16 port = FreePort();
    QTcpSocket board;
    QTimer::singleShot(200, this, [&] { board.connectToHost(QHostAddress::LocalHost, port); });
    BoardLink link(ServerConfig(port), &memo);  // waits for the board to connect
    QVERIFY(link.IsLinkOpen());
    QVERIFY(WaitFor([&] { return board.state() == QAbstractSocket::ConnectedState; }));

    // A second peer connects and at once sends what looks like the board's ACK.
    QTcpSocket intruder;
    quint16 intruderPort = 0;
    connect(&intruder, &QTcpSocket::connected, this, [&] {
        intruderPort = intruder.localPort();
        intruder.write(MakeFrame(0, 0x30, {0x93, 'X'}));
    });
    intruder.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(WaitFor([&] { return intruderPort != 0 && intruder.state() == QAbstractSocket::UnconnectedState; }));
    QTest::qWait(100);
    const QString refused = QStringLiteral("127.0.0.1:%1 refused: 127.0.0.1:%2 is connected (one peer at a time)");
    QCOMPARE(memo.lines, QStringList{kRefused + refused.arg(intruderPort).arg(board.localPort())});
    QCOMPARE(link.UnreadBytes(), 0);  // nothing it sent reached the ring
    QVERIFY(link.IsLinkOpen());

    // Frames go to the board alone, and the board's answer is the one taken.
    const QByteArray frame = MakeFrame(0, 0x45, {0x93});
    QCOMPARE(link.SendFrame(frame), int(frame.size()));
    QVERIFY(WaitFor([&] { return board.bytesAvailable() >= frame.size(); }));
    QCOMPARE(board.readAll(), frame);
    QCOMPARE(intruder.bytesAvailable(), qint64(0));
    QTimer tick;
    connect(&tick, &QTimer::timeout, &link, &BoardLink::TimerTick);
    tick.start(50);
    const QByteArray answer = MakeFrame(0, 0x30, {0x93, 'K', 'X', '7'});
    board.write(answer);
    QVERIFY(link.WaitAck());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(link.Response()), int(answer.size())), answer);

    // Once the board has gone, the next peer is served.
    board.disconnectFromHost();
    QVERIFY(WaitFor([&] { return !link.IsLinkOpen(); }));
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(WaitFor([&] { return link.IsLinkOpen(); }));
    QCOMPARE(link.SendFrame(frame), int(frame.size()));
    QVERIFY(WaitFor([&] { return next.bytesAvailable() >= frame.size(); }));
    QCOMPARE(next.readAll(), frame);
    QVERIFY(prompt.boxes.isEmpty());
}

void TestTcp::serverListensOnlyWhereItIsBound_data()
{
    // The whole of 127/8 is this machine's loopback: 127.0.0.2 reaches a server bound
    // to every interface, not one bound to 127.0.0.1.
    QTest::addColumn<QString>("bind");
    QTest::addColumn<bool>("reachableVia127002");
    QTest::newRow("no TCPServBindAddr: every interface") << "" << true;
    QTest::newRow("127.0.0.1 only") << "127.0.0.1" << false;
}

void TestTcp::serverListensOnlyWhereItIsBound()
{
    QFETCH(QString, bind);
    QFETCH(bool, reachableVia127002);
    RecordingPrompt prompt;
    StringListMemo memo;
    const quint16 port = FreePort();
    QTcpSocket board;
    QTimer::singleShot(200, this, [&] { board.connectToHost(QHostAddress::LocalHost, port); });
    LinkConfig c = ServerConfig(port);
    c.ListenAddress = bind;
    BoardLink link(c, &memo);
    QVERIFY(link.IsLinkOpen());
    QTcpSocket other;
    other.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
    QCOMPARE(other.waitForConnected(1000), reachableVia127002);
    QVERIFY(prompt.boxes.isEmpty());
}

void TestTcp::serverReportsABindAddressItCannotUse_data()
{
    QTest::addColumn<QString>("bind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a host name") << "board.local" << "TCPServBindAddr \"board.local\" is not an IP address";
    QTest::newRow("an octet above 255") << "127.0.0.300" << "TCPServBindAddr \"127.0.0.300\" is not an IP address";
    QTest::newRow("an address of no interface here (TEST-NET-1)") << "192.0.2.1" << "";
}

void TestTcp::serverReportsABindAddressItCannotUse()
{
    QFETCH(QString, bind);
    QFETCH(QString, reason);
    RecordingPrompt prompt;
    StringListMemo memo;
    QObject owner;
    const quint16 port = FreePort();
    LinkConfig c = ServerConfig(port);
    c.ListenAddress = bind;
    // Should the link wait for a peer after all, end that wait after a second.
    QTimer::singleShot(1000, &owner, [&] {
        if (auto* l = owner.findChild<BoardLink*>())
            l->AbortWaits();
    });
    BoardLink link(MakeTransport(c), LinkOptionsOf(c), &memo, &owner);
    ShowLinkErrorBoxes(link);  // the window's boxes, attached before the link opens
    QElapsedTimer clock;
    clock.start();
    link.OpenLink();
    QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed())));  // no wait for a peer that cannot come
    QVERIFY(!link.IsLinkOpen());
    QCOMPARE(prompt.boxes.size(), 1);
    const QString text = prompt.boxes.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("TCP %1:%2 で待ち受け出来ません!!\n\n").arg(bind).arg(port)),
             qPrintable(text));
    if (!reason.isEmpty())
        QVERIFY2(text.endsWith(reason), qPrintable(text));
    // Not widened to every interface.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!probe.waitForConnected(300));
}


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
    BoardLink link(c, &memo);
    QVERIFY(link.IsLinkOpen());
    QVERIFY(WaitFor([&] { return peer != nullptr; }));
    QVERIFY(memo.lines.isEmpty());  // the first connection is no news

    // The board resets the connection and is gone for good.
    board.close();
    peer->abort();
    QVERIFY(WaitFor([&] { return Count(memo, kLost) == 1; }));
    QVERIFY2(memo.lines.first().startsWith(kLost + QStringLiteral("127.0.0.1:%1)").arg(port)),
             qPrintable(memo.lines.first()));
    QTest::qWait(4 * kRetryMs);  // several refused reconnection rounds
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

void TestTcp::serverSaysWhenItsPeerLeftAndOneIsBack()
{
    RecordingPrompt prompt;
    StringListMemo memo;
    const quint16 port = FreePort();
    QTcpSocket first;
    QTcpSocket second;
    QTimer::singleShot(200, this, [&] { first.connectToHost(QHostAddress::LocalHost, port); });
    LinkConfig c = ServerConfig(port);
    BoardLink link(c, &memo);
    QVERIFY(link.IsLinkOpen());
    second.connectToHost(QHostAddress::LocalHost, port);  // refused: the link stays with the first
    QVERIFY(WaitFor([&] { return Count(memo, kRefused) == 1; }));
    QCOMPARE(Count(memo, kLost), 0);
    first.abort();  // the peer leaves
    QVERIFY(WaitFor([&] { return Count(memo, kLost) == 1; }));
    QCOMPARE(memo.lines.last(), kLost + QStringLiteral("port %1): the last peer left").arg(port));
    second.abort();
    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(WaitFor([&] { return Count(memo, kBack) == 1; }));
    QCOMPARE(memo.lines.size(), 3);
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
    BoardLink link(c, &memo);
    QVERIFY(WaitFor([&] { return memo.lines.count(QStringLiteral("ClientSocket1Connect00")) >= 3; }));
    link.OpenLink();  // our own close, then a fresh attempt
    QVERIFY(WaitFor([&] { return accepted >= memo.lines.count(QStringLiteral("ClientSocket1Connect00")); }));
    QCOMPARE(accepted, int(memo.lines.count(QStringLiteral("ClientSocket1Connect00"))));

    // A host name is looked up by the socket, which then connects as before.
    QVERIFY(!attempt.Start(QHostAddress(), 1));
}

namespace {
// The answer time of these tests: short, so a silent peer is found out quickly.
constexpr uint32_t kAnswerMs = 200;

LinkConfig QuickServerConfig(quint16 port)
{
    LinkConfig c = ServerConfig(port);
    c.Times.AnswerMs = kAnswerMs;
    c.Times.LinkStateMs = 3000;
    return c;
}

const QByteArray kRequest = MakeFrame(0, 0x45, {0x93});
const QByteArray kAnswer = MakeFrame(0, 0x30, {0x93, 'K', 'X', '7'});

QByteArray ResponseOf(const BoardLink& link, const QByteArray& like)
{
    return QByteArray(reinterpret_cast<const char*>(link.Response()), int(like.size()));
}

// The board's side: answers every whole request that reaches it with kAnswer.
void AnswerRequests(QTcpSocket* board, QObject* context)
{
    QObject::connect(board, &QTcpSocket::readyRead, context, [board] {
        if (board->bytesAvailable() >= kRequest.size()) {
            board->read(kRequest.size());
            board->write(kAnswer);
            board->flush();
        }
    });
}
}  // namespace

void TestTcp::newPeerStartsClean_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("server: the next peer") << true;
    QTest::newRow("client: the board's next connection") << false;
}

void TestTcp::newPeerStartsClean()
{
    // The peer that leaves had sent the start of a long answer (LEN 0x20): had it stayed
    // in the assembler, the next peer's answers would be taken for the rest of it.
    QFETCH(bool, server);
    const QByteArray halfFrame = MakeFrame(0, 0x30, {0x90, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                     20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
                                     .left(8);
    StringListMemo memo;
    QTcpServer boardServer;  // the board as server (the tool as client)
    QList<QTcpSocket*> accepted;
    std::unique_ptr<BoardLink> link;
    QTcpSocket first;
    QTcpSocket second;
    QTcpSocket* firstPeer = nullptr;
    if (server) {
        const quint16 port = FreePort();
        QTimer::singleShot(100, this, [&] { first.connectToHost(QHostAddress::LocalHost, port); });
        link = std::make_unique<BoardLink>(QuickServerConfig(port), &memo);
        QVERIFY(link->IsLinkOpen());
        QVERIFY(WaitFor([&] { return first.state() == QAbstractSocket::ConnectedState; }));
        first.write(halfFrame);
        first.flush();
        QTest::qWait(100);  // taken in by the link
        first.disconnectFromHost();
        QVERIFY(WaitFor([&] { return !link->IsLinkOpen(); }));
        second.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(WaitFor([&] { return link->IsLinkOpen() && second.state() == QAbstractSocket::ConnectedState; }));
        AnswerRequests(&second, this);
    } else {
        QVERIFY(boardServer.listen(QHostAddress::LocalHost, 0));
        connect(&boardServer, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* peer = boardServer.nextPendingConnection())
                accepted << peer;
        });
        link = std::make_unique<BoardLink>(ClientConfig(boardServer.serverPort()), &memo);
        QVERIFY(link->IsLinkOpen());
        QVERIFY(WaitFor([&] { return accepted.size() == 1; }));
        firstPeer = accepted.first();
        firstPeer->write(halfFrame);
        firstPeer->flush();
        QTest::qWait(100);  // taken in by the link
        firstPeer->disconnectFromHost();
        QVERIFY(WaitFor([&] { return accepted.size() == 2 && link->IsLinkOpen(); }));
        AnswerRequests(accepted.last(), this);
    }
    // Every request of the new peer is answered, the first one too.
    for (int poll = 0; poll < 3; ++poll) {
        QVERIFY(link->SendFrame(kRequest) > 0);
        QVERIFY2(link->WaitAck(), qPrintable(QStringLiteral("poll %1").arg(poll)));
        QCOMPARE(ResponseOf(*link, kAnswer), kAnswer);
    }
}

void TestTcp::serverTakesAPeerThatReconnectsAtOnce()
{
    // The board drops its connection and connects again at once: its leaving and its
    // new connection are both waiting when the link next looks, the new one first.
    StringListMemo memo;
    const quint16 port = FreePort();
    QTcpSocket first;
    QTimer::singleShot(100, this, [&] { first.connectToHost(QHostAddress::LocalHost, port); });
    BoardLink link(QuickServerConfig(port), &memo);
    QVERIFY(link.IsLinkOpen());
    QVERIFY(WaitFor([&] { return first.state() == QAbstractSocket::ConnectedState; }));
    QVERIFY(link.SendFrame(kRequest) > 0);  // served: it answers
    QVERIFY(WaitFor([&] { return first.bytesAvailable() >= kRequest.size(); }));
    first.write(kAnswer);
    QVERIFY(link.WaitAck());

    QTcpSocket again;
    first.write(kAnswer.left(5));  // and a last half frame
    first.flush();
    first.disconnectFromHost();
    again.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(again.waitForConnected(1000));  // no event of the link's ran in between
    AnswerRequests(&again, this);
    QVERIFY(WaitFor([&] { return link.IsLinkOpen() && memo.lines.filter(kLost).size() == 1; }));
    QTest::qWait(100);
    QVERIFY2(memo.lines.filter(kRefused).isEmpty(), qPrintable(memo.lines.join(QLatin1Char('\n'))));
    QCOMPARE(again.state(), QAbstractSocket::ConnectedState);
    QVERIFY(link.SendFrame(kRequest) > 0);
    QVERIFY(link.WaitAck());
    QCOMPARE(ResponseOf(link, kAnswer), kAnswer);
}

void TestTcp::serverClosesAPeerThatDoesNotAnswer_data()
{
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("a frame with a bad sum") << Hex("02 00 30 01 93 03 00 0D");
    QTest::newRow("the start of a frame") << kAnswer.left(6);
}

void TestTcp::serverClosesAPeerThatDoesNotAnswer()
{
    // A peer that connects first and never sends a good frame: once it has had the
    // answer time to answer a request, it is closed and the board gets in.
    QFETCH(QByteArray, says);
    StringListMemo memo;
    const quint16 port = FreePort();
    QTcpSocket squatter;
    QTimer::singleShot(100, this, [&] { squatter.connectToHost(QHostAddress::LocalHost, port); });
    BoardLink link(QuickServerConfig(port), &memo);
    QVERIFY(link.IsLinkOpen());
    QVERIFY(WaitFor([&] { return squatter.state() == QAbstractSocket::ConnectedState; }));
    squatter.write(says);
    squatter.flush();

    // The board knocks while the squatter holds the link: refused for now.
    QTcpSocket board;
    board.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(WaitFor([&] { return memo.lines.filter(kRefused).size() == 1; }));
    QVERIFY(link.SendFrame(kRequest) > 0);
    QVERIFY(!link.WaitAck());
    QVERIFY(WaitFor([&] { return squatter.state() == QAbstractSocket::UnconnectedState; }, int(4 * kAnswerMs)));
    QVERIFY2(memo.lines.last().startsWith(kLost)
                 && memo.lines.last().endsWith(QStringLiteral("no good frame within %1 ms of a request").arg(kAnswerMs)),
             qPrintable(memo.lines.join(QLatin1Char('\n'))));

    // The board tries again and is served.
    board.abort();
    board.connectToHost(QHostAddress::LocalHost, port);
    AnswerRequests(&board, this);
    QVERIFY(WaitFor([&] { return link.IsLinkOpen() && board.state() == QAbstractSocket::ConnectedState; }));
    QVERIFY(link.SendFrame(kRequest) > 0);
    QVERIFY(link.WaitAck());
    QCOMPARE(ResponseOf(link, kAnswer), kAnswer);
}

void TestTcp::serverKeepsAQuietBoardThatAnswers()
{
    // A board says nothing until it is asked: connected for several answer times with
    // nothing to answer, and answering late within the answer time, it stays.
    StringListMemo memo;
    const quint16 port = FreePort();
    QTcpSocket board;
    QTimer::singleShot(100, this, [&] { board.connectToHost(QHostAddress::LocalHost, port); });
    BoardLink link(QuickServerConfig(port), &memo);
    QVERIFY(link.IsLinkOpen());
    QTest::qWait(int(3 * kAnswerMs));
    QCOMPARE(board.state(), QAbstractSocket::ConnectedState);
    for (int request = 0; request < 2; ++request) {
        QVERIFY(link.SendFrame(kRequest) > 0);
        QTimer::singleShot(int(kAnswerMs / 2), this, [&] { board.write(kAnswer); });
        QVERIFY(link.WaitAck());
        QTest::qWait(int(2 * kAnswerMs));  // and quiet again
        QCOMPARE(board.state(), QAbstractSocket::ConnectedState);
    }
    QVERIFY(link.IsLinkOpen());
    QVERIFY2(memo.lines.isEmpty(), qPrintable(memo.lines.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestTcp)
#include "tst_tcp.moc"
