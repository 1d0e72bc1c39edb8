#pragma once
// The link object: the one connection to the interface board. It owns exactly one
// transport (serial port, TCP client or server, or an in-memory end for tests); it
// sends frames, keeps every received byte in a ring, cuts frames out of the ring as
// they arrive (and on each timer tick, the safety net), hands good frames to the
// decoder and lets command handlers wait for the answer: a wait ends as soon as its
// answer is decoded.
//
// Everything runs on the user-interface thread. A request (Request) returns a reply
// that finishes from the event loop; the older synchronous waits (WaitAck,
// WaitResponse) still run a nested event loop, so timer ticks, receive events and
// user input are handled while a command waits. Both keep the same books of what was
// sent and which answers are still owed, so one late-answer rule holds for both.
// One exchange at a time: while a wait runs or a request is queued or on the wire, a
// synchronous SendFrame is refused (and said so in the log) instead of stealing the
// other command's answer; queued requests go out one after another once the link is
// free. busyChanged lets the window disable its command menus for that time.
//
// The link shows no box and reads no settings file: it reports errors as
// errorOccurred and its state as stateChanged; the window turns them into boxes
// (connect/linkboxes.h), the command line into its messages.
#include "decode/answermatch.h"
#include "decode/responsedecoder.h"
#include "frame/frameassembler.h"
#include "link/linkoptions.h"
#include "link/linkreply.h"
#include "link/transport.h"
#include "link/transportfactory.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <memory>

class LogMemo;
class QTimer;

class BoardLink : public QObject {
    Q_OBJECT
public:
    static constexpr int RingSize = 16384;
    static constexpr int ClientRetryDelayMs = LinkTimes{}.ClientRetryMs;  // never reconnect in a tight loop

    // Builds the configured transport and opens it (for TCP this waits up to
    // LinkTimes::LinkStateMs for the connection). Errors of that first opening are
    // emitted before the caller could listen: a caller that shows them creates the
    // transport itself and uses the constructor below.
    BoardLink(const LinkConfig& config, LogMemo* memo, QObject* parent = nullptr);
    // Takes the transport as it is; nothing is opened until OpenLink.
    BoardLink(std::unique_ptr<Transport> transport, const LinkOptions& options, LogMemo* memo,
              QObject* parent = nullptr);
    ~BoardLink() override;

    // --- transport -----------------------------------------------------------
    // Closes and opens the transport again; waits for a connection that comes up
    // through the event loop (TCP).
    void OpenLink();
    // OpenLink on another serial port (the scans); other transports just reopen.
    void ReopenLink(const QString& portName);
    bool WaitLinkState(int state);
    bool IsLinkOpen() const;
    LinkState State() const { return m_state; }
    // How the transport names its port or connection in messages.
    QString TransportName() const { return m_transport->Name(); }
    // Result: bytes written; 1 when the serial port is closed (nothing sent); 0 for
    // kind none, a closed TCP link, a socket error or a refused (busy) send.
    // expected: the ACK that answers this request (the echo of its leading bytes and
    // the LEN its reply can have; the default takes any ACK, for raw frames).
    // secret: a password travels in the request or in its answer (see RxRedacted).
    int SendFrame(const QByteArray& frame, const AnswerMatch& expected = {}, bool secret = false);
    // Queues a request; the reply finishes once with its answer or what kept it from
    // one (linkreply.h). Owned by the link, it deletes itself after finishing.
    LinkReply* Request(const LinkRequest& request);
    // Pulses the board's reset through the serial control lines: RTS on, DTR on,
    // DTR off, 100 ms on a timer, DTR on. Only with an open serial port; over TCP or
    // with the port closed nothing happens (the reply finishes LinkLost). A port that
    // refuses the lines (pseudo-terminals, some adapters) gets one "NG" line in the
    // log per pulse and the reply finishes Refused; Answer when every line change was
    // accepted. The link counts as busy until the pulse is over: nothing is sent
    // while the board is held in reset.
    LinkReply* PulseResetLines();
    static constexpr int ResetPulseMs = 100;
    // Sets one control line of the open serial port; false when the device refused.
    // Replaceable so a test can watch the pulse on a port that has no control lines.
    std::function<bool(ControlLine line, bool on)> SetControlLine;
    // The serial port's name as the window gave it (a device name or path); empty
    // for the other transports.
    QString PortName() const;
    // The serial port's speed; 0 for the other transports.
    int BaudRate() const;

    // --- receive ---------------------------------------------------------------
    // Stores received bytes in the ring (the path every receive event takes).
    void StoreReceived(const char* data, int count);
    // Cuts complete frames out of the ring and decodes them. Runs as bytes arrive from
    // the transport, and on every 50 ms tick as the safety net.
    void AssembleFrames();
    // The main window's timer rule: assembles unless the transport is closed and says
    // a closed transport needs no ticks (the serial port).
    void TimerTick();
    int UnreadBytes() const { return (RxWriteIndex - RxReadIndex + RingSize) % RingSize; }

    // --- waits -----------------------------------------------------------------
    // Both wait for the answer to the last request sent: an ACK that request accepts
    // (AnswerMatch), or a NACK (which has no echo). Every other frame is decoded and
    // logged as always but does not end a wait: tag reports and the other report
    // kinds come whenever the reader sees a tag, and an ACK of another request (the
    // late answer to an earlier one) is ignored with one link-log line.
    //
    // Late answers. The board answers one request at a time, in order. A request whose
    // answer had not come when the next one is sent still owes it, and neither LEN nor
    // echo can always tell its late answer from the next request's (a write's ACK may
    // be LEN 0; a poll repeats the same read). So before the next request goes out the
    // link waits up to LateAnswerMs for the owed answers: an answer (ACK or NACK) an
    // owed request could have had is taken as that late answer and answers nothing
    // else; when none comes the owed answers are given up, and a lost answer costs one
    // pause, not every later request. docs/protocol-replies.md says why.
    // WaitAck: an ACK or a NACK within AckWaitTime(); true for the ACK.
    bool WaitAck();
    // WaitResponse: a frame of `code` within ms (every caller waits for code 2, an
    // accepted ACK; a NACK then only runs into the time-out).
    bool WaitResponse(int code, int ms);
    // The answer time of LinkTimes (WaitAck, the operation-mode read).
    void SetAckWaitMs(uint32_t ms) { m_times.AnswerMs = ms; }
    uint32_t AckWaitTime() const { return m_times.AnswerMs; }
    bool IsBusy() const { return m_waitDepth > 0 || m_step != RequestStep::Idle || !m_queue.isEmpty() || m_pulse; }
    // The last request's wait ended on a NACK: the board refused it.
    bool AnswerWasNack() const { return !m_firstNack.isEmpty(); }
    // Answers still owed by earlier requests (see "Late answers" above).
    int AnswersOwed() const { return int(m_owed.size()); }
    // Ends every running wait with false and every queued request with Aborted (used
    // when the window closes mid-wait). A running reset pulse still ends with DTR on.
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
    // The transport's notices (a connection lost, back, refused) reach the memo through
    // form: the window shows them in its own language. Without one they go as sent.
    void SetNoticeForm(std::function<QString(const QString&)> form) { m_noticeForm = std::move(form); }
    // The trace switches: txInfo (m_txTrace) shows the "TX:" lines and the link's
    // own log lines, recInfo (m_rxTrace) the "RX:" lines and the decoded answers.
    // Both start from the "ComDebug" section.
    void SetTraces(int txInfo, int recInfo)
    {
        m_txTrace = txInfo;
        m_rxTrace = recInfo;
    }
    void SetTxTrace(int on) { m_txTrace = on; }
    int TxTrace() const { return m_txTrace; }
    int RecTrace() const { return m_rxTrace; }
    // The ADR byte of every frame we send ("ComDebug" IDNo, low 8 bits).
    uint8_t IdNo() const { return IDNo; }
    // Addresses another board ID than the settings file's (the command line's --id).
    void SetIdNo(uint8_t id) { IDNo = id; }
    const LinkTimes& Times() const { return m_times; }
    // Changes speed and parity of the serial port in place (open or not); nothing
    // for the other transports.
    void SetLineSettings(int baud, QSerialPort::Parity parity);

signals:
    void busyChanged(bool busy);
    void stateChanged(LinkState state);
    // The link went open or stopped being open (any other state).
    void linkStateChanged(bool open);
    // What went wrong, as data: the transport's errors, a frame with a bad sum
    // (text: its bytes; while one report is being handled, further bad frames are
    // counted and said in one log line after it) and a NACK without an error code
    // in WaitAck.
    void errorOccurred(LinkError error, const QString& text);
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

    std::unique_ptr<Transport> m_transport;

    uint8_t RxRing[RingSize] = {};
    int RxWriteIndex = 0;
    int RxReadIndex = 0;
    FrameAssembler Assembler;

    LinkState m_state = LinkState::Closed;
    uint8_t IDNo = 0;
    int m_rxTrace = 0;
    int m_txTrace = 0;
    LinkTimes m_times;

    void WireTransport();
    // Bytes from the transport: stored, and cut into frames at once.
    void BytesArrived(const QByteArray& bytes);
    // reportNow false: a bad frame is reported from the event loop, not from inside
    // the transport's receive event.
    void RunAssembler(bool reportNow);
    void CloseTransport();
    void OpenTransport();
    void ResetReceiveSide();
    void TransportStateChanged(LinkState state);
    void DecodeFrame();
    void ReportSumError(QString& sumText, bool redacted);
    void ReportBadFrame(const QString& text);
    void ReportPendingBadFrame();
    // A request is about to go out: forget the last one's answer and remember what
    // answers this one.
    void BeginExchange(const AnswerMatch& expected, bool secret);
    // An ACK was decoded: keep it when it answers the request, else say it was ignored.
    void JudgeAck();
    // An answer frame (ACK or NACK) was decoded while answers are owed: true when it is
    // taken as one of them (and so answers nothing else).
    bool TakeAsOwedAnswer(uint8_t cmd);
    // Before a send: the request in flight without its answer becomes owed, and owed
    // answers get their last chance to come. False when the waits were called off.
    bool SettleOwedAnswers();
    // The request in flight without its answer becomes owed.
    void OweInFlightAnswer();
    // The owed answers had their chance and did not come.
    void GiveUpOwedAnswers();
    void ForgetOwedAnswers();
    void UpdateRedaction();
    void DiscardUnassembled();
    // The answer a wait ends with: the accepted ACK or the first NACK decoded since
    // SendFrame goes back into Response (a later frame of the same tick may have
    // replaced it).
    bool TakeAnswer(int code);
    bool Decoded(int code) const { return (m_codesSinceSend & (1u << code)) != 0; }
    bool AnswerIn() const { return !m_answerAck.isEmpty() || !m_firstNack.isEmpty(); }
    bool Pump(const std::function<bool()>& done, uint32_t ms);
    // busyChanged when IsBusy changed since it was last said.
    void UpdateBusy();

    // The request queue: the front request settles owed answers (up to LateAnswerMs),
    // then goes on the wire and waits for its answer; every step ends on a decoded
    // frame, a link state change or the step timer.
    enum class RequestStep { Idle, Settling, Waiting };
    struct QueuedRequest {
        LinkRequest request;
        LinkReply* reply = nullptr;
    };
    void StartNextRequest();
    void SendFrontRequest();
    void AdvanceRequest();
    void RequestTimeUp();
    void FinishFront(LinkReply::Result result, const QByteArray& frame);
    void FailQueuedRequests(LinkReply::Result result);
    void ResetPulseStep();
    int SendRaw(const QByteArray& frame);
    void SendRwRequest(const QString& title, const QByteArray& frame, const AnswerMatch& expected, bool marksControl);

    LogMemo* m_memo = nullptr;
    std::function<QString(const QString&)> m_noticeForm;
    DecoderState m_decoder;
    int m_waitDepth = 0;
    bool m_busySaid = false;
    QList<QueuedRequest> m_queue;  // the front one is on the wire when m_step is not Idle
    RequestStep m_step = RequestStep::Idle;
    QTimer* m_stepTimer = nullptr;
    bool m_startQueued = false;   // StartNextRequest is posted to the event loop
    // The running reset pulse: its reply, whether every line was accepted so far.
    LinkReply* m_pulse = nullptr;
    bool m_pulseAccepted = true;
    QTimer* m_pulseTimer = nullptr;
    int m_abortGeneration = 0;
    bool m_rxRedacted = false;
    bool m_secretRequest = false;  // the request in flight carries a password
    // What answers the request in flight; every response code decoded since it was
    // sent (bit per code), the first ACK it accepted and the first NACK.
    AnswerMatch m_expected;
    bool m_inFlight = false;  // the last request was sent and its answer has not come
    struct OwedAnswer {
        AnswerMatch expected;
        bool secret = false;
    };
    QList<OwedAnswer> m_owed;  // oldest first
    // A secret answer was given up without coming: it may still come, so received
    // bytes stay redacted until a later request's answer shows it will not.
    bool m_secretGivenUp = false;
    uint32_t m_codesSinceSend = 0;
    QByteArray m_answerAck;
    QByteArray m_firstNack;
    bool m_sumBoxOpen = false;
    QString m_pendingBadFrame;  // cut out on arrival, not reported yet
    int m_sumErrorsWhileOpen = 0;
    bool m_overrunReported = false;
};
