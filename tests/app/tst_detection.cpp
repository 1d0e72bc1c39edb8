// Finding the board at start-up, end to end: the main window's first show, the port
// dialog (answered by a hook), the link on a pseudo-terminal and the simulated board
// behind it. Short probe times come from a settings file in a temporary folder.
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "app/boardconnector.h"
#include "dialogs/waitdialog.h"
#include "dialogs/portdialog.h"
#include "widgets/radiogroup.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"
#include "sim/simboard.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {
constexpr int ProbeMs = 200;
constexpr int QuickProbePauseMs = 50;
const QByteArray ProbeFrame = Hex("02 00 45 03 01 00 00 03 4E 0D");
const QString OpenFailedBox = QStringLiteral("COMポートのオープンに失敗しました\r\n接続を確認後、再度実行してください");
const QString NgComPortBox = QStringLiteral("NG: COM Port");

int CountProbes(const sim::SimBoard& board)
{
    int n = 0;
    for (const QByteArray& f : board.receivedRequests())
        n += f == ProbeFrame ? 1 : 0;
    return n;
}
}  // namespace

class TestDetection : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void foundOnFirstProbe();
    void foundOnSecondProbe();
    void silentBoardGivesTwoBoxesAndCloses();
    void silentBoardSaysWhatWasTriedBeforeTheBoxes_data();
    void silentBoardSaysWhatWasTriedBeforeTheBoxes();
    void cancelGivesOnlyNgBox();
    void portThatCannotOpen();
    void emptyPortListExplains();
    void speedScanOrderAndStoredSpeed();
    void portScanGoesPastUnusablePort();
    void closingDuringProbeEndsQuietly();
    void closingDuringStartupReadWaitsForTheQuery();
    void tcpClientNeedsNoSerialPort();
    void tcpServerListensOnTheSettingsBindAddress();
    void newActionAsksTheReaderWriterMode();
    void probeCarriesTheBoardIdOfTheSettings();
    void probeWaitCountsItsSeconds();
    void resetWaitKeepsTheWindowAlive();

private:
    // Shows the window and waits until the first show is over.
    bool StartWindow(int timeoutMs = 10000);
    QStringList MemoLines() const
    {
        return m_window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n'));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<sim::SimBoard> m_board;
    std::unique_ptr<RecordingPrompt> m_prompt;
    std::unique_ptr<MainWindow> m_window;
    bool m_connected = false;
};

void TestDetection::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QFile ini(m_dir->filePath(QStringLiteral("q.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray("[Option]\n") + LoopbackTcpKeys
              + QStringLiteral("CHK_IFB_TIME=%1\nWaitResetTime1=10\n").arg(ProbeMs).toLatin1());
    ini.close();
    m_board = std::make_unique<sim::SimBoard>();
    QUENBO_REQUIRE_PTY();
    QVERIFY(m_board->startPty());
    m_prompt = std::make_unique<RecordingPrompt>();

    StartOptions o;
    o.IniPath = ini.fileName();
    o.PortName = m_board->ptySlavePath();
    m_window = std::make_unique<MainWindow>(o);
    m_window->setAttribute(Qt::WA_DontShowOnScreen);
    // A board that misses a probe gets a short pause before the next: the tests count
    // probes, and the one that measures the pause sets the board's own time back.
    WindowTestAccess::Session(*m_window).Options().Times.ProbePauseMs = QuickProbePauseMs;
    WindowTestAccess::PortSource(*m_window) = [] { return QList<PortEntry>{}; };  // only the --port entry
    WindowTestAccess::RunPortDialog(*m_window) = [](PortDialog&) { return int(QDialog::Accepted); };
    m_connected = false;
    connect(m_window.get(), &MainWindow::startupFinished, this, [this](bool ok) { m_connected = ok; });
}

void TestDetection::cleanup()
{
    m_window.reset();
    m_prompt.reset();
    m_board.reset();
    m_dir.reset();
}

bool TestDetection::StartWindow(int timeoutMs)
{
    QSignalSpy done(m_window.get(), &MainWindow::startupFinished);
    m_window->show();
    return done.wait(timeoutMs);
}

void TestDetection::foundOnFirstProbe()
{
    QVERIFY(StartWindow());
    QVERIFY(m_connected);
    QVERIFY(m_prompt->boxes.isEmpty());
    QCOMPARE(m_board->receivedRequests().first(), ProbeFrame);
    QCOMPARE(CountProbes(*m_board), 1);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->isEnabled());
    QVERIFY(WindowTestAccess::Link(*m_window) && WindowTestAccess::Link(*m_window)->IsLinkOpen());
    QVERIFY(WindowTestAccess::TickTimer(*m_window)->isActive());
    QCOMPARE(WindowTestAccess::SettingsLoaded(*m_window), 1);
    // With debug display off only the find line of the detection reaches the memo.
    QCOMPARE(MemoLines().first(), QStringLiteral("Find KX7 R/W"));
    QVERIFY(!MemoLines().join(QLatin1Char('|')).contains(QStringLiteral("COM Port :")));
    // The chosen port is remembered for the next start.
    QCOMPARE(WindowTestAccess::Option(*m_window).PortName(), m_board->ptySlavePath());
}

void TestDetection::foundOnSecondProbe()
{
    m_board->faults().forSub(0x01).drop(1);  // the first set-mode answer is lost
    WindowTestAccess::Session(*m_window).Options().Times.ProbePauseMs = BoardConnector::RetryPauseMs;
    QElapsedTimer t;
    t.start();
    QVERIFY(StartWindow());
    QVERIFY(m_connected);
    QVERIFY(m_prompt->boxes.isEmpty());
    QCOMPARE(CountProbes(*m_board), 2);
    QVERIFY(t.elapsed() >= ProbeMs + BoardConnector::RetryPauseMs);
    QCOMPARE(MemoLines().first(), QStringLiteral("Find KX7 R/W"));
}

void TestDetection::silentBoardGivesTwoBoxesAndCloses()
{
    m_board->setSilent(true);
    QVERIFY(StartWindow());
    QVERIFY(!m_connected);
    QCOMPARE(m_prompt->Texts(), (QStringList{OpenFailedBox, NgComPortBox}));
    for (const RecordingPrompt::Box& b : m_prompt->boxes)
        QCOMPARE(b.kind, UserPrompt::Kind::Error);
    QCOMPARE(CountProbes(*m_board), 2);
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(WindowTestAccess::Link(*m_window), nullptr);
    QVERIFY(!WindowTestAccess::TickTimer(*m_window)->isActive());
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("q.ini"))));
}

void TestDetection::silentBoardSaysWhatWasTriedBeforeTheBoxes_data()
{
    QTest::addColumn<int>("speedIndex");
    QTest::addColumn<int>("parityIndex");
    QTest::addColumn<QString>("line");  // %1: the port
    const QString next = QStringLiteral("別の速度かパリティで接続し直すか、同じポートで quenbo-cli info --scan --port %1");
    const QString end = QStringLiteral(" を実行して速度を探してください。");
    QTest::newRow("9600, no parity") << 0 << 0
                                     << QStringLiteral("NG: ボードが応答しません（ポート %1  9600bps パリティなし、応答待ち 0.2 秒 × 2 回）。")
                                            + next + end;
    // The command line's scan keeps the parity that was tried.
    QTest::newRow("38400, even parity") << 2 << 2
                                        << QStringLiteral("NG: ボードが応答しません（ポート %1  38400bps 偶数パリティ、応答待ち 0.2 秒 × 2 回）。")
                                               + next + QStringLiteral(" --parity even") + end;
}

void TestDetection::silentBoardSaysWhatWasTriedBeforeTheBoxes()
{
    // The first start on a board that stays silent: one line says what was tried and
    // what to try next, in the log before the boxes; the boxes and the end stay.
    QFETCH(int, speedIndex);
    QFETCH(int, parityIndex);
    QFETCH(QString, line);
    m_board->setSilent(true);
    const QString port = m_board->ptySlavePath();
    WindowTestAccess::RunPortDialog(*m_window) = [&](PortDialog& dialog) {
        dialog.findChild<RadioGroup*>(QStringLiteral("RGComSpeed"))->setItemIndex(speedIndex);
        dialog.findChild<RadioGroup*>(QStringLiteral("RGParity"))->setItemIndex(parityIndex);
        return int(QDialog::Accepted);
    };
    LingeringPrompt prompt;
    QStringList linesAtFirstBox;
    prompt.whileOpen = [&] {
        if (linesAtFirstBox.isEmpty())
            linesAtFirstBox = MemoLines();
    };
    QVERIFY(StartWindow());
    QVERIFY(!m_connected);
    QCOMPARE(prompt.Texts(), (QStringList{OpenFailedBox, NgComPortBox}));
    QCOMPARE(linesAtFirstBox.filter(QStringLiteral("NG: ボードが応答しません")), QStringList{line.arg(port)});
    QCOMPARE(linesAtFirstBox.last(), line.arg(port));
    QCOMPARE(MemoLines().filter(QStringLiteral("ボードが応答しません")).size(), 1);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestDetection::cancelGivesOnlyNgBox()
{
    WindowTestAccess::RunPortDialog(*m_window) = [](PortDialog&) { return int(QDialog::Rejected); };
    QVERIFY(StartWindow());
    QVERIFY(!m_connected);
    QCOMPARE(m_prompt->Texts(), QStringList{NgComPortBox});
    QVERIFY(m_board->receivedRequests().isEmpty());
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(WindowTestAccess::Link(*m_window), nullptr);
}

void TestDetection::portThatCannotOpen()
{
    WindowTestAccess::Start(*m_window).PortName = m_dir->filePath(QStringLiteral("no-such-tty"));
    QVERIFY(StartWindow());
    QVERIFY(!m_connected);
    QCOMPARE(m_prompt->boxes.size(), 3);
    QVERIFY(m_prompt->boxes.at(0).text.contains(QStringLiteral("がオープン出来ません!!")));
    QCOMPARE(m_prompt->Texts().mid(1), (QStringList{OpenFailedBox, NgComPortBox}));
    QTRY_VERIFY(!m_window->isVisible());
}

void TestDetection::emptyPortListExplains()
{
    WindowTestAccess::Start(*m_window).PortName.clear();  // nothing enumerated, nothing named
    QVERIFY(StartWindow());
    QVERIFY(!m_connected);
    QCOMPARE(m_prompt->boxes.size(), 2);
    QVERIFY(m_prompt->boxes.at(0).text.contains(QStringLiteral("シリアルポートが見つかりません")));
    QCOMPARE(m_prompt->boxes.at(1).text, NgComPortBox);
    QVERIFY(m_board->receivedRequests().isEmpty());
}

void TestDetection::speedScanOrderAndStoredSpeed()
{
    // Two lost answers per speed: 9600 and 19200 fail, 38400 answers.
    m_board->faults().forSub(0x01).drop(4);
    QStringList labels;
    WindowTestAccess::RunPortDialog(*m_window) = [&](PortDialog& dlg) {
        dlg.findChild<QCheckBox*>(QStringLiteral("CBAutoCheck"))->setChecked(true);
        dlg.findChild<QCheckBox*>(QStringLiteral("CBSelectPortCheck"))->setChecked(true);
        connect(WindowTestAccess::Connector(*m_window), &BoardConnector::waitLabelChanged, this,
                [&](const QString& text) { labels.append(text); });
        return int(QDialog::Accepted);
    };
    // At every probe the main window is disabled, while the scan's wait window and
    // the probe's own stay live (not greyed out by their disabled owner).
    int probesSeen = 0, waitsDisabled = 0;
    bool windowEverEnabled = false;
    connect(m_board.get(), &sim::SimBoard::requestReceived, this, [&](const QByteArray& frame) {
        if (frame != ProbeFrame)
            return;
        ++probesSeen;
        windowEverEnabled |= m_window->isEnabled();
        for (const WaitDialog* wait : m_window->findChildren<WaitDialog*>())
            waitsDisabled += wait->isEnabled() ? 0 : 1;
    });
    QVERIFY(StartWindow(20000));
    QVERIFY(m_connected);
    QCOMPARE(probesSeen, 6);
    QVERIFY(!windowEverEnabled);
    QCOMPARE(waitsDisabled, 0);
    const QString port = m_board->ptySlavePath();
    const QStringList tries = labels.filter(QStringLiteral("Check PORT : "));
    QCOMPARE(tries, (QStringList{"Check PORT : " + port + " 9600bps", "Check PORT : " + port + " 19.2kbps",
                                 "Check PORT : " + port + " 38.4kbps"}));
    QCOMPARE(WindowTestAccess::Option(*m_window).ComSpeed, 2);  // the speed that answered, saved on close
    QCOMPARE(WindowTestAccess::Link(*m_window)->BaudRate(), 38400);
    const QStringList lines = MemoLines();
    QCOMPARE(lines.mid(0, 4), (QStringList{"Find KX7 R/W ", "PORT   : " + port, "Speed  : 38400", "Find KX7 R/W"}));
    QCOMPARE(CountProbes(*m_board), 6);  // four lost, the scan's find, the final probe
}

void TestDetection::portScanGoesPastUnusablePort()
{
    // Both in one folder, so the list order (natural sort) puts the missing one first.
    const QString missing = m_dir->filePath(QStringLiteral("aa-missing"));
    const QString pty = m_dir->filePath(QStringLiteral("zz-board"));
    QVERIFY(QFile::link(m_board->ptySlavePath(), pty));
    WindowTestAccess::Start(*m_window).PortName.clear();
    WindowTestAccess::PortSource(*m_window) = [=] { return QList<PortEntry>{{missing, QString()}, {pty, QStringLiteral("sim")}}; };
    WindowTestAccess::RunPortDialog(*m_window) = [](PortDialog& dlg) {
        dlg.findChild<QCheckBox*>(QStringLiteral("CBAutoCheck"))->setChecked(true);
        dlg.findChild<QCheckBox*>(QStringLiteral("CBSelectPortCheck"))->setChecked(false);
        return int(QDialog::Accepted);
    };
    QVERIFY(StartWindow());
    QVERIFY(m_connected);
    QCOMPARE(m_prompt->boxes.size(), 1);  // the missing port's own box, once
    QVERIFY(m_prompt->boxes.first().text.startsWith(missing));
    QCOMPARE(MemoLines().mid(0, 3), (QStringList{"Find KX7 R/W ", "PORT   : " + pty, "Speed  : 9600"}));
    QCOMPARE(WindowTestAccess::Option(*m_window).PortName(), pty);
    QCOMPARE(WindowTestAccess::Option(*m_window).ComSpeed, 1);
}

void TestDetection::closingDuringProbeEndsQuietly()
{
    m_board->setSilent(true);
    QElapsedTimer t;
    t.start();
    m_board->waitForRequests(0, 0);
    connect(m_board.get(), &sim::SimBoard::requestReceived, m_window.get(), [this] { m_window->close(); },
            Qt::QueuedConnection);
    QVERIFY(StartWindow());
    QVERIFY(!m_connected);
    QVERIFY(m_prompt->boxes.isEmpty());  // the user asked to close: no failure boxes
    QCOMPARE(CountProbes(*m_board), 1);  // no second probe
    QVERIFY(t.elapsed() < ProbeMs + BoardConnector::RetryPauseMs);
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(WindowTestAccess::Link(*m_window), nullptr);
}

void TestDetection::closingDuringStartupReadWaitsForTheQuery()
{
    // Slow answers to the parameter reads: the close request lands inside a wait.
    m_board->faults().forSub(0x03).delay(400);
    bool linkAliveWhenAsked = false;
    connect(m_board.get(), &sim::SimBoard::requestReceived, m_window.get(), [this, &linkAliveWhenAsked](const QByteArray& f) {
        if (f.size() > 4 && uint8_t(f.at(4)) == 0x03 && m_window->isVisible()) {
            m_window->close();
            linkAliveWhenAsked = WindowTestAccess::Link(*m_window) != nullptr;
        }
    }, Qt::QueuedConnection);
    QVERIFY(StartWindow());
    QVERIFY(m_connected);
    QVERIFY(linkAliveWhenAsked);  // not destroyed under the running query
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(WindowTestAccess::Link(*m_window), nullptr);
    // Only one parameter read went out: the read stopped instead of running on.
    int paramReads = 0;
    for (const QByteArray& f : m_board->receivedRequests())
        paramReads += (f.size() > 4 && uint8_t(f.at(4)) == 0x03) ? 1 : 0;
    QCOMPARE(paramReads, 1);
}

void TestDetection::tcpClientNeedsNoSerialPort()
{
    QVERIFY(m_board->listenTcp(0));
    QFile ini(WindowTestAccess::IniPath(*m_window));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Option]\nUseUSB=2\nfTCPServer=0\nTCPServAddr=127.0.0.1\nTCPServBindAddr=127.0.0.1\n"
                             "TCPServPort=%1\nCHK_IFB_TIME=%2\nWaitResetTime1=10\n")
                  .arg(m_board->tcpPort())
                  .arg(ProbeMs)
                  .toLatin1());
    ini.close();
    StartOptions o = WindowTestAccess::Start(*m_window);
    o.PortName.clear();
    m_window = std::make_unique<MainWindow>(o);  // reads the new options
    m_window->setAttribute(Qt::WA_DontShowOnScreen);
    WindowTestAccess::PortSource(*m_window) = [] { return QList<PortEntry>{}; };
    WindowTestAccess::RunPortDialog(*m_window) = [](PortDialog&) { return int(QDialog::Accepted); };
    connect(m_window.get(), &MainWindow::startupFinished, this, [this](bool ok) { m_connected = ok; });
    QVERIFY(StartWindow());
    QVERIFY(m_connected);
    QVERIFY(m_prompt->boxes.isEmpty());
    QCOMPARE(m_board->receivedRequests().first(), ProbeFrame);
    QCOMPARE(WindowTestAccess::Link(*m_window)->TransportName(), QStringLiteral("127.0.0.1:%1").arg(m_board->tcpPort()));
}

void TestDetection::tcpServerListensOnTheSettingsBindAddress()
{
    // TCPServBindAddr reaches the link: an address no interface here has is said in a
    // box at once, instead of a wait for a board on every interface.
    const quint16 port = FreePort();
    QFile ini(WindowTestAccess::IniPath(*m_window));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // 192.0.2.1 (TEST-NET-1, for documentation) is no interface here: nothing is ever
    // listened on. The client address stays on the loopback all the same.
    ini.write(QStringLiteral("[Option]\nUseUSB=2\nfTCPServer=1\nTCPPort=%1\nTCPServBindAddr=192.0.2.1\n"
                             "TCPServAddr=127.0.0.1\nCHK_IFB_TIME=%2\nWaitResetTime1=10\n")
                  .arg(port)
                  .arg(ProbeMs)
                  .toLatin1());
    ini.close();
    StartOptions o = WindowTestAccess::Start(*m_window);
    o.PortName.clear();
    m_window = std::make_unique<MainWindow>(o);
    m_window->setAttribute(Qt::WA_DontShowOnScreen);
    WindowTestAccess::PortSource(*m_window) = [] { return QList<PortEntry>{}; };
    WindowTestAccess::RunPortDialog(*m_window) = [](PortDialog&) { return int(QDialog::Accepted); };
    connect(m_window.get(), &MainWindow::startupFinished, this, [this](bool ok) { m_connected = ok; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(StartWindow());
    QVERIFY(!m_connected);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_prompt->boxes.isEmpty());
    QVERIFY2(m_prompt->boxes.first().text.startsWith(QStringLiteral("TCP 192.0.2.1:%1 で待ち受け出来ません!!").arg(port)),
             qPrintable(m_prompt->boxes.first().text));
}

void TestDetection::newActionAsksTheReaderWriterMode()
{
    QVERIFY(StartWindow());
    QVERIFY(m_connected);
    m_board->clearReceived();
    m_window->findChild<QAction*>(QStringLiteral("FileNew1"))->trigger();
    QCOMPARE(m_board->receivedRequests().size(), 1);
    QCOMPARE(m_board->receivedRequests().first(), MakeFrame(0, 'O', {0x00}));
    QVERIFY(m_prompt->boxes.isEmpty());
}

void TestDetection::probeCarriesTheBoardIdOfTheSettings()
{
    QFile ini(WindowTestAccess::IniPath(*m_window));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("[ComDebug]\nIDNo=261\n");  // only the low 8 bits count: 0x05
    ini.close();
    m_board->setBoardId(5);
    m_board->setIgnoreOtherIds(true);
    QVERIFY(StartWindow());
    QVERIFY(m_connected);
    QCOMPARE(m_board->receivedRequests().first(), Hex("02 05 45 03 01 00 00 03 53 0D"));
}

namespace {
QString SecondsText(const QList<int>& seconds)
{
    QStringList t;
    for (int s : seconds)
        t << QString::number(s);
    return t.join(QLatin1Char(','));
}
}  // namespace

void TestDetection::probeWaitCountsItsSeconds()
{
    // The board answers the probe 100 ms late; the wait window counts in hundredths of
    // the real second, so it shows the seconds going up while its text stays the
    // probe's own. A probe that missed (a slow machine) is followed by a new window
    // that counts from 0 again.
    m_board->faults().forSub(0x01).delay(100);
    WindowTestAccess::Session(*m_window).Options().Times.WaitSecondMs = 10;
    QStringList texts;
    QList<QList<int>> windows;  // the seconds each wait window showed
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        for (const WaitDialog* wait : m_window->findChildren<WaitDialog*>()) {
            if (!wait->isVisible())
                continue;
            texts << wait->Label1->text();
            QVERIFY(wait->TimeLabel->isVisible());
            const QString shown = wait->TimeLabel->text();
            QVERIFY2(shown.startsWith(QStringLiteral("経過 ")) && shown.endsWith(QStringLiteral(" 秒")), qPrintable(shown));
            const int seconds = shown.section(QLatin1Char(' '), 1, 1).toInt();
            if (windows.isEmpty() || seconds < windows.last().last())
                windows.append(QList<int>());
            windows.last() << seconds;
        }
    });
    look.start(5);
    QVERIFY(StartWindow());
    look.stop();
    QVERIFY(m_connected);
    texts.removeDuplicates();
    QCOMPARE(texts, QStringList{"------- Check KX7 IFB ----------"});
    QVERIFY(!windows.isEmpty());
    for (const QList<int>& seconds : windows)
        QVERIFY2(seconds.first() <= 2, qPrintable(SecondsText(seconds)));
    QVERIFY2(windows.last().last() >= 5, qPrintable(SecondsText(windows.last())));
    QCOMPARE(m_window->findChildren<WaitDialog*>(), QList<WaitDialog*>());  // closed and gone
}

void TestDetection::resetWaitKeepsTheWindowAlive()
{
    // The board answers the probe at once; the reset wait after it (WaitResetTime1,
    // here 400 ms) lets the window live: the wait window goes on counting (in hundredths
    // of the real second) instead of standing still at its first figure.
    WindowTestAccess::Option(*m_window).WaitResetTime1 = 400;
    WindowTestAccess::Session(*m_window).Options().Times.WaitSecondMs = 10;
    int highest = -1;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        for (const WaitDialog* wait : m_window->findChildren<WaitDialog*>())
            if (wait->isVisible())
                highest = std::max(highest, wait->TimeLabel->text().section(QLatin1Char(' '), 1, 1).toInt());
    });
    look.start(5);
    QVERIFY(StartWindow());
    look.stop();
    QVERIFY(m_connected);
    QVERIFY2(highest >= 20, qPrintable(QString::number(highest)));
}

QTEST_MAIN(TestDetection)
#include "tst_detection.moc"
