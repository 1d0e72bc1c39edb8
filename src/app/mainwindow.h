#pragma once
// The main window: log memo, status bar, the 50 ms assembler timer, the interface
// panels and the menus through which every board command starts. It owns the
// options read from the settings file and the board session (the link, from the
// first show until closing, and the board-side copies of the settings).
#include "app/startoptions.h"
#include "board/boardsession.h"
#include "board/configjson.h"
#include "app/boardconnector.h"
#include "connect/connectionstatus.h"
#include "settings/settingsfile.h"
#include "link/logmemo.h"

#include <QDateTime>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}
namespace panel {
struct PageSelection;
}
class PlainTextMemo;
class StartupView;
class QDialog;
class QLabel;
class ReconnectWatch;
class QMenu;
class QTimer;
class AboutDialog;
class LedTestDialog;
class PortDialog;
class TagView;
class PanelEdits;

class MainWindow : public QMainWindow, private ConnectHost {
    Q_OBJECT
public:
    explicit MainWindow(const StartOptions& options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

private:
    // The tests reach the state and seams below through tests/support/windowtestaccess.h.
    friend class WindowTestAccess;

    Ui::MainWindow* ui;

    // --- the tool's options (section "Option") and run state -----------------------
    QString m_iniPath;
    OptionSection m_option;
    StartOptions m_start;
    AppLog m_log;  // WriteLog / WriteLogAlways; its DebugDisplay is the debug switch
    int m_settingsLoaded = 0;

    // The board operations run in the session; it owns the link from the connection
    // until the window closes.
    BoardSession m_session{m_log};

    // --- board-side copies, as last read from the board (the session's) ----------
    BoardConfig& m_board = m_session.Config();
    QTimer* m_tickTimer = nullptr;
    AboutDialog* m_aboutBox = nullptr;
    QMenu* m_memoMenu = nullptr;
    QAction* m_reloadAction = nullptr;
    // Replaces the modal run of the LED dialog (tests); returns the dialog result.
    std::function<int(LedTestDialog&)> m_runLedDialog;
    // Replaces the modal run of the editors' dialogs (tests fill, accept or cancel
    // them); returns the dialog result.
    std::function<int(QDialog&)> m_runEditorDialog;
    // Replaces the modal run of the port dialog (tests; --connect confirms at once).
    // Returns the dialog result (QDialog::Accepted / Rejected).
    std::function<int(PortDialog&)> m_runPortDialog;
    // The ports the dialog lists (tests replace the system's list).
    PortList::Source m_portSource = PortList::SystemPorts;
    // Runs the open (save == false) or save dialog; returns the chosen file name.
    std::function<QString(bool save)> m_runFileDialog;
    // Replaces the modal run of the choice before a backup is written (tests tick
    // "パスワードを含める" or not); returns the dialog result.
    std::function<int(QDialog&)> m_runBackupDialog;
    // Replaces the modal run of the question before a file is loaded (tests read it and
    // tick "ファイルのすべての設定を書き込む" or not); returns the dialog result.
    std::function<int(QDialog&)> m_runLoadDialog;
    // Asks where "ログを保存..." writes the log; empty: cancelled. Tests give a path.
    std::function<QString()> m_askLogFile;
    // Cleared by tests that show the window without a board.
    bool m_connectOnFirstShow = true;
    // The detection in progress during the first show (nullptr otherwise).
    BoardConnector* m_connector = nullptr;
    // The "タグ" dock's view of the tags the reader reports.
    TagView* m_tagPanel = nullptr;
    // The dock was opened by the first tag, or shown or hidden by the user: later
    // tags leave it as it is.
    bool m_tagDockChosen = false;

public:
    AppLog& log() { return m_log; }
    void WriteLog(const QString& text, LogForce force) { m_log.WriteLog(text, force); }
    void WriteLogAlways(const QString& text) { m_log.WriteLogAlways(text); }
    LogMemo* Memo() const;

    // --- interface selection panel ------------------------------------------------
    // The panels follow their controls: the user's choices and the reads that fill
    // them run these alike.
    void InterfaceChosen();      // the selector's item: its pages and TCP fields
    void UpdateTcpFields();
    void EnableBtTargetEdits();  // the target address edits, with "master mode" only
    void EnableFirstSpeed();     // "First Speed" is usable only with "Auto"

    // --- board queries and start-up read (mainwindow_board.cpp) ---
    void StartupRead();
    void SetupBoardQueryMenus();
    // The start-up read's panel filler, for other reads of the configuration.
    std::unique_ptr<StartupView> MakeStartupView();
    // After a read with the identity: another board, or one the read could not
    // identify, is said in one line, and the save waits for what it needs.
    void NoteWhichBoard(const BoardReadResult& read);
    // Why "設定の保存" cannot run now (the board is not known to be the one the panels
    // show); empty when it can.
    QString SaveHeldReason() const;
    // The identity labels keep their values, greyed, while the link is lost.
    void ShowIdentityAsLastRead(bool lastRead);
    // --- end of board queries block ---

    // --- maintenance, system modes and hardware tests (mainwindow_service.cpp) ---
    void SetupServiceMenus();
    // --- end of maintenance block ---
    // --- parameter editors of the "ESP32" menu (mainwindow_editors.cpp) ---
    void SetupEditorMenus();
    // --- end of parameter editors block ---
    // --- backup and restore in files (mainwindow_backup.cpp) ---
    void SetupBackup();
    // "パスワードを含める" or not; nothing when cancelled.
    std::optional<bool> AskWithPassword();
    // The question before a file is loaded, with "ファイルのすべての設定を書き込む"
    // (offered when the interface's save would leave some of the file's values): whether
    // it was ticked; nothing when answered No.
    std::optional<bool> AskLoadFile(const QString& question, bool offerEveryGroup);
    // The save of the panels' values, on top of the file "開く" loaded when there is one.
    SaveResult SavePanels(SavePanelValues panel, SaveView& view);
    // A read of the board, or a save that wrote everything, ends the loaded file's part.
    void ForgetLoadedFile();
    // --- end of backup and restore block ---

    // --- connection ----------------------------------------------------------------
    // The port dialog, the link and the probe; without choosePort the dialog is
    // confirmed as it opens (the same port or peer as before). With sayWhatWasTried a
    // board silent on the chosen port gets a log line before the boxes.
    ConnectResult ConnectBoard(bool choosePort = true, bool sayWhatWasTried = false);

    // --- the "タグ" dock (mainwindow_tags.cpp) ---
    void SetupTagView();
    void AttachTagView();

    // --- service switches (about box) ---------------------------------------------
    void SwitchDebugOn();
    void ShowServiceMenu();

signals:
    // The first show finished: connected and read, or failed (the window then closes).
    void startupFinished(bool connected);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // --- the menus' handlers ---------------------------------------------------------
    // Board queries (mainwindow_board.cpp).
    void ShowChipInfoItem();  // the eight ESP32 information items, by sender
    // Maintenance, system modes and hardware tests (mainwindow_service.cpp). The same
    // frames from the "設定" menu log quietly (debug lines, no result line), from the
    // "ESP32" menu always.
    void InitEepromQuietly();
    void InitBoardEeprom();
    void RestartQuietly();
    void RestartBoard();
    void SwitchSystemModeItem();  // the seven system-mode items, by sender
    void PulseBoardReset();       // the reset line, from both menus
    void RunLedTest();
    void RunSwitchTest();
    void RunBuzzerTest();
    void RunClockTest();
    void InitLcd();
    void PrintOnLcd();
    void CalibrateTouch();
    // "ボードから再読込" in the "ファイル" menu: the start-up read again, without the
    // connection probe, then the panels refreshed.
    void ReloadBoard();
    // The parameter editors of the "ESP32" menu (mainwindow_editors.cpp).
    void EditUart();
    void EditStation();
    void EditBtTarget();
    void EditTcpIp();
    void EditModeWord();
    void EditProgParam();
    void SwitchThroughModeItem();  // "ON" and "OFF", by sender
    // "設定の保存", from the toolbar and the menu (mainwindow_save.cpp).
    void SaveConfiguration();
    void ShowApModePage();  // the AP or the station page, by "AP mode"

    void FirstShow();
    bool SaveOptionsOnClose();
    void CloseBoardAndDialogs();
    void TickLink();
    void ClearLog();
    // "ログを保存...": the memo's lines into a UTF-8 text file chosen by m_askLogFile.
    void SaveLogAs();
    // Writes the memo's lines, one per line, UTF-8; false (with the reason) on failure.
    bool SaveLogTo(const QString& path, QString* error = nullptr);
    void AskReaderMode();
    void OpenConfigFile();
    void BackupToFile();
    void ExitProgram();
    void ShowAboutBox();

    void SetupLook();
    void SetupActions();
    void SetupPanel();
    void HideTabHeaders();
    void SetBusy(bool busy);
    // No start-up read, save or other command's wait under way and no close pending:
    // the copies are not half-way through being refreshed.
    bool CommandFree() const;
    void LinkBusyChanged(bool busy);
    // The window listens to the session's link once, whichever link it holds.
    void WireSession();
    void ApplyPages(const panel::PageSelection& s);
    void SetupSave();

    // --- the connection as shown (mainwindow_connection.cpp) ---
    void SetupConnectionStatus();
    void LinkStateChanged(LinkState state);
    // The status field, the title, the panels' mark and the commands for this state.
    void ShowConnection(ConnectionState state);
    // The status field and the title for the link of `link` in this state.
    void ShowPlace(const LinkConfig& link, ConnectionState state);
    bool LinkLost() const;
    // What a read of the board that just ended leaves: connected, or lost when the
    // link went during the read.
    ConnectionState StateAfterRead() const;
    // Over TCP the link may come back while a save runs: read the board once it ended.
    void ReadAgainIfBackDuringSave();
    // "再接続" (the same port or peer, no dialog) and "ポートの変更..." (the port dialog):
    // the start-up's connection and read again; a failure leaves the window open, lost.
    void ConnectAgain(bool choosePort);
    // Over TCP: the transport has the board back by itself; read it again.
    void ReadAgain();
    bool CanConnectNow() const;
    // The serial device as listed when the board answered on it, for the watch.
    void RememberDevice();
    // With AutoReconnect: reconnect once the serial device is back.
    void WatchForTheBoard(bool waitForItToLeave);

    // ConnectHost
    QWidget* HostWindow() override { return this; }
    void SetTimerEnabled(bool on) override;
    void SetStatusText(const QString& text) override;

    std::unique_ptr<PlainTextMemo> m_memo;
    bool m_shown = false;
    bool m_inStartup = false;
    bool m_closePending = false;
    bool m_closed = false;
    bool m_inSave = false;  // the save (with its confirmation) is running
    // The save is writing or restarting the board: a close waits until the board
    // acknowledged every write and the restart, and only then ends the save.
    bool m_saveWriting = false;
    // The panels' fields that hold values the board does not (a close asks first).
    PanelEdits* m_panelEdits = nullptr;
    // Asks whether edits the board never got may go; true when there are none.
    bool MayDiscardPanelEdits();
    QLabel* m_connectionField = nullptr;  // the status bar's permanent field
    QLabel* m_lastReadNote = nullptr;     // across the window's top while the link is lost
    ConnectionState m_connection = ConnectionState::Connecting;
    QString m_boardId;  // "5634": what the last read of the identity gave
    // Another board answered and its configuration was not read in full yet.
    bool m_otherBoardNotWhole = false;
    // A board was known, and the last read did not get the station MAC: the board
    // that answers may be another one.
    bool m_boardUnconfirmed = false;
    QAction* m_reconnectAction = nullptr;
    QAction* m_changePortAction = nullptr;
    ReconnectWatch* m_watch = nullptr;
    PortEntry m_device;  // the serial device the board answered on
    // The file "開く" loaded into the panels: the next save takes the bits no control
    // owns from it, until a read of the board replaces what the panels show.
    std::optional<ConfigFile> m_loadedFile;
    QString m_loadedFilePath;  // the file m_loadedFile came from
    bool m_loadedEveryGroup = false;  // the save writes every group of m_loadedFile
};
