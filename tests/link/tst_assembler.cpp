// The receive ring and frame assembler, fed through the same path the serial and
// socket receive events use (StoreReceived), and run as the 50 ms tick runs it.
#include "connect/linkboxes.h"
#include "frame/bytetext.h"
#include "frame/frameassembler.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"
#include "support/linktestaccess.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QtTest>
#include <functional>

namespace {
// A link without transport: nothing is opened, the tick still assembles. Its errors
// show as the window's boxes.
struct Bench {
    Bench() { ShowLinkErrorBoxes(link); }

    RecordingPrompt prompt;
    StringListMemo memo;
    BoardLink link{[] {
                       LinkConfig c;
                       c.TransportKind = TransportNone;
                       return c;
                   }(),
                   &memo};
    QSignalSpy decoded{&link, &BoardLink::frameDecoded};

    void feed(const QByteArray& bytes) { link.StoreReceived(bytes.constData(), int(bytes.size())); }
    void run() { link.AssembleFrames(); }
    QByteArray response(int n) const { return QByteArray(reinterpret_cast<const char*>(link.Response()), n); }
};

const QByteArray kVersionAck = MakeFrame(0, 0x30, {0x90, '1', '.', '0', '.', '3'});
const QByteArray kNack = MakeFrame(0, 0x31, {0x44});
const QByteArray kPlainAck = Hex("02 00 30 00 03 35 0D");
// A password read (GET_PARAM_CMD, item 03): only an ACK echoing 03 03 answers it.
const QByteArray kPasswordRead = Hex("02 00 45 02 03 03 03 52 0D");
const AnswerMatch kPasswordAnswer = AnswerMatch::Of(Hex("03 03"));
}  // namespace

class TestAssembler : public QObject {
    Q_OBJECT
private slots:
    void splitAtEveryOffset_data();
    void splitAtEveryOffset();
    void garbageAndBackToBackFrames();
    void lenByteOfTwoIsNotAFrameStart();
    void badSumReportsBoxAndLine_data();
    void badSumReportsBoxAndLine();
    void missingCrDropsFrameAndNextByte();
    void idleRunsDropHalfFrame_data();
    void idleRunsDropHalfFrame();
    void ringWrapsExactlyAtTheEnd();
    void overrunNeverOverwritesUnreadBytes();
    void rxTraceLineAndRedaction();
    void nextRequestDiscardsWhatASecretExchangeLeft();
    void oneSumBoxAtATime();
    void runFeedMatchesByteFeed_data();
    void runFeedMatchesByteFeed();
};

void TestAssembler::splitAtEveryOffset_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("code");
    QTest::newRow("version ack") << kVersionAck << 2;
    QTest::newRow("nack") << kNack << 6;
    QTest::newRow("plain ack") << kPlainAck << 2;
}

void TestAssembler::splitAtEveryOffset()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, code);
    for (int cut = 1; cut < frame.size(); ++cut) {
        Bench b;
        b.feed(frame.left(cut));
        b.run();
        QCOMPARE(b.decoded.count(), 0);
        b.run();  // an idle tick between the pieces changes nothing
        b.feed(frame.mid(cut));
        b.run();
        QCOMPARE(b.decoded.count(), 1);
        QCOMPARE(b.link.ResponseCode(), code);
        QCOMPARE(b.response(int(frame.size())), frame);
    }
}

void TestAssembler::garbageAndBackToBackFrames()
{
    Bench b;
    b.feed(Hex("FF 00 41 0D 03") + kNack + kVersionAck);
    b.run();
    QCOMPARE(b.decoded.count(), 2);  // both in one run, in order: the ACK came last
    QCOMPARE(b.link.ResponseCode(), 2);
    QCOMPARE(b.response(int(kVersionAck.size())), kVersionAck);
    QVERIFY(b.prompt.boxes.isEmpty());
}

void TestAssembler::lenByteOfTwoIsNotAFrameStart()
{
    Bench b;
    const QByteArray f = MakeFrame(0, 0x30, {0x02, 0x02});  // LEN 2 and STX-valued data
    b.feed(f);
    b.run();
    QCOMPARE(b.decoded.count(), 1);
    QCOMPARE(b.response(int(f.size())), f);
}

void TestAssembler::badSumReportsBoxAndLine_data()
{
    QTest::addColumn<int>("txInfo");
    QTest::newRow("debug on") << 1;
    QTest::newRow("debug off: box only") << 0;
}

void TestAssembler::badSumReportsBoxAndLine()
{
    QFETCH(int, txInfo);
    Bench b;
    b.link.SetTxTrace(txInfo);
    QByteArray bad = kPlainAck;
    bad[5] = char(0x36);
    b.feed(bad + kPlainAck);
    b.run();
    QCOMPARE(b.decoded.count(), 1);  // hunting resumes with the next byte
    QCOMPARE(b.prompt.boxes.size(), 1);
    QCOMPARE(b.prompt.boxes[0].kind, UserPrompt::Kind::Confirmation);
    QCOMPARE(b.prompt.boxes[0].buttons, UserPrompt::Buttons::Yes);
    QCOMPARE(b.prompt.boxes[0].text, QStringLiteral("SUM EEROR: 02 00 30 00 03 36 "));
    QCOMPARE(b.memo.lines, txInfo ? QStringList{QStringLiteral("SUM EEROR")} : QStringList{});

    Bench noEtx;  // ETX out of place is the same error
    noEtx.feed(MakeFrame(0, 0x30, {}).replace(4, 1, QByteArray(1, char(0x04))));
    noEtx.run();
    QCOMPARE(noEtx.prompt.boxes.size(), 1);
    QCOMPARE(noEtx.decoded.count(), 0);
}

void TestAssembler::missingCrDropsFrameAndNextByte()
{
    Bench b;
    QByteArray noCr = kPlainAck;
    noCr[6] = char(0x0A);
    b.feed(noCr + kVersionAck + kNack);
    b.run();
    // The version ACK loses its STX with the broken frame; the NACK after it is read.
    QCOMPARE(b.decoded.count(), 1);
    QCOMPARE(b.link.ResponseCode(), 6);
    QVERIFY(b.prompt.boxes.isEmpty());
}

void TestAssembler::idleRunsDropHalfFrame_data()
{
    QTest::addColumn<int>("idleRuns");
    QTest::addColumn<bool>("kept");
    QTest::newRow("100 idle runs keep the frame") << 100 << true;
    QTest::newRow("the 101st drops it") << 101 << false;
}

void TestAssembler::idleRunsDropHalfFrame()
{
    QFETCH(int, idleRuns);
    QFETCH(bool, kept);
    Bench b;
    b.feed(kVersionAck.left(5));
    b.run();
    for (int k = 0; k < idleRuns; ++k)
        b.run();
    b.feed(kVersionAck.mid(5));
    b.run();
    QCOMPARE(b.decoded.count(), kept ? 1 : 0);

    // A byte before the limit reloads the countdown.
    Bench c;
    c.feed(kVersionAck.left(4));
    c.run();
    for (int k = 0; k < 90; ++k)
        c.run();
    c.feed(kVersionAck.mid(4, 1));
    c.run();
    for (int k = 0; k < 100; ++k)
        c.run();
    c.feed(kVersionAck.mid(5));
    c.run();
    QCOMPARE(c.decoded.count(), 1);
}

void TestAssembler::ringWrapsExactlyAtTheEnd()
{
    Bench b;
    const int start = BoardLink::RingSize - int(kVersionAck.size());
    LinkTestAccess::WriteIndex(b.link) = LinkTestAccess::ReadIndex(b.link) = start;
    b.feed(kVersionAck);
    QCOMPARE(LinkTestAccess::WriteIndex(b.link), 0);
    b.run();
    QCOMPARE(b.decoded.count(), 1);
    QCOMPARE(LinkTestAccess::ReadIndex(b.link), 0);

    // A frame stored across the end of the ring.
    LinkTestAccess::WriteIndex(b.link) = LinkTestAccess::ReadIndex(b.link) = BoardLink::RingSize - 3;
    b.feed(kNack);
    QCOMPARE(LinkTestAccess::WriteIndex(b.link), int(kNack.size()) - 3);
    b.run();
    QCOMPARE(b.decoded.count(), 2);
    QCOMPARE(b.link.ResponseCode(), 6);
}

void TestAssembler::overrunNeverOverwritesUnreadBytes()
{
    Bench b;
    b.link.SetTxTrace(1);
    b.feed(kVersionAck);
    const QByteArray filler(6000, char(0x55));
    for (int k = 0; k < 4; ++k)
        b.feed(filler);  // 24000 more bytes than the ring can hold
    QCOMPARE(b.link.UnreadBytes(), BoardLink::RingSize - 1);
    QCOMPARE(b.memo.lines.count(QStringLiteral("RX ring overrun: received bytes dropped")), 1);
    b.run();
    QCOMPARE(b.decoded.count(), 1);  // the frame that was there first survived
    QCOMPARE(b.response(int(kVersionAck.size())), kVersionAck);
    QCOMPARE(b.link.UnreadBytes(), 0);
    // After the ring drained, a new episode is reported again.
    for (int k = 0; k < 3; ++k)
        b.feed(filler);
    QCOMPARE(b.memo.lines.count(QStringLiteral("RX ring overrun: received bytes dropped")), 2);
}

void TestAssembler::rxTraceLineAndRedaction()
{
    Bench b;
    b.link.SetTraces(1, 1);
    b.feed(kPlainAck);
    b.run();
    QCOMPARE(b.memo.lines, QStringList{QStringLiteral("RX:02 00 30 00 03 35 0D ")});

    b.memo.lines.clear();
    b.link.SendFrame(kPasswordRead, kPasswordAnswer, true);
    b.feed(kVersionAck);  // not its answer: the redaction stays
    b.run();
    const QString ignored = QStringLiteral("ACK ignored: not the answer to this request (echo 90 31, LEN 6)");
    QCOMPARE(b.memo.lines, (QStringList{ignored, QStringLiteral("RX:(13 bytes)")}));

    // A corrupted frame carrying the secret is not dumped in the SUM box either.
    QByteArray bad = kVersionAck;
    bad[11] = char(bad[11] ^ 0x01);
    b.feed(bad);
    b.run();
    QCOMPARE(b.prompt.Texts(), QStringList{QStringLiteral("SUM EEROR: (12 bytes)")});
}

void TestAssembler::nextRequestDiscardsWhatASecretExchangeLeft()
{
    Bench b;
    b.link.SetTraces(1, 1);
    const QByteArray secret = MakeFrame(0, 0x30, {0x03, 0x03, 'p', 'a', 's', 's', 'w', 'o', 'r', 'd', '-', '4', '2'});
    b.link.SendFrame(kPasswordRead, kPasswordAnswer, true);
    b.feed(secret.left(secret.size() - int(kPlainAck.size())));  // cut off
    b.run();
    b.feed(Hex("02 00 30"));  // a late piece, not assembled yet
    // The password's wait gave up; the next request (answered by an empty ACK) goes out.
    b.link.SendFrame(Hex("02 00 45 01 0A 03 55 0D"), AnswerMatch::Of({}));
    QCOMPARE(b.link.UnreadBytes(), 0);
    b.memo.lines.clear();
    // Without the discard, this answer would complete the stale frame (its CR lands
    // on the stale frame's CR position) and the box would show the secret in hex.
    b.feed(kPlainAck);
    b.run();
    QCOMPARE(b.prompt.Texts(), QStringList{});
    QCOMPARE(b.decoded.count(), 1);
    QCOMPARE(b.response(int(kPlainAck.size())), kPlainAck);
    // The bytes that came before the answer was accepted stay counted only ...
    QCOMPARE(b.memo.lines, QStringList{QStringLiteral("RX:(7 bytes)")});
    QVERIFY(!b.link.RxRedacted());
    // ... and what comes after it is shown again.
    b.memo.lines.clear();
    b.feed(kPlainAck);
    b.run();
    QCOMPARE(b.memo.lines, QStringList{QStringLiteral("RX:02 00 30 00 03 35 0D ")});
}

void TestAssembler::oneSumBoxAtATime()
{
    Bench b;
    LingeringPrompt lingering;  // installed over the bench's recorder
    QByteArray bad = kVersionAck;
    bad[11] = char(bad[11] ^ 0x01);
    lingering.whileOpen = [&] {
        // More bad frames and one good answer arrive and are assembled while the
        // box is open: the answer is decoded, the bad frames open no box.
        b.feed(bad + bad + kPlainAck + bad);
        b.run();
        QCOMPARE(lingering.boxes.size(), 1);
        QCOMPARE(b.decoded.count(), 3);
    };
    QByteArray storm;
    for (int k = 0; k < 50; ++k)
        storm += bad;
    b.feed(kNack + storm + kVersionAck);
    b.run();
    QCOMPARE(lingering.Texts(), QStringList{QStringLiteral("SUM EEROR: ") + LogHexLine(bad.left(12))});
    QCOMPARE(b.memo.lines, QStringList{QStringLiteral("NG: 52 more frames dropped for a bad sum (SUM EEROR)")});
    // Once the box is closed, the next bad frame opens a box again.
    lingering.whileOpen = nullptr;
    b.memo.lines.clear();
    b.feed(bad);
    b.run();
    QCOMPARE(lingering.boxes.size(), 2);
    QVERIFY(b.memo.lines.isEmpty());
}

void TestAssembler::runFeedMatchesByteFeed_data()
{
    // Streams that exercise every rule of the cutter; the link feeds them in runs.
    QTest::addColumn<QByteArray>("stream");
    QByteArray badSum = kVersionAck;
    badSum[badSum.size() - 2] = char(badSum[badSum.size() - 2] ^ 0x01);
    QByteArray noCr = kNack;
    noCr[noCr.size() - 1] = 0x0A;
    QByteArray random;
    uint32_t x = 12345;
    for (int k = 0; k < 3000; ++k) {
        x = x * 1103515245u + 12345u;
        random.append(char((x >> 16) % 4 == 0 ? 0x02 : (x >> 8) & 0xFF));
    }
    QTest::newRow("garbage and frames") << Hex("FF 00 41 0D 03") + kNack + kVersionAck + Hex("41") + kPlainAck;
    QTest::newRow("STX and LEN 2 as data") << MakeFrame(0, 0x30, {0x02, 0x02}) + MakeFrame(0, 0x6C, {0x02, 0x02, 0x02});
    QTest::newRow("bad sum, then good") << badSum + kVersionAck;
    QTest::newRow("missing CR drops the next byte") << noCr + kPlainAck + noCr + Hex("02") + kNack;
    QTest::newRow("LEN 255 cut short") << Hex("02 00 30 FF") + QByteArray(40, 0x41) + kNack;
    QTest::newRow("random bytes, a quarter STX") << random;
}

void TestAssembler::runFeedMatchesByteFeed()
{
    // Whatever the run lengths, feeding runs must give the same events, the same
    // frames and the same end state as feeding the bytes one at a time.
    QFETCH(QByteArray, stream);
    using Event = FrameAssembler::Event;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.constData());
    const int size = int(stream.size());
    auto record = [](const FrameAssembler& a, Event e) {
        return QByteArray::number(int(e)) + ':'
               + (e == Event::GoodFrame || e == Event::BadFrame
                      ? QByteArray(reinterpret_cast<const char*>(a.FrameBuffer), a.FrameLength()).toHex()
                      : QByteArray());
    };
    FrameAssembler byByte;
    QList<QByteArray> expected;
    for (int k = 0; k < size; ++k) {
        const Event e = byByte.Feed(bytes[k]);
        if (e != Event::None)
            expected << record(byByte, e);
    }
    for (int runLength : {1, 2, 3, 7, 13, 64, size}) {
        FrameAssembler byRun;
        QList<QByteArray> seen;
        int pos = 0;
        while (pos < size) {
            const int count = std::min(runLength, size - pos);
            int used = -1;
            const Event e = byRun.Feed(bytes + pos, count, used);
            QVERIFY2(used >= 1 && used <= count, qPrintable(QStringLiteral("run %1: used %2").arg(runLength).arg(used)));
            if (e != Event::None)
                seen << record(byRun, e);
            else
                QCOMPARE(used, count);
            pos += used;
        }
        QCOMPARE(seen, expected);
        QCOMPARE(byRun.InFrame, byByte.InFrame);
        QCOMPARE(byRun.FrameIndex, byByte.FrameIndex);
        QCOMPARE(byRun.FrameEnd, byByte.FrameEnd);
    }
}

QTEST_GUILESS_MAIN(TestAssembler)
#include "tst_assembler.moc"
