// Names and files given to the tool: a port name or address holding a control
// character is refused wherever it enters, in one message form, and never reaches
// the settings file; a settings file that is no regular file, or is too large to be
// one, is refused at once by both programs instead of hanging or filling memory.
#include "app/commandline.h"
#include "app/mainwindow.h"
#include "cli/cliargs.h"
#include "dialogs/portdialog.h"
#include "frame/bytetext.h"
#include "settings/settingsfile.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A complete "Option" section (nothing for a writer to add) and a "ComDebug" one.
const QByteArray CompleteFile = "[Option]\nComPort=3\nComSpeed=0\nParity=0\nUseUSB=0\nTCPPort=3335\nfTCPServer=1\n"
                                "TCPServPort=10777\nTCPServAddr=127.0.0.1\nTCPServBindAddr=127.0.0.1\nCHK_IFB_TIME=500\nWaitResetTime1=10\n"
                                "WaitResetTime2=1000\nVerifyAfterSave=1\nVerifyWaitTime=15000\nAutoReconnect=1\n[ComDebug]\nIDNo=2\n";

// The defaults describe a failed run: a killed program keeps exitCode -1, ms 0 and no error text,
// so a caller comparing the exit code with 2 fails without a separate timeout check.
struct ProgramRun {
    int exitCode = -1;
    qint64 ms = 0;
    QString errors;
};

// Runs one of the programs; a run that has not ended after 10 s is killed (exit -1).
ProgramRun Run(const QString& program, const QStringList& arguments)
{
    ProgramRun run;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window program start on a machine with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(program, arguments);
    QSignalSpy finished(&p, &QProcess::finished);
    // The wait runs the event loop that delivers finished. A program that can't be started doesn't
    // emit that signal, so it also uses up the 10 s and comes back as -1.
    if (!finished.wait(10000)) {
        p.kill();
        // Gives the killed process up to 2 s to end, so that p is not destroyed while its child is
        // still running.
        p.waitForFinished(2000);
        return run;
    }
    run.ms = clock.elapsed();
    // exitCode() means nothing after a crash, so a crash is mapped to -1 and can't pass for a
    // refusal.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}
}  // namespace

// Qt Test calls each test slot once per row of its _data partner. A failed QCOMPARE or QVERIFY
// returns from the slot at once, so later lines may rely on what earlier ones checked.
class TestNamesAndFiles : public QObject {
    Q_OBJECT
private slots:
    void controlCharactersRefusedWhereNamesEnter_data();
    void controlCharactersRefusedWhereNamesEnter();
    void unusableSettingsFilesRefused_data();
    void unusableSettingsFilesRefused();
    void cliListenAddress_data();
    void cliListenAddress();
};

void TestNamesAndFiles::controlCharactersRefusedWhereNamesEnter_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    const QString section = QStringLiteral("x\n[ComDebug]\nIDNo=7");  // would start a section of its own
    const QString terminal = QStringLiteral("ttyUSB0\x1b[2J");       // clears a terminal it is printed on
    QTest::newRow("port dialog: a listed device with a newline") << "port dialog" << section;
    QTest::newRow("port dialog: ESC") << "port dialog" << terminal;
    QTest::newRow("quenbo --port") << "quenbo --port" << section;
    // The length 7 counts the NUL and the x after it; without it the string would end at the NUL
    // and the row would test the harmless name ttyS0.
    QTest::newRow("quenbo --port, NUL") << "quenbo --port" << QString::fromLatin1("ttyS0\0x", 7);
    QTest::newRow("the quenbo program, --port") << "quenbo program --port" << section;
    QTest::newRow("quenbo-cli --port") << "quenbo-cli --port" << section;
    // DEL (0x7f) lies above the printable ASCII characters, so a check for codes below 0x20 alone
    // would let it through.
    QTest::newRow("quenbo-cli --port, DEL") << "quenbo-cli --port" << QStringLiteral("COM3\x7f");
    QTest::newRow("quenbo-cli --tcp") << "quenbo-cli --tcp" << QStringLiteral("10.0.0.5\r:10777");
    QTest::newRow("quenbo-cli --listen") << "quenbo-cli --listen" << QStringLiteral("127.0.0.1\n:3335");
    QTest::newRow("settings writer, should a name get past the others") << "settings writer" << section;
    QTest::newRow("settings file ComPortName") << "settings file ComPortName" << terminal;
    QTest::newRow("settings file TCPServAddr") << "settings file TCPServAddr" << QStringLiteral("10.0.0.1\x07");
    QTest::newRow("settings file TCPServBindAddr") << "settings file TCPServBindAddr" << QStringLiteral("127.0.0.1\x1b[0m");
}

void TestNamesAndFiles::controlCharactersRefusedWhereNamesEnter()
{
    QFETCH(QString, entry);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    // The bytes the settings file must still hold at the end. The settings file rows replace this
    // with their own text before writing it.
    QByteArray original = CompleteFile;
    QString shown;  // what the user is told
    if (entry == QLatin1String("port dialog")) {
        RecordingPrompt prompt;
        // The lister offers the bad name as the only device found, so it reaches the dialog as a
        // listed port and not as typed text.
        PortDialog dlg(nullptr, [value] { return QList<PortEntry>{{value, QStringLiteral("USB Serial")}}; });
        dlg.Prepare(value, 0, 0);
        dlg.show();
        Child<QPushButton>(&dlg, QStringLiteral("OKBtn"))->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Rejected is also the result of a dialog that has not been closed yet, so visibility is
        // what shows that OK left it open for another choice.
        QVERIFY(dlg.isVisible());
        QCOMPARE(prompt.boxes.size(), 1);
        shown = prompt.boxes.first().text;
    } else if (entry == QLatin1String("quenbo --port")) {
        StartOptions o;
        // This path writes no settings file, so the comparison at the end runs only if parsing
        // created one, and then it fails.
        const CommandLineResult r = ParseCommandLine({"quenbo", "--ini", ini, "--port", value}, o);
        QVERIFY(!r.ok);
        shown = r.message;
    } else if (entry == QLatin1String("quenbo program --port")) {
        const QString app = qEnvironmentVariable("QUENBO_APP");
        if (app.isEmpty())
            QSKIP("QUENBO_APP not set");
        // Gives the program a complete file to start from, so any change it made would show in the
        // final comparison.
        WriteAll(ini, original);
        const ProgramRun run = Run(app, {"--ini", ini, "--port", value, "--connect", "--quit-after-startup"});
        QCOMPARE(run.exitCode, 2);
        shown = run.errors;
    } else if (entry == QLatin1String("settings writer")) {
        WriteAll(ini, original);
        uint8_t flags = 0;
        OptionSection o = ReadOptionSection(ini, flags);
        o.SetPortName(value);
        // The writer reports success although it leaves the bad name out. As the file already has
        // its keys, the final comparison can demand that not one byte changed.
        QVERIFY(WriteOptionSection(ini, o, flags));
        shown = ControlCharacterRefusal(QStringLiteral("ComPortName"), value);  // nothing is shown: nothing written
    } else if (entry.startsWith(QLatin1String("quenbo-cli "))) {
        // "quenbo-cli " is 11 characters long, so mid(11) leaves the option itself: "quenbo-cli
        // --tcp" gives "--tcp".
        const CliParseResult r = ParseCliArguments({"info", entry.mid(11), value});
        QVERIFY(!r.Options);
        shown = r.Error;
    } else {
        // The last word of the entry is the key: "settings file TCPServAddr" gives "TCPServAddr".
        const QString key = entry.section(QLatin1Char(' '), -1);
        QList<QByteArray> lines = original.split('\n');
        // Drops the key's existing line so that it occurs once. The '=' in the match keeps a key
        // from matching a longer one; ComPortName has no line here, so nothing is removed for it.
        lines.removeIf([&key](const QByteArray& line) { return line.startsWith(key.toUtf8() + '='); });
        // Index 1 is the line just below "[Option]", so the bad value lands inside that section.
        lines.insert(1, key.toUtf8() + '=' + value.toUtf8());
        original = lines.join('\n');
        WriteAll(ini, original);
        QStringList refused;
        uint8_t flags = 0;
        OptionSection o = ReadOptionSection(ini, flags, &refused);
        // Exactly one refusal: the one bad value must neither be reported twice nor cause
        // complaints about the other keys.
        QCOMPARE(refused.size(), 1);
        shown = refused.first();
        QVERIFY(shown.startsWith(key + QLatin1Char(' ')));
        QCOMPARE(o.PortName(), QStringLiteral("COM3"));  // the default, not the value
        // A refused address gives the default; the others keep the file's loopback.
        QCOMPARE(o.TCPServAddr, key == QLatin1String("TCPServAddr") ? OptionSection{}.TCPServAddr
                                                                     : QStringLiteral("127.0.0.1"));
        QVERIFY(WriteOptionSection(ini, o, flags));  // the refused value is left, not written back
        // The window says so in a line every user sees.
        StartOptions start;
        start.IniPath = ini;
        // The window is only constructed, not shown, so the memo line must already be there when
        // the constructor returns.
        MainWindow window(start);
        const QString memo = Child<QPlainTextEdit>(&window, QStringLiteral("Memo1"))->toPlainText();
        // The Japanese text reads "Settings file %1: %2. Using the default value". Passing both
        // arguments in one arg() call keeps a percent sign in the path from being taken for a
        // placeholder.
        QVERIFY2(memo.contains(QStringLiteral("設定ファイル %1: %2。既定値を使います").arg(ini, shown)),
                 qPrintable(memo));
    }
    // Shared by every entry: the whole value as given, escaped and in quotes, then the fixed
    // wording. For --tcp and --listen that includes the port part. Only a substring is checked, as
    // the text in front differs by entry.
    QVERIFY2(shown.contains(QLatin1Char('"') + EscapeControlCharacters(value)
                            + QStringLiteral("\" refused: it contains control characters")),
             qPrintable(shown));
    if (QFile::exists(ini))
        QCOMPARE(ReadBytes(ini), original);
}

void TestNamesAndFiles::unusableSettingsFilesRefused_data()
{
    QTest::addColumn<QString>("file");    // fifo, folder, big, exact, zero
    QTest::addColumn<QString>("entry");   // quenbo, quenbo-cli, or either "... program"
    QTest::addColumn<QString>("reason");  // empty: accepted
    const QString irregular = QStringLiteral("not a regular file");
    QTest::newRow("FIFO, quenbo") << "fifo" << "quenbo" << irregular;
    QTest::newRow("FIFO, quenbo-cli") << "fifo" << "quenbo-cli" << irregular;
    QTest::newRow("FIFO, the quenbo program") << "fifo" << "quenbo program" << irregular;
    QTest::newRow("FIFO, the quenbo-cli program") << "fifo" << "quenbo-cli program" << irregular;
    QTest::newRow("folder, quenbo") << "folder" << "quenbo" << irregular;
    QTest::newRow("folder, quenbo-cli") << "folder" << "quenbo-cli" << irregular;
    // /dev/zero reports no size but can be read without end, so a size limit alone would not stop
    // it; the file type has to be checked.
    QTest::newRow("/dev/zero, the quenbo-cli program") << "zero" << "quenbo-cli program" << irregular;
    QTest::newRow("1 MiB + 1 byte, quenbo") << "big" << "quenbo" << "larger than 1 MiB (1048577 bytes)";
    QTest::newRow("1 MiB + 1 byte, quenbo-cli") << "big" << "quenbo-cli" << "larger than 1 MiB (1048577 bytes)";
    QTest::newRow("exactly 1 MiB is taken") << "exact" << "quenbo-cli" << "";
}

void TestNamesAndFiles::unusableSettingsFilesRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("q.ini"));
    if (file == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
        // In the program rows Run ends such a hang after 10 s; the in-process rows have no such
        // limit.
        if (!MakeFifo(path))
            QSKIP("no FIFOs here");
    } else if (file == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (file == QLatin1String("zero")) {
        path = QStringLiteral("/dev/zero");
        if (!QFile::exists(path))
            QSKIP("no /dev/zero here");
    } else {
        // Comment lines: a well-formed settings file, only too large.
        const qint64 size = MaxSettingsFileBytes + (file == QLatin1String("big") ? 1 : 0);
        QByteArray text = QByteArray("[Option]\n") + LoopbackTcpKeys + "ComPort=3\n";
        // Fills up to the exact size: the header, then size - header - 1 semicolons, then one
        // newline. "exact" gives 1048576 bytes and "big" 1048577, the number its expected message
        // quotes.
        text += QByteArray(int(size - text.size() - 1), ';') + '\n';
        WriteAll(path, text);
    }
    const QString expected = reason.isEmpty() ? QString() : QStringLiteral("--ini %1: %2").arg(path, reason);
    QString shown;
    if (entry == QLatin1String("quenbo")) {
        StartOptions o;
        const CommandLineResult r = ParseCommandLine({"quenbo", "--ini", path}, o);
        QCOMPARE(r.ok, reason.isEmpty());
        shown = r.message;
    } else if (entry == QLatin1String("quenbo-cli")) {
        const CliParseResult r = ParseCliArguments({"info", "--port", "ttyUSB0", "--ini", path});
        QCOMPARE(bool(r.Options), reason.isEmpty());
        shown = r.Error;
    } else {
        const bool cli = entry.startsWith(QLatin1String("quenbo-cli"));
        const QString program = qEnvironmentVariable(cli ? "QUENBO_CLI" : "QUENBO_APP");
        if (program.isEmpty())
            QSKIP("program not built");
        // The port is a path in the temporary folder where nothing exists, so the test can't open
        // a real device.
        const QStringList args = cli ? QStringList{"info", "--port", dir.filePath(QStringLiteral("none")), "--ini", path}
                                     : QStringList{"--ini", path, "--quit-after-startup"};
        const ProgramRun run = Run(program, args);
        QCOMPARE(run.exitCode, 2);
        // Stricter than Run's 10 s limit: a program that does refuse, but only after reading for a
        // long time, fails too.
        QVERIFY2(run.ms < 5000, qPrintable(QString::number(run.ms)));
        // Trimming comes first, because a trailing newline would make the last section empty.
        shown = run.errors.trimmed().section(QLatin1Char('\n'), -1);  // after any Qt warning
        // Removes the 7 characters of "error: ", so program output and the in-process messages are
        // compared with the same expected text.
        if (shown.startsWith(QLatin1String("error: ")))
            shown = shown.mid(7);
    }
    QCOMPARE(shown, expected);
}

void TestNamesAndFiles::cliListenAddress_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("address");  // what the link is to listen on
    QTest::addColumn<QString>("error");    // empty: accepted
    // The address column is compared only in accepted rows; here empty is the expected result,
    // while in refused rows it is just a filler.
    QTest::newRow("a port: every interface") << "3335" << "" << "";
    QTest::newRow("IPv4 address and port") << "127.0.0.1:3335" << "127.0.0.1" << "";
    QTest::newRow("IPv6 address in brackets") << "[::1]:3335" << "::1" << "";
    QTest::newRow("a host name") << "board.local:3335" << "" << "--listen address \"board.local\" is not an IP address";
    QTest::newRow("an octet above 255") << "10.0.0.256:3335" << ""
                                        << "--listen address \"10.0.0.256\" is not an IP address";
    // The address is valid but nothing follows the colon, so the complaint must be about the port
    // and not the address.
    QTest::newRow("no port") << "127.0.0.1:" << "" << "--listen must be a port from 1 to 65535";
}

void TestNamesAndFiles::cliListenAddress()
{
    QFETCH(QString, value);
    QFETCH(QString, address);
    QFETCH(QString, error);
    const CliParseResult r = ParseCliArguments({"info", "--listen", value});
    // Comes before Options is dereferenced: an unexpected refusal ends the slot here instead of
    // reading options that may not be there.
    QCOMPARE(r.Error, error);
    if (error.isEmpty()) {
        QCOMPARE(r.Options->ListenAddress, address);
        // The port is fixed, so a new accepted row must also use 3335.
        QCOMPARE(r.Options->ListenPort, 3335);
    }
}

// Supplies main() with the application object that the dialog and the window need.
QTEST_MAIN(TestNamesAndFiles)
#include "tst_namesandfiles.moc"
