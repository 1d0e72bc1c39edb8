// quenbo-cli as installers and scripts run it, against quenbo-sim on a pseudo-terminal
// or TCP: the info lines, the backup → restore round trip, the diff's exit codes, the
// check of a bad file before anything is sent, the password kept out of output
// unless asked for, read-only commands that never write, and a missing board.
#include "board/boardcommands.h"
#include "board/boardqueries.h"
#include "board/boardwrites.h"
#include "cli/framecapture.h"
#include "frame/frame.h"
#include "link/logmemo.h"
#include "link/ttcomxdlg.h"
#include "sim/simboard.h"
#include "sim/unsolicited.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Both paths come from the environment and are empty when the variable is unset; initTestCase
// checks for that once, before a test tries to start a program.
QString SimPath() { return qEnvironmentVariable("QUENBO_SIM"); }
QString CliPath() { return qEnvironmentVariable("QUENBO_CLI"); }

// One simulated board, started with --verbose so its trace lists every request.
struct Sim {
    // Held by pointer, so a Sim exists before its process is started; StartSim fills in the other
    // fields from its arguments and from the simulator's first output line.
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString ready;
    QString link;   // the pty link path ("" over TCP)
    quint16 tcp = 0;
    // The simulator's stderr, collected by Finish once the process has ended; it stays empty until
    // then.
    QByteArray trace;

    // A failed QVERIFY returns from the test at once, so Finish may not have run. Killing the
    // process here keeps a simulator from outliving its test; after Finish has ended it, the state
    // check skips this.
    ~Sim()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    // The connection options for quenbo-cli.
    QStringList Connection() const
    {
        // An empty link means StartSim chose TCP. The port is then the number the simulator
        // announced, so this may be called only after StartSim has returned.
        return link.isEmpty() ? QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(tcp)} : QStringList{"--port", link};
    }
    // Ends the simulator and returns the requests it received: the bytes of each frame.
    QList<QByteArray> Finish()
    {
        // Ends the process first, then reads what is left of its stderr, so the trace is complete.
        // No command can reach this simulator afterwards: call Finish after the last RunCli, and
        // before reading a state file that the test wants to judge.
        process->terminate();
        process->waitForFinished(3000);
        trace += process->readAllStandardError();
        QList<QByteArray> frames;
        for (const QByteArray& line : trace.split('\n')) {
            // Trace lines without the receive marker, such as those for sent frames, give -1 and
            // are skipped.
            const int rx = int(line.indexOf("] RX "));
            if (rx < 0)
                continue;
            // Password texts appear as "<n bytes hidden>": the bytes before them are enough.
            QByteArray hex = line.mid(line.indexOf(": ", rx) + 2);
            // Cuts the line at the first '<'. A rest of "02 00 <5 bytes hidden>" becomes "02 00 ",
            // and without its spaces "0200" decodes to the two bytes 02 00. Such a frame is
            // shorter than the one sent, so code that indexes into it has to check the size.
            hex = hex.left(hex.indexOf('<') < 0 ? hex.size() : hex.indexOf('<'));
            frames << QByteArray::fromHex(hex.replace(' ', ""));
        }
        return frames;
    }
};

// "tcp" or "pty"; extra simulator options after the transport.
std::unique_ptr<Sim> StartSim(const QString& transport, const QString& dir, const QStringList& extra = {})
{
    // Starts quenbo-sim and returns once it has printed its ready line, so that a command run next
    // finds the port or the link in place. A failed start or a missing ready line gives nullptr,
    // which the callers check with QVERIFY.
    auto sim = std::make_unique<Sim>();
    // The short restart silence keeps the tests quick; maintenanceCommands waits 400 ms on the
    // strength of this 300.
    QStringList args{"--verbose", "--restart-silence", "300"};
    if (transport == QLatin1String("pty")) {
        sim->link = dir + QStringLiteral("/tty-kb05");
        args << "--pty" << sim->link;
    } else {
        // Port 0 names no fixed port, so simulators running side by side do not collide; the port
        // really used is read from the ready line below.
        args << "--tcp-listen" << "0";
    }
    sim->process->start(SimPath(), args + extra);
    if (!sim->process->waitForStarted(3000))
        return nullptr;
    // Waits for a whole line, since a read may deliver just part of one. The 3 s limit applies to
    // each wait for more data, not to the loop as a whole, and a simulator that exits early ends
    // the wait too.
    while (!sim->process->canReadLine())
        if (!sim->process->waitForReadyRead(3000))
            return nullptr;
    sim->ready = QString::fromLocal8Bit(sim->process->readLine()).trimmed();
    for (const QString& part : sim->ready.split(QLatin1Char(' ')))
        if (part.startsWith(QLatin1String("tcp=")))
            sim->tcp = quint16(part.section(QLatin1Char(':'), -1).toUInt());
    return sim;
}

// The result of one quenbo-cli run. exit is the program's own code, -1 if it did not start or
// finish in time, and -2 if it crashed, so neither case can pass for one of the documented codes.
struct CliRun {
    int exit = -1;
    QString out;
    QString err;
};

CliRun RunCli(const QStringList& args, int ms = 30000)
{
    // Runs the command and blocks until it ends. That works because the simulator is a process of
    // its own and goes on answering meanwhile; a board living in this process could not be served
    // during the wait.
    QProcess p;
    p.start(CliPath(), args);
    CliRun r;
    // False on a timeout and also when the program could not be started; both leave exit at -1.
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash gets its own value.
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The write requests among the frames: board commands that change the board.
QList<QByteArray> Writes(const QList<QByteArray>& frames)
{
    // Relies on the frame layout: byte 1 is the board address, byte 2 the command, byte 3 the
    // length, and byte 4 the first data byte, which for a board command is the subcommand.
    QList<QByteArray> writes;
    for (const QByteArray& f : frames) {
        // Frames under five bytes have no subcommand to look at. The cast matters where char is
        // signed: a byte above 0x7F would otherwise compare as a negative number.
        if (f.size() < 5 || uint8_t(f[2]) != BOARD_CMD)
            continue;
        const uint8_t sub = uint8_t(f[4]);
        if (sub == SET_MODE_CMD || sub == SET_PARAM_CMD || sub == EEPROM_INIT_CMD || sub == RESTART_CMD
            || sub == SYSTEM_MODE_CMD)
            writes << f;
    }
    return writes;
}

bool HasWrite(const QList<QByteArray>& frames, uint8_t sub, int item = -1)
{
    // With item left at -1 the subcommand alone decides. Otherwise the byte after it, the
    // parameter number or the system mode, must match too, and a frame too short to hold that byte
    // does not count.
    for (const QByteArray& f : Writes(frames))
        if (uint8_t(f[4]) == sub && (item < 0 || (f.size() > 5 && uint8_t(f[5]) == item)))
            return true;
    return false;
}

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened reads as empty, the same as an empty file. Tests that compare
    // two results therefore check first that the content is really there.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteJson(const QString& path, const QJsonObject& o)
{
    QFile f(path);
    // QVERIFY leaves the function with a bare return, so it fits only a void helper. A failed open
    // marks the test as failed, but the caller carries on after this call.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
}

// Sets "a.b.c" in a document to value (a JSON text), or removes it for "-".
QJsonObject Edited(QJsonObject o, const QStringList& path, const QByteArray& value)
{
    // Works on its own copy of the object and returns the changed one, going down one key per
    // call. For tcpip.boardPort it takes the "tcpip" object, sets "boardPort" in it and puts the
    // result back under "tcpip". A missing level on the way is created, because toObject() of an
    // absent value is an empty object.
    const QString key = path.first();
    if (path.size() > 1) {
        o.insert(key, Edited(o.value(key).toObject(), path.mid(1), value));
        return o;
    }
    if (value == "-")
        o.remove(key);
    else
        o.insert(key, QJsonDocument::fromJson("[" + value + "]").array().first());
    // QJsonDocument parses an array or an object at the top level, not a bare value, so the text
    // is wrapped first: 4001 becomes [4001], whose first element is the number. A string has to
    // bring its own quotes, as in "\"lan\"".
    return o;
}

const QString StationPassword = QStringLiteral("kb05-secret");  // the simulator's factory password

}  // namespace

// QtTest runs the private slots in the order declared, initTestCase first, and calls a test once
// per row of its _data slot. The tests start their own simulators in their own temporary
// directories, so the one thing they share is m_factoryFile, and they can be run singly.
class TestCliCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void infoLines_data();
    void infoLines();
    void readOnlyCommandsSendNoWrite_data();
    void readOnlyCommandsSendNoWrite();
    void roundTripLeavesBoardIdentical_data();
    void roundTripLeavesBoardIdentical();
    void diffShowsAndWriteApplies();
    void badFilesRejectedWithNothingSent_data();
    void badFilesRejectedWithNothingSent();
    void passwordOnlyWithSecrets();
    void stationBytesSurviveTheFile();
    void noBoardIsExitThree_data();
    void noBoardIsExitThree();
    void maintenanceCommands();
    void monitorPrintsUnsolicitedReports();
    void monitorCapturesEveryFrame();
    void captureRedactsPasswordFrames();
    void captureOptionErrors();
    void provisionReportsEveryBoard();
    void failuresSayWhatWasWritten();

private:
    // Set by initTestCase and only read afterwards. The tests edit copies of it, so their files
    // stay valid in the fields they do not touch.
    QByteArray m_factoryFile;  // read-config --with-secrets of a factory-fresh board
    QString WriteFactoryFile(const QTemporaryDir& dir, const QStringList& path = {}, const QByteArray& value = {});
};

// Writes board.json into dir and returns its path. Without a path argument the factory document
// goes out unchanged; with one, Edited changes that single field. The result is an empty string if
// the file could not be created.
QString TestCliCommands::WriteFactoryFile(const QTemporaryDir& dir, const QStringList& path, const QByteArray& value)
{
    const QString file = dir.filePath(QStringLiteral("board.json"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QJsonObject o = QJsonDocument::fromJson(m_factoryFile).object();
    // A path of one empty string is what "".split('.') gives, so an empty path in a data row
    // selects this branch. The value then goes out as it stands, which is how text that is no JSON
    // at all gets into a file.
    if (path == QStringList{QString()})
        f.write(value);  // the whole text
    else
        f.write(QJsonDocument(path.isEmpty() ? o : Edited(o, path, value)).toJson());
    return file;
}

void TestCliCommands::initTestCase()
{
    // A QSKIP in initTestCase skips the whole test class, so a run without the two programs is
    // reported as skipped instead of failed.
    if (SimPath().isEmpty() || CliPath().isEmpty())
        QSKIP("QUENBO_SIM / QUENBO_CLI are not set (run through ctest)");
    QUENBO_REQUIRE_PTY();
    // Declared before the simulator, so it is destroyed after it: the directory with the pty link
    // is still there while the simulator is being stopped. The other tests keep the same order.
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    // Secrets are included so that the template holds a station password as well, which the
    // bad-file rows replace and a WiFi save would need.
    const CliRun r = RunCli(QStringList{"read-config", "--with-secrets"} + sim->Connection());
    QCOMPARE(r.exit, 0);
    m_factoryFile = r.out.toUtf8();
}

void TestCliCommands::usageErrors_data()
{
    // The message column is a piece of the expected error line. No row has a board behind it: port
    // x is no device, so exit code 2 instead of 3 also shows that the arguments are judged before
    // the port is opened.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "no command";
    QTest::newRow("unknown command") << QStringList{"flash", "--port", "x"} << "unknown command";
    QTest::newRow("no transport") << QStringList{"info"} << "--port";
    QTest::newRow("two transports") << QStringList{"info", "--port", "x", "--tcp", "h:1"} << "exactly one";
    QTest::newRow("bad speed") << QStringList{"info", "--port", "x", "--speed", "12345"} << "--speed";
    // The address is a single byte in the frame, so 256 is the first value that does not fit.
    QTest::newRow("bad id") << QStringList{"info", "--port", "x", "--id", "256"} << "--id";
    QTest::newRow("diff without file") << QStringList{"diff", "--port", "x"} << "usage";
    QTest::newRow("unknown option") << QStringList{"info", "--port", "x", "--fast"} << "unknown option";
    QTest::newRow("bad system mode") << QStringList{"system-mode", "warp", "--port", "x"} << "system-mode";
    // The mode word has 16 bits, so 0x10000 is the first value too large.
    QTest::newRow("bad mode word") << QStringList{"mode", "set", "0x10000", "--port", "x"} << "mode set";
}

void TestCliCommands::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const CliRun r = RunCli(args);
    QCOMPARE(r.exit, 2);
    QVERIFY(r.out.isEmpty());
    // Counting line feeds checks two things at once: the message ends with one, and no further
    // lines, such as a usage text, follow it.
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);  // one line
    QVERIFY2(r.err.contains(message), qPrintable(r.err));

    const CliRun help = RunCli({"--help"});
    QCOMPARE(help.exit, 0);
    QVERIFY(help.out.contains(QLatin1String("3 no board answered")));
}

void TestCliCommands::infoLines_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("pty") << "pty";
    QTest::newRow("tcp") << "tcp";
}

void TestCliCommands::infoLines()
{
    QFETCH(QString, transport);
    QTemporaryDir dir;
    // An address other than 0, the one the tests without --id use, so a command that ignored the
    // option would show up in the frames checked at the end.
    auto sim = StartSim(transport, dir.path(), {"--id", "7"});
    QVERIFY(sim);
    const CliRun r = RunCli(QStringList{"info", "--id", "7"} + sim->Connection());
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The lines are compared as a whole, spaces before the colon included, because scripts parse
    // them. Their order is not checked, and additional lines are allowed.
    for (const char* expected : {"Version: 1.0.3", "Model  : ZN-KB05", "ID  : 5634", "STA : 24-0A-C4-12-34-56",
                                 "AP  : 24-0A-C4-12-34-57", "BT  : 24-0A-C4-12-34-58", "LAN : 24-0A-C4-12-34-59",
                                 "ESP32_CPUFrequency : 240MHz", "Mode word: 0x0000", "Interface: usb"})
        QVERIFY2(lines.contains(QLatin1String(expected)), qPrintable(expected + QStringLiteral("\n") + r.out));

    const CliRun json = RunCli(QStringList{"info", "--json", "--id", "7"} + sim->Connection());
    QCOMPARE(json.exit, 0);
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(o.value("romVersion").toString(), QStringLiteral("1.0.3"));
    QCOMPARE(o.value("mac").toObject().value("ethernet").toString(), QStringLiteral("24-0A-C4-12-34-59"));
    QCOMPARE(o.value("interface").toString(), QStringLiteral("usb"));
    // Every frame went to board 7.
    for (const QByteArray& f : sim->Finish())
        QCOMPARE(int(uint8_t(f[1])), 7);
}

void TestCliCommands::readOnlyCommandsSendNoWrite_data()
{
    // FILE stands for a path that is known only when the test runs, since the temporary directory
    // does not exist yet while the rows are built.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("info") << QStringList{"info"};
    QTest::newRow("read-config") << QStringList{"read-config", "--with-secrets"};
    QTest::newRow("mode get") << QStringList{"mode", "get"};
    QTest::newRow("diff") << QStringList{"diff", "FILE"};
    QTest::newRow("write-config --dry-run") << QStringList{"write-config", "FILE", "--dry-run"};
}

void TestCliCommands::readOnlyCommandsSendNoWrite()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    // A file that differs from the board, so the diff has something to show.
    const QString file = WriteFactoryFile(dir, {"uart", "speedCode"}, "4");
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    args.replaceInStrings(QStringLiteral("FILE"), file);
    const CliRun r = RunCli(args + sim->Connection());
    // For diff, exit code 1 means that differences were found, which is the expected result here
    // and not a failure.
    QVERIFY2(r.exit == 0 || (args.first() == QLatin1String("diff") && r.exit == 1), qPrintable(r.err));
    const QList<QByteArray> frames = sim->Finish();
    // Guards the next check: an empty trace would contain no writes either, and the test would
    // pass without having seen the command at all.
    QVERIFY(frames.size() >= 1);
    // value(0) gives an empty array for an empty list, where first() would not be allowed. This
    // matters because the message can be evaluated even when the check passes.
    QVERIFY2(Writes(frames).isEmpty(), Writes(frames).value(0).toHex(' ').constData());
}

void TestCliCommands::roundTripLeavesBoardIdentical_data()
{
    // The interface decides which parameters a save sends: UART for usb, TCP/IP for wifi and lan,
    // and for wifi the station password too.
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("interface");
    QTest::newRow("pty usb") << "pty" << "usb";
    QTest::newRow("tcp wifi") << "tcp" << "wifi";
    QTest::newRow("pty lan") << "pty" << "lan";
}

void TestCliCommands::roundTripLeavesBoardIdentical()
{
    // read-config → write-config changes nothing on the board, though the whole save
    // runs (the writes of the interface, the mode word and the restart are all sent).
    QFETCH(QString, transport);
    QFETCH(QString, interface);
    QTemporaryDir dir;
    // The state file carries the stored settings from the first simulator to the second and is
    // what the test compares at the end.
    const QString state = dir.filePath(QStringLiteral("state.json"));
    auto sim = StartSim(transport, dir.path(), {"--state", state});
    QVERIFY(sim);
    // A factory-fresh board is on usb already, so only the other two interfaces need this step.
    if (interface != QLatin1String("usb")) {
        // Bring the board into the interface first (a file edited and written).
        const QString setup = dir.filePath(QStringLiteral("setup.json"));
        QCOMPARE(RunCli(QStringList{"read-config", "-o", setup} + sim->Connection()).exit, 0);
        WriteJson(setup, Edited(QJsonDocument::fromJson(ReadAll(setup)).object(), {"interface"},
                                QByteArray("\"") + interface.toLatin1() + "\""));
        const CliRun w = RunCli(QStringList{"write-config", setup} + sim->Connection());
        QVERIFY2(w.exit == 0, qPrintable(w.err));
    }
    // Read without --with-secrets on purpose: the backup has no password, and the later save must
    // still leave the board's own one in place.
    const QString file = dir.filePath(QStringLiteral("backup.json"));
    const CliRun read = RunCli(QStringList{"read-config", "-o", file} + sim->Connection());
    QVERIFY2(read.exit == 0, qPrintable(read.err));
    QCOMPARE(QJsonDocument::fromJson(ReadAll(file)).object().value("interface").toString(), interface);
    // Ends the first simulator so that the state file can be read as the reference. It also
    // separates the traces: the frames checked below come from the write-config run alone, not
    // from the setup.
    sim->Finish();
    const QByteArray stateBefore = ReadAll(state);
    // Makes sure the reference is a real state with the password in it; two unreadable files would
    // compare equal at the end.
    QVERIFY(stateBefore.contains(StationPassword.toUtf8()));

    // The new simulator starts before the assignment destroys the old Sim, and both use the same
    // link path and state file. The Finish above must therefore have ended the old process
    // already.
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
    // A byte-for-byte comparison, so a lost password or a changed reserved bit would show here
    // even though the diff printed nothing.
    QCOMPARE(ReadAll(state), stateBefore);
}

void TestCliCommands::diffShowsAndWriteApplies()
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--state", state});
    QVERIFY(sim);
    const QStringList c = sim->Connection();
    const QString file = dir.filePath(QStringLiteral("board.json"));
    QCOMPARE(RunCli(QStringList{"read-config", "-o", file} + c).exit, 0);
    // The baseline: a file just read from the board has to show no difference, or the lines
    // checked below could come from the reading itself.
    CliRun diff = RunCli(QStringList{"diff", file} + c);
    QCOMPARE(diff.exit, 0);
    QCOMPARE(diff.out.trimmed(), QStringLiteral("no differences"));

    // LAN with another board port and a reserved mode-word bit.
    QJsonObject o = QJsonDocument::fromJson(ReadAll(file)).object();
    o = Edited(o, {"interface"}, "\"lan\"");
    // The file's word has just the reserved bit, while the diff below expects 0x8004: the file's
    // 0x8000 combined with 0x0004 for interface lan. The word is thus not written as it stands in
    // the file, but a bit the program has no name for is kept.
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
    // The named flag lanDhcp appears in the diff as the raw flag byte, going from 0x00 to 0x02.
    QVERIFY(lines.contains(QLatin1String("tcpip.flagsRaw: 0x00 -> 0x02")));
    // The speed code changes from 5 to 3, yet a LAN save does not send the UART settings. The diff
    // says so on a line of its own instead of listing it as a change to come.
    QVERIFY(lines.contains(QLatin1String("not written with interface lan: uart.raw: 05 00 -> 03 00")));

    // Unlike diff, a dry run that finds differences still ends with 0.
    const CliRun dry = RunCli(QStringList{"write-config", file, "--dry-run"} + c);
    QCOMPARE(dry.exit, 0);
    QCOMPARE(RunCli(QStringList{"diff", file} + c).exit, 1);  // still different

    const CliRun write = RunCli(QStringList{"write-config", file} + c);
    QVERIFY2(write.exit == 0, qPrintable(write.err));
    // The file still says speed code 3 and the board still has 5, but the exit code is 0: a
    // difference that would not be written with this interface does not count.
    diff = RunCli(QStringList{"diff", file} + c);
    QCOMPARE(diff.exit, 0);
    sim->Finish();
    const QJsonObject stored = QJsonDocument::fromJson(ReadAll(state)).object().value("stored").toObject();
    QCOMPARE(stored.value("modeWord").toString(), QStringLiteral("0x8004"));
    QCOMPARE(stored.value("tcpip").toObject().value("boardPort").toInt(), 4001);
}

void TestCliCommands::badFilesRejectedWithNothingSent_data()
{
    QTest::addColumn<QString>("path");     // dotted field, "" for the whole text
    QTest::addColumn<QByteArray>("value"); // JSON text, "-" removes the field
    QTest::addColumn<QString>("message");  // what the error line names
    // The empty path replaces the whole file text; in the other rows the rest of the document
    // stays valid, so the error must come from the one field changed.
    QTest::newRow("not JSON") << "" << QByteArray("{ nope") << "not a JSON document";
    QTest::newRow("other format") << "format" << QByteArray("\"something-else\"") << "format";
    QTest::newRow("newer version") << "version" << QByteArray("2") << "version";
    QTest::newRow("unknown field") << "colour" << QByteArray("\"blue\"") << "colour: unknown field";
    QTest::newRow("unknown nested field") << "tcpip.mtu" << QByteArray("1500") << "tcpip.mtu: unknown field";
    QTest::newRow("missing field") << "tcpip.gateway" << QByteArray("-") << "tcpip.gateway: missing";
    // One more than the largest 16-bit port number, 65535.
    QTest::newRow("port too large") << "tcpip.boardPort" << QByteArray("65536") << "tcpip.boardPort";
    QTest::newRow("port not whole") << "tcpip.serverPort" << QByteArray("80.5") << "tcpip.serverPort";
    QTest::newRow("port as text") << "tcpip.serverPort" << QByteArray("\"80\"") << "tcpip.serverPort";
    QTest::newRow("bad address") << "tcpip.boardIp" << QByteArray("\"192.168.1.300\"") << "tcpip.boardIp";
    QTest::newRow("short address") << "tcpip.dns" << QByteArray("\"8.8.8\"") << "tcpip.dns";
    QTest::newRow("bad MAC") << "bluetooth.targetMac" << QByteArray("\"11-22-33-44-55\"") << "bluetooth.targetMac";
    QTest::newRow("speed code") << "uart.speedCode" << QByteArray("16") << "uart.speedCode";
    // The raw bytes are written as pairs with a space between them, "05 00"; the same digits
    // without the space are refused.
    QTest::newRow("uart raw") << "uart.raw" << QByteArray("\"0500\"") << "uart.raw";
    QTest::newRow("mode word") << "modeWord" << QByteArray("\"0x10000\"") << "modeWord";
    QTest::newRow("flag not boolean") << "tcpip.flags.lanDhcp" << QByteArray("1") << "tcpip.flags.lanDhcp";
    QTest::newRow("unknown interface") << "interface" << QByteArray("\"serial\"") << "interface";
    // The one row with a value the program knows but cannot save, hence the more specific message.
    QTest::newRow("ble cannot be written") << "interface" << QByteArray("\"ble\"") << "interface: ble";
    // An SSID holds at most 32 bytes, so 33 is the first length refused.
    QTest::newRow("SSID 33 bytes") << "station.ssid" << QByteArray("\"" + QByteArray(33, 'a') + "\"") << "station.ssid";
    // The limit counts bytes in code page 932, not characters: 17 kanji of two bytes make 34,
    // while 16 would just fit. The file itself is UTF-8, where the same text takes 51 bytes.
    QTest::newRow("SSID 17 kanji = 34 bytes") << "station.ssid"
                                             << QString(QStringLiteral("\"") + QString(17, QChar(0x6F22)) + "\"").toUtf8()
                                             << "station.ssid";
    QTest::newRow("SSID outside code page") << "station.ssid" << QByteArray("\"caf\\u00e9 \\ud83d\\ude00\"")
                                           << "code page 932";
    QTest::newRow("password 65 bytes") << "station.password" << QByteArray("\"" + QByteArray(65, 'p') + "\"")
                                       << "station.password";
    // The doubled backslash leaves \n in the JSON text, so the file is valid JSON and the real
    // line feed appears only once it has been parsed.
    QTest::newRow("SSID with a line feed") << "station.ssid" << QByteArray("\"Lab\\nX\"")
                                           << "station.ssid: has control characters";
    QTest::newRow("password with ESC") << "station.password" << QByteArray("\"pw\\u001b[2J\"")
                                       << "station.password: has control characters";
    QTest::newRow("SSID hex not hex") << "station.ssidHex" << QByteArray("\"41FG42\"") << "station.ssidHex";
}

void TestCliCommands::badFilesRejectedWithNothingSent()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, value);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Splits the dotted name into the keys that Edited follows: "tcpip.flags.lanDhcp" gives three
    // of them, and "" gives the single empty string that selects the whole text.
    const QString file = WriteFactoryFile(dir, path.split(QLatin1Char('.')), value);
    // A board that would answer is needed here: without one, exit code 3 could hide whether the
    // file had been checked at all, and an empty trace would prove nothing.
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    // Both commands use the same simulator, so the one look at its trace after the loop covers
    // them together.
    for (const char* command : {"write-config", "diff"}) {
        const CliRun r = RunCli(QStringList{command, file} + sim->Connection());
        QCOMPARE(r.exit, 2);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
    QVERIFY(sim->Finish().isEmpty());  // not a single frame
}

void TestCliCommands::passwordOnlyWithSecrets()
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    auto sim = StartSim(QStringLiteral("tcp"), dir.path(), {"--state", state});
    QVERIFY(sim);
    const QStringList c = sim->Connection();

    // With --verbose the decoded log goes to stderr, a second place where the password could
    // appear.
    const CliRun plain = RunCli(QStringList{"read-config", "--verbose"} + c);
    QCOMPARE(plain.exit, 0);
    QVERIFY(!plain.out.contains(StationPassword));
    QVERIFY(!plain.err.contains(StationPassword));  // nor in the decoded log
    QVERIFY(!QJsonDocument::fromJson(plain.out.toUtf8()).object().value("station").toObject().contains("password"));

    // An existing world-readable file becomes the owner's alone.
    const QString file = dir.filePath(QStringLiteral("secret.json"));
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // Gives the file mode 0644. Creating a file with narrow permissions would not be enough to
    // pass, since an existing file keeps its mode when it is opened and truncated.
    QVERIFY(existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                    | QFileDevice::ReadGroup));
    const CliRun secret = RunCli(QStringList{"read-config", "--with-secrets", "-o", file} + c);
    QCOMPARE(secret.exit, 0);
    QVERIFY(secret.out.isEmpty());
    // With -o the document goes to the file, so stdout stays empty and the notice about the
    // permissions is on stderr.
    QVERIFY(secret.err.contains(QLatin1String("owner only")));
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits from st_mode; what remains must be read and write for the
    // owner and nothing for group and others.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(QJsonDocument::fromJson(ReadAll(file)).object().value("station").toObject().value("password").toString(),
             StationPassword);

    // A changed password in the file goes to the board; the diff names it, not its value.
    WriteJson(file, Edited(Edited(QJsonDocument::fromJson(ReadAll(file)).object(), {"station", "password"}, "\"n3w-pass\""),
                           {"interface"}, "\"wifi\""));
    // The file now asks for interface wifi too, as the password is written as part of a WiFi save.
    const CliRun w = RunCli(QStringList{"write-config", file} + c);
    QVERIFY2(w.exit == 0, qPrintable(w.err));
    QVERIFY(w.out.contains(QLatin1String("station.password: changes (not shown)")));
    QVERIFY(!w.out.contains(QLatin1String("n3w-pass")) && !w.err.contains(QLatin1String("n3w-pass")));
    sim->Finish();
    QCOMPARE(QJsonDocument::fromJson(ReadAll(state)).object().value("stored").toObject().value("password").toString(),
             QStringLiteral("n3w-pass"));
}

void TestCliCommands::stationBytesSurviveTheFile()
{
    // A WiFi board whose SSID and password hold bytes code page 932 has no character
    // for. read-config carries the SSID's bytes in hex (the password stays out); the
    // file with a changed port goes back, and the board keeps both exactly.
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("state.json"));
    {
        // The inner block closes the file, and so flushes it, before the simulator starts and
        // reads it.
        QFile f(state);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Mode word 0x0003 puts the board on WiFi. The SSID bytes are 'A', FF, 'B' and the
        // password bytes 'p', FF, 'w'; FF stands for no character in the code page.
        f.write(R"({"stored": {"modeWord": "0x0003", "ssidHex": "41ff42", "passwordHex": "70ff77"}})");
    }
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--state", state});
    QVERIFY(sim);
    const QStringList c = sim->Connection();
    const QString file = dir.filePath(QStringLiteral("board.json"));
    const CliRun read = RunCli(QStringList{"read-config", "-o", file} + c);
    QVERIFY2(read.exit == 0, qPrintable(read.err));
    const QJsonObject doc = QJsonDocument::fromJson(ReadAll(file)).object();
    const QJsonObject station = doc.value("station").toObject();
    // The readable text has the replacement character U+FFFD for the byte FF. It cannot be turned
    // back into that byte, so the hex field beside it is what makes the way back exact.
    QCOMPARE(station.value("ssid").toString(), QStringLiteral("A\uFFFDB"));
    QCOMPARE(station.value("ssidHex").toString(), QStringLiteral("41FF42"));
    // The hex form would give the password away just as well, so both fields must be missing.
    QVERIFY(!station.contains("password") && !station.contains("passwordHex"));

    WriteJson(file, Edited(doc, {"tcpip", "boardPort"}, "4001"));
    const CliRun write = RunCli(QStringList{"write-config", file} + c);
    QVERIFY2(write.exit == 0, qPrintable(write.err));
    // Compares the complete output: the port is the only change, so neither the SSID's odd byte
    // nor the missing password is taken for a difference.
    QCOMPARE(write.out.trimmed(), QStringLiteral("tcpip.boardPort: 3335 -> 4001"));
    sim->Finish();
    const QJsonObject stored = QJsonDocument::fromJson(ReadAll(state)).object().value("stored").toObject();
    QCOMPARE(stored.value("ssidHex").toString(), QStringLiteral("41ff42"));
    // The file had no password, so the save has to put back the board's own bytes, without passing
    // them through text on the way.
    QCOMPARE(stored.value("passwordHex").toString(), QStringLiteral("70ff77"));
    QCOMPARE(stored.value("tcpip").toObject().value("boardPort").toInt(), 4001);
}

void TestCliCommands::noBoardIsExitThree_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("silent board") << "silent";
    QTest::newRow("missing port") << "missing";
    QTest::newRow("nobody listens") << "tcp";
}

void TestCliCommands::noBoardIsExitThree()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    std::unique_ptr<Sim> sim;
    QStringList c;
    if (kind == QLatin1String("silent")) {
        // The pty exists and can be opened, but nothing answers; this is the row where the
        // --timeout below decides how long the command waits.
        sim = StartSim(QStringLiteral("pty"), dir.path(), {"--silent"});
        QVERIFY(sim);
        c = sim->Connection();
    } else if (kind == QLatin1String("missing")) {
        // A name inside the fresh temporary directory, so the device cannot exist by chance.
        c = QStringList{"--port", dir.filePath(QStringLiteral("no-such-tty"))};
    } else {
        c = QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(FreePort())};
    }
    // Over TCP the link itself waits its 12 s for the connection: one command there.
    const QStringList commands = kind == QLatin1String("tcp") ? QStringList{"info"} : QStringList{"info", "read-config"};
    for (const QString& command : commands) {
        const CliRun r = RunCli(QStringList{command, "--timeout", "300"} + c);
        // Three different causes share one exit code, so a script can treat them alike; the text
        // after "error: " tells them apart.
        QCOMPARE(r.exit, 3);
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(r.err.startsWith(QLatin1String("error: ")));
        QVERIFY(r.out.isEmpty());
        if (kind == QLatin1String("missing"))  // the link's typed error, in the command line's words
            QVERIFY2(r.err.trimmed().endsWith(QLatin1String("could not be opened: no such device")), qPrintable(r.err));
    }
}

void TestCliCommands::maintenanceCommands()
{
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    const QStringList c = sim->Connection();
    QCOMPARE(RunCli(QStringList{"mode", "set", "0x0004"} + c).exit, 0);
    QCOMPARE(RunCli(QStringList{"restart"} + c).exit, 0);
    // StartSim sets the silence to 300 ms, so 400 ms outlasts it. A shorter wait could send the
    // next command while the board does not answer.
    QTest::qWait(400);  // the restart silence
    // Asked after the restart, so the value shows that the mode word was stored and not merely
    // held until then.
    const CliRun get = RunCli(QStringList{"mode", "get"} + c);
    QCOMPARE(get.exit, 0);
    QCOMPARE(get.out.trimmed(), QStringLiteral("0x0004"));
    QCOMPARE(RunCli(QStringList{"system-mode", "test"} + c).exit, 0);
    const QList<QByteArray> frames = sim->Finish();
    QVERIFY(HasWrite(frames, SET_MODE_CMD));
    QVERIFY(HasWrite(frames, RESTART_CMD));
    // For this command the byte after the subcommand is the mode, which HasWrite compares as its
    // item.
    QVERIFY(HasWrite(frames, SYSTEM_MODE_CMD, SYSMODE_TEST));
}

void TestCliCommands::monitorPrintsUnsolicitedReports()
{
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--unsolicited", "tag8@200"});
    QVERIFY(sim);
    // Measured from before the process starts, so the time includes its start-up and gives only a
    // lower bound: monitor must not return before its second is over.
    QElapsedTimer clock;
    clock.start();
    const CliRun r = RunCli(QStringList{"monitor", "--seconds", "1"} + sim->Connection());
    QCOMPARE(r.exit, 0);
    QVERIFY(clock.elapsed() >= 1000);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 3, qPrintable(r.out));
    // A time stamp with milliseconds, an optional zone suffix such as Z or +09:00, one space and
    // then some text. A continuation line without its own stamp would fail.
    const QRegularExpression stamped(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\S* \\S"));
    for (const QString& line : lines)
        QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));
    QVERIFY(!r.out.contains(QLatin1String("RX:")));  // raw bytes only with -v
    QVERIFY(Writes(sim->Finish()).isEmpty());
}

namespace {
// One parsed capture line. The whole text is kept for failure messages, and an empty frame marks a
// redacted line.
struct CaptureLine {
    QDateTime time;
    QString direction;
    QByteArray frame;  // the hex as bytes (empty for a redacted line)
    QString text;
};

// The capture file's lines; a line that does not follow the format fails the test.
QList<CaptureLine> ReadCapture(const QString& path)
{
    QList<CaptureLine> lines;
    // Upper-case byte pairs with single spaces; the last item may instead be the redaction mark.
    // Both "02 00 05" and "02 00 <redacted 9 bytes>" match, whereas a trailing space or lower-case
    // hex does not.
    const QRegularExpression format(QStringLiteral("^(\\S+) (TX|RX) ((?:[0-9A-F]{2} )*(?:[0-9A-F]{2}|<redacted \\d+ bytes>))$"));
    for (const QByteArray& raw : ReadAll(path).split('\n')) {
        if (raw.isEmpty())
            continue;
        const QString text = QString::fromLatin1(raw);
        const QRegularExpressionMatch m = format.match(text);
        if (!m.hasMatch()) {
            qWarning("capture line out of format: %s", raw.constData());
            // One bad line discards the whole result. The callers ask for a minimum number of
            // lines, so the empty list fails the test.
            return {};
        }
        CaptureLine l;
        l.text = text;
        l.time = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs);
        l.direction = m.captured(2);
        // The header bytes of a redacted line are no complete frame, so they are left out here and
        // stay visible in text only.
        if (!m.captured(3).contains(QLatin1Char('<')))
            l.frame = QByteArray::fromHex(m.captured(3).toLatin1());
        lines << l;
    }
    return lines;
}
}  // namespace

void TestCliCommands::monitorCapturesEveryFrame()
{
    // The board reports tags and refuses something out of turn; the capture holds the
    // connection's read both ways and every report, each line in the documented format.
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--unsolicited", "tag8@200", "--unsolicited", "nack@300"});
    QVERIFY(sim);
    const QString file = dir.filePath(QStringLiteral("traffic.txt"));
    // Taken in UTC, like the stamps in the capture, so the two can be compared directly.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const CliRun r = RunCli(QStringList{"monitor", "--seconds", "1", "--capture", file} + sim->Connection());
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    QCOMPARE(r.exit, 0);
    const QList<CaptureLine> lines = ReadCapture(file);
    // The least that must be there: the connection's request and its answer, two tag reports and
    // one refusal make five.
    QVERIFY2(lines.size() >= 5, ReadAll(file).constData());

    // Tag reports are recognised by their command byte, as their content varies, and the refusal
    // by its complete bytes. The answer to the connection's read fits neither and is not counted.
    int tags = 0, nacks = 0, sent = 0;
    // A millisecond of slack at either end allows for rounding in the stamps. In between, times
    // may repeat but must not run backwards.
    QDateTime previous = started.addMSecs(-1);
    for (const CaptureLine& l : lines) {
        QVERIFY2(l.time.isValid() && l.time.timeSpec() == Qt::UTC, qPrintable(l.text));
        QVERIFY2(l.time >= previous && l.time <= ended.addMSecs(1), qPrintable(l.text));
        previous = l.time;
        QVERIFY2(IsCompleteFrame(l.frame), qPrintable(l.text));
        if (l.direction == QLatin1String("TX")) {
            QCOMPARE(l.frame, *BuildFrame(0, BOARD_CMD, QByteArray(1, char(GET_MODE_CMD))));  // the connection's read
            ++sent;
        }
        else if (uint8_t(l.frame[2]) == uint8_t(sim::TagReport8(0, QByteArray(4, 'x'))[2]))
            ++tags;
        else if (l.frame == sim::SampleUnsolicited(QStringLiteral("nack"), 0, QDateTime(), 0))
            ++nacks;
    }
    QCOMPARE(sent, 1);  // nothing is sent after the connection's read
    QVERIFY(tags >= 2);
    QVERIFY(nacks >= 1);
    QVERIFY(Writes(sim->Finish()).isEmpty());
}

void TestCliCommands::captureRedactsPasswordFrames()
{
    // A password read (secret in the answer) and a password write (secret in the
    // request) pass a captured link: their frames keep only the header, the other
    // frames are written whole.
    RecordingPrompt prompt;
    StringListMemo memo;
    // The board lives in this process here, not in quenbo-sim, so the test can call the link
    // classes itself and look into the board's state without a state file.
    sim::SimBoard board;
    QVERIFY(board.listenTcp(0));
    LinkConfig c;
    c.TransportKind = TransportTcp;
    // With ServerMode 0 the link connects to the remote address itself, which is the port the
    // board above has just opened.
    c.ServerMode = 0;
    c.RemoteAddress = QStringLiteral("127.0.0.1");
    c.RemotePort = board.tcpPort();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("traffic.txt"));
    {
        // Declared before the link, so it is destroyed after it and can record up to the link's
        // end. Leaving the block also closes the file before it is read below.
        FrameCapture capture;
        QString error;
        QVERIFY2(capture.Open(file, error), qPrintable(error));
        TTComXDlg link(c, &memo);
        QVERIFY(link.IsLinkOpen());
        // Attached before the first request, so both password exchanges pass through the capture.
        capture.Attach(&link);
        QTimer timer1;  // the assembler's tick
        QObject::connect(&timer1, &QTimer::timeout, &link, &TTComXDlg::TimerTick);
        timer1.start(20);
        AppLog log(&memo);
        BoardQueries q(&link, log);
        BoardWrites w(&link, log);
        QByteArray ssid, password;
        QVERIFY(q.ReadWifiStation(ssid, password));
        QCOMPARE(password, StationPassword.toLatin1());
        QVERIFY(w.SetWiFiSSIDPass("Lab", "new-pass-4711", LogForce::Debug));
        SYS_DOUSA_PARAM word = 0;
        QVERIFY(q.ReadModeWord(2000, word));  // after the secret: whole again
        // Confirms that the write really carried the secret; redaction must affect the capture and
        // not the frame that is sent.
        QCOMPARE(board.state().Stored.Password, QByteArray("new-pass-4711"));
        QVERIFY(!capture.Failed());
    }
    const QByteArray text = ReadAll(file);
    for (const QByteArray& secret : {StationPassword.toLatin1(), QByteArray("new-pass-4711")}) {
        QVERIFY(!text.contains(secret));
        // The capture holds bytes as spaced upper-case hex, so the secret is searched in that form
        // as well: "kb05" would appear as 6B 62 30 35.
        QVERIFY2(!text.contains(secret.toHex(' ').toUpper()), text.constData());
    }
    const QList<CaptureLine> lines = ReadCapture(file);
    // Four redacted lines and the mode word's request and answer already make six; the others are
    // frames without a secret.
    QVERIFY2(lines.size() >= 8, text.constData());
    int redacted[2] = {0, 0};  // TX, RX
    for (const CaptureLine& l : lines) {
        // A line is either whole or redacted: one with a frame must hold all of it, and only the
        // rest go on to be counted.
        if (!l.frame.isEmpty()) {
            QVERIFY2(IsCompleteFrame(l.frame), qPrintable(l.text));
            continue;
        }
        ++redacted[l.direction == QLatin1String("TX") ? 0 : 1];
        // The header stays: STX, our ADR, the command, LEN.
        QVERIFY2(l.text.contains(QRegularExpression(QStringLiteral(" (TX|RX) 02 00 [0-9A-F]{2} [0-9A-F]{2} <redacted"))),
                 qPrintable(l.text));
    }
    QCOMPARE(redacted[0], 2);  // the password read's request and the password write
    QCOMPARE(redacted[1], 2);  // their answers
    QCOMPARE(lines.constLast().direction, QStringLiteral("RX"));
    QVERIFY(!lines.constLast().frame.isEmpty());  // the mode word's answer in full
}

void TestCliCommands::captureOptionErrors()
{
    QTemporaryDir dir;
    // Only monitor captures; a file that cannot be created stops before the port opens.
    QCOMPARE(RunCli({"info", "--port", "x", "--capture", dir.filePath("c.txt")}).exit, 2);
    // A missing device alone would give exit code 3, so the 2 expected here shows that the capture
    // file is tried before the port.
    const CliRun r = RunCli({"monitor", "--port", dir.filePath("no-such-tty"), "--capture", dir.filePath("no/such/dir.txt")});
    QCOMPARE(r.exit, 2);
    QVERIFY2(r.err.contains(QLatin1String("no/such/dir.txt")), qPrintable(r.err));

    // A capture that loses lines is no success.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        return;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    // /dev/full can be opened, but writing to it fails for lack of space, so the loss appears only
    // while monitor is running. The run completes and then has to report it by its exit code.
    const CliRun full = RunCli(QStringList{"monitor", "--seconds", "1", "--capture", "/dev/full"} + sim->Connection());
    QCOMPARE(full.exit, 1);
    QVERIFY2(full.err.contains(QLatin1String("not every frame could be written")), qPrintable(full.err));
}

void TestCliCommands::provisionReportsEveryBoard()
{
    // Three boards, the second refuses every parameter write: the other two pass.
    QTemporaryDir dirs[3];
    // A directory per board is needed because StartSim gives the link the same name in whichever
    // directory it gets.
    std::unique_ptr<Sim> sims[3];
    QStringList ports;
    for (int k = 0; k < 3; ++k) {
        sims[k] = StartSim(QStringLiteral("pty"), dirs[k].path(),
                           k == 1 ? QStringList{"--fault", "E04:nack=44"} : QStringList{});
        QVERIFY(sims[k]);
        ports << "--port" << sims[k]->link;
    }
    QTemporaryDir dir;
    // Speed code 3 instead of the factory 5, with interface usb, so provisioning a board includes
    // a UART write, the request the second board refuses.
    const QString file = WriteFactoryFile(dir, {"uart", "speedCode"}, "3");
    // Two jobs for three boards means one has to wait for a free place, which also tests that the
    // table follows the --port order and not the order of finishing.
    const CliRun r = RunCli(QStringList{"provision", file, "--jobs", "2"} + ports, 60000);
    QCOMPARE(r.exit, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);  // heading and one line per board, in --port order
    QVERIFY(lines[0].startsWith(QLatin1String("PORT")));
    for (int k = 0; k < 3; ++k) {
        QVERIFY2(lines[k + 1].startsWith(sims[k]->link), qPrintable(lines[k + 1]));
        // The spaces around the word make sure that the status column is matched and not part of
        // another text.
        QVERIFY2(lines[k + 1].contains(k == 1 ? QLatin1String(" failed ") : QLatin1String(" ok ")), qPrintable(lines[k + 1]));
    }
    QVERIFY(lines[1].contains(QLatin1String("24-0A-C4-12-34-56")));
    for (int k = 0; k < 3; ++k) {
        const QList<QByteArray> frames = sims[k]->Finish();
        // The trace lists requests as received, accepted or not, so the refused board shows the
        // UART write as well.
        QVERIFY(HasWrite(frames, SET_PARAM_CMD, PARAM_UART));
        QCOMPARE(HasWrite(frames, RESTART_CMD), k != 1);  // the refused board is not restarted
    }

    // A bad file starts no child at all.
    const CliRun bad = RunCli(QStringList{"provision", dir.filePath("missing.json"), "--port", "x"});
    // The file is read before any board is tried; port x would otherwise lead to a failure with
    // another code.
    QCOMPARE(bad.exit, 2);
}

void TestCliCommands::failuresSayWhatWasWritten()
{
    // Four boards, each failing one way, each command on its own board at the same time:
    // a restart the board refuses, leaves unanswered or cuts off is no success, and a
    // save that stopped says what it wrote and what it did not.
    struct Case {
        QStringList simFaults;
        QStringList command;  // FILE: the factory file with USB and speed 3, LANFILE with LAN
    };
    // In the first three cases the fault hits the restart, after the parameters have gone through;
    // in the last it hits the TCP/IP write, so the save stops before the mode word and the
    // restart.
    const QList<Case> cases{
        {{"--fault", "E0A:nack=44"}, {"restart"}},
        {{"--fault", "E0A:drop"}, {"write-config", "FILE", "--json"}},
        {{"--fault", "E0A:truncate"}, {"provision", "FILE"}},
        {{"--fault", "E04.04:nack=44"}, {"write-config", "LANFILE", "--json"}},
    };
    QTemporaryDir dir;
    const QString file = WriteFactoryFile(dir, {"uart", "speedCode"}, "3");
    const QString lanFile = dir.filePath(QStringLiteral("lan.json"));
    WriteJson(lanFile, Edited(QJsonDocument::fromJson(m_factoryFile).object(), {"interface"}, "\"lan\""));
    QTemporaryDir simDirs[4];
    std::unique_ptr<Sim> sims[4];
    std::unique_ptr<QProcess> runs[4];
    // Starts the four commands without waiting for them, so that their waiting times for missing
    // answers overlap instead of adding up.
    for (int k = 0; k < 4; ++k) {
        sims[k] = StartSim(QStringLiteral("pty"), simDirs[k].path(), cases[k].simFaults);
        QVERIFY(sims[k]);
        QStringList args = cases[k].command;
        // LANFILE has to be replaced first, because it ends in FILE: the other order would turn it
        // into "LAN" followed by the path of the wrong file.
        args.replaceInStrings(QStringLiteral("LANFILE"), lanFile).replaceInStrings(QStringLiteral("FILE"), file);
        runs[k] = std::make_unique<QProcess>();
        runs[k]->start(CliPath(), args + sims[k]->Connection());
    }
    CliRun r[4];
    for (int k = 0; k < 4; ++k) {
        // waitForFinished returns false for a process whose end has already been noticed. No event
        // loop runs between the start and this loop, so a command that ended early is still
        // reported here.
        QVERIFY(runs[k]->waitForFinished(30000));
        r[k].exit = runs[k]->exitCode();
        r[k].out = QString::fromUtf8(runs[k]->readAllStandardOutput());
        r[k].err = QString::fromUtf8(runs[k]->readAllStandardError());
        QVERIFY2(r[k].exit == 1, qPrintable(r[k].err));
    }
    QCOMPARE(r[0].err, QStringLiteral("error: restart not acknowledged\n"));

    // Both writes were acknowledged before the restart went unanswered, so the message lists them
    // as written although the command fails.
    QVERIFY2(r[1].err.contains(QLatin1String("error: written: UART, mode word; restart not acknowledged\n")),
             qPrintable(r[1].err));
    QJsonObject save = QJsonDocument::fromJson(r[1].out.toUtf8()).object().value("save").toObject();
    QCOMPARE(save.value("written").toVariant().toStringList(), (QStringList{"UART", "mode word"}));
    QCOMPARE(save.value("restart").toString(), QStringLiteral("not acknowledged"));

    // Drops the table's heading, leaving the line of the single board.
    const QStringList board = r[2].out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    QCOMPARE(board.size(), 1);
    QVERIFY2(board[0].contains(QLatin1String(" failed ")) && board[0].contains(QLatin1String("restart not acknowledged")),
             qPrintable(board[0]));

    // The same sentence is expected in two places, after the reason on stderr and alone as the
    // JSON report, so a change of wording has to be made in both.
    const QString stopped = QStringLiteral("written: nothing; not written: TCP/IP, mode word; the board was not restarted");
    QVERIFY2(r[3].err.contains(QStringLiteral("error: the board refused or did not answer a write; ") + stopped),
             qPrintable(r[3].err));
    save = QJsonDocument::fromJson(r[3].out.toUtf8()).object().value("save").toObject();
    QCOMPARE(save.value("written").toArray().size(), 0);
    QCOMPARE(save.value("notWritten").toVariant().toStringList(), (QStringList{"TCP/IP", "mode word"}));
    QCOMPARE(save.value("restart").toString(), QStringLiteral("not sent"));
    QCOMPARE(save.value("report").toString(), stopped);
    // The first three boards received the restart request even though its answer was spoiled; the
    // fourth must not have been sent one.
    for (int k = 0; k < 4; ++k)
        QCOMPARE(HasWrite(sims[k]->Finish(), RESTART_CMD), k < 3);
}

// Creates a QCoreApplication, enough for processes, timers and sockets, so the test runs without a
// display. The .moc include after it is needed because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "tst_clicommands.moc"
