#pragma once
// The board's write operations: each one frame (SET_MODE_CMD, SET_PARAM_CMD,
// RESTART_CMD ...) through BoardExchange, with the log lines the operation owes the
// user. The configuration save, the parameter dialogs, the maintenance menu and the
// connection probe all write through here.
//
// The board acknowledges a write with an ACK of LEN 1 echoing the sub-command; a
// refusal is a NACK. SET_PARAM writes take effect at once in the board's EEPROM,
// the mode word only when the board restarts.
#include "board/boardexchange.h"
#include "board/records.h"

#include <QByteArray>

class AppLog;
class BoardLink;

// Longest station texts the board keeps (the ESP32's WiFi limits), in code-page bytes.
inline constexpr int MaxSsidBytes = 32;
inline constexpr int MaxPasswordBytes = 64;

class BoardWrites {
public:
    BoardWrites(BoardLink* link, AppLog& log) : m_exchange(link, log) {}

    BoardExchange& Exchange() { return m_exchange; }

    // Writes the mode word and waits up to timeoutMs for the ACK; "OK"
    // (debug only) on success, nothing on failure. The board probe at connection
    // uses it with the word 0. The board answers a refusal with a NACK, which this
    // wait does not accept, so a refusal shows only after the whole timeout.
    bool WriteModeWord(ModeWordBits word, int timeoutMs);
    // The same frame for the mode-word editor of the service menu: any answer within
    // 2000 ms (WaitAck), "OK" with force on the ACK, nothing of its own on failure.
    bool WriteModeWord(ModeWordBits word, LogForce force);
    // The probe's write without waiting: the same frame, trace and "OK" (debug only,
    // written when the reply says Answer); nullptr without a link.
    LinkReply* StartModeWordWrite(ModeWordBits word, int timeoutMs);

    // Tells the board to restart ("RESTART_CMD: " before the hex trace, both debug
    // only) and waits up to timeoutMs for its ACK. No result line: callers that owe
    // the user one write it.
    bool SendRestart(int timeoutMs);

    // The two UART bytes (PARAM_UART); "OK" or "NG" with force.
    bool SetUartParam(const UartParam& param, LogForce force = LogForce::Debug);

    // The station SSID (PARAM_SSID), then, only if that was acknowledged, "OK" and the
    // password (PARAM_PASSWORD) with "OK" or "NG". Both are code-page bytes without
    // length byte or terminator; an empty text is a frame with LEN 2. The password
    // frame is never hex-traced and the RX trace stays redacted while it is out.
    // Texts over MaxSsidBytes / MaxPasswordBytes are refused before either frame
    // leaves ("NG"), so the board never keeps a new SSID with its old password. When
    // the SSID was acknowledged but the password not, the board holds exactly that:
    // *ssidWritten says so.
    bool SetWiFiSSIDPass(const QByteArray& ssid, const QByteArray& password, LogForce force = LogForce::Debug,
                         bool* ssidWritten = nullptr);
    // The station editor of the service menu: both frames always leave, each writes
    // "OK" on its ACK and nothing on a refusal, so a refused SSID does not keep the
    // password from being written. The texts' limits are checked by the caller
    // before (a box, nothing sent). True when both were acknowledged.
    bool SetWiFiSSIDPassEach(const QByteArray& ssid, const QByteArray& password, LogForce force);

    // The 25-byte TCP/IP block (PARAM_TCPIP); TextA and TextB do not travel.
    bool SetTCPIPParam(const TcpIpParam& record, LogForce force = LogForce::Debug);

    // The Bluetooth connection target (PARAM_BT_MAC); "OK" or "NG" with the caller's force.
    bool SetBTMacAddr(const BtTargetMac& mac, LogForce force);

    // The program parameter (PARAM_PROG, low byte first); "OK" or "NG" with force.
    bool SetProgParam(uint16_t value, LogForce force);
    // The command-through switch (PARAM_THROUGH: 1 on, 0 off); "OK" or "NG" with force.
    bool SetThroughMode(bool on, LogForce force);

private:
    bool SetParam(uint8_t item, const QByteArray& value, LogForce force,
                  BoardRequest::Secret secret = BoardRequest::Secret::None);
    void ResultLine(bool ok, LogForce force);
    bool RunModeWordWrite(const BoardRequest& request);

    BoardExchange m_exchange;
};
