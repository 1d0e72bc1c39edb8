// A password answer nobody asked for: the board may answer a password read the tool
// gave up on, or another tool's request on the same board. Such a frame is told by
// its content (an ACK echoing 03 03 or 03 FE, the password write 'E' 04 03) and kept
// out of every output that shows frame contents: the link's "RX:" trace and its SUM
// box (the window's trace, quenbo-cli -v), the capture file, monitor --json and the
// plain monitor. Capture files are their owner's alone.
#include "cli/clitestsupport.h"
#include "cli/framecapture.h"
#include "cli/monitorjson.h"
#include "connect/linkboxes.h"
#include "decode/passwordframe.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace clitest;

namespace {
const QByteArray kSecret = "hunter-2-wifi";

QByteArray AckOf(const QByteArray& data) { return *BuildFrame(0, 0x30, data); }
const QByteArray kStationAnswer = AckOf(QByteArray::fromHex("0303") + kSecret);
const QByteArray kApAnswer = AckOf(QByteArray::fromHex("03FE") + kSecret);
const QByteArray kTagReport = Hex("02 00 6C 0F 08 05 E2 80 11 60 05 02 AA 55 04 E2 00 34 12 03 92 0D");

// Whether text shows any of the secret: as characters or as hex (spaced or not).
bool Shows(const QString& text, const QByteArray& secret = kSecret)
{
    const QString spaced = QString::fromLatin1(secret.toHex(' ').toUpper());
    return text.contains(QString::fromLatin1(secret)) || text.contains(spaced, Qt::CaseInsensitive)
           || text.contains(QString::fromLatin1(secret.toHex()), Qt::CaseInsensitive)
           // a hex run cut at a line's end still shows its first bytes
           || text.contains(spaced.left(8), Qt::CaseInsensitive);
}

// A link without transport whose receive path is fed by hand, traces on, errors as
// the window's boxes.
struct Bench {
    Bench()
    {
        ShowLinkErrorBoxes(link);
        link.SetTraces(1, 1);
    }
    RecordingPrompt prompt;
    StringListMemo memo;
    BoardLink link{[] {
                       LinkConfig c;
                       c.TransportKind = TransportNone;
                       return c;
                   }(),
                   &memo};
    void feed(const QByteArray& bytes)
    {
        link.StoreReceived(bytes.constData(), int(bytes.size()));
        link.AssembleFrames();
    }
};
}  // namespace

class TestPasswordRedaction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void carriesPassword_data();
    void carriesPassword();
    void linkTraceHidesUnaskedAnswer_data();
    void linkTraceHidesUnaskedAnswer();
    void sumBoxHidesBrokenPasswordFrame();
    void captureAndJsonLinesRedactByContent();
    void monitorOutputsHideUnaskedAnswer_data();
    void monitorOutputsHideUnaskedAnswer();
    void captureFileIsOwnerOnly();
};

void TestPasswordRedaction::initTestCase()
{
    QVERIFY(!Shows(QString::fromLatin1(LogHexLine(kTagReport).toLatin1())));
}

void TestPasswordRedaction::carriesPassword_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("carries");
    QTest::newRow("station password answer") << kStationAnswer << true;
    QTest::newRow("access point password answer") << kApAnswer << true;
    QTest::newRow("empty password answer") << AckOf(QByteArray::fromHex("0303")) << true;
    QTest::newRow("the first six bytes of one") << kStationAnswer.left(6) << true;
    QTest::newRow("five bytes: no text yet") << kStationAnswer.left(5) << false;
    QTest::newRow("password write") << *BuildFrame(0, 0x45, QByteArray::fromHex("0403") + kSecret) << true;
    QTest::newRow("password read request") << *BuildFrame(0, 0x45, QByteArray::fromHex("0303")) << false;
    QTest::newRow("SSID answer") << AckOf(QByteArray::fromHex("0302") + "Lab") << false;
    QTest::newRow("answer LEN 1 (empty text)") << AckOf(QByteArray::fromHex("03")) << false;
    QTest::newRow("password write's answer") << AckOf(QByteArray::fromHex("04")) << false;
    QTest::newRow("ACK echoing 04 03") << AckOf(QByteArray::fromHex("0403")) << false;
    QTest::newRow("NACK") << *BuildFrame(0, 0x31, QByteArray::fromHex("0303")) << false;
    QTest::newRow("tag report with 03 03") << *BuildFrame(0, 0x6C, QByteArray::fromHex("0303") + kSecret) << false;
    QTest::newRow("no STX") << QByteArray(kStationAnswer).replace(0, 1, "\x05") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestPasswordRedaction::carriesPassword()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, carries);
    QCOMPARE(CarriesPassword(bytes), carries);
}

void TestPasswordRedaction::linkTraceHidesUnaskedAnswer_data()
{
    // How the bytes arrive: the password frame alone, between reports, or cut into
    // receive events anywhere (in the echo, in the text).
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("station, whole") << QByteArrayList{kStationAnswer} << kStationAnswer;
    QTest::newRow("access point, whole") << QByteArrayList{kApAnswer} << kApAnswer;
    QTest::newRow("between reports") << QByteArrayList{kTagReport + kStationAnswer + kTagReport} << kStationAnswer;
    QTest::newRow("report, then the answer's first bytes")
        << QByteArrayList{kTagReport + kStationAnswer.left(4), kStationAnswer.mid(4) + kTagReport} << kStationAnswer;
    for (int cut : {5, 6, 9, int(kStationAnswer.size()) - 3})
        QTest::addRow("cut after %d bytes", cut) << QByteArrayList{kStationAnswer.left(cut), kStationAnswer.mid(cut)}
                                                 << kStationAnswer;
    QByteArrayList bytewise;
    for (char c : kApAnswer)
        bytewise << QByteArray(1, c);
    QTest::newRow("byte by byte") << bytewise << kApAnswer;
}

void TestPasswordRedaction::linkTraceHidesUnaskedAnswer()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, answer);
    Bench b;
    QList<QPair<QByteArray, bool>> received;
    QObject::connect(&b.link, &BoardLink::frameReceived, &b.link,
                     [&](const QByteArray& frame, bool secret) { received.append({frame, secret}); });
    QVERIFY(!b.link.RxRedacted());  // nobody asked for a password
    for (const QByteArray& piece : pieces)
        b.feed(piece);

    const QString trace = b.memo.lines.join(QLatin1Char('\n'));
    QVERIFY2(!Shows(trace), qPrintable(trace));
    QVERIFY2(trace.contains(QLatin1String("RX:(")), qPrintable(trace));  // the bytes are counted
    QVERIFY(b.prompt.Texts().isEmpty());
    bool seen = false;
    for (const auto& [frame, secret] : received) {
        QCOMPARE(secret, frame == answer);  // the reports around it are not secret
        seen = seen || frame == answer;
    }
    QVERIFY(seen);
    // Once the frame is past, the trace shows bytes again.
    b.memo.lines.clear();
    b.feed(kTagReport);
    QVERIFY2(b.memo.lines.join('\n').contains(LogHexLine(kTagReport)), qPrintable(b.memo.lines.join('\n')));
}

void TestPasswordRedaction::sumBoxHidesBrokenPasswordFrame()
{
    // A password answer with a wrong SUM: the SUM box and its log line count the bytes.
    Bench b;
    QByteArray bad = kStationAnswer;
    bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 0x01);
    b.feed(bad);
    QCOMPARE(b.prompt.Texts(), QStringList{QStringLiteral("SUM EEROR: (%1 bytes)").arg(bad.size() - 1)});
    QVERIFY(!Shows(b.memo.lines.join('\n')));
}

void TestPasswordRedaction::captureAndJsonLinesRedactByContent()
{
    // The link did not mark them secret (secret false): their content does.
    const QDateTime t = QDateTime::currentDateTimeUtc();
    for (const QByteArray& frame : {kStationAnswer, kApAnswer}) {
        const QString line = FrameCapture::Line(t, false, frame, false);
        QVERIFY2(!Shows(line), qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral(" RX 02 00 30 %1 <redacted %2 bytes>").arg(Hex2(uint8_t(frame[3]))).arg(frame.size() - 4)),
                 qPrintable(line));
        const QJsonObject o = MonitorFrameJson(t, false, frame, false);
        const QString json = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        QVERIFY2(!Shows(json), qPrintable(json));
        QCOMPARE(o.value("redacted").toInt(), int(frame.size()) - 4);
        QCOMPARE(o.value("code").toString(), QStringLiteral("ack"));
    }
    const QByteArray write = *BuildFrame(0, 0x45, QByteArray::fromHex("0403") + kSecret);
    QVERIFY(!Shows(FrameCapture::Line(t, true, write, false)));
    QVERIFY(!Shows(QString::fromUtf8(QJsonDocument(MonitorFrameJson(t, true, write, false)).toJson())));
    // Other frames stay whole.
    QVERIFY(FrameCapture::Line(t, false, kTagReport, false).endsWith(QString::fromLatin1(kTagReport.toHex(' ').toUpper())));
}

void TestPasswordRedaction::monitorOutputsHideUnaskedAnswer_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain, -v") << QStringList{"-v"};
    QTest::newRow("--json") << QStringList{"--json"};
    QTest::newRow("--json -v") << QStringList{"--json", "-v"};
    QTest::newRow("--capture") << QStringList{"--capture"};
}

void TestPasswordRedaction::monitorOutputsHideUnaskedAnswer()
{
    // The board answers a password read nobody sent: once while the connection's read
    // waits (ahead of its answer), once while the monitor runs (both kinds of password).
    QUENBO_REQUIRE_CLI_AND_SIM();
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    TcpBoardStub board(kStationAnswer);
    board.Answered = [&board] {
        QTimer::singleShot(100, board.Peer(), [&board] { board.Peer()->write(kTagReport + kApAnswer + kStationAnswer + kTagReport); });
    };
    const QString file = dir.filePath(QStringLiteral("traffic.txt"));
    if (options.contains(QLatin1String("--capture")))
        options << file;
    QProcess cli;
    cli.setProcessEnvironment(CliEnvironment());
    cli.start(CliPath(), QStringList{"monitor", "--seconds", "1"} + options + board.Connection());
    QVERIFY(QTest::qWaitFor([&cli] { return cli.state() == QProcess::NotRunning; }, 20000));
    QCOMPARE(cli.exitCode(), 0);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString everything = out + QString::fromUtf8(cli.readAllStandardError()) + QString::fromLatin1(ReadAll(file));
    QVERIFY2(!Shows(everything), qPrintable(everything));
    // The frames were there: redacted, not lost.
    QVERIFY2(everything.contains(QLatin1String("E2 80 11 60 05")) || everything.contains(QLatin1String("E280116005")),
             qPrintable(everything));
    if (options.contains(QLatin1String("--json")))
        QCOMPARE(out.count(QLatin1String("\"redacted\":18")), 2);
    else if (options.contains(QLatin1String("--capture")))
        QCOMPARE(everything.count(QLatin1String(" RX 02 00 30 0F <redacted 18 bytes>")), 3);
    else
        QVERIFY2(everything.contains(QLatin1String("RX:(")), qPrintable(everything));
}

void TestPasswordRedaction::captureFileIsOwnerOnly()
{
    // A capture holds configuration traffic: created for its owner alone, and a file
    // that was there is restricted before anything is written into it.
    QUENBO_REQUIRE_CLI_AND_SIM();
#ifdef Q_OS_WIN
    QSKIP("file modes are POSIX");
#endif
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    const QString fresh = dir.filePath(QStringLiteral("new.txt"));
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    QFile existing(old);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier capture\n");
    existing.close();
    QVERIFY(existing.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFileDevice::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    for (const QString& path : {fresh, old}) {
        const CliRun r = RunCli(QStringList{"monitor", "--seconds", "1", "--capture", path} + sim->Connection());
        QCOMPARE(r.exit, 0);
        QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ExeOwner | QFile::ExeUser), ownerOnly);
        QVERIFY(!ReadAll(path).contains("an earlier capture"));
        QVERIFY(ReadAll(path).contains(" TX 02 00 45 "));
    }
}

QTEST_GUILESS_MAIN(TestPasswordRedaction)
#include "tst_passwordredaction.moc"
