// The command line before a board is reached: usage errors (nothing sent), each
// command's help, -p and the QUENBO_PORT / QUENBO_TCP defaults, --version of the three
// programs, and a port that cannot be opened: exit 4 with the reason, and a
// permission hint that never tells anyone to join the group root.
#include "cli/cliargs.h"
#include "cli/portaccess.h"
#include "cli/clitestsupport.h"
#include "link/portaccess.h"
#include "support/testsupport.h"

#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace clitest;

// Judges quenbo-cli mostly from outside: the built program runs as a child process, and its exit
// code, standard output and standard error are compared with what a row expects. Two tests work
// in-process instead, calling the argument parser and the permission texts directly. Each slot
// ending in _data fills the table that Qt then feeds, row by row, to the slot of the same name.
// The class has no fields, so the tests share nothing and can run in any order or alone. No
// simulated board is started; the simulator is run just for its version.
class TestCliUsage : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this before the other slots, and a QSKIP here skips the whole class, including the
    // tests that need no child process.
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void helpListsTheCommandsOwnOptions_data();
    void helpListsTheCommandsOwnOptions();
    void connectionDefaults_data();
    void connectionDefaults();
    void versionOfEveryProgram();
    void permissionHintNeverSuggestsRoot_data();
    void permissionHintNeverSuggestsRoot();
    void portThatCannotBeOpenedIsExitFour_data();
    void portThatCannotBeOpenedIsExitFour();
};

void TestCliUsage::initTestCase()
{
    if (SimPath().isEmpty() || CliPath().isEmpty())
        QSKIP("QUENBO_SIM / QUENBO_CLI are not set (run through ctest)");
}

// Each message is matched as a part of the error output. Rows that give it with "error: " in front
// and a newline at the end pin the whole line, because usageErrors also allows just one newline.
void TestCliUsage::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "no command";
    QTest::newRow("unknown command") << QStringList{"flash", "--port", "x"} << "unknown command";
    QTest::newRow("no transport") << QStringList{"info"} << "--port";
    QTest::newRow("two transports") << QStringList{"info", "--port", "x", "--tcp", "h:1"} << "exactly one";
    QTest::newRow("-p and --tcp") << QStringList{"info", "-p", "x", "--tcp", "h:1"} << "exactly one";
    QTest::newRow("bad speed") << QStringList{"info", "--port", "x", "--speed", "12345"} << "--speed";
    // 256 is one past the largest board ID, 255.
    QTest::newRow("bad id") << QStringList{"info", "--port", "x", "--id", "256"} << "--id";
    QTest::newRow("diff without file") << QStringList{"diff", "--port", "x"} << "usage";
    QTest::newRow("unknown option") << QStringList{"info", "--port", "x", "--fast"} << "unknown option";
    QTest::newRow("bad system mode") << QStringList{"system-mode", "warp", "--port", "x"} << "system-mode";
    // Both texts name every system mode the board has, in the board's order.
    QTest::newRow("system mode names") << QStringList{"system-mode", "warp", "--port", "x"}
                                       << "error: system-mode takes if, prog, ota-wifi, ota-web, ftp, test or test-lcd\n";
    QTest::newRow("system mode missing") << QStringList{"system-mode", "--port", "x"}
                                         << "usage: quenbo-cli system-mode if|prog|ota-wifi|ota-web|ftp|test|test-lcd\n";
    // 0x10000 is 65536, the first value that needs more than four hex digits.
    QTest::newRow("bad mode word") << QStringList{"mode", "set", "0x10000", "--port", "x"} << "mode set";
    QTest::newRow("option of another command") << QStringList{"info", "--port", "x", "--no-wait"}
                                               << "--no-wait is not an option of info";
    // The option is a real one, since write-config and provision list it in their help. The parser
    // therefore has to check an option against the command and not just know its name.
    QTest::newRow("skip-unchanged on diff") << QStringList{"diff", "f.json", "-p", "x", "--skip-unchanged"}
                                            << "--skip-unchanged is not an option of diff";
    QTest::newRow("bad restart timeout") << QStringList{"restart", "-p", "x", "--restart-timeout", "0"}
                                         << "--restart-timeout";
    // The parser's own refusals in the tool's words: the option as the user typed it.
    QTest::newRow("unknown option with a value") << QStringList{"info", "-p", "x", "--fast=3"}
                                                 << "error: unknown option --fast=3\n";
    // The expected text names the long form --port although the short -p was given, while the next
    // row expects -o by its short name.
    QTest::newRow("last option without its value") << QStringList{"info", "-p"} << "error: --port needs a value\n";
    QTest::newRow("-o without its value") << QStringList{"read-config", "-p", "x", "-o"} << "error: -o needs a value\n";
    QTest::newRow("value after a switch") << QStringList{"info", "-p", "x", "--json=1"}
                                          << "error: --json takes no value\n";
    // The options are taken in order: the first bad value is the error, even when the
    // same option comes again with a good one.
    QTest::newRow("first bad value") << QStringList{"info", "--id", "300", "-p", "x", "--id", "1", "--jobs", "0"}
                                     << "error: --id must be a board ID from 0 to 255\n";
}

void TestCliUsage::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const CliRun r = RunCli(args);
    // Exit 2 is the code for a wrong command line, kept apart from 4, a port that could not be
    // opened.
    QCOMPARE(r.exit, 2);
    // The error goes to standard error alone, so a script reading standard output gets nothing to
    // mistake for a result.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);  // one line
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void TestCliUsage::helpListsTheCommandsOwnOptions_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("own");  // options only this command (of those below) has
    const QStringList all{"--with-secrets", "--dry-run", "--skip-unchanged", "--no-restart", "--seconds",
                          "--capture",      "--jobs",    "--no-wait",        "--restart-timeout"};
    QTest::newRow("info") << "info" << QStringList{};
    QTest::newRow("read-config") << "read-config" << QStringList{"--with-secrets"};
    // --skip-unchanged and --no-restart stand here and under provision, so a row lists the exact
    // set of command options its help must show, shared ones included. Giving a command a further
    // option means extending its row.
    QTest::newRow("write-config") << "write-config" << QStringList{"--dry-run", "--skip-unchanged", "--no-restart"};
    QTest::newRow("provision") << "provision" << QStringList{"--jobs", "--skip-unchanged", "--no-restart"};
    QTest::newRow("monitor") << "monitor" << QStringList{"--seconds", "--capture"};
    QTest::newRow("restart") << "restart" << QStringList{"--no-wait", "--restart-timeout"};
    // The one command here that reaches no board: its help has neither options of its own nor a
    // Connection heading.
    QTest::newRow("ports") << "ports" << QStringList{};
}

void TestCliUsage::helpListsTheCommandsOwnOptions()
{
    QFETCH(QString, command);
    QFETCH(QStringList, own);
    // Just the options in this list are looked for in the help. A new command option goes
    // unchecked until it is added here and to the rows of the commands that take it.
    const QStringList options{"--with-secrets", "--dry-run", "--skip-unchanged", "--no-restart", "--seconds",
                              "--capture",      "--jobs",    "--no-wait",        "--restart-timeout"};
    const CliRun help = RunCli({command, "--help"});
    QCOMPARE(help.exit, 0);
    // The comparison works in both directions: an option of the command must be in its help, and
    // an option of another command must not be. The space added to the name keeps a longer option
    // with the same beginning from counting as a match, so the help has to print a space after
    // each name.
    for (const QString& option : options)
        QVERIFY2(help.out.contains(option + QLatin1Char(' ')) == own.contains(option),
                 qPrintable(option + QStringLiteral(":\n") + help.out));
    // The connection options only where a board is reached; the exit codes always.
    QCOMPARE(help.out.contains(QLatin1String("--port <NAME>")), command != QLatin1String("ports"));
    QVERIFY(help.out.contains(QLatin1String("4 the port could not be opened")));
    // Every heading starts with an option of its own (not a description's last
    // words), and the descriptions of all headings start in one column.
    const QRegularExpression heading(QStringLiteral("^(Options|Connection|General):\\n  -"),
                                     QRegularExpression::MultilineOption);
    int headings = 0;
    for (auto it = heading.globalMatch(help.out); it.hasNext(); it.next())
        ++headings;
    // General is always there, Options only with options of its own, Connection for all but ports.
    // That makes 3 headings for restart, 2 for info and 1 for ports.
    QCOMPARE(headings, 1 + (own.isEmpty() ? 0 : 1) + (command != QLatin1String("ports") ? 1 : 0));
    QSet<int> columns;
    // For each option line the search begins at position 2, past the indent, and finds the first
    // double space, which ends the option's name; the next non-space character is where the
    // description starts. In a line of two spaces, --json, four spaces and a text, the double
    // space is at 8 and the description at 12. The set keeps each column once, so one element
    // means that all descriptions line up.
    for (const QString& line : help.out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("  -")))
            columns << int(line.indexOf(QRegularExpression(QStringLiteral("\\S"), QRegularExpression::NoPatternOption),
                                        line.indexOf(QLatin1String("  "), 2)));
    QVERIFY2(columns.size() == 1, qPrintable(help.out));
    // The last heading holds every command's options, and only those.
    QVERIFY2(help.out.contains(QRegularExpression(QStringLiteral("\\nGeneral:\\n  --json +\\S.*\\n  -v, --verbose +\\S.*\\n"
                                                                 "  -h, --help +\\S.*\\n  --version +\\S.*\\n\\nExit codes: "))),
             qPrintable(help.out));

    const CliRun general = RunCli({"--help"});
    QVERIFY(general.out.contains(QLatin1String("3 no board answered")));
    QVERIFY(!general.out.contains(QLatin1String("how long the board may take")));  // no command's option lines
}

void TestCliUsage::connectionDefaults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("environment");  // NAME=VALUE
    QTest::addColumn<QStringList>("ports");        // the parsed connection: ports ...
    QTest::addColumn<QString>("tcp");              // ... or HOST:PORT
    QTest::addColumn<QString>("error");            // or the usage error
    QTest::newRow("-p") << QStringList{"info", "-p", "ttyUSB0"} << QStringList{} << QStringList{"ttyUSB0"} << ""
                        << "";
    // provision is the one command in this table given -p twice; the ports are collected in the
    // order typed, not replaced by the last one.
    QTest::newRow("provision -p -p") << QStringList{"provision", "f.json", "-p", "A", "-p", "B"} << QStringList{}
                                     << QStringList{"A", "B"} << "" << "";
    QTest::newRow("QUENBO_PORT") << QStringList{"info"} << QStringList{"QUENBO_PORT=ttyACM0"}
                                 << QStringList{"ttyACM0"} << "" << "";
    QTest::newRow("QUENBO_TCP") << QStringList{"info"} << QStringList{"QUENBO_TCP=10.0.0.5:10777"} << QStringList{}
                                << "10.0.0.5:10777" << "";
    QTest::newRow("--port wins over QUENBO_TCP") << QStringList{"info", "--port", "ttyS1"}
                                                 << QStringList{"QUENBO_TCP=10.0.0.5:10777"} << QStringList{"ttyS1"}
                                                 << "" << "";
    QTest::newRow("--tcp wins over QUENBO_PORT") << QStringList{"info", "--tcp", "h:1"}
                                                 << QStringList{"QUENBO_PORT=ttyACM0"} << QStringList{} << "h:1" << "";
    // The row shows that neither variable leaks into a connection chosen with --listen. The
    // listening address itself is not compared.
    QTest::newRow("--listen wins over both") << QStringList{"info", "--listen", "10777"}
                                             << QStringList{"QUENBO_PORT=a", "QUENBO_TCP=h:1"} << QStringList{} << ""
                                             << "";
    // With no option to decide between them, two variables are an error and neither is preferred.
    // The row above has both set as well and is accepted, because an option settles it.
    QTest::newRow("both set") << QStringList{"info"} << QStringList{"QUENBO_PORT=a", "QUENBO_TCP=h:1"}
                              << QStringList{} << "" << "QUENBO_PORT and QUENBO_TCP are both set";
    QTest::newRow("bad QUENBO_TCP") << QStringList{"info"} << QStringList{"QUENBO_TCP=nohost"} << QStringList{} << ""
                                    << "QUENBO_TCP must be HOST:PORT";
    // A value from the environment is checked like any other input, and the error names the
    // variable it came from.
    QTest::newRow("QUENBO_PORT with a newline") << QStringList{"info"} << QStringList{"QUENBO_PORT=tty\nX"}
                                                << QStringList{} << "" << "QUENBO_PORT";
    // The same malformed value as in "bad QUENBO_TCP" does no harm here, because ports needs no
    // connection.
    QTest::newRow("ports needs none") << QStringList{"ports"} << QStringList{"QUENBO_TCP=nohost"} << QStringList{}
                                      << "" << "";
}

// The parser takes the environment as an argument, so the rows do not depend on variables set in
// the shell that runs the tests.
void TestCliUsage::connectionDefaults()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, ports);
    QFETCH(QString, tcp);
    QFETCH(QString, error);
    QHash<QString, QString> env;
    // Splits at the first equals sign only: section 0 is the name, and everything from section 1
    // on is the value, even if it holds another equals sign.
    for (const QString& e : environment)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    const CliParseResult parsed = ParseCliArguments(args, env);
    // A refused command line yields no options at all, so an error row ends here; reading them
    // further down would be invalid.
    if (!error.isEmpty()) {
        QVERIFY(!parsed.Options);
        QVERIFY2(parsed.Error.contains(error), qPrintable(parsed.Error));
        return;
    }
    QVERIFY2(parsed.Options, qPrintable(parsed.Error));
    QCOMPARE(parsed.Options->Ports, ports);
    // Host and port are joined again so that one column can hold both. Without a host the result
    // is an empty string whatever the port field holds, which fits the rows that expect no TCP
    // connection.
    QCOMPARE(parsed.Options->TcpHost.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(parsed.Options->TcpHost).arg(parsed.Options->TcpPort),
             tcp);
}

void TestCliUsage::versionOfEveryProgram()
{
    const CliRun cli = RunCli({"--version"});
    QCOMPARE(cli.exit, 0);
    // The version needs at least two numbers joined by dots: 1.2 passes, 1 alone does not. The
    // captured group becomes the reference for the JSON form and for the other two programs.
    const QRegularExpression form(QStringLiteral("^quenbo-cli (\\d+(\\.\\d+)+)\\n$"));
    const QRegularExpressionMatch m = form.match(cli.out);
    QVERIFY2(m.hasMatch(), qPrintable(cli.out));
    const QString version = m.captured(1);

    const CliRun json = RunCli({"--version", "--json"});
    QCOMPARE(json.exit, 0);
    QVERIFY2(DocumentMismatch(json.out, QStringLiteral("version")).isEmpty(),
             qPrintable(DocumentMismatch(json.out, QStringLiteral("version"))));
    QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).object().value("version").toString(), version);

    // Started by hand because RunCli runs quenbo-cli; Finished waits for the process and returns
    // the same kind of result.
    QProcess sim;
    sim.start(SimPath(), {"--version"});
    const CliRun s = Finished(sim, 5000);
    QCOMPARE(s.out.trimmed(), QStringLiteral("quenbo-sim ") + version);
    const QString app = qEnvironmentVariable("QUENBO_APP");
    // The window program is optional: without QUENBO_APP the test ends here as passed, with the
    // other two programs checked.
    if (app.isEmpty())
        return;
    QProcess window;
    // Qt's offscreen platform lets the window program start on a machine without a display.
    window.setProcessEnvironment(CliEnvironment({{"QT_QPA_PLATFORM", "offscreen"}}));
    window.start(app, {"--version"});
    const CliRun w = Finished(window, 10000);
    // Only the end of the line is compared, so the program's name is left open. The space in front
    // matters: with version 1.2, an output ending in 11.2 would otherwise pass.
    QVERIFY2(w.out.trimmed().endsWith(QLatin1Char(' ') + version), qPrintable(w.out));
}

void TestCliUsage::permissionHintNeverSuggestsRoot_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("join");  // the group a user is told to join; "" none
    QTest::newRow("dialout") << "dialout" << "dialout";
    QTest::newRow("uucp") << "uucp" << "uucp";
    // When the device's group is not known, the hint falls back to dialout.
    QTest::newRow("unknown group") << "" << "dialout";
    QTest::newRow("root") << "root" << "";
    // A group without a name is given by its number, and 0 is root's, so it has to be treated like
    // the name root.
    QTest::newRow("gid 0 without a name") << "0" << "";
}

void TestCliUsage::permissionHintNeverSuggestsRoot()
{
    QFETCH(QString, group);
    QFETCH(QString, join);
    // Filled in by hand, so the texts can be tested for any group without a device or a group of
    // that kind on the machine.
    PortAccess access;
    access.problem = PortAccess::Problem::Permission;
    access.device = QStringLiteral("/dev/ttyUSB0");
    access.group = group;
    QCOMPARE(GroupToJoin(access), join);
    // The window's box and the command line's line say the same.
    for (const QString& text : {PortAccessText(access), PortAccessReason(access)}) {
        QVERIFY2(!text.contains(QLatin1String("usermod -aG root")) && !text.contains(QLatin1String("usermod -aG 0")),
                 qPrintable(text));
        // Both sides must agree: a usermod command appears exactly when there is a group to join,
        // so the root rows may not contain one for any group.
        QVERIFY2(text.contains(QLatin1String("usermod -aG ")) == !join.isEmpty(), qPrintable(text));
        if (!join.isEmpty())
            QVERIFY2(text.contains(QStringLiteral("usermod -aG %1 $USER").arg(join)), qPrintable(text));
    }
}

void TestCliUsage::portThatCannotBeOpenedIsExitFour_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");  // the end of the error line
    QTest::newRow("missing device") << "missing" << "could not be opened: no such device";
    QTest::newRow("no permission, group root") << "root" << "ask an administrator to give it to the group dialout, "
                                                           "e.g. with a udev rule)";
    QTest::newRow("no permission, group dialout") << "dialout" << "permission denied: add yourself to the group "
                                                                 "\"dialout\" (sudo usermod -aG dialout $USER), "
                                                                 "then log in again";
    QTest::newRow("listen on a port in use") << "listen" << "";
}

void TestCliUsage::portThatCannotBeOpenedIsExitFour()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QStringList command{"info", "--timeout", "300"};
    QString program = CliPath();
    // Stays empty when quenbo-cli is started directly. When another program starts it, this holds
    // that program's arguments followed by the path of quenbo-cli, ahead of the command.
    QStringList prefix;
    // Declared at function level so that the port stays taken until quenbo-cli has finished; a
    // server local to the branch below would free it before the program starts.
    std::unique_ptr<QTcpServer> holder;
    if (kind == QLatin1String("missing")) {
        command << "--port" << dir.filePath(QStringLiteral("no-such-tty"));
    } else if (kind == QLatin1String("listen")) {
        holder = std::make_unique<QTcpServer>();
        // No port is given, so the system picks a free one, which serverPort then reports for the
        // command line.
        QVERIFY(holder->listen(QHostAddress::LocalHost));
        command << "--listen" << QStringLiteral("127.0.0.1:%1").arg(holder->serverPort());
    } else {
#ifndef Q_OS_UNIX
        QSKIP("device permissions are a POSIX matter");
#else
        // A device this user may not open: a file only its owner may use, run as
        // somebody else when the tests run as root (root may open anything).
        const QString device = dir.filePath(QStringLiteral("ttyDENIED"));
        WriteAll(device, QByteArray());
        // QTemporaryDir makes a folder only its owner can enter. The execute bits let another user
        // pass through it, so that the refusal comes from the device file and not from the folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        const QByteArray path = QFile::encodeName(device);
        // The row's kind doubles as the group's name. The result is null if the system has no such
        // group, so both branches check it before reading gr_gid.
        const struct group* g = ::getgrnam(kind.toLatin1().constData());
        if (::geteuid() == 0) {
            QVERIFY(g);
            QVERIFY(::chown(path.constData(), 0, g->gr_gid) == 0);
            // Owner and group may read and write, others nothing. The user chosen below is neither
            // root nor in the group, so opening the file is refused.
            QVERIFY(::chmod(path.constData(), 0660) == 0);
            program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (program.isEmpty())
                QSKIP("running as root without setpriv: no other user to try the device as");
            // Runs quenbo-cli with user and group ID 65534. Clearing the supplementary groups
            // matters as well: one kept from root could still grant access through the file's
            // group.
            prefix = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", CliPath()};
        } else {
            // An ordinary user can hand a file only to a group they belong to, so on many machines
            // this row is skipped. The order of the conditions keeps a null g from being read.
            if (kind == QLatin1String("root") || !g || ::chown(path.constData(), ::geteuid(), g->gr_gid) != 0)
                QSKIP("cannot give a file to this group without root");
            // Here the test's user owns the file and belongs to its group, so 0660 would let the
            // open succeed. With no permission bits even the owner is refused, which would not
            // hold for root.
            QVERIFY(::chmod(path.constData(), 0) == 0);
        }
        command << "--port" << device;
#endif
    }
    QProcess p;
    p.setProcessEnvironment(CliEnvironment());
    p.start(program, prefix + command);
    const CliRun r = Finished(p, 20000);
    // By convention 126 and 127 from a launching program mean that it could not execute the
    // command or did not find it, for instance in a build folder closed to other users. Without a
    // prefix the same codes still count as a failure.
    if (!prefix.isEmpty() && (r.exit == 126 || r.exit == 127))
        QSKIP("quenbo-cli cannot be run as another user from this build folder");
    QCOMPARE(r.exit, 4);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.startsWith(QLatin1String("error: ")) && r.err.contains(QLatin1String("could not be opened")),
             qPrintable(r.err));
    // Trimming removes the final newline, so the reason has to be the very end of the message,
    // with nothing after it.
    QVERIFY2(r.err.trimmed().endsWith(reason), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QLatin1String("-aG root")), qPrintable(r.err));
}

// The guiless main creates a QCoreApplication, so the tests themselves need no display.
QTEST_GUILESS_MAIN(TestCliUsage)
#include "tst_cliusage.moc"
