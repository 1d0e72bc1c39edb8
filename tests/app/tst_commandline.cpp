// The command line: option parsing, and the executable run as a user or a script
// would, against the simulated board on a pseudo-terminal.
#include "app/commandline.h"
#include "frame/frame.h"
#include "sim/simboard.h"
#include "support/testsupport.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Checks the start-up options at two levels: the parser is called in this process with one
// argument list per data row, and the program named by QUENBO_APP is started as a child whose exit
// status, output and files are checked. Without that variable the child-process tests are skipped.
// Where a board is needed, it is simulated here behind a pseudo-terminal, so this process's event
// loop has to keep turning while the child works. The last test needs neither child nor board: it
// calls the screenshot helper on its own window.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void helpAndVersionEndAtOnce_data();
    void helpAndVersionEndAtOnce();
    void executableConnectsEchoesAndQuits();
    void exitAfterEndsTheRunWhileASumBoxIsOpen();
    void screenshotShowsATextSetJustBefore();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("autoConnect");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<int>("exitAfter");
    QTest::newRow("nothing") << QStringList{} << true << "" << "" << false << false << -1;
    QTest::newRow("all") << QStringList{"--ini", "/tmp/a.ini", "--port", "/dev/ttyUSB0", "--connect", "--echo-log",
                                        "--exit-after", "5"}
                         << true << "/tmp/a.ini" << "/dev/ttyUSB0" << true << true << 5;
    QTest::newRow("port with = form") << QStringList{"--port=COM3"} << true << "" << "COM3" << false << false << -1;
    // In the rows with ok false the later values are fillers: QtTest wants one for each column,
    // but parse() returns before comparing them.
    QTest::newRow("missing value") << QStringList{"--ini"} << false << "" << "" << false << false << -1;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << false << "" << "" << false << false << -1;
    QTest::newRow("stray argument") << QStringList{"COM3"} << false << "" << "" << false << false << -1;
    QTest::newRow("exit-after not a number") << QStringList{"--exit-after", "soon"} << false << "" << "" << false
                                             << false << -1;
    // -1 is also what ExitAfterSeconds holds when the option is absent, so it has to be refused,
    // not taken as unset.
    QTest::newRow("negative exit-after") << QStringList{"--exit-after", "-1"} << false << "" << "" << false << false
                                         << -1;
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QString, ini);
    QFETCH(QString, port);
    QFETCH(bool, autoConnect);
    QFETCH(bool, echo);
    QFETCH(int, exitAfter);
    StartOptions o;
    // "quenbo" stands in the program name's place: the empty row must succeed with it, while a
    // stray COM3 is refused.
    const CommandLineResult r = ParseCommandLine(QStringList{"quenbo"} + args, o);
    QCOMPARE(r.ok, ok);
    // Holds for refused lines too: a refusal shows in ok and message, not in exitNow.
    QVERIFY(!r.exitNow);
    if (!ok) {
        QVERIFY(!r.message.isEmpty());
        return;
    }
    QCOMPARE(o.IniPath, ini);
    QCOMPARE(o.PortName, port);
    QCOMPARE(o.AutoConnect, autoConnect);
    QCOMPARE(o.EchoLog, echo);
    QCOMPARE(o.ExitAfterSeconds, exitAfter);
}

void TestCommandLine::helpAndVersionEndAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArrayList>("printed");
    // Matched as fragments in any order, so the help's wording and layout may change around them.
    const QByteArrayList help{"--ini", "--port", "--connect", "--echo-log", "--screenshot", "--quit-after-startup",
                              "--exit-after", "Settings file: "};
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QByteArrayList{"Quenbo 1.0.0.0"};
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << QByteArrayList{"Quenbo 1.0.0.0"};
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << help;
    QTest::newRow("--help-all") << QStringList{QStringLiteral("--help-all")}
                                << QByteArrayList{"--ini", "--exit-after"};
    // Help has to win over a connection asked for earlier on the same line.
    QTest::newRow("-h after another option") << QStringList{QStringLiteral("--connect"), QStringLiteral("-h")}
                                             << help;
}

// As over SSH: no display and no platform chosen. The texts need no window system.
void TestCommandLine::helpAndVersionEndAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArrayList, printed);
    const QString app = qEnvironmentVariable("QUENBO_APP");
    if (app.isEmpty())
        QSKIP("QUENBO_APP not set");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt chooses its window system from these. A GUI application object made before the texts are
    // printed would abort here, and the exit would not be normal.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(app, arguments);
    // Blocking without an event loop is enough here, as no simulated board has to answer.
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    for (const QByteArray& text : printed)
        QVERIFY2(out.contains(text), text.constData());
}

void TestCommandLine::executableConnectsEchoesAndQuits()
{
    const QString app = qEnvironmentVariable("QUENBO_APP");
    if (app.isEmpty())
        QSKIP("QUENBO_APP not set");
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Option]\n") + LoopbackTcpKeys + "CHK_IFB_TIME=500\nWaitResetTime1=10\n");
    // Closed before the child starts, so that no bytes are still in this process's buffer when it
    // reads the file.
    f.close();
    sim::SimBoard board;
    QUENBO_REQUIRE_PTY();
    QVERIFY(board.startPty());

    const QString shot = dir.filePath(QStringLiteral("main.png"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(app, {"--ini", ini, "--port", board.ptySlavePath(), "--connect", "--echo-log", "--screenshot", shot,
                  "--quit-after-startup"});
    // The board answers on this test's event loop, so wait with the loop running.
    QSignalSpy finished(&p, &QProcess::finished);
    // A program that cannot be started emits no finished signal, so that case fails here too,
    // after 20 seconds.
    QVERIFY(finished.wait(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral("Find KX7 R/W\n")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("STA : ")));  // the start-up read ran
    // A missing or unreadable PNG gives a null image.
    const QImage image(shot);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 600 && image.height() >= 700);
    // The chosen port is written back to the settings file on the way out.
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The path was given only on the command line, so finding it in the file shows that the child
    // saved it.
    QVERIFY(QString::fromUtf8(f.readAll()).contains(board.ptySlavePath()));
}

void TestCommandLine::exitAfterEndsTheRunWhileASumBoxIsOpen()
{
    // A hostile board: every answer with a bad SUM, and a stream of bad frames on top.
    // The real program opens its "SUM EEROR: " box, which nobody will answer.
    const QString app = qEnvironmentVariable("QUENBO_APP");
    if (app.isEmpty())
        QSKIP("QUENBO_APP not set");
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("q.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Option]\n") + LoopbackTcpKeys + "CHK_IFB_TIME=500\nWaitResetTime1=10\n");
    f.close();
    sim::SimBoard board;
    QUENBO_REQUIRE_PTY();
    QVERIFY(board.startPty());
    board.faults().forAll().corruptSum();
    QByteArray bad = *BuildFrame(0, 0x44, QByteArray(1, '\x01'));
    // The sum is the last byte but one, before the end byte. XOR with a nonzero value changes it
    // whatever it was: 0x4E, for example, becomes 0x14.
    bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 0x5A);
    QTimer storm;
    // Three joined frames every 20 ms, sent only while this test's event loop runs, which the wait
    // for the child below provides.
    connect(&storm, &QTimer::timeout, &board, [&] { board.sendUnsolicited(bad + bad + bad); });
    storm.start(20);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(app, {"--ini", ini, "--port", board.ptySlavePath(), "--connect", "--exit-after", "3"});
    QSignalSpy finished(&p, &QProcess::finished);
    const bool ended = finished.wait(25000);
    // QVERIFY2 leaves the function on failure, so a child that is still running is killed and
    // waited for first.
    if (!ended) {
        p.kill();
        p.waitForFinished(2000);
    }
    QVERIFY2(ended, "the program kept running behind its box");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}


// The status field gets its text in the same call that asks for the screenshot (the
// start-up read's end): the PNG shows it whole, as the window does once laid out.
void TestCommandLine::screenshotShowsATextSetJustBefore()
{
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto* field = new QLabel(QStringLiteral("-"));
    window.statusBar()->addPermanentWidget(field);
    window.resize(640, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));

    // Far wider than the "-" the label was laid out for. Qt resizes it only when the event loop
    // handles the layout request, so a picture taken at once would cut the text.
    field->setText(QStringLiteral("ttyUSB0  38400bps 奇数パリティ  ID 5634  接続済み"));
    // -1 means the callback has not come yet, 0 a failed save, 1 a written file.
    int saved = -1;
    SaveScreenshotWhenLaidOut(window, path, [&saved](bool ok) { saved = ok ? 1 : 0; });
    QTRY_VERIFY(saved >= 0);
    QCOMPARE(saved, 1);
    // Full width shows that the layout was done.
    QCOMPARE(field->width(), field->sizeHint().width());
    // QImage's comparison also takes in the format, and a loaded PNG may differ from a grab, so
    // both are converted first.
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32),
             window.grab().toImage().convertToFormat(QImage::Format_RGB32));

    // Without this reset the 1 from the first picture would end the next wait at once.
    saved = -1;
    // The folder "missing" does not exist: the callback still has to come, with false.
    SaveScreenshotWhenLaidOut(window, dir.filePath(QStringLiteral("missing/shot.png")),
                              [&saved](bool ok) { saved = ok ? 1 : 0; });
    QTRY_VERIFY(saved >= 0);
    QCOMPARE(saved, 0);
}

// Creates the QApplication that the widgets above need. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
