#pragma once
// Finding the board: opening the session's link with the chosen port, speed and
// parity, and probing the board with the set-mode command (twice, with a pause for a
// board that is still starting up). The probe is a step machine driven by the
// request's reply and timers (the retry pause, the reset wait after an answered
// probe): the window and the wait window live through every wait. Two automatic searches (all speeds of one port,
// all speeds of every port) stand in for the manual choice when the port dialog's
// hidden "Auto Check" switch is on.
//
// The session owns this object and every link it opens: a link that found no board
// is closed again, the one that found it stays the session's. No widgets here:
// whoever connects lends a ProbeHost for the wait window, the owner window and the
// assembler timer, and the boxes go through UserPrompt. The window puts its port
// dialog in front (app/boardconnector.h); a program without windows lends a
// QuietProbeHost and fills a ConnectChoice itself.
#include "link/linkreply.h"
#include "link/transportfactory.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class AppLog;
class BoardLink;
class BoardSession;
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
    // A new wait window, not shown yet; nullptr shows none.
    virtual std::unique_ptr<ProbeWait> OpenWait() = 0;
    // The owner window is disabled while probing.
    virtual void SetWindowEnabled(bool on) = 0;
    virtual void SetTimerEnabled(bool on) = 0;
    virtual void SetStatusText(const QString& text) = 0;
};

// The host of a program without windows: no wait window and no owner window; the
// session's assembler tick runs every 50 ms on a timer of its own while the probe
// wants it (and afterwards, for the program's own exchanges).
class QuietProbeHost : public ProbeHost {
public:
    static constexpr int TickMs = 50;
    explicit QuietProbeHost(BoardSession& session);
    // The same tick for a link held outside a session: the command line's own link,
    // until it opens its link through the session.
    explicit QuietProbeHost(BoardLink*& link);

    std::unique_ptr<ProbeWait> OpenWait() override { return nullptr; }
    void SetWindowEnabled(bool) override {}
    void SetTimerEnabled(bool on) override;
    void SetStatusText(const QString&) override {}
    bool TimerActive() const { return m_tick.isActive(); }

private:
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

// How a connection ended.
struct ConnectResult {
    enum class Outcome {
        Found,       // a board answered (or the probe was switched off) on Port at Baud
        NoBoard,     // the port or connection opened, no board answered
        OpenFailed,  // the port or connection did not open
        NoPort,      // no serial port was listed
        Cancelled,   // the window closed while probing
        Declined,    // the port dialog was cancelled: the session keeps the link it had
    };
    Outcome What = Outcome::Cancelled;
    QString Port;         // the serial port's name; empty for the other transports
    int Baud = 0;         // the serial port's speed; 0 for the other transports
    bool Probed = true;   // false: found without a probe ("No Ver Check")
    bool Found() const { return What == Outcome::Found; }
};

class BoardConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryPauseMs = 1000;  // between the two probes of one try, by default

    explicit BoardConnection(BoardSession& session);

    // What the next connection works with: the "Option" section it reads the port and
    // the probe's times from and writes the chosen port and speed back to, the host,
    // and the settings file whose "ComDebug" section the link takes (empty: defaults).
    void Prepare(OptionSection& option, ProbeHost& host, const QString& iniPath = QString());
    // Preselected in the dialog and listed even when not enumerated (--port).
    QString PreferredPort;

    // The port the dialog preselects: the --port name, else the remembered one.
    QString InitialPort() const;
    // Names listed even when not enumerated: the --port name and the remembered
    // port when that device exists.
    QStringList RememberedPorts() const;

    // The whole connection for a dialog answer. Found: the session holds the link.
    // Otherwise the link is closed and the timer stopped.
    ConnectResult Connect(const ConnectChoice& choice);
    // Connect in two halves, for a front that keeps its dialog until the probe is
    // over: Detect opens and probes, Conclude writes the find line or shows the box.
    void Detect(const ConnectChoice& choice);
    ConnectResult Conclude();

    // Tries the five speeds on one port until the board answers.
    void ScanSpeeds(const QString& portName, int parityIndex);
    // Tries the five speeds on every listed port until the board answers.
    void ScanPorts(const QStringList& entries, int parityIndex);

    // The window is closing: end the running wait, skip the second probe and the
    // failure box.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }
    const OptionSection& Option() const { return *m_option; }

signals:
    // The wait window's label changed (lets a test follow a scan).
    void waitLabelChanged(const QString& text);
    // A link was made for a try, before it opens (a test can stop its waits).
    void linkCreated();
    // The port (or connection) the probe tries now, with its speed and parity: what
    // the window's title and status show while it probes.
    void probing(const LinkConfig& config);
    // The port opened and the board answered neither probe (each waited answerWaitMs),
    // said before the box: the window's first start says what was tried.
    void noAnswer(const LinkConfig& config, int answerWaitMs, int probes);
    // The probe (up to two tries) is over: found when a try was answered.
    void probeFinished(bool found);

private:
    void CreateLink();
    std::unique_ptr<ProbeWait> ShowWait(const QString& text);
    void SetWaitLabel(ProbeWait* wait, const QString& text);
    static void CloseWait(ProbeWait* wait);
    bool TrySpeeds(ProbeWait* wait, const QString& portName);
    // Starts the probe and, for the synchronous callers, waits for probeFinished.
    bool ProbeTwice();
    // The probe's steps: each try shows the wait window and sends the mode word 0;
    // an answered try waits WaitResetTime1 for the board to settle, an unanswered
    // first try waits the retry pause before the second.
    enum class ProbeStep { Idle, Asking, ResetWait, RetryPause };
    void StartProbe();
    void AskBoard();
    void ProbeAnswered(LinkReply::Result result);
    void ProbeTimeUp();
    void EndTry(bool answered);
    void FinishProbe(bool found);
    void ReportScanResult(bool found, const QString& portName);
    ConnectResult Result(ConnectResult::Outcome what) const;
    // The session's link: the one this connection opened, while it tries.
    BoardLink* Link() const;

    BoardSession& m_session;
    AppLog& m_log;
    OptionSection* m_option = nullptr;
    ProbeHost* m_host = nullptr;
    QString m_iniPath;
    bool m_cancelled = false;
    // Detect's outcome, for Conclude.
    bool m_confirmed = false;
    bool m_noPort = false;
    bool m_found = false;
    bool m_opened = false;
    bool m_skippedProbe = false;
    bool m_scanned = false;
    LinkConfig m_tried;  // the manual choice's link, for noAnswer
    // The running probe.
    ProbeStep m_probeStep = ProbeStep::Idle;
    int m_probeTry = 0;
    bool m_probeFound = false;
    QTimer m_probeTimer;
    std::unique_ptr<ProbeWait> m_probeWait;
    // Wait windows of tries that are over: closed, destroyed once the probe returned to
    // its caller. A step may run inside a box's own loop (a bad frame's report), and
    // that box may be a child of the wait window.
    std::vector<std::unique_ptr<ProbeWait>> m_closedWaits;
    void ReleaseWait();
    QPointer<BoardLink> m_probeLink;  // the link the probe started on
};
