// provision and the failures of a save against quenbo-sim: a report for every board
// with each board's reason, --skip-unchanged across boards, and a refused, unanswered
// or cut-off restart that is no success and says what was written.
#include "cli/clitestsupport.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace clitest;

class TestCliProvision : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void provisionReportsEveryBoard();
    void provisionJsonAndSkipUnchanged();
    void failedBoardKeepsItsIdentity();
    void failuresSayWhatWasWritten();

private:
    QByteArray m_factoryFile;  // read-config --with-secrets of a factory-fresh board
};

void TestCliProvision::initTestCase()
{
    QUENBO_REQUIRE_CLI_AND_SIM();
    QTemporaryDir dir;
    m_factoryFile = ReadFactoryFile(dir.path());
    QVERIFY(!m_factoryFile.isEmpty());
}

void TestCliProvision::provisionReportsEveryBoard()
{
    // Three boards, the second refuses every parameter write: the other two pass.
    QTemporaryDir dirs[3];
    std::unique_ptr<Sim> sims[3];
    QStringList ports;
    for (int k = 0; k < 3; ++k) {
        sims[k] = StartSim(QStringLiteral("pty"), dirs[k].path(),
                           k == 1 ? QStringList{"--fault", "E04:nack=44"} : QStringList{});
        QVERIFY(sims[k]);
        ports << "--port" << sims[k]->link;
    }
    QTemporaryDir dir;
    const QString file = WriteFactoryFile(m_factoryFile, dir.path(), {"uart", "speedCode"}, "3");
    const CliRun r = RunCli(QStringList{"provision", file, "--jobs", "2"} + ports, 60000);
    QCOMPARE(r.exit, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);  // heading and one line per board, in --port order
    QVERIFY(lines[0].startsWith(QLatin1String("PORT")));
    for (int k = 0; k < 3; ++k) {
        QVERIFY2(lines[k + 1].startsWith(sims[k]->link), qPrintable(lines[k + 1]));
        QVERIFY2(lines[k + 1].contains(k == 1 ? QLatin1String(" failed ") : QLatin1String(" ok ")), qPrintable(lines[k + 1]));
    }
    QVERIFY(lines[1].contains(QLatin1String("24-0A-C4-12-34-56")));
    for (int k = 0; k < 3; ++k) {
        const QList<QByteArray> frames = sims[k]->Finish();
        QVERIFY(HasWrite(frames, SET_PARAM_CMD, PARAM_UART));
        QCOMPARE(HasWrite(frames, RESTART_CMD), k != 1);  // the refused board is not restarted
    }

    // A bad file starts no child at all.
    const CliRun bad = RunCli(QStringList{"provision", dir.filePath("missing.json"), "--port", "x"});
    QCOMPARE(bad.exit, 2);
}

void TestCliProvision::provisionJsonAndSkipUnchanged()
{
    // Three ports: a board that holds the file, one that differs, and a device that is
    // not there. The report says each board's result and the missing one's reason.
    QTemporaryDir dirs[2];
    std::unique_ptr<Sim> sims[2];
    for (int k = 0; k < 2; ++k) {
        sims[k] = StartSim(QStringLiteral("pty"), dirs[k].path());
        QVERIFY(sims[k]);
    }
    QVERIFY(RunCli(QStringList{"mode", "set", "0x0004"} + sims[1]->Connection()).exit == 0);
    QVERIFY(RunCli(QStringList{"restart"} + sims[1]->Connection()).exit == 0);
    QTemporaryDir dir;
    const QString file = WriteFactoryFile(m_factoryFile, dir.path());
    const QString missing = dir.filePath(QStringLiteral("no-such-tty"));
    const CliRun r = RunCli(QStringList{"provision", file, "--skip-unchanged", "--json", "-p", sims[0]->link, "-p",
                                        sims[1]->link, "-p", missing});
    QCOMPARE(r.exit, 1);
    QVERIFY2(DocumentMismatch(r.out, QStringLiteral("provision")).isEmpty(),
             qPrintable(DocumentMismatch(r.out, QStringLiteral("provision")) + QStringLiteral("\n") + r.out));
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(report.value("passed").toBool(), false);
    const QJsonArray boards = report.value("boards").toArray();
    QCOMPARE(boards.size(), 3);
    QCOMPARE(boards[0].toObject().value("result").toString(), QStringLiteral("unchanged"));
    QCOMPARE(boards[0].toObject().value("boardId").toString(), QStringLiteral("5634"));
    QCOMPARE(boards[1].toObject().value("result").toString(), QStringLiteral("ok"));
    QCOMPARE(boards[2].toObject().value("result").toString(), QStringLiteral("no port"));
    QCOMPARE(boards[2].toObject().value("exitCode").toInt(), 4);
    QVERIFY2(boards[2].toObject().value("reason").toString().endsWith(QLatin1String("could not be opened: no such device")),
             qPrintable(boards[2].toObject().value("reason").toString()));
    QVERIFY(Writes(sims[0]->Finish()).isEmpty());
    QVERIFY(HasWrite(sims[1]->Finish(), RESTART_CMD));
}

void TestCliProvision::failedBoardKeepsItsIdentity()
{
    // The board answers and is identified, then refuses the read of its password, which
    // a WiFi file without one needs: nothing is written, and both the table and the
    // JSON still name the board that failed.
    QTemporaryDir simDir;
    auto sim = StartSim(QStringLiteral("pty"), simDir.path(), {"--fault", "E03.03:nack=44"});
    QVERIFY(sim);
    QTemporaryDir dir;
    QJsonObject o = QJsonDocument::fromJson(m_factoryFile).object();
    o = Edited(o, {"interface"}, "\"wifi\"");
    o = Edited(o, {"station", "password"}, "-");
    const QString file = WriteFactoryFile(QJsonDocument(o).toJson(), dir.path());
    const CliRun table = RunCli(QStringList{"provision", file} + sim->Connection());
    QCOMPARE(table.exit, 1);
    const QStringList lines = table.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].contains(QLatin1String(" 5634  24-0A-C4-12-34-56  failed ")), qPrintable(lines[1]));
    QVERIFY2(lines[1].contains(QLatin1String("not read from the board: SSID/password")), qPrintable(lines[1]));

    const CliRun json = RunCli(QStringList{"provision", file, "--json"} + sim->Connection());
    QCOMPARE(json.exit, 1);
    const QJsonObject board = QJsonDocument::fromJson(json.out.toUtf8()).object().value("boards")[0].toObject();
    QCOMPARE(board.value("boardId").toString(), QStringLiteral("5634"));
    QCOMPARE(board.value("stationMac").toString(), QStringLiteral("24-0A-C4-12-34-56"));
    QCOMPARE(board.value("result").toString(), QStringLiteral("failed"));
    QVERIFY(Writes(sim->Finish()).isEmpty());
}

void TestCliProvision::failuresSayWhatWasWritten()
{
    // Five boards, each failing one way, each command on its own board at the same time:
    // a restart the board refuses, leaves unanswered or cuts off is no success, and a
    // save that stopped says what it wrote, what it did not, and what the board took
    // without an answer.
    struct Case {
        QStringList simFaults;
        QStringList command;  // FILE: the factory file with USB and speed 3, LANFILE with LAN
    };
    const QList<Case> cases{
        {{"--fault", "E0A:nack=44"}, {"restart"}},
        {{"--fault", "E0A:drop"}, {"write-config", "FILE", "--json"}},
        {{"--fault", "E0A:truncate"}, {"provision", "FILE"}},
        {{"--fault", "E04.04:nack=44"}, {"write-config", "LANFILE", "--json"}},
        {{"--fault", "E04.01:drop"}, {"provision", "FILE"}},
    };
    QTemporaryDir dir;
    const QString file = WriteFactoryFile(m_factoryFile, dir.path(), {"uart", "speedCode"}, "3");
    const QString lanFile = dir.filePath(QStringLiteral("lan.json"));
    WriteJson(lanFile, Edited(QJsonDocument::fromJson(m_factoryFile).object(), {"interface"}, "\"lan\""));
    constexpr int n = 5;
    QTemporaryDir simDirs[n];
    std::unique_ptr<Sim> sims[n];
    std::unique_ptr<QProcess> runs[n];
    for (int k = 0; k < n; ++k) {
        sims[k] = StartSim(QStringLiteral("pty"), simDirs[k].path(), cases[k].simFaults);
        QVERIFY(sims[k]);
        QStringList args = cases[k].command;
        args.replaceInStrings(QStringLiteral("LANFILE"), lanFile).replaceInStrings(QStringLiteral("FILE"), file);
        runs[k] = std::make_unique<QProcess>();
        runs[k]->start(CliPath(), args + sims[k]->Connection());
    }
    CliRun r[n];
    for (int k = 0; k < n; ++k) {
        QVERIFY(runs[k]->waitForFinished(30000));
        r[k].exit = runs[k]->exitCode();
        r[k].out = QString::fromUtf8(runs[k]->readAllStandardOutput());
        r[k].err = QString::fromUtf8(runs[k]->readAllStandardError());
        QVERIFY2(r[k].exit == 1, qPrintable(r[k].err));
    }
    QCOMPARE(r[0].err, QStringLiteral("error: restart not acknowledged\n"));

    QVERIFY2(r[1].err.contains(QLatin1String("error: written: UART, mode word; restart not acknowledged\n")),
             qPrintable(r[1].err));
    QJsonObject save = QJsonDocument::fromJson(r[1].out.toUtf8()).object().value("save").toObject();
    QCOMPARE(save.value("written").toVariant().toStringList(), (QStringList{"UART", "mode word"}));
    QCOMPARE(save.value("restart").toString(), QStringLiteral("not acknowledged"));

    const QStringList board = r[2].out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    QCOMPARE(board.size(), 1);
    QVERIFY2(board[0].contains(QLatin1String(" failed ")) && board[0].contains(QLatin1String("restart not acknowledged")),
             qPrintable(board[0]));

    const QString stopped = QStringLiteral("written: nothing; not written: TCP/IP, mode word; the board was not restarted");
    QVERIFY2(r[3].err.contains(QStringLiteral("error: the board refused or did not answer a write; ") + stopped),
             qPrintable(r[3].err));
    save = QJsonDocument::fromJson(r[3].out.toUtf8()).object().value("save").toObject();
    QCOMPARE(save.value("written").toArray().size(), 0);
    QCOMPARE(save.value("notWritten").toVariant().toStringList(), (QStringList{"TCP/IP", "mode word"}));
    QCOMPARE(save.value("restart").toString(), QStringLiteral("not sent"));
    QCOMPARE(save.value("report").toString(), stopped);

    const QStringList taken = r[4].out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    QCOMPARE(taken.size(), 1);
    QVERIFY2(taken[0].contains(QLatin1String(" failed "))
                 && taken[0].contains(QLatin1String("written: nothing; may have been written: UART; not written: mode word")),
             qPrintable(taken[0]));
    for (int k = 0; k < n; ++k)
        QCOMPARE(HasWrite(sims[k]->Finish(), RESTART_CMD), k < 3);
}

QTEST_GUILESS_MAIN(TestCliProvision)
#include "tst_cliprovision.moc"
