// The link object's own reader/writer requests, against a reader/writer played by
// the test on the in-memory pair.
#include "support/memoryboard.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// The answer time of the reads that run out (the link's own is 2000 ms).
constexpr int ShortWaitMs = 200;
}  // namespace

class TestRwLink : public QObject {
    Q_OBJECT
private slots:
    void operationModeAnswered();
    void operationModeNackOrSilence_data();
    void operationModeNackOrSilence();
    void requestsTraceOnlyWithDebug();
};

void TestRwLink::operationModeAnswered()
{
    PlayedBoardFixture f;
    f.link->SetTxTrace(1);
    f.ReplyLater(MakeFrame(0, 0x30, {0x00, 0x11, 0x22, 0x33}), 100);
    uint8_t m1 = 0, m2 = 0, m3 = 0;
    QVERIFY(f.link->ReadOperationMode(m1, m2, m3));
    QCOMPARE(f.Sent(), Hex("02 00 4F 01 00 03 55 0D"));
    QCOMPARE(m1, uint8_t(0x11));
    QCOMPARE(m2, uint8_t(0x22));
    QCOMPARE(m3, uint8_t(0x33));
    QCOMPARE(f.memo.lines, (QStringList{"DousaModeSet: ", "02 00 4F 01 00 03 55 0D ", "DousaModeSet_CMD受信"}));
    QCOMPARE(f.link->LastRwCommand(), uint8_t('O'));
}

void TestRwLink::operationModeNackOrSilence_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("tail");
    QTest::newRow("nack only: time-out") << MakeFrame(0, 0x31, {0x44})
                                         << QStringList{"不正なコマンド", "レスポンス待ち　タイムオーバー"};
    QTest::newRow("silence") << QByteArray() << QStringList{"レスポンス待ち　タイムオーバー"};
}

void TestRwLink::operationModeNackOrSilence()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, tail);
    PlayedBoardFixture f;
    f.link->SetTxTrace(1);
    if (!reply.isEmpty())
        f.ReplyLater(reply, 100);
    uint8_t m1 = 7, m2 = 7, m3 = 7;
    f.link->SetAckWaitMs(ShortWaitMs);
    QElapsedTimer t;
    t.start();
    QVERIFY(!f.link->ReadOperationMode(m1, m2, m3));
    QVERIFY(t.elapsed() >= ShortWaitMs - 1);  // whole-millisecond tick: up to 1 ms earlier by this clock
    QCOMPARE(m1 + m2 + m3, 21);  // outputs unchanged
    QCOMPARE(f.memo.lines.mid(2), tail);
}

void TestRwLink::requestsTraceOnlyWithDebug()
{
    // The pause the link gives an answer still owed, short: only that it is given up
    // counts here.
    LinkOptions options;
    options.Times.LateAnswerMs = 50;
    PlayedBoardFixture f(options);
    f.link->SendBuzzer(0x01, 0x00);
    QCOMPARE(f.link->LastRwCommand(), uint8_t(0));  // the buzzer is not a control request
    QCOMPARE(f.Sent(), Hex("02 00 42 02 01 00 03 4A 0D"));
    f.link->RequestModelName();
    QCOMPARE(f.Sent(), Hex("02 00 4F 01 93 03 E8 0D"));
    QVERIFY(f.memo.lines.isEmpty());
    QCOMPARE(f.link->LastRwCommand(), uint8_t('O'));

    f.link->SetTxTrace(1);
    f.link->RequestRomVersion();
    QCOMPARE(f.Sent(), Hex("02 00 4F 02 90 00 03 E6 0D"));
    // The model name's answer is still owed: the link gives it its pause, then up.
    QCOMPARE(f.memo.lines, (QStringList{"ＲＯＭのバージョン情報", "02 00 4F 02 90 00 03 E6 0D ",
                                        "1 earlier answer(s) did not come; given up"}));
}

QTEST_GUILESS_MAIN(TestRwLink)
#include "tst_rwlink.moc"
