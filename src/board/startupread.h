#pragma once
// The read of the board's identity and whole configuration when the main window
// first shows, after the board answered the connection probe. The order is fixed:
// identity and addresses first (their failures never stop the read), then the
// mode word (silence ends the read: without it the tool does not know
// which interface the board serves), then the parameter chain, which stops at its
// first failed query so that the panels never mix fresh and stale values.
//
// The window implements StartupView; each answer is shown as soon as it is read.
#include "board/boardcommands.h"
#include "board/boardconfig.h"

#include <QString>

class BoardQueries;
struct BoardIdentity;

class StartupView {
public:
    virtual ~StartupView() = default;
    // The identity items: each empty after a failure.
    virtual void ShowRomVersion(const QString& caption) = 0;  // ST_ROM
    virtual void ShowModelName(const QString& caption) = 0;   // ST_Model
    virtual void ShowStationMac(const QString& line, const QString& id) = 0;  // ST_Text1, ST_ID
    // ST_AP_MAC (item 1), ST_Text2 (item 2), ST_Text3 (item 3).
    virtual void ShowMacKind(int item, const QString& line) = 0;
    // Sets the interface selector's item without running its change handler.
    virtual void SelectInterface(int selectorIndex) = 0;
    // The panels follow the selector's item as if the user had chosen it.
    virtual void ApplyInterfaceChoice() = 0;
    virtual void ShowUartParam(const UartParam& param) = 0;
    virtual void ShowStation(const QString& ssid, const QString& password) = 0;
    virtual void ShowTcpIpParam(const TcpIpParam& record) = 0;
    virtual void ShowWifiAp(const WiFi_AP& record) = 0;
    virtual void ShowBtTargetMac(const BtTargetMac& mac) = 0;
    // True when the window is closing: the read sends nothing more.
    virtual bool Cancelled() const { return false; }
};

// A view that shows nothing: reads without a window (the command line, tests) take
// the read's results as values.
class NoPanels : public StartupView {
public:
    void ShowRomVersion(const QString&) override {}
    void ShowModelName(const QString&) override {}
    void ShowStationMac(const QString&, const QString&) override {}
    void ShowMacKind(int, const QString&) override {}
    void SelectInterface(int) override {}
    void ApplyInterfaceChoice() override {}
    void ShowUartParam(const UartParam&) override {}
    void ShowStation(const QString&, const QString&) override {}
    void ShowTcpIpParam(const TcpIpParam&) override {}
    void ShowWifiAp(const WiFi_AP&) override {}
    void ShowBtTargetMac(const BtTargetMac&) override {}
};

enum class StartupOutcome {
    NoModeWord,    // the mode word was not answered; no parameter query was sent
    ChainStopped,  // a parameter query failed; later ones were not sent
    Complete,
    Cancelled,     // the window closed during the read
};

// Runs the read. Setting SettingsLoaded and updating the panel afterwards is the
// window's part, in every case.
// The read writes what it gets into config; groups the read did not reach keep their
// previous values. config.Read names the groups this read gave in full (Complete
// means the chain ran to its end: a TCP/IP reply of another length does not stop it,
// so Read is what tells whether every group was read).
// identity, when given, takes the identity's answers as values. answerMs is how long
// the version, model and mode-word reads wait for their answers.
StartupOutcome RunStartupRead(BoardQueries& queries, BoardConfig& config, StartupView& view,
                              BoardIdentity* identity = nullptr, int answerMs = BoardAckTimeoutMs);

// The configuration part of the read alone (mode word, selector, parameter chain,
// selector once more), without the identity: the save's confirmation reads the board
// again with it after the restart. A failed mode-word read leaves config.ModeWord.
StartupOutcome RunConfigurationRead(BoardQueries& queries, BoardConfig& config, StartupView& view,
                                    int answerMs = BoardAckTimeoutMs);
