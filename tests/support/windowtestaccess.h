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
    static BoardConfig& Board(TQuenboAppForm& w) { return w.Session.Config(); }
};
