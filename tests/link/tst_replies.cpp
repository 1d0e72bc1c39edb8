// Requests and their replies on the in-memory pair: what a reply finishes with
// (answer, refusal, time-out, unknown form, a late answer taken as the earlier
// request's, the link lost, abort), the queue that keeps one request on the wire, and
// how the queue and the synchronous waits keep out of each other's way. The test plays
// the board, or the board model answers; the answer times are short.
#include "decode/answermatch.h"
#include "frame/frame.h"
#include "link/memorytransport.h"
#include "support/linktestaccess.h"
#include "support/testsupport.h"
#include "support/memoryboard.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kTimeout = QStringLiteral("レスポンス待ち　タイムオーバー");
const QString kNack = QStringLiteral("NACK 受信");
constexpr int kShortWaitMs = 200;

// Writes of the UART bytes and of the command-through flag (SET_PARAM_CMD 04, items 01
// and 08), with the answers a board may give them.
const QByteArray kUartWrite = MakeFrame(0, 0x45, {0x04, 0x01, 0x25, 0x01});
const QByteArray kThroughWrite = MakeFrame(0, 0x45, {0x04, 0x08, 0x01});
const QByteArray kBareAck = MakeFrame(0, 0x30, {});               // LEN 0: no echo
const QByteArray kUartAck = MakeFrame(0, 0x30, {0x04, 0x01});     // sub-command and item
const QByteArray kThroughAck = MakeFrame(0, 0x30, {0x04, 0x08});
const QByteArray kNack5 = MakeFrame(0, 0x31, {0x05, 0x12});
// A tag report of the reader: never an answer.
const QByteArray kTagReport = MakeFrame(0, 0x6C, {0x08, 0x02, 0xE2, 0x00});

enum class Act { None, Abort, HangUp };

struct Req {
    QByteArray frame;
    bool waitPastNack = false;
    bool formFits = true;  // false: the request takes no form of answer (UnknownForm)
};

struct Arrival {
    int ms;
    QByteArray frame;
};

using Result = LinkReply::Result;

LinkRequest RequestOf(const Req& r)
{
    LinkRequest request;
    request.Frame = r.frame;
    request.Expected = AnswerMatch::Of(r.frame.mid(4, r.frame.at(3)));
    request.WaitPastNack = r.waitPastNack;
    if (!r.formFits)
        request.FormFits = [](const uint8_t*) { return false; };
    return request;
}

// The link's own lines about answers (not the decoder's).
QStringList AnswerLines(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines)
        if (line == kTimeout || line == kNack || line.contains(QLatin1String("late answer"))
            || line.startsWith(QLatin1String("NG: the answer has a form")) || line.contains(QLatin1String("given up")))
            out << line;
    return out;
}
}  // namespace
Q_DECLARE_METATYPE(QList<Req>)
Q_DECLARE_METATYPE(QList<Arrival>)
Q_DECLARE_METATYPE(QList<Result>)
Q_DECLARE_METATYPE(Act)

class TestReplies : public QObject {
    Q_OBJECT
private slots:
    void reply_data();
    void reply();
    void queueKeepsOneRequestOnTheWire();
    void queueAndSynchronousWaitsTakeTurns();
    void lateSecretAnswerOfAQueuedRequestStaysRedacted();
};

void TestReplies::reply_data()
{
    // Every request is handed to the link at once; the frames arrive at the given times
    // after that; the answer time (and so the pause for owed answers) is kShortWaitMs.
    QTest::addColumn<QList<Req>>("requests");
    QTest::addColumn<QList<Arrival>>("arrivals");
    QTest::addColumn<Act>("act");  // at 50 ms
    QTest::addColumn<QList<Result>>("results");
    QTest::addColumn<QList<QByteArray>>("frames");  // each reply's frame (empty: none)
    QTest::addColumn<int>("sent");                  // requests that went on the wire
    QTest::addColumn<QStringList>("lines");

    const Req uart{kUartWrite};
    const Req through{kThroughWrite};
    QTest::newRow("answer") << QList<Req>{uart} << QList<Arrival>{{30, kUartAck}} << Act::None
                            << QList<Result>{Result::Answer} << QList<QByteArray>{kUartAck} << 1 << QStringList{};
    QTest::newRow("a tag report is no answer")
        << QList<Req>{uart} << QList<Arrival>{{20, kTagReport}, {40, kBareAck}} << Act::None
        << QList<Result>{Result::Answer} << QList<QByteArray>{kBareAck} << 1 << QStringList{};
    QTest::newRow("refused") << QList<Req>{uart} << QList<Arrival>{{30, kNack5}} << Act::None
                             << QList<Result>{Result::Refused} << QList<QByteArray>{kNack5} << 1 << QStringList{kNack};
    // The probe's wait: a NACK does not end it, but it was the board's answer: an ACK
    // after it answers nothing (as in WaitResponse).
    QTest::newRow("waiting past a NACK: an ACK after it is no answer")
        << QList<Req>{{kUartWrite, true}} << QList<Arrival>{{30, kNack5}, {80, kUartAck}} << Act::None
        << QList<Result>{Result::Refused} << QList<QByteArray>{kNack5} << 1 << QStringList{kTimeout};
    QTest::newRow("waiting past a NACK: refused at the deadline")
        << QList<Req>{{kUartWrite, true}} << QList<Arrival>{{30, kNack5}} << Act::None
        << QList<Result>{Result::Refused} << QList<QByteArray>{kNack5} << 1 << QStringList{kTimeout};
    QTest::newRow("silence") << QList<Req>{uart} << QList<Arrival>{} << Act::None << QList<Result>{Result::TimedOut}
                             << QList<QByteArray>{QByteArray()} << 1 << QStringList{kTimeout};
    QTest::newRow("an ACK of a form the request does not have")
        << QList<Req>{{kUartWrite, false, false}} << QList<Arrival>{{30, kUartAck}} << Act::None
        << QList<Result>{Result::UnknownForm} << QList<QByteArray>{kUartAck} << 1
        << QStringList{QStringLiteral("NG: the answer has a form this request does not have (echo 04 01, LEN 2)")};
    // The first write runs out; its bare ACK comes while the second waits for it to
    // come (the owed answer's pause), and is taken as the first one's late answer.
    QTest::newRow("late answer taken as owed")
        << QList<Req>{uart, through} << QList<Arrival>{{kShortWaitMs + 50, kBareAck}, {kShortWaitMs + 150, kBareAck}}
        << Act::None << QList<Result>{Result::TimedOut, Result::Answer} << QList<QByteArray>{QByteArray(), kBareAck}
        << 2 << QStringList{kTimeout, QStringLiteral("ACK ignored: the late answer to an earlier request (echo none, LEN 0)")};
    QTest::newRow("owed answer given up")
        << QList<Req>{uart, through} << QList<Arrival>{{2 * kShortWaitMs + 100, kThroughAck}} << Act::None
        << QList<Result>{Result::TimedOut, Result::Answer} << QList<QByteArray>{QByteArray(), kThroughAck} << 2
        << QStringList{kTimeout, QStringLiteral("1 earlier answer(s) did not come; given up")};
    QTest::newRow("link lost: the one on the wire and the queued one")
        << QList<Req>{uart, through} << QList<Arrival>{} << Act::HangUp
        << QList<Result>{Result::LinkLost, Result::LinkLost} << QList<QByteArray>{QByteArray(), QByteArray()} << 1
        << QStringList{};
    QTest::newRow("abort: the one on the wire and the queued one")
        << QList<Req>{uart, through} << QList<Arrival>{{100, kUartAck}} << Act::Abort
        << QList<Result>{Result::Aborted, Result::Aborted} << QList<QByteArray>{QByteArray(), QByteArray()} << 1
        << QStringList{};
}

void TestReplies::reply()
{
    QFETCH(QList<Req>, requests);
    QFETCH(QList<Arrival>, arrivals);
    QFETCH(Act, act);
    QFETCH(QList<Result>, results);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(int, sent);
    QFETCH(QStringList, lines);

    PlayedBoardFixture f;
    f.link->SetTxTrace(1);
    f.link->SetAckWaitMs(kShortWaitMs);
    QList<LinkReply*> replies;
    QList<Result> got;
    QList<QByteArray> gotFrames;
    for (const Req& r : requests) {
        LinkReply* reply = f.link->Request(RequestOf(r));
        connect(reply, &LinkReply::finished, this, [&, reply](Result result) {
            QCOMPARE(reply->What(), result);
            got << result;
            gotFrames << reply->Frame();
        });
        replies << reply;
    }
    QVERIFY(f.link->IsBusy());
    for (const Arrival& a : arrivals)
        f.ReplyLater(a.frame, a.ms);
    if (act == Act::Abort)
        QTimer::singleShot(50, f.link.get(), [&] { f.link->AbortWaits(); });
    if (act == Act::HangUp)
        QTimer::singleShot(50, f.link.get(), [&] {
            qobject_cast<MemoryTransport*>(LinkTestAccess::TransportOf(*f.link))->HangUp();
        });
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), requests.size(), 5000);
    QCOMPARE(got, results);  // in queue order, each once
    for (int k = 0; k < frames.size(); ++k) {  // the decoder's copy: the frame, then zeros
        QCOMPARE(gotFrames[k].left(frames[k].size()), frames[k]);
        QCOMPARE(gotFrames[k].isEmpty(), frames[k].isEmpty());
    }
    QVERIFY(!f.link->IsBusy());
    QTest::qWait(arrivals.isEmpty() ? 0 : 100);
    QCOMPARE(f.board.Requests().size(), sent);
    QCOMPARE(AnswerLines(f.memo.lines), lines);
    QCOMPARE(f.link->AnswersOwed(), 0);
}

void TestReplies::queueKeepsOneRequestOnTheWire()
{
    // The board model answers each request 80 ms after it came: were two requests on
    // the wire at once, the second would arrive before the first one's answer.
    MemoryLinkFixture f;
    f.board.AnswerDelayMs = 80;
    const QByteArray rom = Hex("02 00 45 01 90 03 DB 0D");
    const QByteArray model = Hex("02 00 45 01 93 03 DE 0D");
    const QList<QByteArray> frames{rom, model, rom};
    QList<LinkReply*> replies;
    QStringList order;
    for (const QByteArray& frame : frames) {
        LinkRequest request;
        request.Frame = frame;
        request.Expected = AnswerMatch::Of(frame.mid(4, 1));
        LinkReply* reply = f.link->Request(request);
        const int index = int(replies.size());
        connect(reply, &LinkReply::finished, this, [&order, index] { order << QStringLiteral("reply %1").arg(index); });
        replies << reply;
    }
    connect(&f.board, &MemoryBoard::requestReceived, this,
            [&order](const QByteArray&) { order << QStringLiteral("request"); });
    QTRY_COMPARE(order.size(), 6);
    QCOMPARE(order, (QStringList{"request", "reply 0", "request", "reply 1", "request", "reply 2"}));
    QCOMPARE(f.board.Requests(), frames);
}

void TestReplies::queueAndSynchronousWaitsTakeTurns()
{
    MemoryLinkFixture f;
    f.board.AnswerDelayMs = 50;
    const QByteArray rom = Hex("02 00 45 01 90 03 DB 0D");
    const QByteArray model = Hex("02 00 45 01 93 03 DE 0D");
    QSignalSpy busy(f.link.get(), &BoardLink::busyChanged);

    // A queued request makes the link busy: a synchronous send is refused meanwhile.
    LinkRequest request;
    request.Frame = rom;
    QSignalSpy done(f.link->Request(request), &LinkReply::finished);
    QCOMPARE(f.link->SendFrame(model), 0);
    QVERIFY(f.memo.lines.value(0).startsWith(QStringLiteral("NG: busy")));
    QVERIFY(done.wait(2000));
    QCOMPARE(done.first().first().value<Result>(), Result::Answer);
    QVERIFY(!f.link->IsBusy());
    QCOMPARE(busy.count(), 2);

    // A request handed over while a synchronous wait runs goes out after it.
    f.link->SendFrame(model);
    QList<Result> queued;
    QTimer::singleShot(10, f.link.get(), [&] {
        connect(f.link->Request(request), &LinkReply::finished, this, [&queued](Result r) { queued << r; });
    });
    QVERIFY(f.link->WaitAck());
    QCOMPARE(f.link->R(4), uint8_t(0x93));  // the model name: the wait's own answer
    QTRY_COMPARE(queued, QList<Result>{Result::Answer});
    QCOMPARE(f.board.Requests(), (QList<QByteArray>{rom, model, rom}));
}

void TestReplies::lateSecretAnswerOfAQueuedRequestStaysRedacted()
{
    // The password read runs out; its answer comes during the next request's pause for
    // owed answers and is shown as a byte count only; the next answer ends redaction.
    PlayedBoardFixture f;
    f.link->SetTraces(1, 1);
    f.link->SetAckWaitMs(kShortWaitMs);
    LinkRequest passwordRead;
    passwordRead.Frame = MakeFrame(0, 0x45, {0x03, 0x03});
    passwordRead.Expected = AnswerMatch::Of(Hex("03 03"));
    passwordRead.Secret = true;
    const QByteArray password = MakeFrame(0, 0x30, {0x03, 0x03, 's', 'e', 'c', 'r', 'e', 't'});
    QSignalSpy first(f.link->Request(passwordRead), &LinkReply::finished);
    QSignalSpy second(f.link->Request(RequestOf({kThroughWrite})), &LinkReply::finished);
    QTRY_VERIFY(f.link->RxRedacted());  // from the send on
    f.ReplyLater(password, kShortWaitMs + 50);
    f.ReplyLater(kThroughAck, kShortWaitMs + 150);
    QVERIFY(second.wait(2000));
    QCOMPARE(first.first().first().value<Result>(), Result::TimedOut);
    QCOMPARE(second.first().first().value<Result>(), Result::Answer);
    QVERIFY(!f.link->RxRedacted());
    const QString joined = f.memo.lines.join(QLatin1Char('\n'));
    QVERIFY2(!joined.contains(QLatin1String("73 65 63")) && !joined.contains(QLatin1String("secret")), qPrintable(joined));
    QVERIFY(f.memo.lines.contains(QStringLiteral("RX:(%1 bytes)").arg(password.size())));
}

QTEST_MAIN(TestReplies)
#include "tst_replies.moc"
