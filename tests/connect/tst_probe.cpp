// Finding the board without any window: a QCoreApplication program drives the probe
// and the speed scan against the simulated board on a pseudo-terminal, with a host
// that only records what a window would have shown.
#include "board/boardconnection.h"
#include "board/boardsession.h"
#include "settings/settingsfile.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "sim/simboard.h"
#include "support/recordingprompt.h"
#include "support/sessiontestaccess.h"
#include "support/testsupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

namespace {
// The probe's answer time: the simulated board on the pseudo-terminal answers within
// milliseconds, so only the probes the test means to lose wait it out.
constexpr int ProbeMs = 120;
// The pause between the two probes of one try: a tenth of the tool's second.
constexpr int PauseMs = BoardConnection::RetryPauseMs / 10;
const QByteArray ProbeFrame = Hex("02 00 45 03 01 00 00 03 4E 0D");
const QString CheckIfbText = QStringLiteral("------- Check KX7 IFB ----------");
const QString OpenFailedBox = QStringLiteral("COMポートのオープンに失敗しました\r\n接続を確認後、再度実行してください");
const QString NoPortBox = QStringLiteral("シリアルポートが見つかりません\r\n接続を確認後、再度実行してください");

int CountProbes(const sim::SimBoard& board)
{
    int n = 0;
    for (const QByteArray& f : board.receivedRequests())
        n += f == ProbeFrame ? 1 : 0;
    return n;
}

// The program's own host, with the wait windows and the owner window a window
// would have written down. The link's tick is the real one of QuietProbeHost.
class RecordingHost : public QuietProbeHost {
public:
    using QuietProbeHost::QuietProbeHost;
    struct Wait : ProbeWait {
        explicit Wait(RecordingHost& h) : host(h) { ++host.waitsOpen; }
        ~Wait() override { --host.waitsOpen; }
        void SetText(const QString& text) override { host.waitTexts.append(text); }
        void Show() override { ++host.waitsShown; }
        void KeepEnabled() override {}
        void Close() override {}
        RecordingHost& host;
    };

    std::unique_ptr<ProbeWait> OpenWait() override { return std::make_unique<Wait>(*this); }
    void SetWindowEnabled(bool on) override { windowEnabled = on; }

    QStringList waitTexts;
    int waitsShown = 0;
    int waitsOpen = 0;
    bool windowEnabled = true;
};
}  // namespace

class TestProbe : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runsWithoutGui();
    void manualChoiceFindsBoard();
    void speedScanStopsAtTheSpeedThatAnswers();
    void silentBoardGivesOpenFailedBox();
    void ackOfAnotherCommandIsNoBoard();
    void cancelEndsTheProbesWaits_data();
    void cancelEndsTheProbesWaits();
    void quietHostFindsBoard();
    void declinedChoiceKeepsTheLink();
    void noPortListedGivesNoPortBox();
    void tcpSaysWhyNoBoardWasReached_data();
    void tcpSaysWhyNoBoardWasReached();

private:
    bool Connect(const ConnectChoice& choice)
    {
        m_result = m_session->Connection().Connect(choice);
        return m_result.Found();
    }
    BoardLink* Link() const { return SessionTestAccess::Link(*m_session); }
    ConnectChoice ChoiceOfBoardPort() const
    {
        ConnectChoice c;
        c.Confirmed = true;
        c.HasPorts = true;
        c.SelectedEntry = m_board->ptySlavePath() + QStringLiteral("(sim)");
        c.Entries = QStringList{c.SelectedEntry};
        c.SpeedIndex = 0;  // 9600
        return c;
    }

    std::unique_ptr<sim::SimBoard> m_board;
    std::unique_ptr<RecordingPrompt> m_prompt;
    StringListMemo m_memo;
    AppLog m_log{&m_memo};
    OptionSection m_option;
    std::unique_ptr<BoardSession> m_session;
    std::unique_ptr<RecordingHost> m_host;
    ConnectResult m_result;
};

void TestProbe::init()
{
    QUENBO_REQUIRE_PTY();  // skips the test function
    m_board = std::make_unique<sim::SimBoard>();
    QVERIFY(m_board->startPty());
    m_prompt = std::make_unique<RecordingPrompt>();
    m_memo.lines.clear();
    m_option = OptionSection{};
    m_option.CHK_IFB_TIME = ProbeMs;
    m_option.WaitResetTime1 = 10;
    m_session = std::make_unique<BoardSession>(m_log);
    m_host = std::make_unique<RecordingHost>(*m_session);
    m_session->Connection().Prepare(m_option, *m_host);
    m_session->Options().Times.ProbePauseMs = PauseMs;
}

void TestProbe::cleanup()
{
    m_host.reset();
    m_session.reset();
    m_prompt.reset();
    m_board.reset();
}

void TestProbe::runsWithoutGui()
{
    QVERIFY(QCoreApplication::instance());
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
}

void TestProbe::manualChoiceFindsBoard()
{
    int created = 0;
    connect(&m_session->Connection(), &BoardConnection::linkCreated, this, [&] { ++created; });
    QVERIFY(Connect(ChoiceOfBoardPort()));
    QVERIFY(m_prompt->boxes.isEmpty());
    QCOMPARE(created, 1);
    QVERIFY(Link() && Link()->IsLinkOpen());
    QCOMPARE(Link()->BaudRate(), 9600);
    QCOMPARE(m_result.Port, m_board->ptySlavePath());
    QCOMPARE(m_result.Baud, 9600);
    QCOMPARE(m_option.ComSpeed, 1);  // the stored code of 9600
    QCOMPARE(m_option.PortName(), m_board->ptySlavePath());
    QCOMPARE(m_board->receivedRequests().first(), ProbeFrame);
    QCOMPARE(CountProbes(*m_board), 1);
    QCOMPARE(m_memo.lines, QStringList{QStringLiteral("Find KX7 R/W")});
    QCOMPARE(m_host->waitTexts, QStringList{CheckIfbText});
    QCOMPARE(m_host->waitsShown, 1);
    QCOMPARE(m_host->waitsOpen, 0);  // every wait window closed again
    QVERIFY(m_host->windowEnabled);
    QVERIFY(m_host->TimerActive());
}

void TestProbe::speedScanStopsAtTheSpeedThatAnswers()
{
    // Two lost answers per speed: 9600 and 19200 fail, 38400 answers.
    m_board->faults().forSub(0x01).drop(4);
    QSignalSpy labels(&m_session->Connection(), &BoardConnection::waitLabelChanged);
    ConnectChoice c = ChoiceOfBoardPort();
    c.AutoCheck = true;
    c.SelectPortCheck = true;
    QVERIFY(Connect(c));
    const QString port = m_board->ptySlavePath();
    QStringList tries;
    for (const QList<QVariant>& args : labels)
        if (args.first().toString().startsWith(QStringLiteral("Check PORT : ")))
            tries.append(args.first().toString());
    QCOMPARE(tries, (QStringList{"Check PORT : " + port + " 9600bps", "Check PORT : " + port + " 19.2kbps",
                                 "Check PORT : " + port + " 38.4kbps"}));
    QCOMPARE(m_option.ComSpeed, 2);
    QCOMPARE(Link()->BaudRate(), 38400);
    QCOMPARE(m_memo.lines, (QStringList{"Find KX7 R/W ", "PORT   : " + port, "Speed  : 38400", "Find KX7 R/W"}));
    QCOMPARE(CountProbes(*m_board), 6);  // four lost, the scan's find, the final probe
    QCOMPARE(m_host->waitsOpen, 0);
    QVERIFY(m_prompt->boxes.isEmpty());
}

void TestProbe::silentBoardGivesOpenFailedBox()
{
    m_board->setSilent(true);
    QElapsedTimer t;
    t.start();
    QVERIFY(!Connect(ChoiceOfBoardPort()));
    QVERIFY(t.elapsed() >= 2 * ProbeMs + PauseMs);
    QCOMPARE(CountProbes(*m_board), 2);
    QCOMPARE(m_prompt->Texts(), QStringList{OpenFailedBox});
    QCOMPARE(Link(), nullptr);  // destroyed on failure
    QCOMPARE(m_result.What, ConnectResult::Outcome::NoBoard);
    QVERIFY(!m_host->TimerActive());
    QVERIFY(m_host->windowEnabled);
    QVERIFY(m_memo.lines.isEmpty());
}

void TestProbe::ackOfAnotherCommandIsNoBoard()
{
    // A device that acknowledges everything with the same mode-word reply (echo 00):
    // the probe's set-mode answer must echo 01, so this is no board of ours.
    m_board->faults().forSub(0x01).ack(Hex("00 00 00"));
    QVERIFY(!Connect(ChoiceOfBoardPort()));
    QCOMPARE(CountProbes(*m_board), 2);
    QCOMPARE(m_prompt->Texts(), QStringList{OpenFailedBox});
    QCOMPARE(Link(), nullptr);
}

void TestProbe::cancelEndsTheProbesWaits_data()
{
    // The probe's waits are timers of its own, not the link's: a cancel (the window
    // closing) ends each of them at once. In the retry pause the second probe never
    // goes out; in the reset wait after an answered probe the board counts as found,
    // as it took the mode word.
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("probes");
    QTest::addColumn<int>("outcome");
    QTest::newRow("retry pause") << true << 1 << int(ConnectResult::Outcome::Cancelled);
    QTest::newRow("reset wait") << false << 1 << int(ConnectResult::Outcome::Found);
}

void TestProbe::cancelEndsTheProbesWaits()
{
    QFETCH(bool, silent);
    QFETCH(int, probes);
    QFETCH(int, outcome);
    constexpr int LongWaitMs = 20000;
    m_board->setSilent(silent);
    m_session->Options().Times.ProbePauseMs = LongWaitMs;
    m_option.WaitResetTime1 = LongWaitMs;
    // Inside the wait: the first probe has been answered or has run out by then.
    QTimer::singleShot(ProbeMs + 300, this, [this] { m_session->Connection().Cancel(); });
    QElapsedTimer t;
    t.start();
    Connect(ChoiceOfBoardPort());
    QVERIFY(t.elapsed() < LongWaitMs);
    QCOMPARE(CountProbes(*m_board), probes);
    QCOMPARE(int(m_result.What), outcome);
    QCOMPARE(m_prompt->boxes.size(), 0);
    QCOMPARE(m_host->waitsOpen, 0);
}

void TestProbe::quietHostFindsBoard()
{
    // The host as a program without windows uses it, nothing recorded.
    QuietProbeHost quiet(*m_session);
    m_session->Connection().Prepare(m_option, quiet);
    QVERIFY(Connect(ChoiceOfBoardPort()));
    QVERIFY(Link() && Link()->IsLinkOpen());
    QVERIFY(quiet.TimerActive());
    QCOMPARE(m_memo.lines, QStringList{QStringLiteral("Find KX7 R/W")});
    QVERIFY(m_prompt->boxes.isEmpty());
}

void TestProbe::declinedChoiceKeepsTheLink()
{
    // The port dialog cancelled while a board is connected: the session keeps its link,
    // open and ticked, and nothing is sent or said.
    QVERIFY(Connect(ChoiceOfBoardPort()));
    BoardLink* found = Link();
    const qsizetype requests = m_board->receivedRequests().size();
    m_memo.lines.clear();
    QVERIFY(!Connect(ConnectChoice{}));
    QCOMPARE(Link(), found);
    QVERIFY(Link()->IsLinkOpen());
    QCOMPARE(m_result.What, ConnectResult::Outcome::Declined);
    QVERIFY(m_host->TimerActive());
    QVERIFY(m_host->windowEnabled);
    QCOMPARE(m_board->receivedRequests().size(), requests);
    QVERIFY(m_memo.lines.isEmpty());
    QVERIFY(m_prompt->boxes.isEmpty());
}

void TestProbe::noPortListedGivesNoPortBox()
{
    ConnectChoice c;
    c.Confirmed = true;  // "Open" on an empty serial port list
    QVERIFY(!Connect(c));
    QCOMPARE(m_prompt->Texts(), QStringList{NoPortBox});
    QCOMPARE(Link(), nullptr);
    QCOMPARE(m_result.What, ConnectResult::Outcome::NoPort);
    QVERIFY(m_board->receivedRequests().isEmpty());
    QCOMPARE(m_host->waitsShown, 0);
}

void TestProbe::tcpSaysWhyNoBoardWasReached_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("peer");  // what is at the other end
    QTest::addColumn<QString>("line");  // %1: the port
    QTest::addColumn<QString>("box");
    const QString todo = QStringLiteral("\r\n接続を確認後、再度実行してください");
    QTest::newRow("server: no board connects")
        << true << "nobody" << "NG: no board connected to TCP port %1 within 12 s"
        << QStringLiteral("TCP ポート %1 に 12 秒以内にボードが接続しませんでした") + todo;
    QTest::newRow("server: a peer connects and does not answer")
        << true << "silent" << "NG: the board connected to TCP port %1 did not answer"
        << QStringLiteral("TCP ポート %1 に接続したボードが応答しません") + todo;
    QTest::newRow("client: refused") << false << "nobody" << "NG: no board reached over TCP at 127.0.0.1:%1: connection refused"
                                     << QStringLiteral("TCP 127.0.0.1:%1 への接続が拒否されました") + todo;
    QTest::newRow("client: connected, no answer")
        << false << "silent" << "NG: the board at TCP 127.0.0.1:%1 did not answer"
        << QStringLiteral("TCP 127.0.0.1:%1 のボードが応答しません") + todo;
}

void TestProbe::tcpSaysWhyNoBoardWasReached()
{
    // Over TCP the log and the box say which way no board was reached, not "COM port".
    QFETCH(bool, server);
    QFETCH(QString, peer);
    QFETCH(QString, line);
    QFETCH(QString, box);
    const quint16 port = FreePort();
    m_option.UseUSB = 2;
    m_option.fTCPServer = server ? 1 : 0;
    m_option.TCPPort = port;
    m_option.TCPServBindAddr = QStringLiteral("127.0.0.1");
    m_option.TCPServAddr = QStringLiteral("127.0.0.1");
    m_option.TCPServPort = port;
    QTcpServer silentBoard;
    QTcpSocket silentPeer;
    if (!server && peer == QLatin1String("silent"))
        QVERIFY(silentBoard.listen(QHostAddress::LocalHost, port));
    connect(&m_session->Connection(), &BoardConnection::linkCreated, this, [&] {
        if (server && peer == QLatin1String("silent"))
            QTimer::singleShot(50, this, [&] { silentPeer.connectToHost(QHostAddress::LocalHost, port); });
        // The connection wait would last 12 s: a few attempts are enough.
        QTimer::singleShot(600, m_session.get(), [this] { m_session->AbortWaits(); });
    });
    ConnectChoice choice;
    choice.Confirmed = true;
    QVERIFY(!Connect(choice));
    QCOMPARE(Link(), nullptr);
    QCOMPARE(m_prompt->Texts(), QStringList{box.arg(port)});
    QVERIFY2(m_memo.lines.contains(line.arg(port)), qPrintable(m_memo.lines.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestProbe)
#include "tst_probe.moc"
