// The tag table model on report frames: what counts as a tag and what is ignored,
// counts, times and rates on a test clock, the row cap, greying, pause, CSV.
#include "decode/tagreport.h"
#include "frame/frame.h"
#include "tags/tagmodel.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray Frame(char cmd, const char* dataHex)
{
    return *BuildFrame(0x00, uint8_t(cmd), QByteArray::fromHex(dataHex));
}

QByteArray Uii(const char* uiiHex, const char* tidHex = nullptr)
{
    QByteArray data("\x08", 1);
    const QByteArray uii = QByteArray::fromHex(uiiHex);
    data += char(uii.size()) + uii;
    if (tidHex) {
        const QByteArray tid = QByteArray::fromHex(tidHex);
        data += char(0) + (char(tid.size()) + tid);
    }
    return *BuildFrame(0x00, 'l', data);
}

// 2026-12-16T04:00:00Z
constexpr qint64 T0 = 1797393600000;

}  // namespace

class TestTagModel : public QObject {
    Q_OBJECT

private:
    qint64 m_now = T0;
    void Feed(TagModel& m, const QByteArray& frame, qint64 atMs)
    {
        m_now = atMs;
        QVERIFY(m.AddFrame(frame));
    }
    void Setup(TagModel& m)
    {
        m_now = T0;
        m.SetClock([this] { return m_now; });
    }
    static QVariant Cell(const TagModel& m, int row, int column, int role = Qt::DisplayRole)
    {
        return m.data(m.index(row, column), role);
    }

private slots:
    void reports_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("isTag");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("tid");
        QTest::newRow("uii only") << Frame('l', "0802E200") << true << "uii" << QByteArray("E200") << QByteArray();
        QTest::newRow("uii, data, tid") << Frame('l', "0802E20001AA021122") << true << "uii" << QByteArray("E200") << QByteArray("1122");
        QTest::newRow("uii, empty data, tid") << Frame('l', "0802E20000021122") << true << "uii" << QByteArray("E200") << QByteArray("1122");
        QTest::newRow("uii, data, no tid") << Frame('l', "0802E20001AA") << true << "uii" << QByteArray("E200") << QByteArray();
        QTest::newRow("uid, last byte first") << Frame('I', "000102030405060708") << true << "uid" << QByteArray("0807060504030201") << QByteArray();
        QTest::newRow("other type") << Frame('l', "03A1B2C3") << true << "other" << QByteArray("A1B2C3") << QByteArray();
        QTest::newRow("uii longer than the frame") << Frame('l', "0805E200") << false << "" << QByteArray() << QByteArray();
        QTest::newRow("tid longer than the frame") << Frame('l', "0802E20000041122") << false << "" << QByteArray() << QByteArray();
        QTest::newRow("data longer than the frame") << Frame('l', "0802E20009AA") << false << "" << QByteArray() << QByteArray();
        QTest::newRow("empty uii") << Frame('l', "0800") << false << "" << QByteArray() << QByteArray();
        QTest::newRow("type byte alone") << Frame('l', "03") << false << "" << QByteArray() << QByteArray();
        QTest::newRow("no data") << Frame('l', "") << false << "" << QByteArray() << QByteArray();
        QTest::newRow("debug output") << Frame('l', "090102030405") << false << "" << QByteArray() << QByteArray();
        QTest::newRow("uid of seven bytes") << Frame('I', "0001020304050607") << false << "" << QByteArray() << QByteArray();
        QTest::newRow("ack") << Frame('0', "0802E200") << false << "" << QByteArray() << QByteArray();
        QByteArray badSum = Frame('l', "0802E200");
        badSum[badSum.size() - 2] = char(badSum[badSum.size() - 2] + 1);
        QTest::newRow("bad sum") << badSum << false << "" << QByteArray() << QByteArray();
        QTest::newRow("cut short") << Frame('l', "0802E200").chopped(1) << false << "" << QByteArray() << QByteArray();
    }
    void reports()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, isTag);
        const std::optional<TagRead> tag = ParseTagReport(frame);
        QCOMPARE(tag.has_value(), isTag);
        TagModel m;
        QCOMPARE(m.AddFrame(frame), isTag);
        m.Publish();
        QCOMPARE(m.rowCount(), isTag ? 1 : 0);
        QCOMPARE(m.ShownTotals().Reads, isTag ? 1 : 0);
        if (!isTag)
            return;
        QFETCH(QString, kind);
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, tid);
        QCOMPARE(TagKindName(tag->Kind), kind);
        QCOMPARE(tag->Id.toHex().toUpper(), id);
        QCOMPARE(tag->Tid.toHex().toUpper(), tid);
        QCOMPARE(Cell(m, 0, TagModel::IdColumn).toString(), QString::fromLatin1(id));
        QCOMPARE(Cell(m, 0, TagModel::TidColumn).toString(), QString::fromLatin1(tid));
    }

    // One row per tag and kind: the same bytes as a UII and as another type's bytes
    // are two tags. Counts, first and last seen, the rate over the last ten seconds.
    void countsTimesAndRates()
    {
        TagModel m;
        Setup(m);
        const QByteArray a = Uii("E2000001");
        Feed(m, a, T0 + 1000);
        Feed(m, Frame('l', "03E2000001"), T0 + 1200);
        Feed(m, a, T0 + 4500);
        Feed(m, Uii("E2000001", "E2801160"), T0 + 12700);  // TID reported on a later read
        m_now = T0 + 13000;
        m.Publish();
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(Cell(m, 0, TagModel::CountColumn).toLongLong(), 3);
        QCOMPARE(Cell(m, 0, TagModel::FirstSeenColumn, TagModel::SortRole).toLongLong(), T0 + 1000);
        QCOMPARE(Cell(m, 0, TagModel::LastSeenColumn, TagModel::SortRole).toLongLong(), T0 + 12700);
        QCOMPARE(Cell(m, 0, TagModel::TidColumn).toString(), QStringLiteral("E2801160"));
        // At 13.0 s the last ten whole seconds are 4 to 13, which cover 9 s so far: the
        // reads at 4.5 s and 12.7 s count, 1.0 s does not.
        QCOMPARE(Cell(m, 0, TagModel::RateColumn, TagModel::SortRole).toDouble(), 2 / 9.0);
        QCOMPARE(Cell(m, 0, TagModel::RateColumn).toString(), QStringLiteral("0.2"));
        QCOMPARE(Cell(m, 1, TagModel::KindColumn).toString(), QStringLiteral("その他 (3)"));
        QCOMPARE(Cell(m, 1, TagModel::RateColumn, TagModel::SortRole).toDouble(), 0.0);
        const TagTotals t = m.ShownTotals();
        QCOMPARE(t.Unique, 2);
        QCOMPARE(t.Reads, 4);
        QCOMPARE(t.ReadsPerSecond, 2 / 9.0);
    }

    void ratesOverTheTimeElapsed_data()
    {
        QTest::addColumn<int>("perSecond");   // reads a second, evenly spaced
        QTest::addColumn<int>("readMs");      // for this long, from 0.3 s on
        QTest::addColumn<int>("quietMs");     // then nothing for this long
        QTest::addColumn<double>("expected");
        QTest::newRow("seen for 2 s at 80/s") << 80 << 2000 << 0 << 80.0;
        QTest::newRow("seen for 30 s at 80/s") << 80 << 30000 << 0 << 80.0;
        QTest::newRow("seen for half a second: at least a second counts") << 40 << 500 << 0 << 20.0;
        QTest::newRow("a single read") << 1 << 1 << 0 << 1.0;
        QTest::newRow("2 s at 50/s, then 3 s quiet") << 50 << 2000 << 3000 << 20.0;
        QTest::newRow("gone for longer than the window") << 50 << 2000 << 12000 << 0.0;
    }

    // The rate of a tag (and the totals' rate, one tag here) is its reads over the time
    // they were counted in, not over ten seconds however long the tag has been there.
    void ratesOverTheTimeElapsed()
    {
        QFETCH(int, perSecond);
        QFETCH(int, readMs);
        QFETCH(int, quietMs);
        QFETCH(double, expected);
        TagModel m;
        Setup(m);
        const qint64 start = T0 + 300;
        const int reads = std::max(1, readMs * perSecond / 1000);
        for (int k = 0; k < reads; ++k)
            Feed(m, Uii("E2000001"), start + qint64(k) * 1000 / perSecond);
        m_now = start + readMs + quietMs;
        m.Publish();
        const double rate = Cell(m, 0, TagModel::RateColumn, TagModel::SortRole).toDouble();
        QVERIFY2(qAbs(rate - expected) < 0.5, qPrintable(QString::number(rate)));
        QCOMPARE(m.ShownTotals().ReadsPerSecond, rate);
    }

    // At the cap a new tag drops the row seen longest ago, however often it was read.
    void rowCapDropsTheOldestUnseen()
    {
        TagModel m;
        Setup(m);
        m.SetMaxRows(2);
        for (int k = 0; k < 5; ++k)
            Feed(m, Uii("AA"), T0 + k);
        Feed(m, Uii("BB"), T0 + 100);
        Feed(m, Uii("CC"), T0 + 200);
        m.Publish();
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(Cell(m, 0, TagModel::IdColumn).toString(), QStringLiteral("BB"));
        QCOMPARE(Cell(m, 1, TagModel::IdColumn).toString(), QStringLiteral("CC"));
        QCOMPARE(m.ShownTotals().DroppedRows, 1);
        QCOMPARE(m.ShownTotals().Reads, 7);
        Feed(m, Uii("AA"), T0 + 300);  // back: a new row, and BB goes
        m.Publish();
        QCOMPARE(Cell(m, 1, TagModel::IdColumn).toString(), QStringLiteral("AA"));
        QCOMPARE(Cell(m, 1, TagModel::CountColumn).toLongLong(), 1);
        QCOMPARE(m.ShownTotals().DroppedRows, 2);
    }

    // A larger table makes room a tenth at a time, the rows seen longest ago.
    void rowCapDropsATenth()
    {
        TagModel m;
        Setup(m);
        m.SetMaxRows(20);
        for (int k = 0; k < 20; ++k)
            Feed(m, Uii(QByteArray::number(0x10 + k, 16).constData()), T0 + k);
        Feed(m, Uii("10"), T0 + 100);  // the first tag, seen again: now the newest
        Feed(m, Uii("AA"), T0 + 200);
        m.Publish();
        QCOMPARE(m.rowCount(), 19);
        QCOMPARE(m.ShownTotals().DroppedRows, 2);
        QStringList ids;
        for (int r = 0; r < m.rowCount(); ++r)
            ids << Cell(m, r, TagModel::IdColumn).toString();
        QVERIFY(ids.contains(QStringLiteral("10")));
        QVERIFY(!ids.contains(QStringLiteral("11")));
        QVERIFY(!ids.contains(QStringLiteral("12")));
        QCOMPARE(ids.last(), QStringLiteral("AA"));
    }

    void greyingByTheChosenTime()
    {
        TagModel m;
        Setup(m);
        m.SetStaleAfterMs(3000);
        Feed(m, Uii("AA"), T0);
        Feed(m, Uii("BB"), T0 + 2500);
        m_now = T0 + 3000;
        m.Publish();
        QCOMPARE(Cell(m, 0, 0, TagModel::StaleRole).toBool(), true);
        QCOMPARE(Cell(m, 1, 0, TagModel::StaleRole).toBool(), false);
        m.SetStaleAfterMs(10000);
        QCOMPARE(Cell(m, 0, 0, TagModel::StaleRole).toBool(), false);
    }

    // Paused, the rows and totals shown stay; the reads are still counted and shown on resume.
    void pauseKeepsCounting()
    {
        TagModel m;
        Setup(m);
        Feed(m, Uii("AA"), T0);
        m.Publish();
        m.SetPaused(true);
        Feed(m, Uii("AA"), T0 + 10);
        Feed(m, Uii("BB"), T0 + 20);
        m.Publish();
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(Cell(m, 0, TagModel::CountColumn).toLongLong(), 1);
        QCOMPARE(m.ShownTotals().Reads, 1);
        QCOMPARE(m.Counted().Reads(), 3);
        // The view hears of the reads counted meanwhile, once per refresh.
        QSignalSpy counted(&m, &TagModel::countedWhilePaused);
        QTRY_COMPARE(counted.count(), 1);
        QTest::qWait(2 * TagModel::UpdateIntervalMs);
        QCOMPARE(counted.count(), 1);
        Feed(m, Uii("BB"), T0 + 30);
        QTRY_COMPARE(counted.count(), 2);
        m.SetPaused(false);
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(Cell(m, 0, TagModel::CountColumn).toLongLong(), 2);
        QCOMPARE(m.ShownTotals().Reads, 4);
    }

    void idleModelDoesNotWake()
    {
        // No tags: no timer. A report starts it; once the table is cleared and shown
        // empty, it stops again.
        TagModel m;
        QVERIFY(!m.IsRefreshing());
        QVERIFY(m.AddFrame(Frame('l', "0802E200")));
        QVERIFY(m.IsRefreshing());
        QTRY_COMPARE(m.rowCount(), 1);
        m.Clear();
        QTRY_VERIFY(!m.IsRefreshing());
        QCOMPARE(m.rowCount(), 0);
    }

    void clearEmptiesEvenWhilePaused()
    {
        TagModel m;
        Setup(m);
        Feed(m, Uii("AA"), T0);
        m.Publish();
        m.SetPaused(true);
        m.Clear();
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.ShownTotals().Reads, 0);
        QVERIFY(m.IsPaused());
    }

    // The view's rows follow the model's signals (a proxy sorting them would otherwise
    // show stale or missing rows).
    void signalsKeepAViewInStep()
    {
        TagModel m;
        Setup(m);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.SetMaxRows(3);
        for (int k = 0; k < 6; ++k) {
            Feed(m, Uii(QByteArray::number(10 + k).constData()), T0 + k);
            if (k % 2)
                m.Publish();
        }
        m.Clear();
    }

    void csv()
    {
        TagModel m;
        Setup(m);
        Feed(m, Uii("E2000001", "E2801160"), T0 + 250);
        Feed(m, Uii("E2000001"), T0 + 1500);
        Feed(m, Frame('I', "00F1E2D3C4B5A69788"), T0 + 2000);
        m_now = T0 + 2000;
        m.Publish();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(m.WriteCsv(buffer));
        QCOMPARE(buffer.data(),
                 QByteArray("kind,type,id,tid,count,firstSeen,lastSeen,readsPerSecond\r\n"
                            "uii,8,E2000001,E2801160,2,2026-12-16T04:00:00.250Z,2026-12-16T04:00:01.500Z,1.1\r\n"
                            "uid,0,8897A6B5C4D3E2F1,,1,2026-12-16T04:00:02.000Z,2026-12-16T04:00:02.000Z,1.0\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTagModel)
#include "tst_tagmodel.moc"
