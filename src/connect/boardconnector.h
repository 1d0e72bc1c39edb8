#pragma once
// Finding the board at start-up: the port dialog, creating the link with the chosen
// port, speed and parity, and probing the board with the set-mode command. Two
// automatic searches (all speeds of one port, all speeds of every port) stand in for
// the manual choice when the dialog's hidden "Auto Check" switch is on.
//
// The connector works on the main window's options, log and link pointer; the
// window lends itself through ConnectHost for what only a window can do.
#include "connect/enumcom.h"

#include <QObject>
#include <QString>
#include <functional>

class AppLog;
class TGuage1Dlg;
class TOpenCom1Dlg;
class TTComXDlg;
class QWidget;
struct OptionSection;

class ConnectHost {
public:
    virtual ~ConnectHost() = default;
    // Parent of the dialogs and of the link; disabled while probing.
    virtual QWidget* HostWindow() = 0;
    virtual void SetTimerEnabled(bool on) = 0;
    virtual void SetStatusText(const QString& text) = 0;
};

class BoardConnector : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryPauseMs = 1000;  // between the two probes of one try

    BoardConnector(OptionSection& option, AppLog& log, TTComXDlg*& link, ConnectHost& host);

    QString IniPath;
    // Preselected in the dialog and listed even when not enumerated (--port).
    QString PreferredPort;
    // Runs the prepared dialog; returns QDialog::Accepted or Rejected.
    std::function<int(TOpenCom1Dlg&)> RunDialog;
    TEnumCom::Source PortSource = TEnumCom::SystemPorts;

    // The whole start-up connection; true when a board answered (or the probe was
    // switched off). On failure the link is destroyed and the timer stopped.
    bool ConnectBoard();
    // One probe with the wait window shown.
    bool CheckBoard(int timeoutMs);
    // Tries the five speeds on one port until the board answers.
    void ScanSpeeds(const QString& portName, int parityIndex);
    // Tries the five speeds on every listed port until the board answers.
    void ScanPorts(const QStringList& entries, int parityIndex);

    // The window is closing: end the running wait, skip the second probe and the
    // failure box.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }

signals:
    // The wait window's label changed (lets a test follow a scan).
    void waitLabelChanged(const QString& text);
    void linkCreated(TTComXDlg* link);

private:
    struct SpeedTry {
        int code;
        const char* suffix;
    };
    static const SpeedTry SpeedOrder[5];

    void CreateLink();
    void DestroyLink();
    void ShowWait(TGuage1Dlg& dlg, const QString& text);
    void SetWaitLabel(TGuage1Dlg& dlg, const QString& text);
    bool TrySpeeds(TGuage1Dlg& dlg, const QString& portName);
    bool ProbeTwice();
    void ReportScanResult(bool found, const QString& portName);
    QStringList RememberedPorts() const;

    OptionSection& m_option;
    AppLog& m_log;
    TTComXDlg*& m_link;
    ConnectHost& m_host;
    bool m_cancelled = false;
};

// How a port is named in the scan lines: the COM number, or the name itself.
QString PortLabel(const QString& portName);
