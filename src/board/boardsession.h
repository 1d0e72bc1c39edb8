#pragma once
// One connection to one board, and everything the tool knows about that board: the
// link, the configuration as last read from it, the save's options and time-outs,
// and the log the operations write to. The window and quenbo-cli both drive the
// board through it; each operation is one call that gives back a value
// (sessionresults.h) and writes its lines to the log as its steps complete.
//
// No widgets: what an operation needs from a window (panels to refresh, a box, a
// pause that keeps the window alive) it gets through the view it is given.
#include "board/boardcommands.h"
#include "board/boardconfig.h"
#include "board/configsave.h"
#include "board/hardwaretests.h"
#include "board/serviceeditors.h"
#include "board/sessionresults.h"
#include "board/startupread.h"
#include "board/tcpnoboard.h"
#include "decode/tagreport.h"
#include "link/linkreply.h"
#include "link/transport.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppLog;
class BoardConnection;
class LogMemo;
class BoardLink;
struct LinkConfig;
struct LinkOptions;
struct StationMac;

// The times the session waits. The defaults are the board's; tests set them short.
struct SessionTimes {
    int AnswerMs = BoardAckTimeoutMs;  // one request's answer
    int RestartSettleMs = SaveOptions{}.SettleMs;  // after an acknowledged restart, before the first poll
    int RestartPollMs = SaveOptions{}.PollMs;      // one mode-word read at most this often
    int RestartWaitMs = 15000;         // how long a restarted board may take to answer again
    // Between the connection's two probes of one try: a board still starting up gets
    // this long before the second.
    int ProbePauseMs = 1000;
    // A lost serial link: how often the window looks for its device in the port list.
    int ReconnectPollMs = 1000;
    // One second as the wait windows count it (elapsed, or left until a deadline).
    int WaitSecondMs = 1000;
    // The PC's local time: the clock test sets the board's clock to it.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
};

struct SessionOptions {
    bool Verify = true;   // confirm a save by reading the board after its restart
    bool Restart = true;  // restart the board after a save
    SessionTimes Times;
};

enum class SessionState { Closed, Open, BoardFound };

class BoardSession : public QObject {
    Q_OBJECT
public:
    explicit BoardSession(AppLog& log, QObject* parent = nullptr);
    ~BoardSession() override;

    // --- the link ---------------------------------------------------------------
    // Creates the link from the settings; false when it did not open. Whoever listens
    // to the session's link signals (errors, frames) before the call hears the opening.
    bool Open(const LinkConfig& config, LogMemo* memo);
    // The same with the link's options given (its ID, traces and times) instead of
    // those the settings say.
    bool Open(const LinkConfig& config, const LinkOptions& options, LogMemo* memo);
    // Takes a link that is not opened yet and opens it (the session's listeners hear
    // its opening); false when it did not open.
    bool Open(std::unique_ptr<BoardLink> link);
    // Takes a link that is already open (a test's link on a simulated board).
    void Attach(std::unique_ptr<BoardLink> link);
    // Closes and destroys the link.
    void Close();
    // Whether the session holds a link (open or not).
    bool HasLink() const { return m_link != nullptr; }
    // Probe, scans and the connection's result: the links they open are the session's.
    BoardConnection& Connection() { return *m_connection; }
    bool IsOpen() const;
    SessionState State() const { return m_state; }

    // --- the link as callers see it ----------------------------------------------
    // Where the transport stands (Closed without a link).
    LinkState LinkStatus() const;
    // How the transport names its port or connection in messages ("" without a link).
    QString TransportName() const;
    // The serial port's name as given, and its speed; empty and 0 for the other
    // transports and without a link.
    QString PortName() const;
    int BaudRate() const;
    // How long the link waits for its TCP connection to come up (or for the board to
    // connect to the server).
    int ConnectionWaitMs() const;
    // Waits (at most ConnectionWaitMs) for the connection to come up; true once open.
    bool WaitForConnection();
    // Changes the serial port's speed and parity in place; nothing for other transports.
    void SetLineSettings(int baud, QSerialPort::Parity parity);
    // Addresses another board ID than the settings file's (the ADR byte of every frame).
    void SetBoardId(uint8_t id);
    // The trace switches: tx shows the "TX:" lines and the link's own lines, rx the
    // "RX:" lines and the decoded answers.
    void SetTraces(int tx, int rx);
    int TxTrace() const;
    int RxTrace() const;
    // One line of the link's own log (shown while the tx trace is on).
    void LinkLog(const QString& text);
    // The form the transports' notices (the link lost, back) take in the log: the
    // window gives its own Japanese lines, the command line keeps the English ones.
    // Holds for every link the session takes from now on.
    void SetNoticeForm(std::function<QString(const QString&)> form);
    // An exchange is waiting for its answer: nothing else may be sent meanwhile.
    bool IsWaiting() const;
    // Ends every running wait with false (a window closing mid-wait, a cancelled probe).
    void AbortWaits();
    // The assembler's safety-net tick (every 50 ms while connected): cuts whatever
    // complete frames the receive events left in the ring.
    void Tick();
    // Over TCP, why no board was reached on the link of `config`.
    TcpNoBoard NoBoardOverTcp(const LinkConfig& config) const;

    AppLog& Log() { return m_log; }
    SessionOptions& Options() { return m_options; }
    // The configuration as last read from this board (or as the last save left it).
    BoardConfig& Config() { return m_config; }
    const BoardConfig& Config() const { return m_config; }

    // --- operations --------------------------------------------------------------
    // The probe: one mode-word read; the word, or nothing when no board answered.
    std::optional<ModeWordBits> Probe(int timeoutMs);
    // The read at start-up: identity and addresses, then the whole configuration. Its
    // Match says whether the board is the one an earlier read identified.
    BoardReadResult ReadAll(StartupView& view);
    // The station MAC of the board the session last identified (kept across losses of
    // the link, so the board that answers afterwards can be compared with it).
    const std::optional<QString>& KnownStationMac() const { return m_stationMac; }
    // "ボードから再読込": the configuration again, without the identity.
    BoardReadResult Reload(StartupView& view);
    // The save of the panels' values, with restart and confirmation as the options say.
    SaveResult Save(const SavePanelValues& panel, SaveView& view);
    // The save on top of other copies than Config() (a file's whole words over the board
    // as read); the copies become Config() once the save sends anything, but for the
    // groups the board did not take, which stay as read.
    SaveResult Save(const BoardConfig& copies, const SavePanelValues& panel, SaveView& view);
    ChipInfo ReadChipInfo();
    std::optional<StationMac> ReadStationMac();
    std::optional<ModeWordBits> ReadModeWord();
    bool WriteModeWord(ModeWordBits word);
    // RESTART_CMD; with the always-shown "OK" / "NG" when resultLine is set.
    bool Restart(bool resultLine = false);
    // After an acknowledged restart: the wait until the board answers again (the save's
    // settle time and polls), at most waitMs. The mode word it answered with, or nothing.
    std::optional<ModeWordBits> WaitUntilBack(int waitMs, SaveView& view);
    bool SwitchSystemMode(uint8_t mode);

    // --- maintenance (each followed by NoteBoardChanged in the service menu) -------
    // EEPROM_INIT_CMD; its lines with the given force ("設定" Debug, "ESP32" Always).
    bool InitEeprom(LogForce force);
    // The reset pulse on the serial control lines (100 ms on a timer). Its reply says
    // Answer once the board is out of reset with every line accepted; nullptr
    // without a link, LinkLost when the link has no open serial port.
    LinkReply* PulseReset();
    // The notice that the board may no longer match what the window shows.
    void NoteBoardChanged();

    // --- hardware tests ------------------------------------------------------------
    bool LedTest(const LedCommand& led);
    bool SwitchTest();
    void BuzzerTest();
    // Reads the board's clock, then sets it to the session's clock (Times.Clock).
    bool RtcTest();
    bool LcdInit();
    bool LcdPrint(const QByteArray& bytes);
    bool TouchCalibrate();

    // --- single queries of the service menu (their lines always shown) -------------
    QueryAnswer Query(ServiceQuery query);
    // One of the eight ESP32 information items (ESP_MAC_WIFI_STA .. ESP32_FlashFrequency).
    QueryAnswer QueryEspInfo(int item);
    // The reader/writer's operation mode ("ファイル" menu "新規"): the request and its
    // answer go to the log only; false when no answer came.
    bool ReadReaderMode();

    // --- parameter editors: each reads one group, the user edits, each writes it ----
    // The writes of the groups the panels also show (UART, station, TCP/IP, Bluetooth
    // target, mode word) end with EditedGroupNotice when the board may have taken them.
    std::optional<UartParam> ReadUart();
    bool WriteUart(const UartParam& param);
    std::optional<StationRead> ReadStation();
    // Both texts' frames leave (checked against the board's limits by the caller).
    bool WriteStation(const StationRead& texts);
    std::optional<TcpIpParam> ReadTcpIp();
    bool WriteTcpIp(const TcpIpParam& record);
    // The Bluetooth connection target; the read also becomes Config().BtMac.
    std::optional<BtTargetMac> ReadBtTarget();
    bool WriteBtTarget(const BtTargetMac& mac);
    // The mode word with the network status lines, for the mode editor.
    std::optional<ModeWordRead> ReadEditorModeWord();
    bool WriteEditorModeWord(ModeWordBits word);
    std::optional<uint16_t> ReadProgParam();
    bool WriteProgParam(uint16_t value);
    bool SwitchThroughMode(bool on);

signals:
    void StateChanged(SessionState state);
    void BusyChanged(bool busy);
    // The link's taps, whichever link the session holds: every frame written and every
    // whole frame received (secret: a password travels in it, a listener must not keep
    // it), each frame decoded, and the tags the reader reports ('l' and 'I' frames).
    void FrameSent(const QByteArray& frame, bool secret);
    void FrameReceived(const QByteArray& frame, bool secret);
    void FrameDecoded();
    void TagReported(const TagRead& tag);
    // The transport's state; LinkOpenChanged when it went open or stopped being open.
    void LinkStateChanged(LinkState state);
    void LinkOpenChanged(bool open);
    // What went wrong on the link, as data (the window makes boxes of it).
    void LinkErrorOccurred(LinkError error, const QString& text);
    // An exchange began or ended waiting for its answer (IsWaiting).
    void WaitingChanged(bool waiting);
    // The phase an operation has reached ("identity", "configuration", "save",
    // "restart", "wait", "confirm"); secondsLeft is what is left of the phase's
    // deadline as it begins, -1 when the phase has no deadline.
    void Progress(const QString& phase, int secondsLeft);

private:
    friend class BoardConnection;   // tries links on the session's link slot
    friend class SessionTestAccess;  // tests/support/sessiontestaccess.h
    class Busy;
    BoardLink* Link() const { return m_link; }
    void SetState(SessionState state);
    // Runs one editor's write of a group and, when the board took (or may have taken)
    // a frame of it, says that the panels no longer show the board. A frame left
    // without an answer leaves the group's copy unknown: not read, as after a save.
    bool WriteEditedGroup(ConfigGroup group, const std::function<bool(BoardWrites&)>& write);
    SaveOptions SaveOptionsNow() const;
    // Routes a link's signals through the session's (once per link).
    void Wire(BoardLink* link);
    // The save starting from `start` as its copies; afterwards Config() holds what the
    // board holds as far as the save knows it.
    SaveResult SaveFrom(const BoardConfig& start, const SavePanelValues& panel, SaveView& view);

    AppLog& m_log;
    std::unique_ptr<BoardLink> m_owned;
    BoardLink* m_link = nullptr;  // m_owned's
    std::unique_ptr<BoardConnection> m_connection;
    BoardConfig m_config;
    std::optional<QString> m_stationMac;  // KnownStationMac
    SessionOptions m_options;
    SessionState m_state = SessionState::Closed;
    int m_busyDepth = 0;
    TcpAttempts m_tcpAttempts;  // of the link in hand
    std::function<QString(const QString&)> m_noticeForm;
};
