#pragma once
// The one door the tests have into the main window's private state: its board
// session (the link, the copies as read, the times), its controls and timer, and
// the seams that stand in for its modal dialogs.
#include "app/mainwindow.h"
#include "board/boardsession.h"

// How long the window tests wait for an answer that does not come: a board that
// answers does so within milliseconds.
inline constexpr int QuickAnswerMs = 250;

class WindowTestAccess {
public:
    static BoardSession& Session(TQuenboAppForm& w) { return w.Session; }
    // The link the window works on: the connection's while it scans, then the session's.
    static TTComXDlg* Link(const TQuenboAppForm& w) { return w.Session.Link(); }
    static BoardConfig& Board(TQuenboAppForm& w) { return w.Board; }

    static QString& IniPath(TQuenboAppForm& w) { return w.IniPath; }
    static OptionSection& Option(TQuenboAppForm& w) { return w.Option; }
    static StartOptions& Start(TQuenboAppForm& w) { return w.Start; }
    static AppLog& Log(TQuenboAppForm& w) { return w.Log; }
    static int& SettingsLoaded(TQuenboAppForm& w) { return w.SettingsLoaded; }
    static QTimer* Timer1(TQuenboAppForm& w) { return w.Timer1; }
    static TAboutBox* AboutBox(TQuenboAppForm& w) { return w.AboutBox; }
    static QMenu* PopupMenu1(TQuenboAppForm& w) { return w.PopupMenu1; }
    static QAction* MnReloadBoard(TQuenboAppForm& w) { return w.MnReloadBoard; }
    static BoardConnector* Connector(TQuenboAppForm& w) { return w.Connector; }

    // The seams in place of the modal dialogs and the first show's connection.
    static auto& RunLedDialog(TQuenboAppForm& w) { return w.RunLedDialog; }
    static auto& RunEditorDialog(TQuenboAppForm& w) { return w.RunEditorDialog; }
    static auto& RunPortDialog(TQuenboAppForm& w) { return w.RunPortDialog; }
    static auto& RunFileDialog(TQuenboAppForm& w) { return w.RunFileDialog; }
    static auto& RunBackupDialog(TQuenboAppForm& w) { return w.RunBackupDialog; }
    static auto& AskLogFile(TQuenboAppForm& w) { return w.AskLogFile; }
    static TEnumCom::Source& PortSource(TQuenboAppForm& w) { return w.PortSource; }
    static bool& ConnectOnFirstShow(TQuenboAppForm& w) { return w.ConnectOnFirstShow; }
};
