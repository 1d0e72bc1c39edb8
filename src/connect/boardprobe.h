#pragma once
// Finding the board: creating the link with the chosen port, speed and parity, and
// probing the board with the set-mode command (twice, with a pause for a board that
// is still starting up). Two automatic searches (all speeds of one port, all speeds
// of every port) stand in for the manual choice when the port dialog's hidden
// "Auto Check" switch is on.
//
// No widgets here: whoever runs the probe lends it a ProbeHost for the wait window,
// the owner window and the assembler timer, and the boxes go through UserPrompt. The
// window puts its port dialog in front (app/boardconnector.h); a program without
// windows lends a QuietProbeHost and fills a ConnectChoice itself.
#include "connect/portlist.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class AppLog;
class BoardLink;
struct OptionSection;

// The "please wait" window of one probe or scan. Destroying it closes it.
class ProbeWait {
public:
    virtual ~ProbeWait() = default;
    virtual void SetText(const QString& text) = 0;
    // On screen, raised and active.
    virtual void Show() = 0;
    // Stays a live window (text not greyed out) while its owner is disabled.
    virtual void KeepEnabled() = 0;
    virtual void Close() = 0;
};

class ProbeHost {
public:
    virtual ~ProbeHost() = default;
    // Parent of the link (may be nullptr).
    virtual QObject* LinkParent() = 0;
    // A new wait window, not shown yet; nullptr shows none.
    virtual std::unique_ptr<ProbeWait> OpenWait() = 0;
    // The owner window is disabled while probing.
    virtual void SetWindowEnabled(bool on) = 0;
    virtual void SetTimerEnabled(bool on) = 0;
    virtual void SetStatusText(const QString& text) = 0;
};

// The host of a program without windows: no wait window and no owner window; the
// link's assembler tick runs every 50 ms on a timer of its own while the probe
// wants it (and afterwards, for the program's own exchanges).
class QuietProbeHost : public ProbeHost {
public:
    static constexpr int TickMs = 50;
    explicit QuietProbeHost(BoardLink*& link);

    QObject* LinkParent() override { return nullptr; }
    std::unique_ptr<ProbeWait> OpenWait() override { return nullptr; }
    void SetWindowEnabled(bool) override {}
    void SetTimerEnabled(bool on) override;
    void SetStatusText(const QString&) override {}
    bool TimerActive() const { return m_tick.isActive(); }

private:
    BoardLink*& m_link;
    QTimer m_tick;
};

// What the port dialog answered.
struct ConnectChoice {
    bool Confirmed = false;
    // The dialog's hidden switches: automatic search, only the selected port, no probe.
    bool AutoCheck = false;
    bool SelectPortCheck = true;
    bool NoVerCheck = false;
    // Whether the list had any port, and the selected entry (the first when none
    // was selected).
    bool HasPorts = false;
    QString SelectedEntry;
    // Every entry in list order (the port search).
    QStringList Entries;
    int SpeedIndex = 1;   // dialog index of the speed radio group
    int ParityIndex = 0;  // dialog index of the parity radio group
};

class BoardProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryPauseMs = 1000;  // between the two probes of one try, by default

    BoardProbe(OptionSection& option, AppLog& log, BoardLink*& link, ProbeHost& host);

    QString IniPath;
    // Preselected in the dialog and listed even when not enumerated (--port).
    QString PreferredPort;
    // The pause between the two probes of one try (tests make it short).
    int PauseMs = RetryPauseMs;

    // The port the dialog preselects: the --port name, else the remembered one.
    QString InitialPort() const;
    // Names listed even when not enumerated: the --port name and the remembered
    // port when that device exists.
    QStringList RememberedPorts() const;

    // The whole connection for a dialog answer; true when a board answered (or the
    // probe was switched off). On failure the link is destroyed and the timer stopped.
    bool Connect(const ConnectChoice& choice);
    // Connect in two halves, for a front that keeps its dialog until the probe is
    // over: Detect opens and probes, Conclude writes the find line or shows the box.
    void Detect(const ConnectChoice& choice);
    bool Conclude();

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
    const OptionSection& Option() const { return m_option; }

signals:
    // The wait window's label changed (lets a test follow a scan).
    void waitLabelChanged(const QString& text);
    void linkCreated(BoardLink* link);

private:
    void CreateLink();
    void DestroyLink();
    std::unique_ptr<ProbeWait> ShowWait(const QString& text);
    void SetWaitLabel(ProbeWait* wait, const QString& text);
    static void CloseWait(ProbeWait* wait);
    bool TrySpeeds(ProbeWait* wait, const QString& portName);
    bool ProbeTwice();
    void ReportScanResult(bool found, const QString& portName);

    OptionSection& m_option;
    AppLog& m_log;
    BoardLink*& m_link;
    ProbeHost& m_host;
    bool m_cancelled = false;
    // Detect's outcome, for Conclude.
    bool m_confirmed = false;
    bool m_noPort = false;
    bool m_found = false;
    bool m_skippedProbe = false;
};

// How a port is named in the scan lines: the COM number, or the name itself.
QString PortLabel(const QString& portName);
// The port name of a dialog entry: COM entries by their number, other names as listed.
QString PortNameOfEntry(const QString& entry);
