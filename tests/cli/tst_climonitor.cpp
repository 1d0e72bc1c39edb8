// monitor against quenbo-sim: the decoded traffic with timestamps, one JSON object a
// frame with --json, and the capture file: every frame both ways, password frames
// reduced to their header, a capture that loses lines is no success.
#include "board/boardcommands.h"
#include "board/boardqueries.h"
#include "board/boardwrites.h"
#include "cli/clitestsupport.h"
#include "cli/framecapture.h"
#include "decode/responsedecoder.h"
#include "frame/frame.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "sim/simboard.h"
#include "sim/unsolicited.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace clitest;

class TestCliMonitor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void monitorPrintsUnsolicitedReports();
    void monitorJsonLines();
    void monitorCapturesEveryFrame();
    void captureRedactsPasswordFrames();
    void captureOptionErrors();
    void monitorKeepsItsTimeUnderAFlood_data();
    void monitorKeepsItsTimeUnderAFlood();
};

void TestCliMonitor::initTestCase()
{
    QUENBO_REQUIRE_CLI_AND_SIM();
}

void TestCliMonitor::monitorPrintsUnsolicitedReports()
{
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--unsolicited", "tag8@200"});
    QVERIFY(sim);
    QElapsedTimer clock;
    clock.start();
    const CliRun r = RunCli(QStringList{"monitor", "--seconds", "1"} + sim->Connection());
    QCOMPARE(r.exit, 0);
    QVERIFY(clock.elapsed() >= 1000);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 3, qPrintable(r.out));
    const QRegularExpression stamped(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\S* \\S"));
    for (const QString& line : lines)
        QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));
    QVERIFY(!r.out.contains(QLatin1String("RX:")));  // raw bytes only with -v
    QVERIFY(Writes(sim->Finish()).isEmpty());
}

void TestCliMonitor::monitorJsonLines()
{
    // Tag reports, a UID and a refusal out of turn: one object a line, each in the
    // documented shape, with the tag's fields, the UID and the NACK's code and text.
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(),
                        {"--unsolicited", "tag8@200", "--unsolicited", "uid@300", "--unsolicited", "nack@300"});
    QVERIFY(sim);
    const CliRun r = RunCli(QStringList{"monitor", "--seconds", "1", "--json"} + sim->Connection());
    QCOMPARE(r.exit, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 4, qPrintable(r.out));
    int tags = 0, uids = 0, nacks = 0;
    for (const QString& line : lines) {
        QVERIFY2(DocumentMismatch(line, QStringLiteral("monitor-frame")).isEmpty(),
                 qPrintable(DocumentMismatch(line, QStringLiteral("monitor-frame"))));
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        QVERIFY(QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs).isValid());
        QCOMPARE(o.value("dir").toString(), QStringLiteral("rx"));  // nothing sent after the connection's read
        const QString code = o.value("code").toString();
        if (code == QLatin1String("tagReport")) {
            ++tags;
            QCOMPARE(o.value("tagType").toInt(), 8);
            QVERIFY2(o.value("uii").toString().startsWith(QLatin1String("E2801160")), qPrintable(line));
            QCOMPARE(o.value("uii").toString().size(), 10);
            QCOMPARE(o.value("data").toString(), QStringLiteral("AA55"));
            QCOMPARE(o.value("tid").toString(), QStringLiteral("E2003412"));
            QCOMPARE(o.value("cmd").toString(), QStringLiteral("0x6C"));
        } else if (code == QLatin1String("uid")) {
            ++uids;
            QVERIFY2(o.value("uid").toString().startsWith(QLatin1String("E0040150123456")), qPrintable(line));
        } else if (code == QLatin1String("nack")) {
            ++nacks;
            QCOMPARE(o.value("nackCode").toInt(), 0x44);
            QCOMPARE(o.value("nackText").toString(), NackErrorText(0x44, 0x03));  // LEN 1: the detail read is the ETX
        }
    }
    QVERIFY(tags >= 2);
    QVERIFY(uids >= 1);
    QVERIFY(nacks >= 1);
    QVERIFY(Writes(sim->Finish()).isEmpty());
}

namespace {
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
    const QRegularExpression format(QStringLiteral("^(\\S+) (TX|RX) ((?:[0-9A-F]{2} )*(?:[0-9A-F]{2}|<redacted \\d+ bytes>))$"));
    for (const QByteArray& raw : ReadAll(path).split('\n')) {
        if (raw.isEmpty())
            continue;
        const QString text = QString::fromLatin1(raw);
        const QRegularExpressionMatch m = format.match(text);
        if (!m.hasMatch()) {
            qWarning("capture line out of format: %s", raw.constData());
            return {};
        }
        CaptureLine l;
        l.text = text;
        l.time = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs);
        l.direction = m.captured(2);
        if (!m.captured(3).contains(QLatin1Char('<')))
            l.frame = QByteArray::fromHex(m.captured(3).toLatin1());
        lines << l;
    }
    return lines;
}
}  // namespace

void TestCliMonitor::monitorCapturesEveryFrame()
{
    // The board reports tags and refuses something out of turn; the capture holds the
    // connection's read both ways and every report, each line in the documented format.
    QTemporaryDir dir;
    auto sim = StartSim(QStringLiteral("pty"), dir.path(), {"--unsolicited", "tag8@200", "--unsolicited", "nack@300"});
    QVERIFY(sim);
    const QString file = dir.filePath(QStringLiteral("traffic.txt"));
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const CliRun r = RunCli(QStringList{"monitor", "--seconds", "1", "--capture", file} + sim->Connection());
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    QCOMPARE(r.exit, 0);
    const QList<CaptureLine> lines = ReadCapture(file);
    QVERIFY2(lines.size() >= 5, ReadAll(file).constData());

    int tags = 0, nacks = 0, sent = 0;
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

void TestCliMonitor::captureRedactsPasswordFrames()
{
    // A password read (secret in the answer) and a password write (secret in the
    // request) pass a captured link: their frames keep only the header, the other
    // frames are written whole.
    RecordingPrompt prompt;
    StringListMemo memo;
    sim::SimBoard board;
    QVERIFY(board.listenTcp(0));
    LinkConfig c;
    c.TransportKind = TransportTcp;
    c.ServerMode = 0;
    c.RemoteAddress = QStringLiteral("127.0.0.1");
    c.RemotePort = board.tcpPort();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("traffic.txt"));
    {
        FrameCapture capture;
        QString error;
        QVERIFY2(capture.Open(file, error), qPrintable(error));
        BoardLink link(c, &memo);
        QVERIFY(link.IsLinkOpen());
        // The capture as the monitor attaches it to the session's taps, here on the link's.
        QObject::connect(&link, &BoardLink::frameSent, &link,
                         [&capture](const QByteArray& frame, bool secret) { capture.Write(true, frame, secret); });
        QObject::connect(&link, &BoardLink::frameReceived, &link,
                         [&capture](const QByteArray& frame, bool secret) { capture.Write(false, frame, secret); });
        QTimer timer1;  // the assembler's tick
        QObject::connect(&timer1, &QTimer::timeout, &link, &BoardLink::TimerTick);
        timer1.start(20);
        AppLog log(&memo);
        BoardQueries q(&link, log);
        BoardWrites w(&link, log);
        QByteArray ssid, password;
        QVERIFY(q.ReadWifiStation(ssid, password));
        QCOMPARE(password, StationPassword.toLatin1());
        QVERIFY(w.SetWiFiSSIDPass("Lab", "new-pass-4711", LogForce::Debug));
        ModeWordBits word = 0;
        QVERIFY(q.ReadModeWord(2000, word));  // after the secret: whole again
        QCOMPARE(board.state().Stored.Password, QByteArray("new-pass-4711"));
        QVERIFY(!capture.Failed());
    }
    const QByteArray text = ReadAll(file);
    for (const QByteArray& secret : {StationPassword.toLatin1(), QByteArray("new-pass-4711")}) {
        QVERIFY(!text.contains(secret));
        QVERIFY2(!text.contains(secret.toHex(' ').toUpper()), text.constData());
    }
    const QList<CaptureLine> lines = ReadCapture(file);
    QVERIFY2(lines.size() >= 8, text.constData());
    int redacted[2] = {0, 0};  // TX, RX
    for (const CaptureLine& l : lines) {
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

void TestCliMonitor::captureOptionErrors()
{
    QTemporaryDir dir;
    // Only monitor captures; a file that cannot be created stops before the port opens.
    QCOMPARE(RunCli({"info", "--port", "x", "--capture", dir.filePath("c.txt")}).exit, 2);
    const CliRun r = RunCli({"monitor", "--port", dir.filePath("no-such-tty"), "--capture", dir.filePath("no/such/dir.txt")});
    QCOMPARE(r.exit, 2);
    QVERIFY2(r.err.contains(QLatin1String("no/such/dir.txt")), qPrintable(r.err));

    // A capture that loses lines is no success.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        return;
    auto sim = StartSim(QStringLiteral("pty"), dir.path());
    QVERIFY(sim);
    const CliRun full = RunCli(QStringList{"monitor", "--seconds", "1", "--capture", "/dev/full"} + sim->Connection());
    QCOMPARE(full.exit, 1);
    QVERIFY2(full.err.contains(QLatin1String("not every frame could be written")), qPrintable(full.err));
}

namespace {
// Tag reports, each with another UII, as fast as the tool takes them: the socket's
// send queue is kept full from the answer to the connection's read on.
class TagFlood : public QObject {
public:
    TagFlood()
    {
        m_board.Answered = [this] {
            connect(m_board.Peer(), &QTcpSocket::bytesWritten, this, &TagFlood::Fill);
            Fill();
        };
    }
    QStringList Connection() const { return m_board.Connection(); }
    qint64 Sent() const { return m_sent; }

private:
    // 300,000 reports, built once: the flood then costs this side only its writes.
    static const QByteArray& Reports()
    {
        static const QByteArray reports = [] {
            QByteArray all;
            for (int k = 0; k < 300000; ++k) {
                const QByteArray uii = QByteArray::fromHex("E280") + QByteArray::number(k).rightJustified(10, '0');
                all += sim::TagReport8(0, uii, QByteArray(""), QByteArray::fromHex("E2003412"));
            }
            return all;
        }();
        return reports;
    }
    void Fill()
    {
        const QByteArray& reports = Reports();
        while (m_board.Peer()->bytesToWrite() < 1 << 20) {
            const qint64 at = m_sent % reports.size();
            const QByteArray slice = reports.mid(at, 1 << 16);
            m_board.Peer()->write(slice);
            m_sent += slice.size();
        }
    }

    TcpBoardStub m_board;
    qint64 m_sent = 0;  // bytes
};
}  // namespace

void TestCliMonitor::monitorKeepsItsTimeUnderAFlood_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("bySigterm");
    for (const QStringList& options : {QStringList{}, QStringList{"--json"}, QStringList{"--tags"}, QStringList{"--tags", "--json"}}) {
        const QString name = options.isEmpty() ? QStringLiteral("plain") : options.join(QLatin1Char(' '));
        QTest::addRow("%s, --seconds 1", qPrintable(name)) << (options + QStringList{"--seconds", "1"}) << false;
        QTest::addRow("%s, SIGTERM", qPrintable(name)) << options << true;
    }
}

void TestCliMonitor::monitorKeepsItsTimeUnderAFlood()
{
    // However fast the reports come, the run ends at --seconds and soon after SIGTERM:
    // the received bytes are handled in slices, and the timers and the signal flag get
    // their turn between them. (Before, a one-second run went on for 8 s and more.)
    // The bounds are generous: they tell an end from none, they measure no speed.
    QFETCH(QStringList, options);
    QFETCH(bool, bySigterm);
    TagFlood flood;
    QProcess cli;
    cli.setProcessEnvironment(CliEnvironment());
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.start(CliPath(), QStringList{"monitor"} + flood.Connection() + options);
    QVERIFY(cli.waitForStarted(5000));
    const auto ended = [&cli] { return cli.state() == QProcess::NotRunning; };
    QVERIFY2(QTest::qWaitFor([&] { return flood.Sent() > 0 || ended(); }, 20000), "the connection's read never came");
    QElapsedTimer clock;  // from the connection's answer on: the monitor runs
    clock.start();
    if (bySigterm) {
        QTest::qWait(1000);
        QVERIFY2(!ended(), cli.readAllStandardError().constData());
        cli.terminate();
        clock.restart();
    }
    const int bound = bySigterm ? 3000 : 6000;
    QVERIFY2(QTest::qWaitFor(ended, bound),
             qPrintable(QStringLiteral("still running %1 ms on, %2 bytes sent").arg(clock.elapsed()).arg(flood.Sent())));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY(flood.Sent() > 1 << 20);  // it was a flood
}

QTEST_GUILESS_MAIN(TestCliMonitor)
#include "tst_climonitor.moc"
