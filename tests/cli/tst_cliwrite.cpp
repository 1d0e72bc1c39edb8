// Writing against quenbo-sim: the backup → restore round trip, the diff and its JSON
// fields, write-config's report, and --skip-unchanged that leaves a board holding the
// file alone.
#include "cli/clitestsupport.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace clitest;

class TestCliWrite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTripLeavesBoardIdentical_data();
    void roundTripLeavesBoardIdentical();
    void diffShowsAndWriteApplies();
    void diffAndWriteJson();
    void restoreOfEveryGroup_data();
    void restoreOfEveryGroup();
    void skipUnchangedLeavesTheBoardAlone();
    void anotherBoardAfterTheRestartFails();
    void unansweredWriteMayHaveBeenWritten();

private:
    QByteArray m_factoryFile;  // read-config --with-secrets of a factory-fresh board
};

void TestCliWrite::initTestCase()
{
    QUENBO_REQUIRE_CLI_AND_SIM();
    QTemporaryDir dir;
    m_factoryFile = ReadFactoryFile(dir.path());
    QVERIFY(!m_factoryFile.isEmpty());
}

void TestCliWrite::roundTripLeavesBoardIdentical_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("interface");
    QTest::newRow("pty usb") << "pty" << "usb";
    QTest::newRow("tcp wifi") << "tcp" << "wifi";
    QTest::newRow("pty lan") << "pty" << "lan";
}

void TestCliWrite::roundTripLeavesBoardIdentical()
{
    // read-config → write-config changes nothing on the board, though the whole save
    // runs (the writes of the interface, the mode word and the restart are all sent).
    QFETCH(QString, transport);
    QFETCH(QString, interface);
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    auto sim = StartSim(transport, dir.path(), {"--state", state});
    QVERIFY(sim);
    if (interface != QLatin1String("usb")) {
        // Bring the board into the interface first (a file edited and written).
        const QString setup = dir.filePath(QStringLiteral("setup.json"));
        QCOMPARE(RunCli(QStringList{"read-config", "-o", setup} + sim->Connection()).exit, 0);
        WriteJson(setup, Edited(QJsonDocument::fromJson(ReadAll(setup)).object(), {"interface"},
                                QByteArray("\"") + interface.toLatin1() + "\""));
        const CliRun w = RunCli(QStringList{"write-config", setup} + sim->Connection());
        QVERIFY2(w.exit == 0, qPrintable(w.err));
    }
    const QString file = dir.filePath(QStringLiteral("backup.json"));
    const CliRun read = RunCli(QStringList{"read-config", "-o", file} + sim->Connection());
    QVERIFY2(read.exit == 0, qPrintable(read.err));
    QCOMPARE(QJsonDocument::fromJson(ReadAll(file)).object().value("interface").toString(), interface);
    sim->Finish();
    const QByteArray stateBefore = ReadAll(state);
    QVERIFY(stateBefore.contains(StationPassword.toUtf8()));

    sim = StartSim(transport, dir.path(), {"--state", state});
    QVERIFY(sim);
    const CliRun write = RunCli(QStringList{"write-config", file} + sim->Connection());
    QVERIFY2(write.exit == 0, qPrintable(write.err));
    QVERIFY(write.out.contains(QLatin1String("no differences")));
    QVERIFY2(write.err.contains(QLatin1String("confirmed")), qPrintable(write.err));
    const QList<QByteArray> frames = sim->Finish();
    QVERIFY(HasWrite(frames, SET_MODE_CMD));
    QVERIFY(HasWrite(frames, RESTART_CMD));
    QVERIFY(HasWrite(frames, SET_PARAM_CMD, interface == QLatin1String("usb") ? PARAM_UART : PARAM_TCPIP));
    if (interface == QLatin1String("wifi"))  // the file had no password: the board's own went back
        QVERIFY(HasWrite(frames, SET_PARAM_CMD, PARAM_PASSWORD));
    QCOMPARE(ReadAll(state), stateBefore);
}

void TestCliWrite::diffShowsAndWriteApplies()
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--state", state});
    QVERIFY(sim);
    const QStringList c = sim->Connection();
    const QString file = dir.filePath(QStringLiteral("board.json"));
    QCOMPARE(RunCli(QStringList{"read-config", "-o", file} + c).exit, 0);
    CliRun diff = RunCli(QStringList{"diff", file} + c);
    QCOMPARE(diff.exit, 0);
    QCOMPARE(diff.out.trimmed(), QStringLiteral("no differences"));

    // LAN with another board port and a reserved mode-word bit.
    QJsonObject o = QJsonDocument::fromJson(ReadAll(file)).object();
    o = Edited(o, {"interface"}, "\"lan\"");
    o = Edited(o, {"modeWord"}, "\"0x8000\"");
    o = Edited(o, {"tcpip", "boardPort"}, "4001");
    o = Edited(o, {"tcpip", "flags", "lanDhcp"}, "true");
    o = Edited(o, {"uart", "speedCode"}, "3");  // not part of a LAN save
    WriteJson(file, o);
    diff = RunCli(QStringList{"diff", file} + c);
    QCOMPARE(diff.exit, 1);
    const QStringList lines = diff.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(QLatin1String("interface: usb -> lan")), qPrintable(diff.out));
    QVERIFY(lines.contains(QLatin1String("modeWord: 0x0000 -> 0x8004")));
    QVERIFY(lines.contains(QLatin1String("tcpip.boardPort: 3335 -> 4001")));
    QVERIFY(lines.contains(QLatin1String("tcpip.flagsRaw: 0x00 -> 0x02")));
    QVERIFY(lines.contains(QLatin1String("not written with interface lan: uart.raw: 02 00 -> 03 00")));

    const CliRun dry = RunCli(QStringList{"write-config", file, "--dry-run"} + c);
    QCOMPARE(dry.exit, 0);
    QCOMPARE(RunCli(QStringList{"diff", file} + c).exit, 1);  // still different

    const CliRun write = RunCli(QStringList{"write-config", file} + c);
    QVERIFY2(write.exit == 0, qPrintable(write.err));
    diff = RunCli(QStringList{"diff", file} + c);
    QCOMPARE(diff.exit, 0);
    sim->Finish();
    const QJsonObject stored = QJsonDocument::fromJson(ReadAll(state)).object().value("stored").toObject();
    QCOMPARE(stored.value("modeWord").toString(), QStringLiteral("0x8004"));
    QCOMPARE(stored.value("tcpip").toObject().value("boardPort").toInt(), 4001);
}

void TestCliWrite::diffAndWriteJson()
{
    // The difference as records with typed values, in the documented shape; the
    // password named, never shown; write-config's report in its shape too.
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    const QStringList c = sim->Connection();
    QJsonObject o = QJsonDocument::fromJson(m_factoryFile).object();
    o = Edited(o, {"interface"}, "\"wifi\"");
    o = Edited(o, {"tcpip", "boardPort"}, "4001");
    o = Edited(o, {"station", "password"}, "\"n3w-pass\"");
    o = Edited(o, {"uart", "speedCode"}, "3");  // not part of a WiFi save
    const QString factorySsid = o.value("station").toObject().value("ssid").toString();
    o = Edited(o, {"station", "ssid"}, "\"MyNet\"");
    const bool dhcp = o.value("tcpip").toObject().value("flags").toObject().value("wifiDhcp").toBool();
    o = Edited(o, {"tcpip", "flags", "wifiDhcp"}, dhcp ? "false" : "true");
    const QString file = dir.filePath(QStringLiteral("wifi.json"));
    WriteJson(file, o);

    const CliRun diff = RunCli(QStringList{"diff", file, "--json"} + c);
    QCOMPARE(diff.exit, 1);
    QVERIFY2(DocumentMismatch(diff.out, QStringLiteral("diff")).isEmpty(),
             qPrintable(DocumentMismatch(diff.out, QStringLiteral("diff"))));
    QVERIFY(!diff.out.contains(QLatin1String("n3w-pass")) && !diff.out.contains(StationPassword));
    const QJsonObject d = QJsonDocument::fromJson(diff.out.toUtf8()).object();
    QHash<QString, QJsonObject> changes;
    for (const QJsonValue& v : d.value("changes").toArray())
        changes.insert(v.toObject().value("field").toString(), v.toObject());
    QCOMPARE(changes.value("tcpip.boardPort").value("board"), QJsonValue(3335));
    QCOMPARE(changes.value("tcpip.boardPort").value("file"), QJsonValue(4001));
    QCOMPARE(changes.value("interface").value("file").toString(), QStringLiteral("wifi"));
    QCOMPARE(changes.value("station.password").value("secret").toBool(), true);
    // Text as plain strings (the quotes are the text output's), and each TCP/IP flag
    // that changes as a named boolean beside the raw byte.
    QCOMPARE(changes.value("station.ssid").value("board"), QJsonValue(factorySsid));
    QCOMPARE(changes.value("station.ssid").value("file"), QJsonValue(QStringLiteral("MyNet")));
    QVERIFY(changes.value("tcpip.flagsRaw").value("file").isString());
    QCOMPARE(changes.value("tcpip.flags.wifiDhcp").value("board"), QJsonValue(dhcp));
    QCOMPARE(changes.value("tcpip.flags.wifiDhcp").value("file"), QJsonValue(!dhcp));
    QCOMPARE(changes.keys().filter(QStringLiteral("tcpip.flags.")).size(), 1);
    const CliRun text = RunCli(QStringList{"diff", file} + c);
    QVERIFY2(text.out.contains(QLatin1String("station.ssid: \"") + factorySsid + QLatin1String("\" -> \"MyNet\"\n")),
             qPrintable(text.out));
    QVERIFY2(!text.out.contains(QLatin1String("tcpip.flags.")), qPrintable(text.out));
    QVERIFY(!changes.value("station.password").contains("board"));
    const QJsonArray notWritten = d.value("notWritten").toArray();
    QCOMPARE(notWritten.size(), 1);
    QCOMPARE(notWritten[0].toObject().value("field").toString(), QStringLiteral("uart.raw"));
    QCOMPARE(d.value("notRead").toArray().size(), 0);

    const CliRun write = RunCli(QStringList{"write-config", file, "--json"} + c);
    QVERIFY2(write.exit == 0, qPrintable(write.err));
    QVERIFY2(DocumentMismatch(write.out, QStringLiteral("write-config")).isEmpty(),
             qPrintable(DocumentMismatch(write.out, QStringLiteral("write-config"))));
    const QJsonObject w = QJsonDocument::fromJson(write.out.toUtf8()).object();
    QCOMPARE(w.value("result").toString(), QStringLiteral("written"));
    QCOMPARE(w.value("save").toObject().value("restart").toString(), QStringLiteral("acknowledged"));
    QCOMPARE(w.value("stationMac").toString(), QStringLiteral("24-0A-C4-12-34-56"));
    QVERIFY(!write.out.contains(QLatin1String("n3w-pass")) && !write.err.contains(QLatin1String("n3w-pass")));
}

void TestCliWrite::restoreOfEveryGroup_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("the interface's groups") << false;
    QTest::newRow("--all") << true;
}

void TestCliWrite::restoreOfEveryGroup()
{
    // A backup restored onto a board holds groups its interface's save does not write
    // (a WiFi file's UART speed). Without --all they stay the board's and the report
    // names them, so "confirmed" never hides a UART the file did not give the board;
    // with --all they are written and read back like the rest.
    QFETCH(bool, all);
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    const QStringList c = sim->Connection();
    QJsonObject o = QJsonDocument::fromJson(m_factoryFile).object();
    o = Edited(o, {"interface"}, "\"wifi\"");
    o = Edited(o, {"uart", "speedCode"}, "3");
    const QString file = dir.filePath(QStringLiteral("backup.json"));
    WriteJson(file, o);

    QStringList args{"write-config", file, "--json"};
    if (all)
        args << "--all";
    const CliRun write = RunCli(args + c);
    QVERIFY2(write.exit == 0, qPrintable(write.err));
    QVERIFY2(DocumentMismatch(write.out, QStringLiteral("write-config")).isEmpty(),
             qPrintable(DocumentMismatch(write.out, QStringLiteral("write-config"))));
    const QJsonObject save = QJsonDocument::fromJson(write.out.toUtf8()).object().value("save").toObject();
    QCOMPARE(save.value("leftAsTheyWere").toArray(), all ? QJsonArray() : QJsonArray{QStringLiteral("UART")});
    QVERIFY2(write.err.contains(QLatin1String("confirmed")), qPrintable(write.err));
    QCOMPARE(write.err.contains(QLatin1String("left as they were: UART (")), !all);

    const CliRun back = RunCli(QStringList{"read-config"} + c);
    QVERIFY2(back.exit == 0, qPrintable(back.err));
    const QJsonObject uart = QJsonDocument::fromJson(back.out.toUtf8()).object().value("uart").toObject();
    QCOMPARE(uart.value("speedCode").toInt() == 3, all);
}

void TestCliWrite::skipUnchangedLeavesTheBoardAlone()
{
    // Re-provisioning: a board that holds the file already is reported "unchanged" and
    // gets nothing after the read; one that differs is written whole. Without the
    // option the whole sequence is written even when nothing differs.
    QTemporaryDir dirs[3];
    auto same = StartSim(QStringLiteral("pty"), dirs[0].path());
    auto other = StartSim(QStringLiteral("pty"), dirs[1].path());
    auto plain = StartSim(QStringLiteral("pty"), dirs[2].path());
    QVERIFY(same && other && plain);
    QTemporaryDir dir;
    const QString file = WriteFactoryFile(m_factoryFile, dir.path());
    // The boards are independent: the plain write runs beside the other two.
    QProcess wholeRun;
    wholeRun.setProcessEnvironment(CliEnvironment());
    wholeRun.start(CliPath(), QStringList{"write-config", file} + plain->Connection());

    const CliRun unchanged = RunCli(QStringList{"write-config", file, "--skip-unchanged", "--json"} + same->Connection());
    QVERIFY2(unchanged.exit == 0, qPrintable(unchanged.err));
    QVERIFY2(unchanged.err.contains(QLatin1String("unchanged")), qPrintable(unchanged.err));
    QVERIFY2(DocumentMismatch(unchanged.out, QStringLiteral("write-config")).isEmpty(),
             qPrintable(DocumentMismatch(unchanged.out, QStringLiteral("write-config"))));
    const QJsonObject report = QJsonDocument::fromJson(unchanged.out.toUtf8()).object();
    QCOMPARE(report.value("result").toString(), QStringLiteral("unchanged"));
    QVERIFY(report.value("save").isNull());
    QVERIFY2(Writes(same->Finish()).isEmpty(), "a board that holds the file was written");

    // The same option, a board that differs: written and restarted.
    QVERIFY(RunCli(QStringList{"mode", "set", "0x0004"} + other->Connection()).exit == 0);
    QVERIFY(RunCli(QStringList{"restart"} + other->Connection()).exit == 0);
    const CliRun written = RunCli(QStringList{"write-config", file, "--skip-unchanged"} + other->Connection());
    QVERIFY2(written.exit == 0, qPrintable(written.err));
    QVERIFY2(written.out.contains(QLatin1String("modeWord: 0x0004 -> 0x0000")), qPrintable(written.out));
    QVERIFY2(written.err.contains(QLatin1String("written and confirmed")), qPrintable(written.err));

    const CliRun whole = Finished(wholeRun, 30000);
    QVERIFY2(whole.exit == 0, qPrintable(whole.err));
    const QList<QByteArray> frames = plain->Finish();
    QVERIFY(HasWrite(frames, SET_MODE_CMD) && HasWrite(frames, RESTART_CMD));
}

void TestCliWrite::anotherBoardAfterTheRestartFails()
{
    // Another board answers at the same TCP address after the restart, holding the
    // very values written: exit 1 naming both MACs, and the report's board is the one
    // that was written.
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("tcp"), dir.path(), {"--mac-after-restart", "24-0A-C4-12-34-57"});
    QVERIFY(sim);
    const QString file = WriteFactoryFile(m_factoryFile, dir.path());
    const CliRun w = RunCli(QStringList{"write-config", file, "--json"} + sim->Connection());
    QVERIFY2(w.exit == 1, qPrintable(w.err));
    QVERIFY2(w.err.split(QLatin1Char('\n'))
                 .contains(QStringLiteral("error: another board answered after the restart: station MAC "
                                          "24-0A-C4-12-34-57; the board written was 24-0A-C4-12-34-56")),
             qPrintable(w.err));
    QVERIFY2(!w.err.contains(QLatin1String("confirmed")), qPrintable(w.err));
    QVERIFY2(DocumentMismatch(w.out, QStringLiteral("write-config")).isEmpty(),
             qPrintable(DocumentMismatch(w.out, QStringLiteral("write-config"))));
    const QJsonObject report = QJsonDocument::fromJson(w.out.toUtf8()).object();
    QCOMPARE(report.value("result").toString(), QStringLiteral("failed"));
    QCOMPARE(report.value("stationMac").toString(), QStringLiteral("24-0A-C4-12-34-56"));
    QCOMPARE(report.value("boardId").toString(), QStringLiteral("5634"));
}

void TestCliWrite::unansweredWriteMayHaveBeenWritten()
{
    // The board takes the UART write but its answer is lost: reported as neither
    // written nor not written.
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--fault", "E04.01:drop"});
    QVERIFY(sim);
    const QString file = WriteFactoryFile(m_factoryFile, dir.path());
    const CliRun w = RunCli(QStringList{"write-config", file, "--json"} + sim->Connection());
    QVERIFY2(w.exit == 1, qPrintable(w.err));
    QVERIFY2(w.err.contains(QLatin1String("written: nothing; may have been written: UART; not written: mode word")),
             qPrintable(w.err));
    QVERIFY2(DocumentMismatch(w.out, QStringLiteral("write-config")).isEmpty(),
             qPrintable(DocumentMismatch(w.out, QStringLiteral("write-config"))));
    const QJsonObject save = QJsonDocument::fromJson(w.out.toUtf8()).object().value("save").toObject();
    QCOMPARE(save.value("written").toArray(), QJsonArray());
    QCOMPARE(save.value("unknown").toArray(), QJsonArray{"UART"});
    QCOMPARE(save.value("notWritten").toArray(), QJsonArray{"mode word"});
}

QTEST_GUILESS_MAIN(TestCliWrite)
#include "tst_cliwrite.moc"
