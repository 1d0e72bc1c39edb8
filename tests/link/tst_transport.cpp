// The transports behind the link and what the link makes of them: the in-memory
// pair, the typed state and errors (reported, never shown as a box by the link), the
// link's times as settings, and the window's boxes made from the errors.
#include "connect/linkboxes.h"
#include "frame/frame.h"
#include "link/memorytransport.h"
#include "link/boardlink.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

// Drives BoardLink through Qt Test, mostly over an in-memory transport pair, so the tests need no
// serial hardware. Requests leave through SendFrame, replies written at the far end come back
// through the event loop, and WaitAck reports whether a positive answer arrived. QSignalSpy
// records states and errors, while RecordingPrompt shows whether a box was raised. Spies have to
// be attached before the step they observe, because they see only later signals. The two metatype
// declarations let the link's enums be read back from the QVariants the spies store.
Q_DECLARE_METATYPE(LinkError)
Q_DECLARE_METATYPE(LinkState)

namespace {
// The byte before the final 0D is the low byte of the sum of all bytes before it:
// 02+00+45+01+90+03 = DB. In the ACK below, 02+00+30+00+03 = 35.
const QByteArray kRomRequest = Hex("02 00 45 01 90 03 DB 0D");  // E 0x90: ROM version
const QByteArray kPlainAck = Hex("02 00 30 00 03 35 0D");

// A link on a memory pair whose far end the test holds, with the 50 ms tick.
struct MemoryLink {
    // Leaves the link closed, so a test can attach its spies before calling OpenLink and see the
    // first state change.
    explicit MemoryLink(const LinkOptions& options = {})
    {
        auto [near, far] = MemoryTransport::Pair();
        board = std::move(far);
        // The board's end is opened before the link exists, because an end that is closed drops
        // whatever reaches it.
        board->Open();
        link = std::make_unique<BoardLink>(std::move(near), options, &memo);
        tick.setInterval(50);
        // The link is the context object, so Qt drops this connection when the link is destroyed.
        QObject::connect(&tick, &QTimer::timeout, link.get(), &BoardLink::TimerTick);
        tick.start();
    }
    // Members are destroyed in reverse order: the tick goes first, then the link, then the board
    // and the memo. The link holds a pointer to the memo, so the memo must stay declared above it.
    StringListMemo memo;
    std::unique_ptr<MemoryTransport> board;
    std::unique_ptr<BoardLink> link;
    QTimer tick;
};
}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
class TestTransport : public QObject {
    Q_OBJECT
private slots:
    void memoryPairDeliversQueuedInOrder();
    void memoryEndDropsWhatArrivesWhileClosed();
    void linkFollowsTheTransportState();
    void linkReportsErrorsAndShowsNoBox_data();
    void linkReportsErrorsAndShowsNoBox();
    void windowBoxesFromTheErrors_data();
    void windowBoxesFromTheErrors();
    void answerTimeIsASetting();
    void answerIsDecodedAsItArrives();
    void tcpConnectionWaitIsASetting();
    void openFailureIsTyped();
};

void TestTransport::memoryPairDeliversQueuedInOrder()
{
    auto [a, b] = MemoryTransport::Pair();
    a->Open();
    b->Open();
    QByteArray got;
    // Chunks are appended, so the comparison checks byte order and does not depend on how many
    // signals carry the bytes.
    connect(b.get(), &Transport::received, b.get(), [&](const QByteArray& bytes) { got += bytes; });
    QCOMPARE(a->Write(Hex("02 00")), qint64(2));
    QCOMPARE(a->Write(Hex("45 01")), qint64(2));
    QVERIFY(got.isEmpty());  // never inside the writer's call
    // QTRY_COMPARE runs the event loop while it waits, which is what lets the queued bytes arrive.
    QTRY_COMPARE(got, Hex("02 00 45 01"));
    // And back the other way.
    QByteArray back;
    connect(a.get(), &Transport::received, a.get(), [&](const QByteArray& bytes) { back += bytes; });
    b->Write(kPlainAck);
    QTRY_COMPARE(back, kPlainAck);
}

void TestTransport::memoryEndDropsWhatArrivesWhileClosed()
{
    auto [a, b] = MemoryTransport::Pair();
    QCOMPARE(a->Write(kPlainAck), qint64(0));  // not open: nothing sent
    a->Open();
    QByteArray got;
    connect(b.get(), &Transport::received, b.get(), [&](const QByteArray& bytes) { got += bytes; });
    QCOMPARE(a->Write(kPlainAck), qint64(kPlainAck.size()));  // accepted, but b is closed
    // Runs the event loop for 20 ms, so a queued delivery would have had its chance to show up.
    QTest::qWait(20);
    QVERIFY(got.isEmpty());
    b->Open();
    a->Write(kRomRequest);
    // Equality with the request alone also shows that the earlier ACK was dropped, not held back
    // until b opened.
    QTRY_COMPARE(got, kRomRequest);
}

void TestTransport::linkFollowsTheTransportState()
{
    MemoryLink m;
    QSignalSpy states(m.link.get(), &BoardLink::stateChanged);
    QSignalSpy open(m.link.get(), &BoardLink::linkStateChanged);
    QSignalSpy errors(m.link.get(), &BoardLink::errorOccurred);
    QCOMPARE(m.link->State(), LinkState::Closed);
    QVERIFY(!m.link->IsLinkOpen());
    m.link->OpenLink();
    QCOMPARE(m.link->State(), LinkState::Open);
    QVERIFY(m.link->IsLinkOpen());

    m.board->HangUp();  // the cable is pulled at the board's end
    // No event loop runs between the hang-up and this check, so the state has to change within the
    // HangUp call.
    QCOMPARE(m.link->State(), LinkState::Lost);
    QVERIFY(!m.link->IsLinkOpen());
    // A lost link takes no bytes: SendFrame returns 0.
    QCOMPARE(m.link->SendFrame(kRomRequest), 0);
    QCOMPARE(states.size(), 2);
    QCOMPARE(states[0][0].value<LinkState>(), LinkState::Open);
    QCOMPARE(states[1][0].value<LinkState>(), LinkState::Lost);
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[1][0].toBool(), false);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0][0].value<LinkError>(), LinkError::Disconnected);

    m.link->OpenLink();  // closes first: a lost link is closed, then opened again
    QCOMPARE(m.link->State(), LinkState::Open);
    // The four changes are Open, Lost, Closed, Open. Reopening adds the last two.
    QCOMPARE(states.size(), 4);
    QCOMPARE(states[2][0].value<LinkState>(), LinkState::Closed);
}

void TestTransport::linkReportsErrorsAndShowsNoBox_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Held as an int so that -1 can stand for a row that expects no error.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acked");
    QByteArray badSum = kPlainAck;
    // Index 5 is the SUM byte of the seven-byte ACK; index 6 is the closing CR.
    badSum[5] = char(0x36);
    // NACK (CMD '1') with error code 0: the board gives no reason.
    QTest::newRow("NACK code 0") << MakeFrame(0, 0x31, {0x00}) << int(LinkError::NackCodeZero) << QString() << false;
    // An ACK whose SUM byte is 0x36 instead of 0x35: its bytes without the CR.
    QTest::newRow("bad sum") << badSum << int(LinkError::BadFrame) << QStringLiteral("02 00 30 00 03 36 ") << false;
    // A NACK with a nonzero code still makes WaitAck return false, but no error is signalled.
    QTest::newRow("NACK code 5: no error") << MakeFrame(0, 0x31, {0x05}) << -1 << QString() << false;
    QTest::newRow("ACK: no error") << kPlainAck << -1 << QString() << true;
}

void TestTransport::linkReportsErrorsAndShowsNoBox()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(bool, acked);
    RecordingPrompt prompt;
    LinkOptions fast;
    fast.Times.AnswerMs = 300;
    MemoryLink m(fast);
    m.link->OpenLink();
    // Attached after OpenLink, so only errors from the exchange itself are counted.
    QSignalSpy errors(m.link.get(), &BoardLink::errorOccurred);
    m.link->SendFrame(kRomRequest);
    // The reply is only queued here; it reaches the link once WaitAck lets events run.
    m.board->Write(reply);
    QCOMPARE(m.link->WaitAck(), acked);
    if (error < 0) {
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(int(errors[0][0].value<LinkError>()), error);
        QCOMPARE(errors[0][1].toString(), text);
    }
    QVERIFY(prompt.boxes.isEmpty());  // the link itself never shows one
}

void TestTransport::windowBoxesFromTheErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("box");  // empty: no box
    // The leading "memory" is not part of the error's text, so the box has to take the transport's
    // name from the link.
    const QString openFailed = QStringLiteral("memoryがオープン出来ません!!\n\n  ポートを及びパラメータ設定を再確認してください。");
    const QString why = QStringLiteral("/dev/ttyUSB9 が見つかりません(装置が接続されているか確認してください)。");
    QTest::newRow("not found: the reason follows") << int(LinkError::NotFound) << why << int(UserPrompt::Kind::Plain)
                                                   << openFailed + QStringLiteral("\n\n") + why;
    QTest::newRow("other open failure: the system's words stay out")
        << int(LinkError::OpenFailed) << QStringLiteral("Unknown error") << int(UserPrompt::Kind::Plain) << openFailed;
    QTest::newRow("bad frame") << int(LinkError::BadFrame) << QStringLiteral("02 00 30 00 03 36 ")
                               << int(UserPrompt::Kind::Confirmation) << QStringLiteral("SUM EEROR: 02 00 30 00 03 36 ");
    QTest::newRow("NACK code 0") << int(LinkError::NackCodeZero) << QString() << int(UserPrompt::Kind::Plain)
                                 << QStringLiteral("NACK : 0x00");
    // In the rows without a box, the kind of 0 is a filler: the test returns before comparing it.
    QTest::newRow("lost: said in the log, no box") << int(LinkError::Disconnected) << QStringLiteral("gone") << 0 << QString();
    QTest::newRow("connect attempt: retried, no box") << int(LinkError::ConnectFailed) << QStringLiteral("No route to host")
                                                      << 0 << QString();
    QTest::newRow("refused attempt: retried, no box") << int(LinkError::ConnectRefused)
                                                      << QStringLiteral("Connection refused") << 0 << QString();
}

void TestTransport::windowBoxesFromTheErrors()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, box);
    // Never passed to the link or to ShowLinkErrorBoxes, yet it collects the boxes, so it must be
    // alive before the error is emitted.
    RecordingPrompt prompt;
    MemoryLink m;
    ShowLinkErrorBoxes(*m.link);
    ShowLinkErrorBoxes(*m.link);  // twice: still one box per error
    // The signal is emitted by hand on a link that was never opened, which tests the step from
    // error to box without any traffic.
    emit m.link->errorOccurred(LinkError(error), text);
    if (box.isEmpty()) {
        QVERIFY(prompt.boxes.isEmpty());
        return;
    }
    // Comparing the whole list also proves that the second ShowLinkErrorBoxes call did not double
    // the box.
    QCOMPARE(prompt.Texts(), QStringList{box});
    QCOMPARE(int(prompt.boxes[0].kind), kind);
}

void TestTransport::answerTimeIsASetting()
{
    LinkOptions fast;
    fast.Times.AnswerMs = 150;
    MemoryLinkFixture f(fast);
    f.board.Answering = false;
    f.link->SetTxTrace(1);
    f.link->SendFrame(kRomRequest);
    // Started after SendFrame, so the clock measures the wait alone.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!f.link->WaitAck());
    // The lower bound is 1 ms under the 150 ms setting to allow for rounding; the upper one leaves
    // room for a slow machine.
    QVERIFY2(clock.elapsed() >= 149 && clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(f.memo.lines, QStringList{QStringLiteral("レスポンス待ち　タイムオーバー")});

    // The simulated board answers in memory like a board on a port.
    f.board.Answering = true;
    f.link->SendFrame(kRomRequest);
    QVERIFY(f.link->WaitAck());
    // R indexes the bytes of the answer from its start byte: 2 is the command, here 0x30 for ACK,
    // and 4 is the first data byte, which repeats the requested 0x90.
    QCOMPARE(f.link->R(2), uint8_t(0x30));
    QCOMPARE(f.link->R(4), uint8_t(0x90));
    // The board records requests even while it is not answering, so the one that timed out is
    // listed too.
    QCOMPARE(f.board.Requests(), (QList<QByteArray>{kRomRequest, kRomRequest}));
}

void TestTransport::answerIsDecodedAsItArrives()
{
    // No tick at all: the simulated board's answer ends the wait as soon as it is in.
    MemoryLinkFixture f;
    f.timer1.stop();
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < 20; ++k) {
        f.link->SendFrame(kRomRequest);
        QVERIFY(f.link->WaitAck());
    }
    // 500 ms for 20 exchanges allows 25 ms each on average, too little if every answer had to wait
    // for a 50 ms tick.
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(f.link->R(4), uint8_t(0x90));
}

void TestTransport::tcpConnectionWaitIsASetting()
{
    // Nothing listens: the link waits for the connection as long as it is told.
    LinkConfig c;
    c.TransportKind = TransportTcp;
    c.ServerMode = 0;
    c.RemoteAddress = QStringLiteral("127.0.0.1");
    c.RemotePort = FreePort();
    c.Times.LinkStateMs = 300;
    // Shorter than the 300 ms wait, so failed attempts can be retried within it.
    c.Times.ClientRetryMs = 50;
    QElapsedTimer clock;
    clock.start();
    // Built from a LinkConfig, the link opens and waits inside its constructor, so the clock has
    // to start before this line.
    BoardLink link(c, nullptr);
    QVERIFY2(clock.elapsed() >= 299 && clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!link.IsLinkOpen());
    // Running out of time does not end the attempt: the state stays Opening, not Closed.
    QCOMPARE(link.State(), LinkState::Opening);
    QCOMPARE(link.TransportName(), QStringLiteral("127.0.0.1:%1").arg(c.RemotePort));
}

void TestTransport::openFailureIsTyped()
{
    RecordingPrompt prompt;
    LinkConfig c;
    c.PortName = QStringLiteral("/nonexistent/ttyQUENBO");
    // Given a ready transport, the constructor does not open it, which leaves time to attach the
    // spy before OpenLink.
    BoardLink link(MakeTransport(c), LinkOptionsOf(c), nullptr);
    QSignalSpy errors(&link, &BoardLink::errorOccurred);
    link.OpenLink();
    QVERIFY(!link.IsLinkOpen());
    // A failed open ends in Closed; Lost is for a connection that had been open.
    QCOMPARE(link.State(), LinkState::Closed);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0][0].value<LinkError>(), LinkError::NotFound);
    QCOMPARE(errors[0][1].toString(),
             QStringLiteral("/nonexistent/ttyQUENBO が見つかりません(装置が接続されているか確認してください)。"));
    QVERIFY(prompt.boxes.isEmpty());
}

// Runs the tests under a QCoreApplication, which supplies the event loop that queued delivery and
// timers need without a GUI.
QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
