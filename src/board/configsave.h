#pragma once
// Saving the window's settings to the board ("設定の保存").
//
// The interface chosen in the selector decides which parameter groups go to the
// board; the mode word goes last, and only when every write was
// acknowledged does the board get the restart that makes it come up with the new
// settings. The first refused or unanswered write ends the save: later groups, the
// mode word and the restart are not sent (what was written before stays; the board
// has no rollback). A write that got no answer may have been taken all the same: the
// board acts before it answers, and the answer can be lost on the way back.
//
// Before the first write the save reads the board's station MAC; after the restart it
// reads it again, so that another board answering at the same address is never taken
// for the one that was written.
//
//   USB (and anything else)  UART bytes, mode word
//   Bluetooth                TCP/IP block, target MAC (master mode only), mode word
//   WiFi                     TCP/IP block, SSID + password (station mode only), mode word
//   LAN                      TCP/IP block, mode word
//
// Two plain steps and one routine:
//   BuildSavePlan    the panels' values → the records to write, and the check of the
//                    station texts before anything leaves
//   RunConfigSave    the writes, the restart and (optionally) the confirmation, against
//                    a small view the window implements
//   CompareSavedConfig  what was written against what the board reports afterwards
#include "board/boardcommands.h"
#include "board/boardconfig.h"
#include "board/boardreplies.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class BoardQueries;
class BoardWrites;
class StartupView;

// The panels as plain values (the controls they come from in the comments). A radio
// group without a choice (-1) leaves its field as the board gave it.
struct SavePanelValues {
    int Interface = -1;  // CBIBSel: 0 USB, 1 Bluetooth, 2 WiFi, 3 LAN; -1 nothing selected
    // "USB/UART" page
    int ComSpeed = -1;    // RGComSpeed → SpeedCode
    int Parity = -1;      // RGParity → ParityCode
    int FirstSpeed = -1;  // RGFirstSpeed → FirstSpeedCode
    // "WiFi" page
    bool ApMode = false;  // CBAPMode
    QString Ssid;         // CBSSID (unchanged: the board's bytes are written back)
    QString Password;     // EdPass
    // "TCP/IP" page
    int LanRole = -1;   // TBTCPIP: 0 client, 1 server
    int LanDhcp = -1;   // RGDHCP: 0 fixed address, 1 DHCP
    int WifiRole = -1;  // TBTCPIP2
    int WifiDhcp = -1;  // RGDHCP2
    using Octets = std::array<int, 4>;  // the edit numbered 1 holds the first octet
    Octets Mask{};      // EdMask1..4
    int BoardPort = 0;  // EdTCPPort
    Octets BoardIP{};   // EdTCIP1..4
    int ServerPort = 0; // EdTCPServPort
    Octets ServerIP{};  // EdSTCPIP1..4
    Octets Gateway{};   // EdGTCIP1..4
    Octets Dns{};       // EdDNSTCIP1..4
    // "BleuTooth" page
    bool BtMaster = false;       // CBBTMasterMode
    std::array<int, 6> BtMac{};  // EdAddr0..5

    // Groups these values give whole, down to the bits no control owns (a
    // configuration file does): the save may write them without a read of the board.
    // The window's panels give none: what they show is the board's only once read.
    ConfigGroups GivenWhole;

    // Write every group, not only the chosen interface's: a configuration file
    // restored whole ("開く" with "ファイルのすべての設定を書き込む", write-config --all).
    // The board then holds the file's UART bytes, TCP/IP block, Bluetooth target and
    // station, whichever interface it comes up on.
    bool EveryGroup = false;
    // Groups the caller wants on the board as these values give them (a file's groups
    // that differ from the board): those this save does not write are reported as left
    // as they were (SaveReport::LeftAsTheyWere), so a restore of one interface's groups
    // is never taken for a restore of the whole file.
    ConfigGroups Wanted;
};

// What one save writes.
struct SavePlan {
    // The board-side copies after the save: the groups this save writes as the panels
    // show them, everything else (and every bit no control owns) as last read.
    BoardConfig Config;
    int Interface = 0;  // InterfaceMode written: IfUart, IfBtSpp, IfWiFi or IfLan
    bool WriteUart = false;
    bool WriteTcpIp = false;
    bool WriteBtMac = false;
    bool WriteStation = false;
    QByteArray SsidBytes;  // code-page bytes, checked against the board's limits
    QByteArray PasswordBytes;

    // The groups this save writes: the mode word and the interface's groups.
    ConfigGroups Groups() const;
};

struct SavePlanResult {
    std::optional<SavePlan> Plan;
    QString Error;  // when there is no plan: the text of the error box
    // When there is no plan because groups the save would write were not read from
    // the board (nor given whole): those groups.
    ConfigGroups NotRead;
};

// The station texts as the board keeps them: code-page bytes within the board's
// limits (SSID 32 bytes, password 64).
struct StationTextBytes {
    QByteArray Ssid;
    QByteArray Password;
};
// The bytes to write for the texts of the two fields. A field whose text is still
// what the window showed for the board's bytes (`shown`, decoded by ShowAnsiBytes)
// keeps those bytes exactly; a changed field is its text in code page 932. For the
// first field that does not convert or does not fit: nothing, and error holds the
// text of the box.
std::optional<StationTextBytes> CheckStationTexts(const QString& ssid, const QString& password,
                                                  const StationTextBytes& shown, QString& error);

// The TCP/IP record with the values of the TCP/IP controls (the panel's or the
// service menu's dialog): bits 3 and 7 of ModeFlags and the two texts stay as read,
// and a radio group without a choice keeps its bit.
TcpIpParam TcpIpFromPanel(TcpIpParam read, const SavePanelValues& panel);

// The plan for the panels' values on top of the current copies. A group the save
// would write that the copies do not hold from a read of the board (current.Read)
// and the values do not give whole refuses the whole save: the box names the groups
// and points to "ボードから再読込". Then only the station texts that this save would
// send are checked: each must convert to code page 932 and fit the board (SSID 32
// bytes, password 64). The first failure is the one error.
SavePlanResult BuildSavePlan(const BoardConfig& current, const SavePanelValues& panel);

// A field the board reports differently from what was written, with both values as
// the log shows them ("0x0012", "192.168.1.10"). A secret (the password) carries no
// values: it is compared, never shown.
struct FieldDifference {
    QString Field;
    QString Written;
    QString Read;
    bool Secret = false;
};

// The fields the save wrote whose value the board now reports differently; empty
// when everything matches. The station texts are compared as bytes.
QList<FieldDifference> SavedConfigDifferences(const SavePlan& plan, const BoardConfig& read);
// The same as the log's "NG: " lines (resultlines.h).
QStringList CompareSavedConfig(const SavePlan& plan, const BoardConfig& read);

// Where a save has got to, for a view that shows it while the window waits.
enum class SavePhase {
    Writing,          // the groups and the mode word go to the board
    Restarting,       // the restart command, once every write was acknowledged
    WaitingForBoard,  // the board restarts: its mode word is polled until it answers
    Confirming,       // the board answered: its settings are read back
};

// What the save needs from the window.
class SaveView {
public:
    virtual ~SaveView() = default;
    // An error box (error icon, OK button).
    virtual void ShowSaveError(const QString& text) = 0;
    // Lets the window live for ms; ends early when the window closes or the user stops
    // waiting.
    virtual void Pause(int ms) = 0;
    // The panels, refreshed by the confirmation's read as the start-up read does.
    virtual StartupView& Panels() = 0;
    // True when the window is closing: nothing more is sent and no box is shown.
    virtual bool Cancelled() const = 0;
    // The phase the save has reached. While it waits for the restarted board, deadline
    // is the end of that wait (the seconds left); in the other phases it never expires.
    virtual void ShowPhase(SavePhase, QDeadlineTimer /*deadline*/) {}
    // True once the user stopped waiting for the restarted board. Only the wait and the
    // confirmation's read ask: the writes and the restart, once started, run to their
    // end, since a board left half-written is worse than a slow save.
    virtual bool WaitStopped() const { return false; }
};

struct SaveOptions {
    bool Verify = true;        // confirm after the restart ("Option" VerifyAfterSave)
    // Send the restart after the mode word. Without it the board keeps running with
    // its old mode word until it is restarted some other way, so nothing is confirmed.
    bool Restart = true;
    int VerifyWaitMs = 15000;  // how long the board may take to answer again (VerifyWaitTime)
    // Before the first poll: a board that acknowledged the restart may still answer a
    // moment with its old firmware state before it goes down.
    int SettleMs = 500;
    // One mode-word read at most this often, waiting this long. How soon a restarted
    // board is found again, nothing more: answers are decoded as they arrive, and the
    // board takes one request at a time whenever it comes.
    int PollMs = 150;
    int AnswerMs = BoardAckTimeoutMs;  // the mode word's and the restart's acknowledgement
};

enum class SaveOutcome {
    NotRead,        // a group it would write was not read from the board; nothing was sent
    Invalid,        // a station text failed its check; nothing was sent
    Failed,         // a write failed; no mode write after it, no restart
    Cancelled,      // the window closed during the save
    // The user stopped waiting for the restarted board: every write and the restart were
    // acknowledged, but whether the board came up with them is not known.
    WaitStopped,
    RestartFailed,  // everything written, but the restart was refused, unanswered or cut
                    // off: the board runs on with its old mode word (unless it restarted
                    // and lost the answer); nothing confirmed
    Saved,          // everything written and the restart acknowledged (or switched off);
                    // not confirmed (confirmation off, or no restart)
    Confirmed,      // the board came back and holds what was written
    OtherBoard,     // another board (another station MAC) answered after the restart
    // The board that answered after the restart holds what was written, but whether it
    // is the board that was written is not known: its station MAC could not be read
    // before the save or after the restart.
    BoardUnknown,
    Differs,        // the board came back with other values
    NotBack,        // the board did not answer within the wait
    ReadStopped,    // the board came back but a query of the read failed
};

// One write of the save, in the order the save sends them. The station is two: the
// board may acknowledge the SSID and then refuse the password.
enum class SaveStep { Uart, TcpIp, BtTarget, Ssid, Password, ModeWord };

// What a save did to the board, whatever its outcome. Every planned step is in one of
// the three lists.
struct SaveReport {
    QList<SaveStep> Written;     // acknowledged by the board
    // Sent, but no answer came (or the link went before it did): the board may hold
    // the new value or the old one.
    QList<SaveStep> Unknown;
    QList<SaveStep> NotWritten;  // refused by the board, or never sent
    enum class Restart { NotSent, NotAcknowledged, Acknowledged };
    Restart RestartState = Restart::NotSent;
    // Wanted groups (SavePanelValues::Wanted) this save does not write at all: the
    // board keeps its own values there, whatever the outcome.
    ConfigGroups LeftAsTheyWere;
};

// "UART", "TCP/IP", "Bluetooth target", "SSID", "password", "mode word"; an SSID
// and its password side by side are one "SSID/password".
QStringList SaveStepNames(const QList<SaveStep>& steps);
// The groups of the configuration the steps write (an SSID or a password alone is the
// station's group).
ConfigGroups SaveStepGroups(const QList<SaveStep>& steps);
// The one text of a save's report, for the log, the box, stderr and the JSON:
// "written: UART, SSID/password; not written: TCP/IP, mode word; the board was not
// restarted", "written: TCP/IP, mode word; restart not acknowledged",
// "written: nothing; may have been written: TCP/IP; not written: mode word; ...";
// a restore that left groups of its file as they were ends with "; left as they were:
// UART, SSID/password". Group and step names stay as the file format writes them.
QString SaveReportText(const SaveReport& report);
// The same for the window's log and boxes, in its language: "書き込んだ設定: UART、動作モード。
// ボードを再起動しました".
QString SaveReportWindowText(const SaveReport& report);
// Group names as the window writes them: "動作モード、UART、SSID/パスワード".
QString ConfigGroupWindowNames(ConfigGroups groups);
// The always-visible line after a read that did not give every group, in the window's
// words: "NG: ボードから読み出せなかった設定: TCP/IP、BlueTooth 接続先".
QString NotReadWindowLine(ConfigGroups notRead);

// Whether the board that answers after a restart is the one that was restarted, by
// their station MACs: read before the restart (before the save's first write) and
// once the board answered again. Without either MAC nothing can be told.
enum class SameBoard { Same, Other, Unknown };
SameBoard CompareBoards(const std::optional<StationMac>& before, const std::optional<StationMac>& after);

struct SaveResult {
    SaveOutcome Outcome = SaveOutcome::Invalid;
    SaveReport Report;
    QList<FieldDifference> Differences;  // what the confirmation found (Differs)
    QString Error;                       // the text of the failure box, if one was shown
    // The board written: its station MAC as read before the first write (nothing when
    // the read failed, or the save sent nothing).
    std::optional<StationMac> WrittenBoard;
    // The board that answered after the restart, as far as the save read it.
    std::optional<StationMac> AnsweringBoard;
};

// After an acknowledged restart: waits options.SettleMs, then reads the mode word at
// most every options.PollMs (a harmless read; the connection probe would write it)
// until the board answers or options.VerifyWaitMs are over. The view shows the
// deadline, and the wait ends early when the window closes or the user stops it. The
// word, or nothing.
std::optional<ModeWordBits> PollRestartedBoard(BoardQueries& queries, SaveView& view, const SaveOptions& options);

// The whole save. config holds the board-side copies: they take the plan's values
// before the first frame leaves (and keep them, whatever the outcome), and the
// confirmation's read afterwards; when another board answered after the restart, no
// group of them is the board's (config.Read is empty). A save that stopped part-way,
// or whose restart was not acknowledged, writes "NG: " and its report and shows the
// failure box with it (and a line that names the groups that may have been written).
// An acknowledged restart is said in the log; a confirmation that failed writes its
// lines and shows them in a box as well.
SaveResult RunConfigSave(BoardWrites& writes, BoardQueries& queries, BoardConfig& config,
                         const SavePanelValues& panel, SaveView& view, const SaveOptions& options = {});
