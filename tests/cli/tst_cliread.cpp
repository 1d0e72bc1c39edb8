// The reading commands against quenbo-sim: the info lines and their JSON, the
// connection from -p and the environment, a speed scan that says what it found,
// read-only commands that never write, the password kept out of output unless asked
// for, the port list, and a board that does not answer.
#include "cli/clitestsupport.h"
#include "support/testsupport.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace clitest;

// Runs the command-line program as a child process and judges it by its exit code, its two output
// streams and, where a simulated board takes part, the frames that board received. initTestCase
// must come first, because it reads the one configuration the tests share; simulators, ports and
// temporary directories are local to the test that makes them, so the tests can run singly or in
// another order. Methods ending in _data feed rows to the test of the same name, which runs once
// per row.
class TestCliRead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void infoLines_data();
    void infoLines();
    void connectionFromOptionOrEnvironment_data();
    void connectionFromOptionOrEnvironment();
    void scanSaysTheSpeedItFound();
    void readOnlyCommandsSendNoWrite_data();
    void readOnlyCommandsSendNoWrite();
    void passwordOnlyWithSecrets();
    void portsJson();
    void noBoardIsExitThree_data();
    void noBoardIsExitThree();
    void listenServesTheBoardBehindASilentPeer();

private:
    // Set once in initTestCase and only read afterwards; a test that needs a file writes its own
    // edited copy.
    QByteArray m_factoryFile;  // read-config --with-secrets of a factory-fresh board
};

void TestCliRead::initTestCase()
{
    QUENBO_REQUIRE_CLI_AND_SIM();
    QTemporaryDir dir;
    m_factoryFile = ReadFactoryFile(dir.path());
    // A failure here makes Qt Test skip all the test functions, so none of them runs with an empty
    // configuration.
    QVERIFY(!m_factoryFile.isEmpty());
}

void TestCliRead::infoLines_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("pty") << "pty";
    QTest::newRow("tcp") << "tcp";
}

void TestCliRead::infoLines()
{
    QFETCH(QString, transport);
    QTemporaryDir dir;
    // The simulator and both commands below use the same id 7, which the last loop looks for in
    // the frames.
    auto sim = StartSim(transport, dir.path(), {"--id", "7"});
    QVERIFY(sim);
    const CliRun r = RunCli(QStringList{"info", "--id", "7"} + sim->Connection());
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The list holds whole lines, so contains() compares spacing and padding exactly, but neither
    // the order of the lines nor extra ones matter.
    for (const char* expected : {"Version: 1.0.3", "Model  : ZN-KB05", "ID  : 5634", "STA : 24-0A-C4-12-34-56",
                                 "AP  : 24-0A-C4-12-34-57", "BT  : 24-0A-C4-12-34-58", "LAN : 24-0A-C4-12-34-59",
                                 "ESP32_CPUFrequency : 240MHz", "Mode word: 0x0000", "Interface: usb"})
        QVERIFY2(lines.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral("\n") + r.out));

    const CliRun json = RunCli(QStringList{"info", "--json", "--id", "7"} + sim->Connection());
    QCOMPARE(json.exit, 0);
    // An empty string means the document matches; otherwise the text says what differs and becomes
    // the failure message.
    QVERIFY2(DocumentMismatch(json.out, QStringLiteral("info")).isEmpty(),
             qPrintable(DocumentMismatch(json.out, QStringLiteral("info"))));
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(o.value("romVersion").toString(), QStringLiteral("1.0.3"));
    QCOMPARE(o.value("boardId").toString(), QStringLiteral("5634"));
    QCOMPARE(o.value("mac").toObject().value("ethernet").toString(), QStringLiteral("24-0A-C4-12-34-59"));
    QCOMPARE(o.value("interface").toString(), QStringLiteral("usb"));
    QCOMPARE(o.value("modeWord").toString(), QStringLiteral("0x0000"));
    // The chip facts as the numbers the board sent, not display text.
    const QJsonObject chip = o.value("chip").toObject();
    // toInt() gives 0 for a JSON string, so this fails if the speed is sent as text such as
    // "240MHz".
    QCOMPARE(chip.value("cpuMHz").toInt(), 240);
    // Qt reports a JSON number as a double, so isDouble() rejects both a quoted value and a
    // missing key. The values themselves are left open.
    for (const char* key : {"revision", "flashBytes", "flashHz"})
        QVERIFY2(chip.value(key).isDouble(), key);
    QVERIFY(json.err.isEmpty());
    // Every frame went to board 7.
    for (const QByteArray& f : sim->Finish())
        QCOMPARE(int(uint8_t(f[1])), 7);
}

void TestCliRead::connectionFromOptionOrEnvironment_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("how");  // "-p", "env" (QUENBO_PORT / QUENBO_TCP), "wins" (an option over a wrong variable)
    QTest::newRow("-p") << "pty" << "-p";
    QTest::newRow("QUENBO_PORT") << "pty" << "env";
    QTest::newRow("QUENBO_TCP") << "tcp" << "env";
    // In the two "wins" rows the transport is that of the option; the variable for the other
    // transport is set to a dead end.
    QTest::newRow("--port over QUENBO_TCP") << "pty" << "wins";
    QTest::newRow("--tcp over QUENBO_PORT") << "tcp" << "wins";
}

void TestCliRead::connectionFromOptionOrEnvironment()
{
    QFETCH(QString, transport);
    QFETCH(QString, how);
    QTemporaryDir dir;
    auto sim = StartSim(transport, dir.path());
    QVERIFY(sim);
    const bool pty = transport == QLatin1String("pty");
    // The form the variable takes: the path of the terminal link, or host:port for TCP.
    const QString where = pty ? sim->link : QStringLiteral("127.0.0.1:%1").arg(sim->tcp);
    QStringList args{"mode", "get"};
    QHash<QString, QString> env;
    if (how == QLatin1String("-p")) {
        args << "-p" << sim->link;
    } else if (how == QLatin1String("env")) {
        env.insert(pty ? QStringLiteral("QUENBO_PORT") : QStringLiteral("QUENBO_TCP"), where);
    } else {
        // The other variable points nowhere; the option decides.
        env.insert(pty ? QStringLiteral("QUENBO_TCP") : QStringLiteral("QUENBO_PORT"),
                   pty ? QStringLiteral("127.0.0.1:%1").arg(FreePort()) : dir.filePath(QStringLiteral("no-such-tty")));
        args << sim->Connection();
    }
    const CliRun r = RunCli(args, 30000, env);
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), QStringLiteral("0x0000"));
    // Frames at the simulator show that the value printed came over this connection.
    QVERIFY(!sim->Finish().isEmpty());
}

void TestCliRead::scanSaysTheSpeedItFound()
{
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    const CliRun r = RunCli(QStringList{"mode", "get", "--scan", "--timeout", "200"} + sim->Connection());
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    // The value stands alone on standard output, and the scan's finding goes to standard error, so
    // a script can read the value unfiltered.
    QCOMPARE(r.out.trimmed(), QStringLiteral("0x0000"));
    // A pseudo-terminal takes any speed: the scan's first one answers.
    QVERIFY2(r.err.contains(QLatin1String("board found at 9600 baud, parity none")), qPrintable(r.err));
}

void TestCliRead::readOnlyCommandsSendNoWrite_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("info") << QStringList{"info"};
    QTest::newRow("read-config") << QStringList{"read-config", "--with-secrets"};
    QTest::newRow("mode get") << QStringList{"mode", "get"};
    // FILE is a placeholder: the path exists only once the test has made its temporary directory,
    // and is put in there.
    QTest::newRow("diff") << QStringList{"diff", "FILE"};
    QTest::newRow("write-config --dry-run") << QStringList{"write-config", "FILE", "--dry-run"};
}

void TestCliRead::readOnlyCommandsSendNoWrite()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    // A file that differs from the board, so the diff has something to show.
    const QString file = WriteFactoryFile(m_factoryFile, dir.path(), {"uart", "speedCode"}, "4");
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    args.replaceInStrings(QStringLiteral("FILE"), file);
    const CliRun r = RunCli(args + sim->Connection());
    // Exit 1 is accepted from diff alone, where it reports a difference; from the other commands
    // it is a failure.
    QVERIFY2(r.exit == 0 || (args.first() == QLatin1String("diff") && r.exit == 1), qPrintable(r.err));
    const QList<QByteArray> frames = sim->Finish();
    // Without at least one frame, an empty list of writes would prove nothing.
    QVERIFY(frames.size() >= 1);
    // value(0) gives an empty array for an empty list, which is the passing case, where at(0)
    // would be out of range.
    QVERIFY2(Writes(frames).isEmpty(), Writes(frames).value(0).toHex(' ').constData());
}

void TestCliRead::passwordOnlyWithSecrets()
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    // The state file lets the end of the test see which password the board stored.
    auto sim = StartSim(QStringLiteral("tcp"), dir.path(), {"--state", state});
    QVERIFY(sim);
    const QStringList c = sim->Connection();

    // --verbose adds the log to standard error, so the password is looked for there too.
    const CliRun plain = RunCli(QStringList{"read-config", "--verbose"} + c);
    QCOMPARE(plain.exit, 0);
    QVERIFY(!plain.out.contains(StationPassword));
    QVERIFY(!plain.err.contains(StationPassword));  // nor in the decoded log
    // The key must be absent, not merely empty.
    QVERIFY(!QJsonDocument::fromJson(plain.out.toUtf8()).object().value("station").toObject().contains("password"));

    // An existing world-readable file becomes the owner's alone.
    const QString file = dir.filePath(QStringLiteral("secret.json"));
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // Sets mode 0644 explicitly, because the mode of a new file depends on the umask; the command
    // has to bring it down to 0600.
    QVERIFY(existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                    | QFileDevice::ReadGroup));
    const CliRun secret = RunCli(QStringList{"read-config", "--with-secrets", "-o", file} + c);
    QCOMPARE(secret.exit, 0);
    QVERIFY(secret.out.isEmpty());
    QVERIFY(secret.err.contains(QLatin1String("owner only")));
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(QJsonDocument::fromJson(ReadAll(file)).object().value("station").toObject().value("password").toString(),
             StationPassword);

    // A changed password in the file goes to the board; the diff names it, not its value.
    WriteJson(file, Edited(Edited(QJsonDocument::fromJson(ReadAll(file)).object(), {"station", "password"}, "\"n3w-pass\""),
                           {"interface"}, "\"wifi\""));
    const CliRun w = RunCli(QStringList{"write-config", file} + c);
    QVERIFY2(w.exit == 0, qPrintable(w.err));
    QVERIFY(w.out.contains(QLatin1String("station.password: changes (not shown)")));
    QVERIFY(!w.out.contains(QLatin1String("n3w-pass")) && !w.err.contains(QLatin1String("n3w-pass")));
    // The simulator is finished before its state file is read, so the file is not read while the
    // board is still running.
    sim->Finish();
    QCOMPARE(QJsonDocument::fromJson(ReadAll(state)).object().value("stored").toObject().value("password").toString(),
             QStringLiteral("n3w-pass"));
}

void TestCliRead::portsJson()
{
    // The ports differ from machine to machine, so only the form of the document is checked.
    const CliRun r = RunCli({"ports", "--json"});
    QCOMPARE(r.exit, 0);
    QVERIFY2(DocumentMismatch(r.out, QStringLiteral("ports")).isEmpty(),
             qPrintable(DocumentMismatch(r.out, QStringLiteral("ports"))));
}

void TestCliRead::noBoardIsExitThree_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");  // %1: the TCP port
    // This message stops before the port name, which differs per run; the other two end in a
    // newline and so cover the whole line.
    QTest::newRow("silent board") << "silent" << "error: no board answered on ";
    QTest::newRow("nobody listens") << "tcp" << "error: no board reached over TCP at 127.0.0.1:%1: connection refused\n";
    QTest::newRow("nobody connects") << "listen" << "error: no board connected to TCP port %1 within 0.3 s\n";
}

void TestCliRead::noBoardIsExitThree()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    std::unique_ptr<Sim> sim;
    QStringList c;
    // Picked before the branches because the expected message needs it as well as the connection
    // arguments.
    const quint16 port = FreePort();
    if (kind == QLatin1String("silent")) {
        sim = StartSim(QStringLiteral("pty"), dir.path(), {"--silent"});
        QVERIFY(sim);
        c = sim->Connection();
    } else if (kind == QLatin1String("tcp")) {
        c = QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(port)};
    } else {
        c = QStringList{"--listen", QStringLiteral("127.0.0.1:%1").arg(port)};
    }
    // --timeout bounds the TCP connection's wait too.
    for (const char* command : {"info", "read-config"}) {
        // The timeout is in milliseconds: 300 here is the "0.3 s" of the listen row's message.
        const CliRun r = RunCli(QStringList{command, "--timeout", "300", "--json"} + c);
        QCOMPARE(r.exit, 3);
        // One newline means a single error line, with no second message after it.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.startsWith(message.arg(port)), qPrintable(r.err));
        // Even with --json no partial document is printed on failure.
        QVERIFY(r.out.isEmpty());
    }
}

void TestCliRead::listenServesTheBoardBehindASilentPeer()
{
    // Something connects to the port first and says nothing: once it has let the
    // connection read go unanswered it is closed, and the board, trying all along, gets in.
    const quint16 port = FreePort();
    // Started directly rather than through RunCli, because the test has to act while the command
    // is still waiting.
    QProcess cli;
    cli.setProcessEnvironment(CliEnvironment());
    cli.start(CliPath(), {"info", "--listen", QStringLiteral("127.0.0.1:%1").arg(port)});
    QTcpSocket squatter;
    // The command may not be listening yet. A refused attempt returns the socket to the
    // unconnected state, and only then is a new one begun; each attempt is given up to 50 ms.
    QVERIFY(WaitFor([&] {
        if (squatter.state() == QAbstractSocket::UnconnectedState)
            squatter.connectToHost(QHostAddress::LocalHost, port);
        return squatter.waitForConnected(50);
    }));
    QProcess board;
    // Started only once the silent peer is connected, so that the peer is first in line. The board
    // retries every 50 ms until it is let in.
    board.start(SimPath(), {"--tcp-connect", QStringLiteral("127.0.0.1:%1").arg(port), "--reconnect-ms", "50"});
    QVERIFY(board.waitForStarted(3000));
    const CliRun r = Finished(cli, 20000);
    // Stopped before the checks, because a failing QVERIFY returns from the function at once and
    // would leave the process running until its destructor kills it.
    board.terminate();
    board.waitForFinished(3000);
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QLatin1String("Model  : ZN-KB05")), qPrintable(r.out));
    // Nothing in this test closes the socket, so the unconnected state comes from the command's
    // side.
    QVERIFY(WaitFor([&] { return squatter.state() == QAbstractSocket::UnconnectedState; }));
}

// Creates a QCoreApplication, so the processes and sockets have their application object without a
// display.
QTEST_GUILESS_MAIN(TestCliRead)
#include "tst_cliread.moc"
