/*
 * Builds frames from separate address, command and data columns and compares each with the
 * complete frame written out in its row, so BuildFrame has to supply STX, LEN, ETX, SUM and CR
 * itself.
 */
#include "link/frame.h"
#include "support/testsupport.h"
#include <QtTest>

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void goldenFrames_data();
    void goldenFrames();
};

void TestFrame::goldenFrames_data()
{
    QTest::addColumn<int>("adr");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("rom version") << 0 << 0x45 << Hex("90") << Hex("02 00 45 01 90 03 DB 0D");
    QTest::newRow("set mode 0") << 0 << 0x45 << Hex("01 00 00") << Hex("02 00 45 03 01 00 00 03 4E 0D");
    // Without data LEN is 00, and SUM is 02 + 30 + 03 = 35.
    QTest::newRow("ack") << 0 << 0x30 << QByteArray() << Hex("02 00 30 00 03 35 0D");
}

void TestFrame::goldenFrames()
{
    QFETCH(int, adr);
    QFETCH(int, cmd);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    const auto f = BuildFrame(uint8_t(adr), uint8_t(cmd), data);
    QVERIFY(f.has_value());
    QCOMPARE(f->toHex(' ').toUpper(), expected.toHex(' ').toUpper());
    QVERIFY(IsCompleteFrame(*f));
}

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
