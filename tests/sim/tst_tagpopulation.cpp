// The simulator's tag population: when each tag is read, entering and leaving, the
// report frames, the population file, and the counts of what was sent.
#include "frame/frame.h"
#include "sim/tagpopulation.h"

#include <QtTest>

using sim::PopulationTag;
using sim::TagPopulation;

namespace {

PopulationTag Uii(const char* hex, double rate, double enter = 0, double leave = -1)
{
    PopulationTag t;
    t.Id = QByteArray::fromHex(hex);
    t.Rate = rate;
    t.EnterSeconds = enter;
    t.LeaveSeconds = leave;
    return t;
}

int Taken(TagPopulation& p, qint64 ms) { return int(p.TakeDue(ms, 0).size()); }

}  // namespace

class TestTagPopulation : public QObject {
    Q_OBJECT

private slots:
    // Tag 0 is read at enter + k / rate (no phase shift); the read at leave is not made.
    void schedule()
    {
        TagPopulation p;
        p.Add(Uii("E201", 2, 0, 1.0));
        p.Add(Uii("E202", 10, 2.0));
        QCOMPARE(Taken(p, 0), 1);     // E201 at 0 s
        QCOMPARE(Taken(p, 499), 0);
        QCOMPARE(Taken(p, 500), 1);   // E201 at 0.5 s
        QCOMPARE(Taken(p, 1999), 0);  // E201 left at 1 s, E202 not in yet
        QCOMPARE(Taken(p, 3000), 10); // E202: ten a second from 2 s on
        QCOMPARE(p.SentCount(0), 2);
        QCOMPARE(p.SentCount(1), 10);
        QCOMPARE(Taken(p, 3000), 0);  // taken once
    }

    // A population at one rate is spread over each second rather than read in one burst.
    void equalRatesAreSpread()
    {
        TagPopulation p;
        p.AddRandom(100, 1, true, 7);
        int first = Taken(p, 0);
        QVERIFY2(first < 5, qPrintable(QString::number(first)));
        QCOMPARE(first + Taken(p, 999), 100);
    }

    void reportFrames()
    {
        TagPopulation p;
        PopulationTag withTid = Uii("E2801160AA01", 1);
        withTid.Tid = QByteArray::fromHex("E2003412");
        p.Add(withTid);
        PopulationTag uid;
        uid.TagKind = PopulationTag::Kind::Uid;
        uid.Id = QByteArray::fromHex("E004015012345678");
        p.Add(uid);
        p.Add(Uii("E2AB", 1));
        const QList<TagPopulation::Read> reads = p.TakeDue(999, 5);
        QCOMPARE(reads.size(), 3);
        // Type 8: UII, an empty data field, the TID.
        QCOMPARE(reads[0].Frame, *BuildFrame(5, 'l', QByteArray::fromHex("0806E2801160AA010004E2003412")));
        QCOMPARE(reads[1].Frame, *BuildFrame(5, 'I', QByteArray::fromHex("0078563412500104E0")));
        QCOMPARE(reads[2].Frame, *BuildFrame(5, 'l', QByteArray::fromHex("0802E2AB")));
    }

    void randomTags()
    {
        TagPopulation a, b;
        a.AddRandom(500, 2, true, 3);
        b.AddRandom(500, 2, true, 3);
        QSet<QByteArray> ids;
        for (size_t k = 0; k < a.Tags().size(); ++k) {
            QCOMPARE(a.Tags()[k].Id, b.Tags()[k].Id);
            QCOMPARE(a.Tags()[k].Id.size(), 12);
            QCOMPARE(a.Tags()[k].Tid.size(), 8);
            ids.insert(a.Tags()[k].Id);
        }
        QCOMPARE(ids.size(), 500);
    }

    void file()
    {
        TagPopulation p;
        QString why;
        QVERIFY2(p.AddFromJson(R"({"random": {"count": 3, "rate": 4, "tid": false, "enter": 2, "leave": 3},
                                   "tags": [{"uii": "E2801160AA01", "tid": "E2003412", "rate": 5, "enter": 1, "leave": 10},
                                            {"uid": "E004015012345678"}]})",
                               why),
                 qPrintable(why));
        QCOMPARE(int(p.Tags().size()), 5);
        QCOMPARE(p.Tags()[0].Rate, 5.0);
        QCOMPARE(p.Tags()[0].LeaveSeconds, 10.0);
        QCOMPARE(p.Tags()[1].TagKind, PopulationTag::Kind::Uid);
        QCOMPARE(p.Tags()[1].Rate, 1.0);
        QCOMPARE(p.Tags()[4].Rate, 4.0);
        QCOMPARE(p.Tags()[4].EnterSeconds, 2.0);
        QCOMPARE(p.Tags()[4].LeaveSeconds, 3.0);
        QVERIFY(p.Tags()[4].Tid.isEmpty());
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("why");
        QTest::newRow("not json") << QByteArray("{") << "";
        QTest::newRow("odd hex") << QByteArray(R"({"tags": [{"uii": "E28"}]})") << "tag 1: \"uii\": expected hex bytes";
        QTest::newRow("no uii") << QByteArray(R"({"tags": [{"rate": 2}]})") << "tag 1: \"uii\": expected 1 to 64";
        QTest::newRow("short uid") << QByteArray(R"({"tags": [{"uid": "E004"}]})") << "tag 1: \"uid\": expected 8 bytes";
        QTest::newRow("zero rate") << QByteArray(R"({"tags": [{"uii": "E2", "rate": 0}]})") << "tag 1: \"rate\"";
        QTest::newRow("leaves before entering") << QByteArray(R"({"tags": [{"uii": "E2", "enter": 5, "leave": 2}]})")
                                                << "tag 1: \"leave\" must be after";
        QTest::newRow("negative count") << QByteArray(R"({"random": {"count": -1}})") << "random: ";
    }
    void badFiles()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, why);
        TagPopulation p;
        QString got;
        QVERIFY(!p.AddFromJson(json, got));
        QVERIFY2(got.startsWith(why) && !got.isEmpty(), qPrintable(got));
        QVERIFY(p.IsEmpty());
    }

    // A read no tool received is lost and not counted as sent.
    void unsentReadsAreNotCounted()
    {
        TagPopulation p;
        p.Add(Uii("E201", 1));
        const auto reads = p.TakeDue(2500, 0);
        QCOMPARE(reads.size(), 3);
        p.Unsend(reads.first().Tag);
        QCOMPARE(p.SentCount(0), 2);
        QCOMPARE(p.SentJson().value(QStringLiteral("reads")).toInteger(), 2);
        QCOMPARE(Taken(p, 2500), 0);  // lost, not made again
    }
};

QTEST_GUILESS_MAIN(TestTagPopulation)
#include "tst_tagpopulation.moc"
