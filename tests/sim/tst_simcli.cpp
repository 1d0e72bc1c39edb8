// The quenbo-sim executable as installers and scripts use it: the READY line, the
// transports, the options that shape the board, the state file across runs, the
// trace that hides passwords, and a clean end on SIGTERM or --exit-after.
#include "frame/frame.h"
#include "sim/boardmodel.h"
#include "support/testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Empty when the variable is not set; initTestCase() then skips the whole class.
QString SimPath() { return qEnvironmentVariable("QUENBO_SIM"); }

// One running simulator and the line it announced itself with. The object owns the process, so a
// test that leaves early through a failed check leaves no simulator behind.
struct Sim {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString ready;  // the READY line

    // "pty=/dev/pts/5 link=... tcp=127.0.0.1:1234" → value of one part
    QString part(const QString& key) const
    {
        // The equals sign belongs to the match, so only a whole key fits. Parts are cut at spaces,
        // which means a value must not contain one.
        for (const QString& p : ready.split(QLatin1Char(' ')))
            if (p.startsWith(key + QLatin1Char('=')))
                return p.mid(key.size() + 1);
        return QString();
    }
    quint16 tcpPort() const { return quint16(part(QStringLiteral("tcp")).section(QLatin1Char(':'), -1).toUInt()); }
    // Kills instead of terminating, so the simulator gets no chance to tidy up. Tests that check
    // the clean end call terminate() and wait for it themselves.
    ~Sim()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
};

// Returns only after the first line of standard output is complete, because port and device name
// are known from that line alone. The result is null if the process does not start or stays quiet
// for 3 seconds, so callers check it before use.
std::unique_ptr<Sim> Start(const QStringList& args)
{
    auto sim = std::make_unique<Sim>();
    sim->process->start(SimPath(), args);
    if (!sim->process->waitForStarted(3000))
        return nullptr;
    // The line may arrive in several pieces, so each wait is followed by another look for the line
    // end. The 3 seconds apply to each wait, not to the whole loop.
    while (!sim->process->canReadLine()) {
        if (!sim->process->waitForReadyRead(3000))
            return nullptr;
    }
    sim->ready = QString::fromLocal8Bit(sim->process->readLine()).trimmed();
    return sim;
}

// Sends a request and reads until `expect` bytes came back (or the time is up).
QByteArray Talk(QIODevice& dev, const QByteArray& request, int expect, int ms = 1500)
{
    dev.write(request);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < expect && t.elapsed() < ms) {
        // Bytes that are already buffered are taken first; waitForReadyRead() waits for new data
        // and could use up the time while the answer lies ready.
        if (dev.bytesAvailable() > 0 || dev.waitForReadyRead(int(ms - t.elapsed())))
            got += dev.readAll();
    }
    // Can be shorter than expected after a timeout, or longer, since readAll() takes whatever is
    // there. Callers compare the content, so both cases fail their check.
    return got;
}

// 0x45 is the letter E. In the expected answers 0x30 is the ACK and 0x31 the NACK, the characters
// 0 and 1.
QByteArray Request(uint8_t adr, std::initializer_list<uint8_t> data) { return MakeFrame(adr, 0x45, data); }
// The result of BuildFrame() is dereferenced unchecked, so the data must be something that fits a
// frame.
QByteArray Request(const QByteArray& data) { return *BuildFrame(0, 0x45, data); }

// Gives null if there is no connection within 2 seconds.
std::unique_ptr<QTcpSocket> Connect(quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QHostAddress::LocalHost, port);
    return s->waitForConnected(2000) ? std::move(s) : nullptr;
}

}  // namespace

class TestSimCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void helpNamesEveryOption();
    void refusesBadCommandLines_data();
    void refusesBadCommandLines();
    void answersTheWholeCommandSet_data();
    void answersTheWholeCommandSet();
    void ptyWithLinkIdAndFault();
    void tcpListenStateFileAndHiddenPassword();
    void replyFormsFromTheCommandLine_data();
    void replyFormsFromTheCommandLine();
    void tcpConnectToToolInServerMode();
    void tcpRoleInTheRecord_data();
    void tcpRoleInTheRecord();
    void exitAfterEndsByItself();
};

void TestSimCli::initTestCase()
{
    // A skip in initTestCase() makes QTest skip all the other slots too, so none of them has to
    // check the path again.
    if (SimPath().isEmpty())
        QSKIP("QUENBO_SIM is not set (run through ctest)");
}

void TestSimCli::helpNamesEveryOption()
{
    QProcess p;
    p.start(SimPath(), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
    // The list is kept by hand: a new option has to be added here to be covered. QVERIFY2 prints
    // the name of the one that is absent from the help.
    for (const char* option : {"--pty", "--tcp-listen", "--bind", "--tcp-connect", "--reconnect-ms", "--id", "--ignore-other-id",
                               "--state", "--restart-silence", "--ssid-scan-ms", "--write-echo", "--short-empty", "--bt-target",
                               "--silent", "--fault", "--unsolicited",
                               "--verbose", "--exit-after", "--help", "--version"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    QVERIFY(help.contains(QLatin1String("tag8")));  // the unsolicited kinds are listed
}

void TestSimCli::refusesBadCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no transport") << QStringList{} << "no transport";
    QTest::newRow("bad fault") << QStringList{"--tcp-listen", "0", "--fault", "E03:explode"} << "unknown fault";
    // The address is a single byte in the frame, and 300 does not fit.
    QTest::newRow("bad id") << QStringList{"--tcp-listen", "0", "--id", "300"} << "--id";
    // A target needs both parts, and this one has no port.
    QTest::newRow("bad connect target") << QStringList{"--tcp-connect", "localhost"} << "HOST:PORT";
    QTest::newRow("bad unsolicited kind") << QStringList{"--tcp-listen", "0", "--unsolicited", "bogus@100"} << "kinds:";
    QTest::newRow("bad write echo") << QStringList{"--tcp-listen", "0", "--write-echo", "all"} << "--write-echo";
    QTest::newRow("bad BT target") << QStringList{"--tcp-listen", "0", "--bt-target", "11-22-33"} << "--bt-target";
    QTest::newRow("bad bind address") << QStringList{"--tcp-listen", "0", "--bind", "nowhere"} << "--bind";
}

void TestSimCli::refusesBadCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(SimPath(), args);
    // A simulator that accepted the arguments would go on serving, so the wait itself already
    // fails for a bad option that slips through.
    QVERIFY(p.waitForFinished(5000));
    // Exit code 2 marks a refused command line; a normal end gives 0.
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardOutput().isEmpty());  // no READY line
    QVERIFY2(QString::fromLocal8Bit(p.readAllStandardError()).contains(message), qPrintable(message));
}

void TestSimCli::answersTheWholeCommandSet_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("pty") << "pty";
    QTest::newRow("tcp") << "tcp";
}

void TestSimCli::answersTheWholeCommandSet()
{
    // Every request of the command set, writes included, through the executable; the
    // answers must be those of the board model (whose layouts tst_boardmodel pins down).
    QFETCH(QString, transport);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("tty-kb05"));
    // The loop below sends each request as soon as the last answer is in, so the board must not
    // fall silent in between. Port 0 lets the system pick a free one, which the READY line then
    // reports.
    auto sim = Start(transport == QLatin1String("pty") ? QStringList{"--pty", link, "--restart-silence", "0"}
                                                       : QStringList{"--tcp-listen", "0", "--restart-silence", "0"});
    QVERIFY(sim);
    // The common base class lets one loop serve both transports. Being declared after the
    // simulator and the directory, the device is also closed before either of them goes away.
    std::unique_ptr<QIODevice> dev;
    if (transport == QLatin1String("pty")) {
        auto port = std::make_unique<QSerialPort>(link);
        QVERIFY(port->open(QIODevice::ReadWrite));
        dev = std::move(port);
    } else {
        dev = Connect(sim->tcpPort());
        QVERIFY(dev);
    }

    // The order matters, as the writes change what later reads return. 03 01, 03 02 and 03 04 are
    // asked before and after the writes, so the second round shows that the new values took
    // effect. The last request is the earlier write 04 01 25 00 with its final byte left off.
    const QList<QPair<uint8_t, QByteArray>> requests = {
        {'E', Hex("00")}, {'E', Hex("03 01")}, {'E', Hex("03 02")}, {'E', Hex("03 03")}, {'E', Hex("03 04")},
        {'E', Hex("03 05")}, {'E', Hex("03 06")}, {'E', Hex("03 08")}, {'E', Hex("03 55")}, {'E', Hex("03 70")},
        {'E', Hex("03 71")}, {'E', Hex("03 72")}, {'E', Hex("03 73")}, {'E', Hex("03 74")}, {'E', Hex("03 FE")},
        {'E', Hex("05")}, {'E', Hex("07 00")}, {'E', Hex("07 01")}, {'E', Hex("07 02")}, {'E', Hex("07 03")},
        {'E', Hex("07 04")}, {'E', Hex("07 05")}, {'E', Hex("07 06")}, {'E', Hex("07 07")}, {'E', Hex("09")},
        {'E', Hex("90")}, {'E', Hex("93")}, {'O', Hex("90 00")}, {'O', Hex("93")}, {'O', Hex("00")},
        {'B', Hex("01 00")}, {'E', Hex("01 03 01")}, {'E', Hex("04 01 25 00")}, {'E', Hex("04 02") + "Lab"},
        {'E', Hex("04 03") + "pw"}, {'E', Hex("04 04 31 00 FF FF FF 07 0D 0A 01 A8 C0 07 0D 14 01 A8 C0 01 01 A8 C0 01 01 A8 C0")},
        {'E', Hex("04 05 34 12")}, {'E', Hex("04 06 11 22 33 44 55 66")}, {'E', Hex("04 08 01")}, {'E', Hex("04 55 0F 05")},
        {'E', Hex("00")}, {'E', Hex("03 01")}, {'E', Hex("03 02")}, {'E', Hex("03 04")}, {'E', Hex("03 73")},
        {'E', Hex("09")}, {'E', Hex("0B F0")}, {'E', Hex("80 09 05 0E 03 05 15 01")}, {'E', Hex("81")}, {'E', Hex("83")},
        {'E', Hex("84 48 45 4C 4C 4F")}, {'E', Hex("85")}, {'E', Hex("0A")}, {'E', Hex("06")}, {'E', Hex("03 02")},
        {'E', Hex("02")}, {'E', Hex("03 09")}, {'E', Hex("04 01 25")}};
    // One model lives through the whole loop and sees the same requests in the same order as the
    // executable. Both begin with factory settings, since no state file is given. A new model per
    // request would lose the writes and disagree with the later reads.
    sim::BoardModel model;
    for (const auto& r : requests) {
        const QByteArray request = *BuildFrame(0, r.first, r.second);
        const QByteArray expected = model.handle(request).Reply;
        // The expected size tells Talk() when to stop. If the simulator sent extra bytes, they
        // would spoil this comparison or the next one.
        QCOMPARE(Talk(*dev, request, int(expected.size())).toHex(' '), expected.toHex(' '));
    }
}

void TestSimCli::ptyWithLinkIdAndFault()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("tty-kb05"));
    auto sim = Start({"--pty", link, "--id", "3", "--fault", "E93:nack=44", "--verbose"});
    QVERIFY(sim);
    QVERIFY2(sim->ready.startsWith(QLatin1String("READY pty=/dev/")), qPrintable(sim->ready));
    QCOMPARE(sim->part("link"), link);
    // The link must lead to the very device that the READY line names.
    QCOMPARE(QFile::symLinkTarget(link), sim->part("pty"));

    QSerialPort port(link);
    port.setBaudRate(9600);  // a pseudo-terminal takes any speed
    QVERIFY(port.open(QIODevice::ReadWrite));
    // 13 bytes are 6 of DATA and 7 of framing: STX, address, command, length, ETX, SUM and CR. The
    // literal is in two parts because a hex escape takes every hex digit that follows, and the 1
    // of the version would be read into it.
    QCOMPARE(Talk(port, Request(3, {0x90}), 13), *BuildFrame(3, 0x30, QByteArray("\x90" "1.0.3")));
    // A request for address 0 gets NACK 43 from a board with id 3, and the answer carries the
    // board's own address, not the one that was asked for.
    QCOMPARE(Talk(port, Request(0, {0x90}), 8), *BuildFrame(3, 0x31, QByteArray("\x43")));
    // Without the fault entry this request would be handled normally; the NACK 44 comes from the
    // command line.
    QCOMPARE(Talk(port, Request(3, {0x93}), 8), *BuildFrame(3, 0x31, QByteArray("\x44")));
    port.close();

    sim->process->terminate();  // SIGTERM: a clean end removes the link
    QVERIFY(sim->process->waitForFinished(3000));
    // NormalExit means that the process ended by itself after the signal. Had SIGTERM struck it
    // down, QProcess would report a crash.
    QCOMPARE(sim->process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim->process->exitCode(), 0);
    // Both checks are needed: exists() follows the link and is also false for one that dangles,
    // while isSymLink() still sees such a leftover.
    QVERIFY(!QFileInfo(link).isSymLink() && !QFileInfo::exists(link));
    // Read after the process has ended, so the trace is complete.
    const QString trace = QString::fromLocal8Bit(sim->process->readAllStandardError());
    QVERIFY(trace.contains(QLatin1String("RX pty")));
    // The version answer as sent: address 3, ACK, length 6, then 90 and the characters 1.0.3.
    QVERIFY(trace.contains(QLatin1String("02 03 30 06 90 31 2E 30 2E 33")));
    QVERIFY(trace.contains(QLatin1String("[fault E93 nack=44]")));
}

void TestSimCli::tcpListenStateFileAndHiddenPassword()
{
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("board.json"));
    const QByteArray password = "hunter22";
    // By default a write is acknowledged with its sub-command only, so the same 8 bytes answer
    // both the SSID and the password write.
    const QByteArray ack4 = *BuildFrame(0, 0x30, QByteArray("\x04"));
    {
        auto sim = Start({"--tcp-listen", "0", "--state", state, "--verbose"});
        QVERIFY(sim);
        QVERIFY2(sim->ready.startsWith(QLatin1String("READY tcp=127.0.0.1:")), qPrintable(sim->ready));
        QVERIFY(QFile::exists(state));  // factory settings written on the first run
        auto socket = Connect(sim->tcpPort());
        QVERIFY(socket);
        QCOMPARE(Talk(*socket, Request(QByteArray("\x04\x02") + "Lab-5G"), 8), ack4);
        QCOMPARE(Talk(*socket, Request(QByteArray("\x04\x03") + password), 8), ack4);
        // The board does return the password to its client; hiding it concerns the trace alone.
        // This read puts the password into an answer as well, so the check below covers both
        // directions. The size is 2 + 8 + 7 = 17.
        QCOMPARE(Talk(*socket, Request(QByteArray("\x03\x03", 2)), 17), *BuildFrame(0, 0x30, QByteArray("\x03\x03") + password));
        sim->process->terminate();
        QVERIFY(sim->process->waitForFinished(3000));
        const QByteArray trace = sim->process->readAllStandardError();
        QVERIFY(trace.contains("04 02 4C 61 62 2D 35 47"));  // the SSID is no secret
        QVERIFY(trace.contains("<8 bytes hidden>"));
        // Looks for the password as plain text and in the spaced upper-case hex that the trace
        // uses for bytes.
        QVERIFY2(!trace.contains(password) && !trace.contains(password.toHex(' ').toUpper()), trace.constData());
    }
    {
        // The settings survive the restart of the simulator.
        auto sim = Start({"--tcp-listen", "0", "--state", state});
        QVERIFY(sim);
        auto socket = Connect(sim->tcpPort());
        QVERIFY(socket);
        // This run was given no SSID write, so the name can only come from the state file the
        // first run left. The size is 2 + 6 + 7 = 15.
        QCOMPARE(Talk(*socket, Request(QByteArray("\x03\x02", 2)), 15), *BuildFrame(0, 0x30, QByteArray("\x03\x02") + "Lab-5G"));
    }
}

void TestSimCli::replyFormsFromTheCommandLine_data()
{
    // The options and the fault entry that shape the reply forms, each request with
    // the reply DATA it gets; the state file gives the board an empty SSID.
    using Exchanges = QList<QPair<QByteArray, QByteArray>>;
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Exchanges>("exchanges");
    QTest::newRow("defaults: sub-command echo, long empty forms")
        << QStringList{}
        << Exchanges{{Hex("01 00 00"), Hex("01")}, {Hex("04 05 34 12"), Hex("04")}, {Hex("03 02"), Hex("03 02")},
                     {Hex("03 06"), Hex("03 06 00 00 00 00 00 00 00")}};
    // An ACK without DATA does not show what happened to the write, so the last exchange reads the
    // value back: 34 12 was stored.
    QTest::newRow("echo none") << QStringList{"--write-echo", "none"}
                               << Exchanges{{Hex("01 00 00"), {}}, {Hex("04 05 34 12"), {}}, {Hex("0B F0"), {}},
                                            {Hex("03 05"), Hex("03 05 34 12")}};
    // The fault entry wins over --write-echo for E01, whose ACK is bare. 0B F0 echoes only 0B,
    // although it has a second byte. 03 06 is asked twice: before the address is written it gives
    // the short form 03, afterwards the full record. The exchanges must therefore stay in this
    // order.
    QTest::newRow("echo item, short empty, no target, bare probe")
        << QStringList{"--write-echo", "item", "--short-empty", "--bt-target", "none", "--fault", "E01:echo=0"}
        << Exchanges{{Hex("01 00 00"), {}},
                     {Hex("04 05 34 12"), Hex("04 05")},
                     {Hex("0B F0"), Hex("0B")},
                     {Hex("03 02"), Hex("03")},
                     {Hex("03 06"), Hex("03")},
                     {Hex("04 06 11 22 33 44 55 66"), Hex("04 06")},
                     {Hex("03 06"), Hex("03 06 00 11 22 33 44 55 66")}};
    // The state file holds no address, so the one reported here comes from the option, and
    // --short-empty no longer applies to it.
    QTest::newRow("BT target given") << QStringList{"--short-empty", "--bt-target", "0A:1B:2C:3D:4E:5F"}
                                     << Exchanges{{Hex("03 06"), Hex("03 06 00 0A 1B 2C 3D 4E 5F")}};
}

void TestSimCli::replyFormsFromTheCommandLine()
{
    using Exchanges = QList<QPair<QByteArray, QByteArray>>;
    QFETCH(QStringList, args);
    // The alias is needed because the comma inside the template arguments would split them into
    // separate macro arguments.
    QFETCH(Exchanges, exchanges);
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("board.json"));
    QFile file(state);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only the SSID is given. Without this file the board would start with its factory name, and
    // 03 02 would not show the empty form.
    file.write(R"({"stored": {"ssid": ""}})");
    // Closing flushes the file; the simulator reads it as soon as it starts.
    file.close();
    auto sim = Start(QStringList{"--tcp-listen", "0", "--state", state} + args);
    QVERIFY(sim);
    auto socket = Connect(sim->tcpPort());
    QVERIFY(socket);
    // All exchanges of a row share one connection and one board, so each sees the writes of those
    // before it.
    for (const auto& [request, replyData] : exchanges) {
        const QByteArray expected = *BuildFrame(0, 0x30, replyData);
        QCOMPARE(Talk(*socket, Request(request), int(expected.size())).toHex(' '), expected.toHex(' '));
    }
}

void TestSimCli::tcpConnectToToolInServerMode()
{
    // Borrows a free port from the system just to learn its number. It is closed again so that the
    // first attempts of the board find nobody listening.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    // Started before the tool listens: the board keeps trying.
    auto sim = Start({"--tcp-connect", QStringLiteral("127.0.0.1:%1").arg(port), "--reconnect-ms", "100", "--unsolicited",
                      "uid@50"});
    QVERIFY(sim);
    QCOMPARE(sim->part("connect"), QStringLiteral("127.0.0.1:%1").arg(port));
    // With 100 ms between attempts, this leaves time for several of them to fail before the server
    // appears.
    QTest::qWait(300);
    QTcpServer tool;
    QVERIFY(tool.listen(QHostAddress::LocalHost, port));
    QVERIFY(tool.waitForNewConnection(3000));
    // The socket is also a child of the server. It is declared later and so deleted first, which
    // takes it off the server's list before the server goes.
    std::unique_ptr<QTcpSocket> peer(tool.nextPendingConnection());
    // The periodic UID frames flow, and requests are answered between them.
    QByteArray got = Talk(*peer, QByteArray(), 2 * 16);
    // The start of a frame from address 0 with command 49 and length 9; 9 + 7 bytes of framing
    // make the 16 used as frame size here.
    QCOMPARE(got.left(4), QByteArray::fromHex("02004909"));
    QVERIFY(IsCompleteFrame(got.left(16)));
}

void TestSimCli::tcpRoleInTheRecord_data()
{
    // The tool keeps bit 0 as fTCPServer when its window closes: a board that connects
    // must say so, or the tool that served it turns client of an address it never used.
    QTest::addColumn<bool>("connects");
    QTest::addColumn<int>("storedFlags");  // what the state file says before
    QTest::addColumn<int>("flags");        // what the board reports
    // 02 and 13 differ by 11 hex, that is bits 0 and 4. Connecting sets both and listening clears
    // both, while bit 1 is on in either value and must survive.
    QTest::newRow("--tcp-connect: connects to a server") << true << 0x02 << 0x13;
    QTest::newRow("--tcp-listen: listens") << false << 0x13 << 0x02;
}

void TestSimCli::tcpRoleInTheRecord()
{
    QFETCH(bool, connects);
    QFETCH(int, storedFlags);
    QFETCH(int, flags);
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("board.json"));
    {
        // This run only creates a complete state file that can be edited. The wait for its end
        // makes sure that the simulator does not write the file while the test changes it.
        auto sim = Start({"--tcp-listen", "0", "--state", state, "--exit-after", "0.1"});
        QVERIFY(sim);
        QVERIFY(sim->process->waitForFinished(3000));
    }
    QJsonObject file = QJsonDocument::fromJson(ReadBytes(state)).object();
    QJsonObject stored = file.value("stored").toObject();
    QJsonObject tcpip = stored.value("tcpip").toObject();
    // QJsonObject is a value: toObject() hands out copies, so a changed flag reaches the file only
    // if each level is inserted back into the one above, from the inside out.
    tcpip.insert("modeFlags", storedFlags);
    stored.insert("tcpip", tcpip);
    file.insert("stored", stored);
    WriteAll(state, QJsonDocument(file).toJson());

    const QByteArray readTcpIp = Request(QByteArray("\x03\x04", 2));
    // 27 bytes of DATA, the echoed 03 04 and a record of 25, plus 7 of framing.
    constexpr int AnswerSize = 27 + 7;
    QByteArray answer;
    std::unique_ptr<Sim> sim;
    if (connects) {
        QTcpServer tool;
        // The server listens before the simulator starts, so its first attempt can already
        // succeed.
        QVERIFY(tool.listen(QHostAddress::LocalHost, 0));
        sim = Start({"--tcp-connect", QStringLiteral("127.0.0.1:%1").arg(tool.serverPort()), "--state", state});
        QVERIFY(sim);
        QVERIFY(tool.waitForNewConnection(3000));
        std::unique_ptr<QTcpSocket> peer(tool.nextPendingConnection());
        answer = Talk(*peer, readTcpIp, AnswerSize);
    } else {
        sim = Start({"--tcp-listen", "0", "--state", state});
        QVERIFY(sim);
        auto socket = Connect(sim->tcpPort());
        QVERIFY(socket);
        answer = Talk(*socket, readTcpIp, AnswerSize);
    }
    // The size has to be checked before the byte at index 6 is read, as a timeout leaves the
    // answer short.
    QCOMPARE(answer.size(), AnswerSize);
    QVERIFY(IsCompleteFrame(answer));
    // Four header bytes and the echoed 03 04 take up indexes 0 to 5, so the record starts at 6.
    // The cast to uint8_t keeps a value with the top bit set from turning negative.
    QCOMPARE(int(uint8_t(answer[6])), flags);  // ModeFlags, the other bits as stored
}

void TestSimCli::exitAfterEndsByItself()
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(SimPath(), {"--tcp-listen", "0", "--exit-after", "0.3"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    // The clock starts before the process does, so the measured time includes its start-up. The
    // limit lies a little below the 300 ms asked for, to allow for timer tolerance.
    QVERIFY(t.elapsed() >= 250);
    QVERIFY(p.readAllStandardOutput().startsWith("READY tcp="));
}

QTEST_GUILESS_MAIN(TestSimCli)
#include "tst_simcli.moc"
