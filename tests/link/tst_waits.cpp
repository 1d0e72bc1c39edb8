// WaitAck / WaitResponse against a board played by the test or the simulated board's
// model, both in memory, with short answer times: nothing here waits long for a
// time-out. The two tests of how bytes reach the decoder run on a pseudo-terminal.
#include "decode/answermatch.h"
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

// The mode-word read (GET_MODE_CMD, DATA 00) and what answers it: an ACK
// echoing 00 with the word, LEN 3, or 11 with a network board's link state.
const QByteArray kModeRead = Hex("02 00 45 01 00 03 4B 0D");
const AnswerMatch kModeAnswer = AnswerMatch::Of(Hex("00"));
const QByteArray kModeAck = MakeFrame(0, 0x30, {0x00, 0x03, 0x00});  // word 0x0003 (WiFi)
// The answer to the ESP_INFO_CMD item 3 read before it (07 03, the LAN MAC): read as
// a mode word it would be 0x2403.
const QByteArray kEspInfoAck = MakeFrame(0, 0x30, {0x07, 0x03, 0x24, 0x0A, 0xC4, 0x12, 0x34, 0x59});
// A tag report of the reader (type 8 tag, UII E2 00).
const QByteArray kTagReport = MakeFrame(0, 0x6C, {0x08, 0x02, 0xE2, 0x00});

// A short answer time for the waits that are meant to run out: long enough that an
// answer due within it is never late on a busy machine, short enough to wait for.
constexpr int kShortWaitMs = 200;
// The mode-word read's time-out: past the last frame the board sends (260 ms).
constexpr int kModeWaitMs = 300;

// One frame the board sends, ms after the request.
struct Arrival {
    int ms;
    QByteArray frame;
};

}  // namespace
Q_DECLARE_METATYPE(QList<Arrival>)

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
    void onlyTheAnswerToTheRequestEndsTheWait_data();
    void onlyTheAnswerToTheRequestEndsTheWait();
    void ackWaitTimeIsSettable();
    void lateAnswersNeverAnswerTheNextRequest_data();
    void lateAnswersNeverAnswerTheNextRequest();
    void lateSecretAnswerStaysRedacted();
    void answerEndsTheWaitWithoutATick();
    void answersArriveWhileTheSumBoxIsOpen();
};

void TestWaits::judgement_data()
{
    QTest::addColumn<bool>("ack");  // WaitAck, or WaitResponse(2, kShortWaitMs)
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("txInfo");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("minMs");  // the wait's time-out when it times out (0: the default)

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
    // A report of the reader is no answer: the wait goes on to its time-out.
    QTest::newRow("other kind does not end WaitAck") << true << frameD << 1 << false << QStringList{kTimeout} << none
                                                     << kShortWaitMs;
    QTest::newRow("silence") << true << QByteArray() << 1 << false << QStringList{kTimeout} << none << kShortWaitMs;
    QTest::newRow("debug off: box still shown") << true << nack0 << 0 << false << none
                                                << QStringList{QStringLiteral("NACK : 0x00")} << 0;
    QTest::newRow("WaitResponse ack") << false << ack << 1 << true << none << none << 0;
    QTest::newRow("WaitResponse ignores nack") << false << nack0 << 1 << false << QStringList{unknownNack, kTimeout}
                                               << none << kShortWaitMs;
    QTest::newRow("WaitResponse ignores other kinds") << false << frameD << 1 << false << QStringList{kTimeout} << none
                                                      << kShortWaitMs;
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

    PlayedBoardFixture f;
    QVERIFY(f.link->IsLinkOpen());
    f.link->SetTxTrace(txInfo);
    if (minMs > 0)
        f.link->SetAckWaitMs(uint32_t(minMs));  // the default 2000 ms: ackWaitTimeIsSettable
    QCOMPARE(f.link->SendFrame(kRequest), int(kRequest.size()));
    QCOMPARE(f.Sent(), kRequest);
    if (!reply.isEmpty())
        f.ReplyLater(reply, 30);
    QElapsedTimer clock;
    clock.start();
    const bool got = ack ? f.link->WaitAck() : f.link->WaitResponse(2, kShortWaitMs);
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
    // The answer comes shortly before the wait would run out.
    constexpr int answerMs = 2 * kShortWaitMs - 50;
    PlayedBoardFixture f;
    f.link->SetAckWaitMs(2 * kShortWaitMs);
    f.link->SendFrame(kRequest);
    f.ReplyLater(MakeFrame(0, 0x30, {0x90}), answerMs);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(f.link->WaitAck());
    QVERIFY(clock.elapsed() >= answerMs);
}

void TestWaits::busyGuardRefusesSecondCommand()
{
    MemoryLinkFixture f;
    f.board.AnswerDelayMs = 300;  // the ROM version comes late: the second command meets the wait
    QSignalSpy busy(f.link.get(), &BoardLink::busyChanged);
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
    connect(f.link.get(), &BoardLink::busyChanged, f.link.get(), [&](bool busy) {
        if (busy)
            f.link->AbortWaits();
    });
    clock.restart();
    QVERIFY(!f.link->WaitAck());
    QVERIFY(clock.elapsed() < 1000);
}

void TestWaits::otherKindIsNeverTakenForAnAck()
{
    // A 'D' frame does not end WaitAck; the previous command's ACK still sits in
    // Response and must not pass for this command's answer.
    PlayedBoardFixture f;
    f.link->SetAckWaitMs(kShortWaitMs);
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
    PlayedBoardFixture f;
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

void TestWaits::onlyTheAnswerToTheRequestEndsTheWait_data()
{
    // The request is the mode-word read, waited for with WaitAck (or WaitResponse for
    // an ACK) and a time-out of kModeWaitMs; the frames arrive at the given times.
    QTest::addColumn<bool>("ack");  // WaitAck, or WaitResponse(2, kModeWaitMs)
    QTest::addColumn<QList<Arrival>>("arrivals");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("answer");  // what Response holds after a true result
    QTest::addColumn<bool>("timesOut");
    QTest::addColumn<int>("ignored");  // "ACK ignored" lines

    const QByteArray wrongLen = MakeFrame(0, 0x30, {0x00, 0x03});  // echo 00 but no whole word
    const QByteArray nack = MakeFrame(0, 0x31, {0x44});
    const QByteArray frameG = MakeFrame(0, 0x47, {0x05, 0x06});
    for (bool a : {true, false}) {
        const QString w = QString::fromLatin1(a ? "WaitAck: " : "WaitResponse: ");
        auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(w + QLatin1String(name))) << a;
        };
        row("stale ACK of the earlier request, then nothing") << QList<Arrival>{{50, kEspInfoAck}} << false
                                                             << QByteArray() << true << 1;
        row("stale ACK, then the answer") << QList<Arrival>{{50, kEspInfoAck}, {150, kModeAck}} << true << kModeAck
                                          << false << 1;
        row("stale ACK and the answer in one read") << QList<Arrival>{{50, kEspInfoAck + kModeAck}} << true
                                                    << kModeAck << false << 1;
        // An echo that does not contradict the request answers it; that LEN 2 is no form
        // of the mode-word reply is the caller's judgement (ReplyLayout), made at once.
        row("right echo, impossible LEN") << QList<Arrival>{{50, wrongLen}} << true << wrongLen << false << 0;
        row("tag reports around the answer")
            << QList<Arrival>{{30, kTagReport}, {100, kTagReport}, {200, kModeAck + kTagReport}, {260, kTagReport}}
            << true << kModeAck << false << 0;
        row("tag reports and a 'G' only") << QList<Arrival>{{30, kTagReport}, {100, frameG}, {200, kTagReport}} << false
                                          << QByteArray() << true << 0;
    }
    QTest::newRow("WaitAck: a NACK still ends the wait") << true << QList<Arrival>{{30, kTagReport}, {100, nack}}
                                                         << false << QByteArray() << false << 0;
    QTest::newRow("WaitAck: stale ACK, then a NACK") << true << QList<Arrival>{{50, kEspInfoAck}, {100, nack}} << false
                                                     << QByteArray() << false << 1;
}

void TestWaits::onlyTheAnswerToTheRequestEndsTheWait()
{
    QFETCH(bool, ack);
    QFETCH(QList<Arrival>, arrivals);
    QFETCH(bool, result);
    QFETCH(QByteArray, answer);
    QFETCH(bool, timesOut);
    QFETCH(int, ignored);
    PlayedBoardFixture f;
    f.link->SetTxTrace(1);
    f.link->SetAckWaitMs(kModeWaitMs);
    QCOMPARE(f.link->SendFrame(kModeRead, kModeAnswer), int(kModeRead.size()));
    for (const Arrival& a : arrivals)
        f.ReplyLater(a.frame, a.ms);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ack ? f.link->WaitAck() : f.link->WaitResponse(2, kModeWaitMs), result);
    QCOMPARE(f.memo.lines.contains(kTimeout), timesOut);
    if (timesOut)
        QVERIFY(clock.elapsed() >= kModeWaitMs - 1);
    else
        QVERIFY(clock.elapsed() < kModeWaitMs - 50);
    QCOMPARE(f.memo.lines.filter(QStringLiteral("ACK ignored: not the answer to this request")).size(), ignored);
    // The line names what the ignored ACK echoed and its LEN.
    for (const QString& line : f.memo.lines.filter(QStringLiteral("ACK ignored")))
        QVERIFY2(line.endsWith(QLatin1String("(echo 07 03, LEN 8)")) || line.endsWith(QLatin1String("(echo 00 03, LEN 2)")),
                 qPrintable(line));
    if (result)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.link->Response()), int(answer.size())), answer);
}

namespace {
// Writes of the UART bytes and of the command-through flag (SET_PARAM_CMD 04, items 01
// and 08) and the mode-word read (GET_MODE_CMD 00), with the answers a board may give.
const QByteArray kUartWrite = MakeFrame(0, 0x45, {0x04, 0x01, 0x25, 0x01});
const QByteArray kThroughWrite = MakeFrame(0, 0x45, {0x04, 0x08, 0x01});
const QByteArray kBareAck = MakeFrame(0, 0x30, {});                 // LEN 0: no echo
const QByteArray kThroughAck = MakeFrame(0, 0x30, {0x04, 0x08});    // sub-command and item
const QByteArray kModeAck4 = MakeFrame(0, 0x30, {0x00, 0x04, 0x00});  // word 0x0004 (LAN)
}  // namespace

void TestWaits::lateAnswersNeverAnswerTheNextRequest_data()
{
    // The first request's wait runs out (kShortWaitMs); then the frames arrive at the
    // given times after the second request was handed to SendFrame, which sends it only
    // once the late answer came or was given up (LateAnswerMs, here the answer time).
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QList<Arrival>>("arrivals");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("answer");  // the second request's answer in Response
    QTest::addColumn<int>("late");           // lines saying a late answer was ignored

    const QByteArray wordRead = kModeRead;
    // Two writes acknowledged without echo: LEN cannot tell the answers apart, the
    // order does.
    QTest::newRow("bare ACKs: the first is the earlier write's")
        << kUartWrite << kThroughWrite << QList<Arrival>{{40, kBareAck}, {120, kBareAck}} << true << kBareAck << 1;
    QTest::newRow("bare late ACK, then the item echoed")
        << kUartWrite << kThroughWrite << QList<Arrival>{{40, kBareAck}, {120, kThroughAck}} << true << kThroughAck
        << 1;
    // The same read twice (the polls after a restart): the echo cannot tell either.
    QTest::newRow("the same read: the first word is the earlier read's")
        << wordRead << wordRead << QList<Arrival>{{40, kModeAck}, {120, kModeAck4}} << true << kModeAck4 << 1;
    // A late NACK is the earlier request's refusal, not this one's.
    QTest::newRow("late NACK, then the answer")
        << kUartWrite << kThroughWrite << QList<Arrival>{{40, MakeFrame(0, 0x31, {0x44})}, {120, kThroughAck}} << true
        << kThroughAck << 1;
    // The earlier answer is lost: after the pause the second request is sent and its
    // answer taken, whatever its form.
    QTest::newRow("the earlier answer never comes")
        << kUartWrite << kThroughWrite << QList<Arrival>{{kShortWaitMs + 100, kBareAck}} << true << kBareAck << 0;
    // The late answer and nothing else: the second write runs into its time-out; it was
    // never acknowledged.
    QTest::newRow("only the late answer comes")
        << kUartWrite << kThroughWrite << QList<Arrival>{{40, kBareAck}} << false << QByteArray() << 1;
}

void TestWaits::lateAnswersNeverAnswerTheNextRequest()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QList<Arrival>, arrivals);
    QFETCH(bool, result);
    QFETCH(QByteArray, answer);
    QFETCH(int, late);
    PlayedBoardFixture f;
    f.link->SetTxTrace(1);
    f.link->SetAckWaitMs(kShortWaitMs);
    f.link->SendFrame(first, AnswerMatch::Of(first.mid(4, first.at(3))));
    QVERIFY(!f.link->WaitAck());
    QCOMPARE(f.link->AnswersOwed(), 0);  // owed once the next request is due
    for (const Arrival& a : arrivals)
        f.ReplyLater(a.frame, a.ms);
    QCOMPARE(f.link->SendFrame(second, AnswerMatch::Of(second.mid(4, second.at(3)))), int(second.size()));
    QCOMPARE(f.link->AnswersOwed(), 0);
    QCOMPARE(f.link->WaitAck(), result);
    QCOMPARE(f.memo.lines.filter(QStringLiteral("the late answer to an earlier request")).size(), late);
    if (result)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.link->Response()), int(answer.size())), answer);
}

void TestWaits::lateSecretAnswerStaysRedacted()
{
    // The password read (GET_PARAM_CMD 03, item 03) runs out; its answer comes while the
    // next request is under way, after the link gave it up. It is shown as a byte count
    // only, and the next request's own answer ends the redaction.
    PlayedBoardFixture f;
    f.link->SetTraces(1, 1);
    f.link->SetAckWaitMs(kShortWaitMs);
    const QByteArray passwordRead = MakeFrame(0, 0x45, {0x03, 0x03});
    const QByteArray password = MakeFrame(0, 0x30, {0x03, 0x03, 's', 'e', 'c', 'r', 'e', 't'});
    f.link->SendFrame(passwordRead, AnswerMatch::Of(Hex("03 03")), true);
    QVERIFY(!f.link->WaitAck());
    f.ReplyLater(password, kShortWaitMs + 60);  // past the pause before the next request
    f.ReplyLater(kModeAck, kShortWaitMs + 120);
    f.link->SendFrame(kModeRead, kModeAnswer);
    QVERIFY(f.link->RxRedacted());
    QVERIFY(f.link->WaitAck());
    QVERIFY(!f.link->RxRedacted());
    const QString joined = f.memo.lines.join(QLatin1Char('\n'));
    QVERIFY2(!joined.contains(QLatin1String("73 65 63")) && !joined.contains(QLatin1String("secret")), qPrintable(joined));
    QVERIFY(f.memo.lines.contains(QStringLiteral("RX:(%1 bytes)").arg(password.size())));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.link->Response()), int(kModeAck.size())), kModeAck);
}

void TestWaits::ackWaitTimeIsSettable()
{
    PlayedBoardFixture f;
    QCOMPARE(f.link->AckWaitTime(), uint32_t(2000));
    f.link->SetAckWaitMs(150);
    f.link->SendFrame(kRequest);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!f.link->WaitAck());
    QVERIFY(clock.elapsed() >= 149 && clock.elapsed() < 1000);
}

void TestWaits::answerEndsTheWaitWithoutATick()
{
    // Received bytes are cut into frames as they arrive: the 50 ms tick is only a
    // safety net, and a wait ends as soon as its answer is decoded.
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    f.timer1.stop();
    for (int k = 0; k < 3; ++k) {
        f.link->SendFrame(kRequest);
        QCOMPARE(f.Sent(), kRequest);
        f.ReplyLater(MakeFrame(0, 0x30, {0x90, 'V'}));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.link->WaitAck());
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    }
}

void TestWaits::answersArriveWhileTheSumBoxIsOpen()
{
    // A frame with a bad sum arrives, the window's box opens; the answer that comes
    // while the user looks at it is still read from the port and decoded. (A box
    // opened inside the port's receive event would stop its further receive events.)
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    LingeringPrompt lingering;  // installed over the fixture's recorder
    QSignalSpy decoded(f.link.get(), &BoardLink::frameDecoded);
    bool decodedWhileOpen = false;
    lingering.whileOpen = [&] {
        f.pty.write(MakeFrame(0, 0x30, {0x90, 'V'}));
        decodedWhileOpen = WaitFor([&] { return decoded.count() > 0; }, 1000);
    };
    QByteArray bad = MakeFrame(0, 0x30, {0x90});
    bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 0x01);  // the SUM byte
    f.link->SendFrame(kRequest);
    f.ReplyLater(bad);
    QVERIFY(f.link->WaitAck());
    QCOMPARE(lingering.Texts(), QStringList{QStringLiteral("SUM EEROR: ") + LogHexLine(bad.left(bad.size() - 1))});
    QVERIFY(decodedWhileOpen);
}

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_waits.moc"
