// WaitAck / WaitResponse against a board played by the test on a pseudo-terminal,
// and against the simulated board's model in memory.
#include "frame/frame.h"
#include "support/linkfixture.h"
#include "support/memoryboard.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kTimeout = QStringLiteral("レスポンス待ち　タイムオーバー");
const QString kNack = QStringLiteral("NACK 受信");
const QByteArray kRequest = Hex("02 00 45 01 90 03 DB 0D");
}  // namespace

class TestWaits : public QObject {
    Q_OBJECT
private slots:
    void judgement_data();
    void judgement();
    void lateAckStillCounts();
    void busyGuardRefusesSecondCommand();
    void abortEndsTheWait();
    void otherKindIsNeverTakenForAnAck();
    void answerFollowedInTheSameRead_data();
    void answerFollowedInTheSameRead();
};

void TestWaits::judgement_data()
{
    QTest::addColumn<bool>("ack");  // WaitAck, or WaitResponse(2, 600)
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("txInfo");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("minMs");

    const QByteArray ack = MakeFrame(0, 0x30, {0x90, 'V'});
    const QByteArray nack0 = MakeFrame(0, 0x31, {0x00});
    const QByteArray nack5 = MakeFrame(0, 0x31, {0x05, 0x12});
    const QByteArray frameD = MakeFrame(0, 0x44, {0x01});
    const QString locked = QStringLiteral("The specified block is locked and its content cannot be changed.");
    const QString unknownNack = QStringLiteral("??? NACK受信");
    const QStringList none;

    QTest::newRow("ack") << true << ack << 1 << true << none << none << 0;
    QTest::newRow("nack code 0: box") << true << nack0 << 1 << false << QStringList{unknownNack, kNack}
                                      << QStringList{QStringLiteral("NACK : 0x00")} << 0;
    QTest::newRow("nack code 5: no box") << true << nack5 << 1 << false << QStringList{locked, kNack} << none << 0;
    QTest::newRow("other kind ends WaitAck") << true << frameD << 1 << false << none << none << 0;
    QTest::newRow("silence") << true << QByteArray() << 1 << false << QStringList{kTimeout} << none << 2000;
    QTest::newRow("debug off: box still shown") << true << nack0 << 0 << false << none
                                                << QStringList{QStringLiteral("NACK : 0x00")} << 0;
    QTest::newRow("WaitResponse ack") << false << ack << 1 << true << none << none << 0;
    QTest::newRow("WaitResponse ignores nack") << false << nack0 << 1 << false << QStringList{unknownNack, kTimeout}
                                               << none << 600;
    QTest::newRow("WaitResponse ignores other kinds") << false << frameD << 1 << false << QStringList{kTimeout} << none
                                                      << 600;
}

void TestWaits::judgement()
{
    QFETCH(bool, ack);
    QFETCH(QByteArray, reply);
    QFETCH(int, txInfo);
    QFETCH(bool, result);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, boxes);
    QFETCH(int, minMs);

    QUENBO_REQUIRE_PTY();

    PtyLinkFixture f;
    QVERIFY(f.link->IsLinkOpen());
    f.link->SetTxTrace(txInfo);
    QCOMPARE(f.link->SendFrame(kRequest), int(kRequest.size()));
    QCOMPARE(f.Sent(), kRequest);
    if (!reply.isEmpty())
        f.ReplyLater(reply, 100);
    QElapsedTimer clock;
    clock.start();
    const bool got = ack ? f.link->WaitAck() : f.link->WaitResponse(2, 600);
    QCOMPARE(got, result);
    QCOMPARE(f.memo.lines, lines);
    QCOMPARE(f.prompt.Texts(), boxes);
    // The link's tick counts whole milliseconds, so its time-out may end up to 1 ms
    // earlier by this finer clock.
    QVERIFY2(clock.elapsed() >= minMs - 1, qPrintable(QString::number(clock.elapsed())));
    if (minMs == 0)
        QVERIFY(clock.elapsed() < 1500);
}

void TestWaits::lateAckStillCounts()
{
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    f.link->SendFrame(kRequest);
    f.ReplyLater(MakeFrame(0, 0x30, {0x90}), 1800);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.link->WaitAck());
    QVERIFY(clock.elapsed() >= 1800);
}

void TestWaits::busyGuardRefusesSecondCommand()
{
    MemoryLinkFixture f;
    f.board.AnswerDelayMs = 300;  // the ROM version comes late: the second command meets the wait
    QSignalSpy busy(f.link.get(), &TTComXDlg::busyChanged);
    f.link->SendFrame(kRequest);
    int secondResult = -1;
    // A second command started from the user interface while the first one waits.
    QTimer::singleShot(100, f.link.get(), [&] {
        QVERIFY(f.link->IsBusy());
        secondResult = f.link->SendFrame(Hex("02 00 45 01 93 03 DE 0D"));
    });
    QVERIFY(f.link->WaitAck());
    QCOMPARE(f.link->R(4), uint8_t(0x90));  // the answer of the first command
    QCOMPARE(secondResult, 0);
    QTest::qWait(50);
    QCOMPARE(f.board.Requests(), QList<QByteArray>{kRequest});  // the second never went out
    QCOMPARE(f.memo.lines.size(), 1);
    QVERIFY(f.memo.lines[0].startsWith(QStringLiteral("NG: busy")));
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy[0][0].toBool(), true);
    QCOMPARE(busy[1][0].toBool(), false);
    QVERIFY(!f.link->IsBusy());
}

void TestWaits::abortEndsTheWait()
{
    MemoryLinkFixture f;
    f.board.Answering = false;  // a board that says nothing
    f.link->SendFrame(kRequest);
    QTimer::singleShot(100, f.link.get(), [&] { f.link->AbortWaits(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!f.link->WaitResponse(2, 10000));
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(!f.link->IsBusy());

    // A listener that aborts as soon as the window turns busy ends the starting wait.
    connect(f.link.get(), &TTComXDlg::busyChanged, f.link.get(), [&](bool busy) {
        if (busy)
            f.link->AbortWaits();
    });
    clock.restart();
    QVERIFY(!f.link->WaitAck());
    QVERIFY(clock.elapsed() < 1000);
}

void TestWaits::otherKindIsNeverTakenForAnAck()
{
    // A 'D' frame ends WaitAck; the previous command's ACK still sits in Response and
    // must not pass for this command's answer.
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    f.link->SendFrame(kRequest);
    f.ReplyLater(MakeFrame(0, 0x30, {0x90, 'V'}), 50);
    QVERIFY(f.link->WaitAck());
    f.link->SendFrame(kRequest);
    f.ReplyLater(MakeFrame(0, 0x44, {0x01}), 50);
    QVERIFY(!f.link->WaitAck());
    QCOMPARE(f.link->ResponseCode(), 3);
    QCOMPARE(f.link->R(2), uint8_t(0x30));  // unchanged, and not taken as the answer
}

void TestWaits::answerFollowedInTheSameRead_data()
{
    // Everything in one write, so one tick decodes all frames.
    QTest::addColumn<bool>("ack");  // WaitAck, or WaitResponse(2, 1500)
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("result");
    const QByteArray ack = MakeFrame(0, 0x30, {0x90, 'V', '1'});
    const QByteArray tag = MakeFrame(0, 0x6C, {0x03, 0x11, 0x22, 0x33, 0x44});
    const QByteArray frameD = MakeFrame(0, 0x44, {0x01});
    const QByteArray frameG = MakeFrame(0, 0x47, {0x05, 0x06});
    const QByteArray nack = MakeFrame(0, 0x31, {0x05, 0x12});
    for (bool a : {true, false}) {
        const char* w = a ? "WaitAck: " : "WaitResponse: ";
        QTest::newRow(qPrintable(QString::fromLatin1(w) + "ack + tag report")) << a << (ack + tag) << true;
        QTest::newRow(qPrintable(QString::fromLatin1(w) + "ack + D")) << a << (ack + frameD) << true;
        QTest::newRow(qPrintable(QString::fromLatin1(w) + "tag report + ack")) << a << (tag + ack) << true;
        QTest::newRow(qPrintable(QString::fromLatin1(w) + "ack + G (G replaces Response)")) << a << (ack + frameG)
                                                                                             << true;
        QTest::newRow(qPrintable(QString::fromLatin1(w) + "ack + nack")) << a << (ack + nack) << true;
    }
    QTest::newRow("WaitAck: nack + tag report takes the NACK path") << true << (nack + tag) << false;
}

void TestWaits::answerFollowedInTheSameRead()
{
    QFETCH(bool, ack);
    QFETCH(QByteArray, reply);
    QFETCH(bool, result);
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    f.link->SetTxTrace(1);
    // A stale ACK of an earlier command sits in Response.
    f.link->SendFrame(kRequest);
    f.ReplyLater(MakeFrame(0, 0x30, {0x93, 'o', 'l', 'd'}), 20);
    QVERIFY(f.link->WaitAck());
    f.memo.lines.clear();

    f.link->SendFrame(kRequest);
    f.ReplyLater(reply, 60);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ack ? f.link->WaitAck() : f.link->WaitResponse(2, 1500), result);
    QVERIFY(clock.elapsed() < 1000);  // no time-out
    QVERIFY(!f.memo.lines.contains(kTimeout));
    if (result) {
        // The answer is this command's ACK, whatever came after it.
        QCOMPARE(f.link->ResponseCode(), 2);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.link->Response()), 10), MakeFrame(0, 0x30, {0x90, 'V', '1'}));
    } else {
        QCOMPARE(f.link->R(2), uint8_t(0x31));
        QVERIFY(f.memo.lines.contains(kNack));
    }
}

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_waits.moc"
