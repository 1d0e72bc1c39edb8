#pragma once
// The link object: the one connection to the interface board. It owns the serial
// port (CommX1) and the two TCP sockets (ClientSocket1, ServerSocket1), of which the
// transport kind selects one; it sends frames, keeps every received byte in a ring,
// cuts frames out of the ring on each timer tick, hands good frames to the decoder
// and lets command handlers wait for the answer.
//
// Everything runs on the user-interface thread. Waits run a nested event loop, so
// timer ticks, receive events and user input are handled while a command waits.
// One exchange at a time: while a wait runs, a second SendFrame is refused (and said
// so in the log) instead of stealing the first command's answer; busyChanged lets
// the window disable its command menus for that time.
#include "settings/settingsfile.h"
#include "decode/answermatch.h"
#include "decode/responsedecoder.h"
#include "link/frameassembler.h"
#include "link/tcpconnect.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <functional>

class LogMemo;
class QTcpServer;
class QTcpSocket;
class QTimer;

enum TransportKindValue { TransportSerial = 0, TransportNone = 1, TransportTcp = 2 };

// The serial port's modem control lines the reset pulse drives.
enum class ControlLine { Rts, Dtr };

// What the main window hands over when it creates the link.
struct LinkConfig {
    int TransportKind = TransportSerial;
    QString PortName = QStringLiteral("COM1");  // serial device name or path
    int ComSpeed = 0;                           // speed code of the "Option" section
    int Parity = 0;                             // parity code of the "Option" section
    int ListenPort = 3335;
    QString ListenAddress;  // the server's address to listen on; empty: every interface
    int ServerMode = 1;
    int RemotePort = 10777;
    QString RemoteAddress = QStringLiteral("192.168.1.100");
    QString IniPath;  // "ComDebug" is read from here; empty: defaults
};

// Speed code of the "Option" section → baud (table in settings/serialcodes.h).
int BaudFromSpeedCode(int code);
// Parity code of the "Option" section → parity (table in settings/serialcodes.h).
QSerialPort::Parity ParityFromCode(int code);

class TTComXDlg : public QObject {
    Q_OBJECT
public:
    static constexpr int RingSize = 16384;
    static constexpr uint32_t LinkStateWaitMs = 12000;
    static constexpr uint32_t AckWaitMs = 2000;  // WaitAck's time-out unless set otherwise
    static constexpr int ClientRetryDelayMs = 250;  // never reconnect in a tight loop

    // Reads "ComDebug", applies the serial settings, then opens the transport (for
    // TCP this waits up to 12 s for the connection).
    TTComXDlg(const LinkConfig& config, LogMemo* memo, QObject* parent = nullptr);
    ~TTComXDlg() override;

    // --- transport -----------------------------------------------------------
    void OpenLink();
    void ReopenLink(const QString& portName);
    bool WaitLinkState(int state);
    bool IsLinkOpen() const;
    // Result: bytes written; 1 when the serial port is closed (nothing sent); 0 for
    // kind none, a closed TCP link, a socket error or a refused (busy) send.
    // expected: the ACK that answers this request (the echo of its leading bytes and
    // the LEN its reply can have; the default takes any ACK, for raw frames).
    // secret: a password travels in the request or in its answer (see RxRedacted).
    int SendFrame(const QByteArray& frame, const AnswerMatch& expected = {}, bool secret = false);
    // Pulses the board's reset through the serial control lines: RTS on, DTR on,
    // DTR off, 100 ms (blocking), DTR on. Only with an open serial port; over TCP or
    // with the port closed nothing happens. A port that refuses the lines (pseudo-
    // terminals, some adapters) gets one "NG" line in the log per pulse. True when
    // every line change was accepted.
    bool PulseResetLines();
    // Sets one control line of the open serial port; false when the device refused.
    // Replaceable so a test can watch the pulse on a port that has no control lines.
    std::function<bool(ControlLine line, bool on)> SetControlLine;
    // The serial port's name as the window gave it (a device name or path).
    QString PortName() const;
    int BaudRate() const;

    // --- receive ---------------------------------------------------------------
    // Stores received bytes in the ring (the path every receive event takes).
    void StoreReceived(const char* data, int count);
    // Cuts complete frames out of the ring and decodes them; run every 50 ms.
    void AssembleFrames();
    // The main window's timer rule: TCP kind always assembles, serial only while open.
    void TimerTick();
    int UnreadBytes() const { return (RxWriteIndex - RxReadIndex + RingSize) % RingSize; }

    // --- waits -----------------------------------------------------------------
    // Both wait for the answer to the last request sent: an ACK that request accepts
    // (AnswerMatch), or a NACK (which has no echo). Every other frame is decoded and
    // logged as always but does not end a wait: tag reports and the other report
    // kinds come whenever the reader sees a tag, and an ACK of another request (the
    // late answer to an earlier one) is ignored with one link-log line.
    // WaitAck: an ACK or a NACK within AckWaitTime(); true for the ACK.
    bool WaitAck();
    // WaitResponse: a frame of `code` within ms (every caller waits for code 2, an
    // accepted ACK; a NACK then only runs into the time-out).
    bool WaitResponse(int code, int ms);
    void SetAckWaitMs(uint32_t ms) { m_ackWaitMs = ms; }
    uint32_t AckWaitTime() const { return m_ackWaitMs; }
    bool IsBusy() const { return m_waitDepth > 0; }
    // Ends every running wait with false (used when the window closes mid-wait).
    void AbortWaits();

    // --- decoder state ---------------------------------------------------------
    int ResponseCode() const { return m_decoder.ResponseCode; }
    uint8_t LastRwCommand() const { return m_decoder.LastRwCommand; }
    // The last ACK, NACK, 'G' or 'b' frame (DecoderState::BufferSize bytes readable).
    const uint8_t* Response() const { return m_decoder.Response; }
    uint8_t R(int n) const { return (n >= 0 && n < DecoderState::BufferSize) ? m_decoder.Response[n] : 0; }

    // --- reader/writer requests --------------------------------------------------
    void RequestRomVersion();
    void RequestModelName();
    bool ReadOperationMode(uint8_t& m1, uint8_t& m2, uint8_t& m3);
    void SendBuzzer(uint8_t b0, uint8_t b1);

    // --- log and timing ----------------------------------------------------------
    void LinkLog(const QString& text);
    void TickStart();
    bool TickElapsed(uint32_t ms) const;
    // While true, "RX:" lines and the "SUM EEROR: " box show only byte counts and
    // frameReceived says secret. A request sent with secret switches it on; it stays
    // on until an ACK is accepted as the answer to a request: the secret request's
    // own answer or, when its wait gave up, the answer to a later request. The board
    // answers in order, so once a later answer is in, the secret one will not come
    // any more; until then a late secret answer is never shown in the clear.
    bool RxRedacted() const { return m_rxRedacted; }

    // --- switches and line settings ----------------------------------------------
    // The trace switches: txInfo (fDispTxInfo) shows the "TX:" lines and the link's
    // own log lines, recInfo (fDispRecInfo) the "RX:" lines and the decoded answers.
    // Both start from the "ComDebug" section.
    void SetTraces(int txInfo, int recInfo)
    {
        fDispTxInfo = txInfo;
        fDispRecInfo = recInfo;
    }
    void SetTxTrace(int on) { fDispTxInfo = on; }
    int TxTrace() const { return fDispTxInfo; }
    int RecTrace() const { return fDispRecInfo; }
    // The ADR byte of every frame we send ("ComDebug" IDNo, low 8 bits).
    uint8_t IdNo() const { return IDNo; }
    // Addresses another board ID than the settings file's (the command line's --id).
    void SetIdNo(uint8_t id) { IDNo = id; }
    int Transport() const { return TransportKind; }
    // Changes speed and parity of the serial port in place (open or not).
    void SetLineSettings(int baud, QSerialPort::Parity parity);

signals:
    void busyChanged(bool busy);
    void linkStateChanged(bool open);
    // A frame was decoded (the waits wake on it).
    void frameDecoded();
    // AbortWaits was called (wakes the running waits).
    void waitsAborted();
    // Every frame written to the transport and every whole frame the assembler cut out
    // of the received bytes (a capture file listens here). secret: the request carries
    // a password or the bytes arrived while RxRedacted, so a listener must not keep them.
    void frameSent(const QByteArray& frame, bool secret);
    void frameReceived(const QByteArray& frame, bool secret);

private:
    friend class LinkTestAccess;  // tests/support/linktestaccess.h

    // The components (exactly one is used, chosen by TransportKind).
    QSerialPort* CommX1 = nullptr;
    QTcpSocket* ClientSocket1 = nullptr;
    QTcpServer* ServerSocket1 = nullptr;

    uint8_t RxRing[RingSize] = {};
    int RxWriteIndex = 0;
    int RxReadIndex = 0;
    FrameAssembler Assembler;

    int TransportKind = TransportSerial;
    int ListenPort = 0;
    QString ListenAddress;
    int LinkOpen = 0;
    int ServerMode = 0;
    int RemotePort = 0;
    QString RemoteAddress;
    uint8_t IDNo = 0;
    int fDispRecInfo = 0;
    int fDispTxInfo = 0;

    void ApplySerialSettings(const LinkConfig& config);
    void CloseTransport();
    void OpenTransport();
    void ResetReceiveSide();
    void SetLinkOpen(bool open);
    void CommX1RxChar();
    void CommX1Error(QSerialPort::SerialPortError error);
    void DecodeFrame();
    void ReportSumError(QString& boxText, bool redacted);
    void ShowSumErrorBox(const QString& text);
    // A request is about to go out: forget the last one's answer and remember what
    // answers this one.
    void BeginExchange(const AnswerMatch& expected, bool secret);
    // An ACK was decoded: keep it when it answers the request, else say it was ignored.
    void JudgeAck();
    void DiscardUnassembled();
    // The answer a wait ends with: the accepted ACK or the first NACK decoded since
    // SendFrame goes back into Response (a later frame of the same tick may have
    // replaced it).
    bool TakeAnswer(int code);
    bool Decoded(int code) const { return (m_codesSinceSend & (1u << code)) != 0; }
    bool AnswerIn() const { return !m_answerAck.isEmpty() || !m_firstNack.isEmpty(); }
    bool Pump(const std::function<bool()>& done, uint32_t ms);
    int SendRaw(const QByteArray& frame);
    void SendRwRequest(const QString& title, const QByteArray& frame, const AnswerMatch& expected, bool marksControl);

    // TCP transports
    void SetupTcp();
    // False when the server cannot listen (said in a box): nobody can connect then.
    bool OpenTcp();
    void ReportListenFailure(const QString& why);
    void CloseTcp();
    void StartClientAttempt();
    void ClientAttemptConnected(qintptr descriptor);
    void ClientConnected();
    void ClientDisconnected();
    void ClientError();
    void ClientRead();
    void ServerNewConnection();
    void RefusePeer(QTcpSocket* peer);
    void ServerClientDisconnected(QTcpSocket* peer);
    void ServerClientRead(QTcpSocket* peer);
    void StoreFromSocket(QTcpSocket* socket, int limit);
    // The always-visible lines when the board's TCP link is lost and when it is back.
    void TcpLinkLost(const QString& detail);
    void TcpLinkBack();
    QString TcpEndpoint() const;

    LogMemo* m_memo = nullptr;
    QString m_iniPath;
    QString m_portName;  // as configured (QSerialPort shortens /dev/ paths)
    ComDebugSection m_comDebug;
    DecoderState m_decoder;
    QList<QTcpSocket*> m_serverPeers;  // the server's one peer (a second is refused)
    QTimer* m_clientRetry = nullptr;
    TcpConnectAttempt m_clientAttempt;
    bool m_tcpActive = false;
    bool m_tcpLost = false;  // lost while active, not back yet
    int m_waitDepth = 0;
    int m_abortGeneration = 0;
    bool m_rxRedacted = false;
    bool m_secretRequest = false;  // the request in flight carries a password
    uint32_t m_ackWaitMs = AckWaitMs;
    // What answers the request in flight; every response code decoded since it was
    // sent (bit per code), the first ACK it accepted and the first NACK.
    AnswerMatch m_expected;
    uint32_t m_codesSinceSend = 0;
    QByteArray m_answerAck;
    QByteArray m_firstNack;
    bool m_sumBoxOpen = false;
    int m_sumErrorsWhileOpen = 0;
    bool m_overrunReported = false;
    bool m_serialFailed = false;
};
