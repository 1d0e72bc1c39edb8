// The serial transport on real pseudo-terminals: opening, sending, a device that
// goes away, open failures, the reset pulse and the shared tick across a wrap.
#include "connect/linkboxes.h"
#include "link/ticksource.h"
#include "support/linkfixture.h"
#include "sim/simboard.h"
#include "support/linktestaccess.h"
#include "support/recordingprompt.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
double CpuSeconds() { return ProcessCpuMs() / 1000.0; }

void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QTest::qWait(10);
}
}  // namespace

class TestSerial : public QObject {
    Q_OBJECT
private slots:
    void sendsWholeFrames();
    void closedPortSendsNothing();
    void vanishedDeviceClosesOnceWithoutSpinning();
    void openFailureShowsTheBox();
    void resetPulseDrivesTheLinesInOrder();
    void refusedControlLinesAreReportedOnce();
    void resetPulseOnlyOnAnOpenSerialPort_data();
    void resetPulseOnlyOnAnOpenSerialPort();
    void settingsMapping_data();
    void settingsMapping();
    void tickSurvivesCounterWrap();
};

void TestSerial::sendsWholeFrames()
{
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    QVERIFY(f.link->IsLinkOpen());
    QCOMPARE(LinkTestAccess::LinkOpen(*f.link), 1);
    QCOMPARE(f.link->PortName(), f.pty.slavePath());  // as given, not shortened
    const QByteArray frame = MakeFrame(0, 0x45, {0x90});
    QCOMPARE(f.link->SendFrame(frame), int(frame.size()));
    QCOMPARE(f.Sent(), frame);
    QCOMPARE(f.link->ResponseCode(), 0);
}

void TestSerial::closedPortSendsNothing()
{
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    LinkTestAccess::Port(*f.link)->close();
    QVERIFY(!f.link->IsLinkOpen());
    QCOMPARE(f.link->SendFrame(MakeFrame(0, 0x45, {0x90})), 1);
    QVERIFY(f.Sent(100).isEmpty());
}

void TestSerial::vanishedDeviceClosesOnceWithoutSpinning()
{
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    QVERIFY(f.link->IsLinkOpen());
    f.pty.closeMaster();  // the device is unplugged
    const double cpuBefore = CpuSeconds();
    Spin(1000);
    const double cpu = CpuSeconds() - cpuBefore;
    QVERIFY(!f.link->IsLinkOpen());
    QCOMPARE(LinkTestAccess::LinkOpen(*f.link), 0);
    int closedLines = 0;
    for (const QString& l : f.memo.lines)
        closedLines += l.startsWith(QStringLiteral("NG: COM Port closed")) ? 1 : 0;
    QCOMPARE(closedLines, 1);
    // Said plainly, with the port's name (the system's own text may follow).
    const QStringList said = f.memo.lines.filter(QStringLiteral("NG: COM Port closed"));
    QVERIFY2(said.first().startsWith(QStringLiteral("NG: COM Port closed: the device was disconnected (")
                                     + f.pty.slavePath()),
             qPrintable(said.first()));
    QVERIFY2(cpu < 0.5, qPrintable(QStringLiteral("cpu %1 s in 1 s").arg(cpu)));
}

void TestSerial::openFailureShowsTheBox()
{
    RecordingPrompt prompt;
    StringListMemo memo;
    LinkConfig c;
    c.PortName = QStringLiteral("/nonexistent/ttyQUENBO");
    BoardLink link(MakeTransport(c), LinkOptionsOf(c), &memo);
    ShowLinkErrorBoxes(link);  // as the window does before it opens the port
    link.OpenLink();
    QVERIFY(!link.IsLinkOpen());
    QCOMPARE(LinkTestAccess::LinkOpen(link), 0);
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes[0].text, QStringLiteral("/nonexistent/ttyQUENBOがオープン出来ません!!\n\n"
                                                  "  ポートを及びパラメータ設定を再確認してください。\n\n"
                                                  "/nonexistent/ttyQUENBO が見つかりません(装置が接続されているか確認してください)。"));
}

namespace {
// Records the pulse's control-line calls with the time each one came.
struct LineRecorder {
    QStringList calls;
    QList<qint64> at;
    QElapsedTimer clock;
    bool accept = true;
    void Attach(BoardLink& link)
    {
        clock.start();
        link.SetControlLine = [this](ControlLine line, bool on) {
            calls << QStringLiteral("%1 %2").arg(line == ControlLine::Rts ? "RTS" : "DTR", on ? "on" : "off");
            at << clock.elapsed();
            return accept;
        };
    }
};
}  // namespace

namespace {
// Starts a reset pulse and waits for its reply.
LinkReply::Result FinishedPulse(BoardLink& link)
{
    LinkReply* pulse = link.PulseResetLines();
    QSignalSpy done(pulse, &LinkReply::finished);
    if (!done.wait(2000))
        return LinkReply::Result::Pending;
    return done.first().first().value<LinkReply::Result>();
}
}  // namespace

void TestSerial::resetPulseDrivesTheLinesInOrder()
{
    // A pseudo-terminal has no control lines, so the seam stands in for the port's.
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;
    LineRecorder lines;
    lines.Attach(*f.link);
    LinkReply* pulse = f.link->PulseResetLines();
    QSignalSpy done(pulse, &LinkReply::finished);
    // The first half at once, then the window lives while the board is held in reset.
    QCOMPARE(lines.calls, (QStringList{"RTS on", "DTR on", "DTR off"}));
    QVERIFY(f.link->IsBusy());
    QVERIFY(done.wait(2000));
    QCOMPARE(done.first().first().value<LinkReply::Result>(), LinkReply::Result::Answer);
    QVERIFY(!f.link->IsBusy());
    QCOMPARE(lines.calls, (QStringList{"RTS on", "DTR on", "DTR off", "DTR on"}));
    QVERIFY2(lines.at[3] - lines.at[2] >= 100, qPrintable(QString::number(lines.at[3] - lines.at[2])));
    QVERIFY(f.memo.lines.isEmpty());  // an accepted pulse logs nothing
    QVERIFY(f.link->IsLinkOpen());
    QVERIFY(f.Sent(50).isEmpty());  // and sends no frame
}

void TestSerial::refusedControlLinesAreReportedOnce()
{
    QUENBO_REQUIRE_PTY();
    PtyLinkFixture f;  // the real control-line calls: the pseudo-terminal refuses them
    QCOMPARE(FinishedPulse(*f.link), LinkReply::Result::Refused);
    QCOMPARE(f.memo.lines, QStringList{QStringLiteral("NG: Reset: the port refused the DTR/RTS control lines")});
    QVERIFY(f.link->IsLinkOpen());  // the port stays usable

    // One line per pulse, also when only the last call is refused.
    f.memo.lines.clear();
    int calls = 0;
    f.link->SetControlLine = [&](ControlLine, bool) { return ++calls < 4; };
    QCOMPARE(FinishedPulse(*f.link), LinkReply::Result::Refused);
    QCOMPARE(calls, 4);  // a refusal does not cut the pulse short
    QCOMPARE(f.memo.lines.size(), 1);
}

void TestSerial::resetPulseOnlyOnAnOpenSerialPort_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("TCP client") << int(TransportTcp);
    QTest::newRow("no transport") << int(TransportNone);
    QTest::newRow("serial port closed") << int(TransportSerial);
}

void TestSerial::resetPulseOnlyOnAnOpenSerialPort()
{
    QFETCH(int, kind);
    RecordingPrompt prompt;
    StringListMemo memo;
    sim::SimBoard board;
    LinkConfig c;
    c.TransportKind = kind;
    if (kind == TransportTcp) {
        QVERIFY(board.listenTcp(0));
        c.ServerMode = 0;
        c.RemoteAddress = QStringLiteral("127.0.0.1");
        c.RemotePort = board.tcpPort();
    } else {
        c.PortName = QStringLiteral("/nonexistent/ttyQUENBO");
    }
    BoardLink link(c, &memo);
    QCOMPARE(link.IsLinkOpen(), kind == TransportTcp);
    memo.lines.clear();
    LineRecorder lines;
    lines.Attach(link);
    QCOMPARE(FinishedPulse(link), LinkReply::Result::LinkLost);
    QVERIFY(lines.calls.isEmpty());
    QVERIFY(memo.lines.isEmpty());
    if (kind == TransportTcp) {
        QTest::qWait(100);
        QVERIFY(board.receivedRequests().isEmpty());  // nothing went over the socket
    }
}

void TestSerial::settingsMapping_data()
{
    QTest::addColumn<int>("speedCode");
    QTest::addColumn<int>("parityCode");
    QTest::addColumn<QString>("comDebug");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("adr");
    QTest::newRow("defaults") << 0 << 0 << QString() << 19200 << int(QSerialPort::NoParity) << 8
                              << int(QSerialPort::NoFlowControl) << 0;
    QTest::newRow("9600 odd") << 1 << 1 << QString() << 9600 << int(QSerialPort::OddParity) << 8
                              << int(QSerialPort::NoFlowControl) << 0;
    QTest::newRow("speed 7 -> 19200, parity 5 -> even") << 7 << 5 << QString() << 19200
                                                        << int(QSerialPort::EvenParity) << 8
                                                        << int(QSerialPort::NoFlowControl) << 0;
    QTest::newRow("115200, ComDebug overridden where the window decides")
        << 4 << 0 << QStringLiteral("BaudRate=12345\nParityBits=2\nByteSize=7\nFlowCont=1\nIDNo=261\n") << 115200
        << int(QSerialPort::NoParity) << 7 << int(QSerialPort::HardwareControl) << 5;
    QTest::newRow("flow 2 xon/xoff, flow 5 none") << 2 << 0 << QStringLiteral("FlowCont=2\n") << 38400
                                                  << int(QSerialPort::NoParity) << 8
                                                  << int(QSerialPort::SoftwareControl) << 0;
    QTest::newRow("byte size 9 -> 8, flow 5 -> none") << 3 << 0 << QStringLiteral("ByteSize=9\nFlowCont=5\n")
                                                      << 57600 << int(QSerialPort::NoParity) << 8
                                                      << int(QSerialPort::NoFlowControl) << 0;
}

void TestSerial::settingsMapping()
{
    QFETCH(int, speedCode);
    QFETCH(int, parityCode);
    QFETCH(QString, comDebug);
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, dataBits);
    QFETCH(int, flow);
    QFETCH(int, adr);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quenbo.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("[comdebug]\n" + comDebug).toUtf8());
    file.close();

    RecordingPrompt prompt;
    StringListMemo memo;
    LinkConfig c;
    c.TransportKind = TransportNone;  // settings applied without opening anything
    c.ComSpeed = speedCode;
    c.Parity = parityCode;
    c.ComDebug = ReadComDebugSection(ini);
    // Kind none reads "ComDebug" but leaves the line alone; check the serial kind's
    // mapping on a link that fails to open a missing device instead.
    c.TransportKind = TransportSerial;
    c.PortName = dir.filePath(QStringLiteral("missing-tty"));
    BoardLink link(c, &memo);
    QCOMPARE(link.BaudRate(), baud);
    QCOMPARE(int(LinkTestAccess::Port(link)->parity()), parity);
    QCOMPARE(int(LinkTestAccess::Port(link)->dataBits()), dataBits);
    QCOMPARE(int(LinkTestAccess::Port(link)->flowControl()), flow);
    QCOMPARE(int(link.IdNo()), adr);
}

void TestSerial::tickSurvivesCounterWrap()
{
    uint32_t now = 0xFFFFFF00u;  // 256 ms before the 32-bit millisecond counter wraps
    // The system clock comes back however the test ends (a failed check returns early).
    struct ClockGuard {
        ~ClockGuard() { tick::SetClock(nullptr); }
    } guard;
    tick::SetClock([&] { return now; });
    tick::Start();
    now += 200;
    QVERIFY(!tick::Elapsed(1000));
    now += 799;  // wrapped; 999 ms have passed
    QVERIFY(!tick::Elapsed(1000));
    now += 1;
    QVERIFY(tick::Elapsed(1000));
    now += 0x7FFFFFFFu;  // long after: still elapsed, never "negative"
    QVERIFY(tick::Elapsed(1000));
}

QTEST_GUILESS_MAIN(TestSerial)
#include "tst_serial.moc"
