#pragma once
// The one door the tests have into the main window's private state: its board
// session (the link, the copies as read, the times), its controls and timer, and
// the seams that stand in for its modal dialogs.
#include "app/mainwindow.h"
#include "board/boardsession.h"
#include "link/boardlink.h"
#include "support/sessiontestaccess.h"

#include <memory>

// How long the window tests wait for an answer that does not come: a board that
// answers does so within milliseconds.
inline constexpr int QuickAnswerMs = 120;

class WindowTestAccess {
public:
    static BoardSession& Session(MainWindow& w) { return w.m_session; }
    // The link the window works on: the connection's while it scans, then the session's.
    static BoardLink* Link(const MainWindow& w) { return SessionTestAccess::Link(w.m_session); }
    // Gives the window's session a link made by the test (an open one on a simulated
    // board, or one that is to fail), as the connection would have left it.
    static void AttachLink(MainWindow& w, std::unique_ptr<BoardLink> link) { w.m_session.Attach(std::move(link)); }
    static BoardConfig& Board(MainWindow& w) { return w.m_board; }

    static QString& IniPath(MainWindow& w) { return w.m_iniPath; }
    static OptionSection& Option(MainWindow& w) { return w.m_option; }
    static StartOptions& Start(MainWindow& w) { return w.m_start; }
    static AppLog& Log(MainWindow& w) { return w.m_log; }
    static int& SettingsLoaded(MainWindow& w) { return w.m_settingsLoaded; }
    static QTimer* TickTimer(MainWindow& w) { return w.m_tickTimer; }
    static AboutDialog* AboutBox(MainWindow& w) { return w.m_aboutBox; }
    static QMenu* MemoMenu(MainWindow& w) { return w.m_memoMenu; }
    static QAction* ReloadAction(MainWindow& w) { return w.m_reloadAction; }
    static BoardConnector* Connector(MainWindow& w) { return w.m_connector; }

    // The menus' handlers the tests run as the user's click would.
    static void ReloadBoard(MainWindow& w) { w.ReloadBoard(); }
    static void SaveConfiguration(MainWindow& w) { w.SaveConfiguration(); }

    // The seams in place of the modal dialogs and the first show's connection.
    static auto& RunLedDialog(MainWindow& w) { return w.m_runLedDialog; }
    static auto& RunEditorDialog(MainWindow& w) { return w.m_runEditorDialog; }
    static auto& RunPortDialog(MainWindow& w) { return w.m_runPortDialog; }
    static auto& RunFileDialog(MainWindow& w) { return w.m_runFileDialog; }
    static auto& RunBackupDialog(MainWindow& w) { return w.m_runBackupDialog; }
    static auto& RunLoadDialog(MainWindow& w) { return w.m_runLoadDialog; }
    static auto& AskLogFile(MainWindow& w) { return w.m_askLogFile; }
    static PortList::Source& PortSource(MainWindow& w) { return w.m_portSource; }
    static bool& ConnectOnFirstShow(MainWindow& w) { return w.m_connectOnFirstShow; }
};
