// quenbo-cli monitor --tags against quenbo-sim's tag population on a pseudo-terminal:
// the reads per tag the command line counts are the reads the simulator sent, whether
// it ends by --seconds or by SIGTERM; its JSON lines and end object, and its table.
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString SimPath() { return qEnvironmentVariable("QUENBO_SIM"); }
QString CliPath() { return qEnvironmentVariable("QUENBO_CLI"); }

// Every tag has left 0.6 s after the tool's first request, well inside the shortest
// run (--seconds 1): both ends of the run are quiet, so what was sent is exactly what
// could be counted.
const QByteArray Population = R"({
  "random": {"count": 20, "rate": 20, "seed": 4, "leave": 0.6},
  "tags": [{"uii": "E2801160AA01", "tid": "E2003412DEADBEEF", "rate": 40, "leave": 0.6},
           {"uii": "E2801160AA02", "rate": 10, "enter": 0.25, "leave": 0.5},
           {"uid": "E004015012345678", "rate": 16, "leave": 0.6}]
})";

struct Sent {
    qint64 reads = 0;
    QMap<QString, qint64> counts;  // "kind id" -> reads
};

}  // namespace

class TestTagMonitor : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_sim;

    bool StartSim()
    {
        QFile file(m_dir.filePath(QStringLiteral("population.json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(Population) != Population.size())
            return false;
        file.close();
        m_sim.start(SimPath(), {"--pty", m_dir.filePath(QStringLiteral("tty")), "--tag-file", file.fileName(), "--tag-counts",
                                m_dir.filePath(QStringLiteral("sent.json"))});
        return m_sim.waitForStarted(3000) && m_sim.waitForReadyRead(5000) && m_sim.readLine().startsWith("READY");
    }
    Sent FinishSim()
    {
        m_sim.terminate();
        m_sim.waitForFinished(5000);
        QFile file(m_dir.filePath(QStringLiteral("sent.json")));
        Sent sent;
        if (!file.open(QIODevice::ReadOnly))
            return sent;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        sent.reads = o.value(QStringLiteral("reads")).toInteger();
        for (const QJsonValue& t : o.value(QStringLiteral("tags")).toArray())
            sent.counts.insert(t[QStringLiteral("kind")].toString() + QLatin1Char(' ') + t[QStringLiteral("id")].toString(),
                               t[QStringLiteral("count")].toInteger());
        return sent;
    }

private slots:
    void init()
    {
        if (SimPath().isEmpty() || CliPath().isEmpty())
            QSKIP("QUENBO_SIM / QUENBO_CLI are not set (run through ctest)");
        QUENBO_REQUIRE_PTY();
        QVERIFY(m_dir.isValid());
    }
    void cleanup()
    {
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.kill();
            m_sim.waitForFinished(2000);
        }
    }

    // Every tag's count in the end object and in the running lines is what the
    // simulator sent; ended by SIGTERM, the end object is still written.
    void jsonCountsMatchWhatWasSent_data()
    {
        QTest::addColumn<bool>("bySigterm");
        QTest::newRow("--seconds") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void jsonCountsMatchWhatWasSent()
    {
        QFETCH(bool, bySigterm);
        QVERIFY(StartSim());
        QProcess cli;
        QStringList args{"monitor", "--tags", "--json", "--port", m_dir.filePath(QStringLiteral("tty"))};
        if (!bySigterm)
            args << "--seconds" << "1";
        cli.start(CliPath(), args);
        QVERIFY(cli.waitForStarted(3000));
        if (bySigterm) {
            QTest::qWait(1200);  // the run the end object reports lasts at least a second
            cli.terminate();
        }
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 0);
        const Sent sent = FinishSim();
        QCOMPARE(sent.counts.size(), 23);
        QVERIFY(sent.reads > 200);

        const QList<QByteArray> lines = cli.readAllStandardOutput().trimmed().split('\n');
        QMap<QString, qint64> running;
        for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
            const QJsonObject read = QJsonDocument::fromJson(line).object();
            QVERIFY2(read.value(QStringLiteral("time")).toString().endsWith(QLatin1Char('Z')), line.constData());
            ++running[read[QStringLiteral("kind")].toString() + QLatin1Char(' ') + read[QStringLiteral("id")].toString()];
        }
        QCOMPARE(running, sent.counts);

        const QJsonObject end = QJsonDocument::fromJson(lines.last()).object();
        QCOMPARE(end.value(QStringLiteral("reads")).toInteger(), sent.reads);
        QCOMPARE(end.value(QStringLiteral("unique")).toInt(), 23);
        QVERIFY(end.value(QStringLiteral("seconds")).toDouble() >= 1.0);
        QMap<QString, qint64> counted;
        for (const QJsonValue& t : end.value(QStringLiteral("tags")).toArray()) {
            const QString key = t[QStringLiteral("kind")].toString() + QLatin1Char(' ') + t[QStringLiteral("id")].toString();
            counted.insert(key, t[QStringLiteral("count")].toInteger());
            QVERIFY(t[QStringLiteral("firstSeen")].toString() <= t[QStringLiteral("lastSeen")].toString());
            if (key == QLatin1String("uii E2801160AA01"))
                QCOMPARE(t[QStringLiteral("tid")].toString(), QStringLiteral("E2003412DEADBEEF"));
            if (key == QLatin1String("uid E004015012345678"))
                QVERIFY(t[QStringLiteral("tid")].isNull());
        }
        QCOMPARE(counted, sent.counts);
    }

    // Without --json: one row per tag with its count, then the totals.
    void table()
    {
        QVERIFY(StartSim());
        QProcess cli;
        cli.start(CliPath(), {"monitor", "--tags", "--seconds", "1", "--port", m_dir.filePath(QStringLiteral("tty"))});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 0);
        const Sent sent = FinishSim();
        const QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 1 + 23 + 1);
        QVERIFY(lines.first().startsWith(QLatin1String("KIND   ID")));
        for (const QString& row : lines.mid(1, 23)) {
            const QStringList cells = row.simplified().split(QLatin1Char(' '));
            // kind, id, [tid], count, first, last
            QCOMPARE(cells.at(cells.size() - 3).toLongLong(), sent.counts.value(cells[0] + QLatin1Char(' ') + cells[1], -1));
        }
        QVERIFY2(lines.last().startsWith(QStringLiteral("%1 reads, 23 unique tags in ").arg(sent.reads)), qPrintable(lines.last()));
    }
};

QTEST_GUILESS_MAIN(TestTagMonitor)
#include "tst_tagmonitor.moc"
