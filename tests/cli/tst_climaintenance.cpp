// The maintenance commands against quenbo-sim: the mode word, the system mode and a
// restart that waits until the board answers again (or says it did not), each with
// its JSON object.
#include "cli/clitestsupport.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace clitest;

class TestCliMaintenance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void maintenanceCommands();
    void restartWaitsForTheBoard_data();
    void restartWaitsForTheBoard();
};

void TestCliMaintenance::initTestCase()
{
    QUENBO_REQUIRE_CLI_AND_SIM();
}

void TestCliMaintenance::maintenanceCommands()
{
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    const QStringList c = sim->Connection();
    const CliRun set = RunCli(QStringList{"mode", "set", "0x0004", "--json"} + c);
    QCOMPARE(set.exit, 0);
    QVERIFY2(DocumentMismatch(set.out, QStringLiteral("mode")).isEmpty(),
             qPrintable(DocumentMismatch(set.out, QStringLiteral("mode"))));
    QCOMPARE(QJsonDocument::fromJson(set.out.toUtf8()).object().value("written").toBool(), true);
    // The restart waits for the board: the next command finds it without a pause.
    const CliRun restart = RunCli(QStringList{"restart", "--json"} + c);
    QCOMPARE(restart.exit, 0);
    QVERIFY2(DocumentMismatch(restart.out, QStringLiteral("restart")).isEmpty(),
             qPrintable(DocumentMismatch(restart.out, QStringLiteral("restart"))));
    const CliRun get = RunCli(QStringList{"mode", "get"} + c);
    QCOMPARE(get.exit, 0);
    QCOMPARE(get.out.trimmed(), QStringLiteral("0x0004"));
    const CliRun getJson = RunCli(QStringList{"mode", "get", "--json"} + c);
    QVERIFY2(DocumentMismatch(getJson.out, QStringLiteral("mode")).isEmpty(),
             qPrintable(DocumentMismatch(getJson.out, QStringLiteral("mode"))));
    QCOMPARE(QJsonDocument::fromJson(getJson.out.toUtf8()).object().value("interface").toString(), QStringLiteral("lan"));
    const CliRun system = RunCli(QStringList{"system-mode", "test", "--json"} + c);
    QCOMPARE(system.exit, 0);
    QVERIFY2(DocumentMismatch(system.out, QStringLiteral("system-mode")).isEmpty(),
             qPrintable(DocumentMismatch(system.out, QStringLiteral("system-mode"))));
    const QList<QByteArray> frames = sim->Finish();
    QVERIFY(HasWrite(frames, SET_MODE_CMD));
    QVERIFY(HasWrite(frames, RESTART_CMD));
    QVERIFY(HasWrite(frames, SYSTEM_MODE_CMD, SYSMODE_TEST));
}

void TestCliMaintenance::restartWaitsForTheBoard_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exit");
    QTest::addColumn<int>("minMs");     // the command took at least this long
    QTest::addColumn<int>("maxMs");     // and at most this long
    QTest::addColumn<bool>("backNext");  // the next command finds the board at once
    QTest::addColumn<QString>("error");  // the error line, "" none
    // The restart waits 500 ms before its first poll: 800 ms of silence meets polls.
    QTest::newRow("silent a while, then back")
        << QStringList{"--restart-silence", "800"} << QStringList{} << 0 << 800 << 6000 << true << "";
    QTest::newRow("not back in time")
        << QStringList{"--restart-silence", "3000"} << QStringList{"--restart-timeout", "700"} << 1 << 700 << 2500
        << false << "error: the board did not answer within 700 ms after its restart";
    QTest::newRow("--no-wait") << QStringList{"--restart-silence", "1000"} << QStringList{"--no-wait"} << 0 << 0 << 900
                               << false << "";
    // The board that answers is not the one restarted: never "back".
    QTest::newRow("another board answers")
        << QStringList{"--mac-after-restart", "24-0A-C4-12-34-57"} << QStringList{} << 1 << 0 << 6000 << true
        << "error: another board answered after the restart: station MAC 24-0A-C4-12-34-57; the board restarted was "
           "24-0A-C4-12-34-56";
    QTest::newRow("refused") << QStringList{"--fault", "E0A:nack=44"} << QStringList{} << 1 << 0 << 3000 << true
                             << "error: restart not acknowledged";
}

void TestCliMaintenance::restartWaitsForTheBoard()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QStringList, options);
    QFETCH(int, exit);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);
    QFETCH(bool, backNext);
    QFETCH(QString, error);
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), simOptions);
    QVERIFY(sim);
    QElapsedTimer clock;
    clock.start();
    const CliRun r = RunCli(QStringList{"restart", "--json"} + options + sim->Connection());
    const qint64 took = clock.elapsed();
    QVERIFY2(r.exit == exit, qPrintable(r.err));
    QVERIFY2(took >= minMs && took <= maxMs, qPrintable(QString::number(took)));
    if (error.isEmpty())
        QVERIFY2(!r.err.contains(QLatin1String("error")), qPrintable(r.err));
    else
        QVERIFY2(r.err.split(QLatin1Char('\n')).contains(error), qPrintable(r.err));
    // A success says so in one line, with or without the wait.
    if (exit == 0) {
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == 1 && lines[0].startsWith(QLatin1String("restart")), qPrintable(r.err));
    }
    QVERIFY2(DocumentMismatch(r.out, QStringLiteral("restart")).isEmpty(),
             qPrintable(DocumentMismatch(r.out, QStringLiteral("restart"))));
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(o.value("acknowledged").toBool(), error != QLatin1String("error: restart not acknowledged"));
    QCOMPARE(o.value("stationMac").toString(), QStringLiteral("24-0A-C4-12-34-56"));  // the board restarted
    QCOMPARE(o.value("waited").toBool(), o.value("acknowledged").toBool() && !options.contains("--no-wait"));
    if (o.value("waited").toBool())
        QCOMPARE(o.value("back").toBool(), exit == 0);
    // What a script's next command finds.
    const CliRun next = RunCli(QStringList{"mode", "get", "--timeout", "200"} + sim->Connection());
    QCOMPARE(next.exit, backNext ? 0 : 3);
}

QTEST_GUILESS_MAIN(TestCliMaintenance)
#include "tst_climaintenance.moc"
