// The window's connection as the user sees it, on the simulated board in memory: the
// status bar's field and the title name the port, the board and the state; a lost
// link marks the panels as last read and takes away every command that needs the
// board, and the reload says why it does not run instead of sending into the void.
// Against the simulator on a pseudo-terminal and over TCP, the board goes away and
// comes back, and the window gets it back by itself or by "再接続". "ポートの変更..."
// always asks, its キャンセル keeps the connection, and while the chosen port is
// probed the title and the status name it.
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "board/configfile.h"
#include "connect/connectionstatus.h"
#include "link/boardlink.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"
#include "dialogs/portdialog.h"
#include "sim/simboard.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The memory board's end, with a cable the test can pull: from then on nothing
// goes through and the link hears that the board went away.
class Unpluggable : public Transport {
public:
    explicit Unpluggable(std::unique_ptr<Transport> inner) : m_inner(std::move(inner))
    {
        connect(m_inner.get(), &Transport::received, this, &Transport::received);
        connect(m_inner.get(), &Transport::stateChanged, this, [this](LinkState s) {
            if (!m_unplugged)
                SetState(s);
        });
    }
    void Open() override { m_inner->Open(); }
    void Close() override { m_inner->Close(); }
    qint64 Write(const QByteArray& bytes) override { return m_unplugged ? 0 : m_inner->Write(bytes); }
    QString Name() const override { return QStringLiteral("memory"); }

    void Unplug()
    {
        m_unplugged = true;
        ReportLinkLost(Name(), QStringLiteral("unplugged"));
        SetState(LinkState::Lost);
    }

private:
    std::unique_ptr<Transport> m_inner;
    bool m_unplugged = false;
};

QList<QAction*> BoardCommands(MainWindow& w)
{
    return {Child<QMenu>(&w, QStringLiteral("ESP321"))->menuAction(),
            Child<QMenu>(&w, QStringLiteral("MnSetting"))->menuAction(), Child<QAction>(&w, QStringLiteral("MnConfSave")),
            Child<QAction>(&w, QStringLiteral("FileNew1")), WindowTestAccess::ReloadAction(w)};
}

}  // namespace

class TestConnectionState : public QObject {
    Q_OBJECT
private slots:
    void lostLinkTakesTheBoardCommandsAway();
    void boardGoneAndBack_data();
    void boardGoneAndBack();
    void boardBackDuringTheSave_data();
    void boardBackDuringTheSave();
    void linkGoneDuringTheStartupRead();
    void anotherBoardComesBack_data();
    void anotherBoardComesBack();
    void changingThePortAlwaysAsks();

private:
    // autoConnect: started with --connect, the port dialog left to the window.
    std::unique_ptr<MainWindow> WindowOnBoard(const sim::SimBoard& board, bool tcp, const QString& ini,
                                              bool autoConnect = false);
    // The simulated board on TCP (port 0: any free port) or on the pseudo-terminal at m_path.
    bool StartBoard(sim::SimBoard& board, bool tcp, quint16 port = 0);
    // Shows the window; true once its first show connected and read the board.
    static bool ShownAndConnected(MainWindow& w);

    QTemporaryDir m_dir;
    const QString m_path = m_dir.filePath(QStringLiteral("tty-board"));
    RecordingPrompt m_prompt;
};

void TestConnectionState::lostLinkTakesTheBoardCommandsAway()
{
    StartOptions options;
    options.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
    MainWindow w(options);
    WindowTestAccess::Option(w).SetPortName(QStringLiteral("ttyUSB7"));
    WindowTestAccess::Session(w).Options().Times.AnswerMs = QuickAnswerMs;
    MemoryBoard board;
    auto plug = std::make_unique<Unpluggable>(board.TakeLinkEnd());
    Unpluggable& cable = *plug;
    auto link = std::make_unique<BoardLink>(std::move(plug), LinkOptions{}, w.Memo());
    link->OpenLink();
    WindowTestAccess::AttachLink(w, std::move(link));
    WindowTestAccess::TickTimer(w)->start();

    WindowTestAccess::ReloadBoard(w);  // reads the identity: the board ID
    QVERIFY(WindowTestAccess::ReloadAction(w)->isEnabled());
    QVERIFY(Child<QAction>(&w, QStringLiteral("MnConfSave"))->isEnabled());
    auto* field = Child<QLabel>(&w, QStringLiteral("ConnectionStatus"));
    auto* note = Child<QLabel>(&w, QStringLiteral("LastReadNote"));
    QVERIFY(!note->isVisibleTo(&w));

    cable.Unplug();
    QVERIFY2(field->text().startsWith(QStringLiteral("ttyUSB7  19200bps パリティなし  ID ")), qPrintable(field->text()));
    // The ID is the board's that answered before; the board that answers next may be another.
    QVERIFY2(field->text().endsWith(QStringLiteral("（前回接続時）  切断")), qPrintable(field->text()));
    for (const char* name : {"ST_Model", "ST_ROM", "ST_ID", "ST_Text1", "ST_AP_MAC", "ST_Text2", "ST_Text3"}) {
        auto* label = Child<QLabel>(&w, QString::fromLatin1(name));
        QVERIFY2(!label->isEnabled() && !label->text().isEmpty(), name);  // kept, greyed
    }
    QCOMPARE(w.windowTitle(), QStringLiteral("Quenbo - ttyUSB7"));
    QVERIFY(note->isVisibleTo(&w));
    for (QAction* a : BoardCommands(w))
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(WindowTestAccess::ReloadAction(w)->text().contains(QStringLiteral("接続が切れています")));

    // The reload's shortcut path: one line says why, nothing is sent.
    const qsizetype sent = board.Requests().size();
    WindowTestAccess::ReloadBoard(w);
    QTest::qWait(20);
    QCOMPARE(board.Requests().size(), sent);
    const QString memo = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText();
    QVERIFY(memo.endsWith(LinkLostRefusal()));
    QCOMPARE(m_prompt.boxes.size(), 0);
}

void TestConnectionState::boardGoneAndBack_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("autoReconnect");
    // The pseudo-terminal vanishes with the simulated board and comes back on the same
    // path, as a USB adapter does that is pulled and plugged in again.
    QTest::newRow("serial, by itself") << false << true;
    QTest::newRow("serial, by the menu item") << false << false;
    QTest::newRow("TCP, by itself") << true << true;
    QTest::newRow("TCP, by the menu item") << true << false;
}

// A window for the simulated board over TCP or on the pseudo-terminal at m_path, with
// short waits; its first show connects and reads the board. `ini` adds lines to
// section Option.
std::unique_ptr<MainWindow> TestConnectionState::WindowOnBoard(const sim::SimBoard& board, bool tcp,
                                                                   const QString& ini, bool autoConnect)
{
    QString where;  // the settings that put the window on the board
    if (tcp)
        where = QStringLiteral("UseUSB=2\nfTCPServer=0\nTCPServPort=%1\n").arg(board.tcpPort());
    StartOptions options;
    options.IniPath = m_dir.filePath(QStringLiteral("board.ini"));
    if (!tcp)
        options.PortName = m_path;
    options.AutoConnect = autoConnect;
    QFile file(options.IniPath);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write((QStringLiteral("[Option]\n%1%2CHK_IFB_TIME=1500\nWaitResetTime1=0\n").arg(where, QLatin1String(LoopbackTcpKeys))
                + ini)
                   .toLatin1());
    file.close();
    auto w = std::make_unique<MainWindow>(options);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    // No listed ports: the serial board is only ever at its path.
    WindowTestAccess::PortSource(*w) = [] { return QList<PortEntry>{}; };
    if (!autoConnect)
        WindowTestAccess::RunPortDialog(*w) = [](PortDialog&) { return int(QDialog::Accepted); };
    SessionTimes& times = WindowTestAccess::Session(*w).Options().Times;
    times.AnswerMs = QuickAnswerMs;
    times.ProbePauseMs = 0;
    times.ReconnectPollMs = 20;
    return w;
}

bool TestConnectionState::ShownAndConnected(MainWindow& w)
{
    QSignalSpy finished(&w, &MainWindow::startupFinished);
    w.show();
    return finished.wait(10000) && finished.first().first().toBool();
}

bool TestConnectionState::StartBoard(sim::SimBoard& board, bool tcp, quint16 port)
{
    return tcp ? board.listenTcp(port) : board.startPty(m_path);
}

void TestConnectionState::boardGoneAndBack()
{
    QFETCH(bool, tcp);
    QFETCH(bool, autoReconnect);
    if (!tcp)
        QUENBO_REQUIRE_PTY();
    sim::SimBoard board;
    QVERIFY2(StartBoard(board, tcp), qPrintable(board.errorString()));
    const quint16 port = board.tcpPort();
    auto window = WindowOnBoard(board, tcp, QStringLiteral("AutoReconnect=%1\n").arg(autoReconnect ? 1 : 0));
    MainWindow& w = *window;
    QVERIFY(ShownAndConnected(w));
    auto* field = Child<QLabel>(&w, QStringLiteral("ConnectionStatus"));
    const QString place = tcp ? QStringLiteral("TCP 127.0.0.1:%1").arg(port) : m_path;
    QVERIFY2(field->text().startsWith(place + QStringLiteral("  ")), qPrintable(field->text()));
    QVERIFY(field->text().contains(QStringLiteral("  ID ")));
    QVERIFY(field->text().endsWith(QStringLiteral("接続済み")));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quenbo - ") + place);

    board.stop();  // the connection closes; a pseudo-terminal's path goes with it
    QTRY_VERIFY_WITH_TIMEOUT(field->text().endsWith(QStringLiteral("切断")), 5000);
    QVERIFY(!Child<QAction>(&w, QStringLiteral("MnConfSave"))->isEnabled());
    QTest::qWait(100);  // several polls and retries with nothing there
    QVERIFY(field->text().endsWith(QStringLiteral("切断")));
    board.clearReceived();
    QVERIFY2(StartBoard(board, tcp, port), qPrintable(board.errorString()));
    if (autoReconnect) {
        QTRY_VERIFY_WITH_TIMEOUT(field->text().endsWith(QStringLiteral("接続済み")), 10000);
    } else {
        QTest::qWait(300);  // several retry delays: nothing happens by itself
        QVERIFY(field->text().endsWith(QStringLiteral("切断")));
        QCOMPARE(board.receivedRequests().size(), 0);
        Child<QAction>(&w, QStringLiteral("MnReconnect"))->trigger();
        QVERIFY2(field->text().endsWith(QStringLiteral("接続済み")), qPrintable(field->text()));
    }
    // Probed and read again: the commands are back.
    QVERIFY(board.receivedRequests().size() > 0);
    QVERIFY(Child<QAction>(&w, QStringLiteral("MnConfSave"))->isEnabled());
    QVERIFY(WindowTestAccess::ReloadAction(w)->isEnabled());
    QVERIFY(m_prompt.boxes.isEmpty());
    w.close();
}

void TestConnectionState::boardBackDuringTheSave_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("serial") << false;
    QTest::newRow("TCP") << true;
}

void TestConnectionState::boardBackDuringTheSave()
{
    // The board goes away right after it took the save's restart and is back while the
    // save still waits for it: once the save is over, the window has it again (the
    // watch found it busy, or the transport's return came in the middle of the save).
    QFETCH(bool, tcp);
    if (!tcp)
        QUENBO_REQUIRE_PTY();
    sim::SimBoard board;
    QVERIFY2(StartBoard(board, tcp), qPrintable(board.errorString()));
    const quint16 port = board.tcpPort();
    auto window = WindowOnBoard(board, tcp, QStringLiteral("AutoReconnect=1\nVerifyWaitTime=1500\n"));
    MainWindow& w = *window;
    QVERIFY(ShownAndConnected(w));
    bool dropped = false;
    connect(&board, &sim::SimBoard::requestReceived, &board, [&](const QByteArray& frame) {
        const bool restart = frame.size() > 4 && uint8_t(frame[2]) == 0x45 && uint8_t(frame[4]) == RESTART_CMD;
        if (dropped || !restart)
            return;
        dropped = true;
        QTimer::singleShot(30, &board, [&] { board.stop(); });
        QTimer::singleShot(200, &board, [&, port] { StartBoard(board, tcp, port); });
    });
    Child<QAction>(&w, QStringLiteral("MnConfSave"))->trigger();
    QVERIFY(dropped);
    auto* field = Child<QLabel>(&w, QStringLiteral("ConnectionStatus"));
    QTRY_VERIFY2_WITH_TIMEOUT(field->text().endsWith(QStringLiteral("接続済み")), qPrintable(field->text()), 5000);
    QVERIFY(WindowTestAccess::Session(w).IsOpen());
    QVERIFY(Child<QAction>(&w, QStringLiteral("MnConfSave"))->isEnabled());
    w.close();
}

void TestConnectionState::linkGoneDuringTheStartupRead()
{
    // The link goes during the first show's read: the read's end must not claim a
    // connection, nor offer the save on a closed link.
    sim::SimBoard board;
    QVERIFY(board.listenTcp(0));
    int requests = 0;
    connect(&board, &sim::SimBoard::requestReceived, &board, [&](const QByteArray&) {
        if (++requests == 4)  // the probe, then into the read
            QTimer::singleShot(0, &board, [&] { board.stop(); });
    });
    auto window = WindowOnBoard(board, true, QStringLiteral("AutoReconnect=0\n"));
    MainWindow& w = *window;
    QSignalSpy finished(&w, &MainWindow::startupFinished);
    w.show();
    QVERIFY(finished.wait(20000));
    auto* field = Child<QLabel>(&w, QStringLiteral("ConnectionStatus"));
    QVERIFY2(field->text().endsWith(QStringLiteral("切断")), qPrintable(field->text()));
    QVERIFY(!Child<QAction>(&w, QStringLiteral("MnConfSave"))->isEnabled());
    QVERIFY(Child<QLabel>(&w, QStringLiteral("LastReadNote"))->isVisibleTo(&w));
    w.close();
}

void TestConnectionState::anotherBoardComesBack_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("identified");  // the board that comes back gives its identity
    QTest::newRow("serial, another board") << false << true;
    QTest::newRow("serial, no identity") << false << false;
    QTest::newRow("TCP, another board") << true << true;
    QTest::newRow("TCP, no identity") << true << false;
}

void TestConnectionState::anotherBoardComesBack()
{
    // A file is loaded with "開く", the board goes, and at the same port or address
    // another board comes back, or one whose identity queries go unanswered. While the
    // link is lost the identity is marked as the last connection's; after the reconnect
    // it is only what the reconnect's read got, and the file the read replaced is said
    // to be gone.
    QFETCH(bool, tcp);
    QFETCH(bool, identified);
    if (!tcp)
        QUENBO_REQUIRE_PTY();
    m_prompt.boxes.clear();
    sim::SimBoard board;
    QVERIFY2(StartBoard(board, tcp), qPrintable(board.errorString()));
    const quint16 port = board.tcpPort();
    auto window = WindowOnBoard(board, tcp, QStringLiteral("AutoReconnect=1\n"));
    MainWindow& w = *window;
    QVERIFY(ShownAndConnected(w));
    auto* field = Child<QLabel>(&w, QStringLiteral("ConnectionStatus"));
    auto* id = Child<QLabel>(&w, QStringLiteral("ST_ID"));
    auto* mac = Child<QLabel>(&w, QStringLiteral("ST_Text1"));
    QCOMPARE(id->text(), QStringLiteral("ID  : 5634"));

    const QString file = m_dir.filePath(QStringLiteral("board.json"));
    QCOMPARE(WriteConfigFile(file, WindowTestAccess::Session(w).Config(), false), QString());
    WindowTestAccess::RunFileDialog(w) = [file](bool) { return file; };
    WindowTestAccess::RunLoadDialog(w) = [](QDialog&) { return int(QDialog::Accepted); };
    Child<QAction>(&w, QStringLiteral("FileOpen1"))->trigger();
    QVERIFY(Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText().contains(QStringLiteral("OK: 設定ファイルをパネルに読み込みました")));

    board.stop();
    QTRY_VERIFY_WITH_TIMEOUT(field->text().endsWith(QStringLiteral("切断")), 5000);
    QVERIFY2(field->text().contains(QStringLiteral("  ID 5634（前回接続時）  ")), qPrintable(field->text()));
    QCOMPARE(id->text(), QStringLiteral("ID  : 5634"));
    QVERIFY(!id->isEnabled());
    QVERIFY(!mac->isEnabled());

    if (identified)
        board.state().Identity.StationMac = {0x24, 0x0A, 0xC4, 0x65, 0x43, 0x21};
    else
        for (uint8_t sub : {ROM_VERSION_CMD, MODEL_NAME_CMD, MAC_ADDRESS_CMD})
            board.faults().forSub(sub).drop();
    Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->clear();
    QVERIFY2(StartBoard(board, tcp, port), qPrintable(board.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(field->text().endsWith(QStringLiteral("接続済み")), 10000);

    const QStringList memo = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(memo.filter(QStringLiteral("「開く」で読み込んだ設定ファイル")),
             QStringList{QStringLiteral("再接続したため、「開く」で読み込んだ設定ファイル %1 はパネルから外しました。"
                                        "ファイルの設定はボードに書き込んでいません。")
                             .arg(QDir::toNativeSeparators(file))});
    QVERIFY(id->isEnabled());
    auto* save = Child<QAction>(&w, QStringLiteral("MnConfSave"));
    if (identified) {
        QVERIFY2(field->text().endsWith(QStringLiteral("  ID 2143  接続済み")), qPrintable(field->text()));
        QCOMPARE(id->text(), QStringLiteral("ID  : 2143"));
        QCOMPARE(mac->text(), QStringLiteral("STA : 24-0A-C4-65-43-21"));
        QCOMPARE(memo.filter(QStringLiteral("別のボード")).size(), 1);
        QVERIFY(memo.filter(QStringLiteral("別のボード")).first().startsWith(
            QStringLiteral("前とは別のボードです（MAC 24-0A-C4-12-34-56 → 24-0A-C4-65-43-21）。")));
        QVERIFY(save->isEnabled());  // its whole configuration was read
    } else {
        QVERIFY2(!field->text().contains(QStringLiteral("ID")), qPrintable(field->text()));
        QCOMPARE(id->text(), QString());
        QCOMPARE(mac->text(), QString());
        QCOMPARE(memo.filter(QStringLiteral("同じか分かりません")).size(), 1);
        QVERIFY(!save->isEnabled());
    }
    QVERIFY(m_prompt.boxes.size() <= 1);  // the load's question only
    w.close();
}

void TestConnectionState::changingThePortAlwaysAsks()
{
    // Started with --connect: the first connection asks nothing, "ポートの変更..." asks
    // every time. Its キャンセル leaves the board connected as it was; choosing another
    // port names that port in the title and the status while it is probed.
    QUENBO_REQUIRE_PTY();
    m_prompt.boxes.clear();  // the earlier tests' boxes
    sim::SimBoard board;
    QVERIFY2(StartBoard(board, false), qPrintable(board.errorString()));
    auto window = WindowOnBoard(board, false, QStringLiteral("AutoReconnect=0\n"), true);
    MainWindow& w = *window;
    int dialogsShown = 0;
    QTimer cancelDialogs;  // the user's キャンセル on every port dialog that comes up
    connect(&cancelDialogs, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<PortDialog*>(QApplication::activeModalWidget())) {
            ++dialogsShown;
            dialog->reject();
        }
    });
    cancelDialogs.start(10);
    QVERIFY(ShownAndConnected(w));
    QCOMPARE(dialogsShown, 0);
    auto* field = Child<QLabel>(&w, QStringLiteral("ConnectionStatus"));
    const QString connected = field->text();
    QVERIFY2(connected.startsWith(m_path + QStringLiteral("  ")) && connected.endsWith(QStringLiteral("接続済み")),
             qPrintable(connected));
    board.clearReceived();
    QList<bool> enabled;  // the commands as the connection left them
    for (QAction* a : BoardCommands(w))
        enabled << a->isEnabled();
    QVERIFY(enabled.contains(true));

    Child<QAction>(&w, QStringLiteral("MnChangePort"))->trigger();
    QCOMPARE(dialogsShown, 1);
    QCOMPARE(field->text(), connected);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quenbo - ") + m_path);
    QVERIFY(WindowTestAccess::Session(w).IsOpen());
    QVERIFY(WindowTestAccess::TickTimer(w)->isActive());
    for (int n = 0; n < enabled.size(); ++n)
        QVERIFY2(BoardCommands(w).at(n)->isEnabled() == enabled.at(n), qPrintable(BoardCommands(w).at(n)->text()));
    QVERIFY(Child<QAction>(&w, QStringLiteral("MnChangePort"))->isEnabled());
    QCOMPARE(board.receivedRequests().size(), 0);
    QCOMPARE(m_prompt.Texts(), QStringList());
    WindowTestAccess::ReloadBoard(w);  // the board still answers on the kept link
    QVERIFY(board.receivedRequests().size() > 0);
    QVERIFY(field->text().endsWith(QStringLiteral("接続済み")));
    cancelDialogs.stop();

    // Another board on another port, chosen in the dialog.
    sim::SimBoard other;
    const QString otherPath = m_dir.filePath(QStringLiteral("tty-other"));
    QVERIFY2(other.startPty(otherPath), qPrintable(other.errorString()));
    QStringList titlesWhileProbing;
    QStringList fieldsWhileProbing;
    WindowTestAccess::RunPortDialog(w) = [&](PortDialog& dialog) {
        dialog.SetExtraPorts({otherPath});
        dialog.Prepare(otherPath, 0, 0);
        connect(WindowTestAccess::Connector(w), &BoardConnector::waitLabelChanged, this, [&] {
            titlesWhileProbing << w.windowTitle();
            fieldsWhileProbing << field->text();
        });
        return int(QDialog::Accepted);
    };
    Child<QAction>(&w, QStringLiteral("MnChangePort"))->trigger();
    QVERIFY(!titlesWhileProbing.isEmpty());
    for (const QString& title : titlesWhileProbing)
        QCOMPARE(title, QStringLiteral("Quenbo - ") + otherPath);
    for (const QString& text : fieldsWhileProbing)
        QVERIFY2(text.startsWith(otherPath + QStringLiteral("  19200bps パリティなし")) && text.endsWith(QStringLiteral("再接続中")),
                 qPrintable(text));
    QVERIFY2(field->text().startsWith(otherPath + QStringLiteral("  ")) && field->text().endsWith(QStringLiteral("接続済み")),
             qPrintable(field->text()));
    QVERIFY(m_prompt.boxes.isEmpty());
    w.close();
}

QTEST_MAIN(TestConnectionState)
#include "tst_connectionstate.moc"
