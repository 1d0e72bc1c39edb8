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
    static BoardSession& Session(MainWindow& w) { return w.Session; }
    // The link the window works on: the connection's while it scans, then the session's.
    static BoardLink* Link(const MainWindow& w) { return SessionTestAccess::Link(w.Session); }
    // Gives the window's session a link made by the test (an open one on a simulated
    // board, or one that is to fail), as the connection would have left it.
    static void AttachLink(MainWindow& w, std::unique_ptr<BoardLink> link) { w.Session.Attach(std::move(link)); }
    static BoardConfig& Board(MainWindow& w) { return w.Board; }

    static QString& IniPath(MainWindow& w) { return w.IniPath; }
    static OptionSection& Option(MainWindow& w) { return w.Option; }
    static StartOptions& Start(MainWindow& w) { return w.Start; }
    static AppLog& Log(MainWindow& w) { return w.Log; }
    static int& SettingsLoaded(MainWindow& w) { return w.SettingsLoaded; }
    static QTimer* TickTimer(MainWindow& w) { return w.m_tickTimer; }
    static AboutDialog* AboutBox(MainWindow& w) { return w.AboutBox; }
    static QMenu* PopupMenu1(MainWindow& w) { return w.PopupMenu1; }
    static QAction* MnReloadBoard(MainWindow& w) { return w.MnReloadBoard; }
    static BoardConnector* Connector(MainWindow& w) { return w.Connector; }

    // The menus' handlers the tests run as the user's click would.
    static void ReloadBoard(MainWindow& w) { w.ReloadBoard(); }
    static void SaveConfiguration(MainWindow& w) { w.SaveConfiguration(); }

    // The seams in place of the modal dialogs and the first show's connection.
    static auto& RunLedDialog(MainWindow& w) { return w.RunLedDialog; }
    static auto& RunEditorDialog(MainWindow& w) { return w.RunEditorDialog; }
    static auto& RunPortDialog(MainWindow& w) { return w.RunPortDialog; }
    static auto& RunFileDialog(MainWindow& w) { return w.RunFileDialog; }
    static auto& RunBackupDialog(MainWindow& w) { return w.RunBackupDialog; }
    static auto& RunLoadDialog(MainWindow& w) { return w.RunLoadDialog; }
    static auto& AskLogFile(MainWindow& w) { return w.AskLogFile; }
    static PortList::Source& PortSource(MainWindow& w) { return w.PortSource; }
    static bool& ConnectOnFirstShow(MainWindow& w) { return w.ConnectOnFirstShow; }
};
