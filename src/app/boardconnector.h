#pragma once
// The window's front of the board probe: the port dialog, the wait windows and the
// main window's part (disabled while probing, the assembler timer, the status text).
// The probe and the scans themselves are the session's (board/boardconnection.h).
//
// The window lends itself through ConnectHost for what only a window can do.
#include "board/boardconnection.h"
#include "connect/portlist.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class BoardSession;
class PortDialog;
class QWidget;
struct OptionSection;

class ConnectHost {
public:
    virtual ~ConnectHost() = default;
    // Parent of the dialogs; disabled while probing.
    virtual QWidget* HostWindow() = 0;
    virtual void SetTimerEnabled(bool on) = 0;
    virtual void SetStatusText(const QString& text) = 0;
};

class BoardConnector : public QObject, private ProbeHost {
    Q_OBJECT
public:
    static constexpr int RetryPauseMs = BoardConnection::RetryPauseMs;

    // The scan's links are the session's; the one that found the board stays with it.
    BoardConnector(OptionSection& option, BoardSession& session, ConnectHost& host);

    QString IniPath;
    // Preselected in the dialog and listed even when not enumerated (--port).
    QString PreferredPort;
    // Runs the prepared dialog; returns QDialog::Accepted or Rejected.
    std::function<int(PortDialog&)> RunDialog;
    PortList::Source PortSource = PortList::SystemPorts;

    // The whole start-up connection. Found when a board answered (or the probe was
    // switched off): the session then holds the link. Otherwise the link is closed
    // and the timer stopped.
    ConnectResult ConnectBoard();

    // The window is closing: end the running wait, skip the second probe and the
    // failure box.
    void Cancel() { m_connection.Cancel(); }
    bool Cancelled() const { return m_connection.Cancelled(); }

signals:
    // The wait window's label changed (lets a test follow a scan).
    void waitLabelChanged(const QString& text);
    // What the probe tries now, and the board's silence on a chosen port
    // (board/boardconnection.h).
    void probing(const LinkConfig& config);
    void noAnswer(const LinkConfig& config, int answerWaitMs, int probes);

private:
    // ProbeHost
    std::unique_ptr<ProbeWait> OpenWait() override;
    void SetWindowEnabled(bool on) override;
    void SetTimerEnabled(bool on) override;
    void SetStatusText(const QString& text) override;

    ConnectHost& m_host;
    BoardSession& m_session;
    OptionSection& m_option;
    BoardConnection& m_connection;
};
