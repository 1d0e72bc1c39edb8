#pragma once
// The one board a command talks to: the link opened from the connection options
// (and the window's settings file, --ini), confirmed by a read (the mode-word read:
// the window's connection probe writes the mode word and must never run from a
// read-only command), with the command line's log and prompt around the board
// layer's session on it. Also the pieces of the board layer's routines that a
// command line fills in differently from the window: no boxes, no panels.
#include "board/boardsession.h"
#include "board/configsave.h"
#include "cli/cliargs.h"
#include "link/logmemo.h"
#include "link/userprompt.h"

#include <QTextStream>
#include <QTimer>

#include <functional>

enum class LinkError;

// The log: with --verbose written to stderr as it grows, or handed to the monitor's
// sink; nothing reads it back, so nothing is kept.
class CliMemo : public LogMemo {
public:
    explicit CliMemo(QTextStream* echo) : m_echo(echo) {}
    // Every line also goes here (the monitor's output) instead of the echo.
    std::function<void(const QString&)> Sink;

protected:
    int CountLines() const override { return 0; }
    void ClearLines() override {}
    void AddLine(const QString& text) override;

private:
    QTextStream* m_echo;
};

// No boxes from a command line: should a routine ask for one, its text goes to the
// log (stderr with --verbose); the command writes its own one-line error.
class LogPrompt : public UserPrompt {
public:
    explicit LogPrompt(AppLog& log) : m_log(log), m_previous(UserPrompt::Install(this)) {}
    ~LogPrompt() override { UserPrompt::Install(m_previous); }
    void Message(Kind, Buttons, const QString& caption, const QString& text) override;
    QString InputText(const QString&, const QString&, const QString& defaultText) override { return defaultText; }

private:
    AppLog& m_log;
    UserPrompt* m_previous;
};

// The save's view: no box (the result carries its text for the command's own error
// line), pauses on the event loop.
class CliSaveView : public SaveView {
public:
    void ShowSaveError(const QString&) override {}
    void Pause(int ms) override;
    StartupView& Panels() override { return m_panels; }
    bool Cancelled() const override { return false; }

private:
    NoPanels m_panels;
};

// One connection to one board, confirmed by a read. A command makes one, opens it and
// runs the board session's routines on it.
class CliConnection {
public:
    CliConnection(const CliOptions& options, QTextStream& err);
    ~CliConnection();
    CliConnection(const CliConnection&) = delete;
    CliConnection& operator=(const CliConnection&) = delete;

    // Opens the link and reads the mode word. ExitOk, or (with the error line written)
    // ExitNoPort when the port did not open and ExitNoBoard when no board answered.
    int Open();

    // The session on the board. Whoever listens to its taps (frames, tag reports)
    // before Open hears the connection's read too.
    BoardSession& Board() { return m_board; }
    CliMemo& Memo() { return m_memo; }

private:
    bool ProbeServedPeers();
    QString Where() const;
    void LinkFailed(LinkError error, const QString& text);

    const CliOptions& m_options;
    QTextStream& m_err;
    CliMemo m_memo;
    AppLog m_log;
    LogPrompt m_prompt;
    BoardSession m_board;
    QString m_openFailure;
    QTimer m_tick;  // the link's assembler tick
};
