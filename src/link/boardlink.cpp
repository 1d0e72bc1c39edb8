#include "link/boardlink.h"

#include "decode/passwordframe.h"
#include "decode/rwrequests.h"
#include "frame/bytetext.h"
#include "frame/frame.h"
#include "link/logmemo.h"
#include "link/ticksource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaMethod>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// The assembler is entered as bytes arrive and from timer ticks, and either can come
// while a previous run is still inside the decoder or a listener; one process-wide
// flag keeps runs apart.
bool g_assemblerRunning = false;
}  // namespace

BoardLink::BoardLink(const LinkConfig& config, LogMemo* memo, QObject* parent)
    : BoardLink(MakeTransport(config), LinkOptionsOf(config), memo, parent)
{
    OpenLink();  // kind none opens nothing; TCP waits for the connection
}

BoardLink::BoardLink(std::unique_ptr<Transport> transport, const LinkOptions& options, LogMemo* memo,
                     QObject* parent)
    : QObject(parent), m_transport(std::move(transport)), IDNo(options.IdNo), m_rxTrace(options.RecTrace),
      m_txTrace(options.TxTrace), m_times(options.Times), m_memo(memo)
{
    SetControlLine = [this](ControlLine line, bool on) {
        SerialLine* serial = m_transport->Serial();
        return serial && serial->SetControlLine(line, on);
    };
    m_state = m_transport->State();
    WireTransport();

    m_stepTimer = new QTimer(this);
    m_stepTimer->setSingleShot(true);
    m_stepTimer->setTimerType(Qt::PreciseTimer);
    connect(m_stepTimer, &QTimer::timeout, this, &BoardLink::RequestTimeUp);
    // From the event loop, never inside the assembler's run: finishing a request says
    // busyChanged, and its listeners may start the next exchange.
    connect(this, &BoardLink::frameDecoded, this, &BoardLink::AdvanceRequest, Qt::QueuedConnection);
    connect(this, &BoardLink::linkStateChanged, this, [this](bool open) {
        if (!open)
            FailQueuedRequests(LinkReply::Result::LinkLost);
    });
    m_pulseTimer = new QTimer(this);
    m_pulseTimer->setSingleShot(true);
    m_pulseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pulseTimer, &QTimer::timeout, this, &BoardLink::ResetPulseStep);
}

BoardLink::~BoardLink()
{
    AbortWaits();
    // A board held in reset stays there until DTR comes back on; nobody listens now.
    if (std::exchange(m_pulse, nullptr))
        SetControlLine(ControlLine::Dtr, true);
    if (m_busySaid) {
        // Destroyed from inside a wait: the waits return without touching this object,
        // so say here that the exchange is over.
        m_waitDepth = 0;
        m_busySaid = false;
        emit busyChanged(false);
    }
    // The transport closes its port or sockets as it goes; nothing it says then may
    // reach this half-destroyed link.
    QObject::disconnect(m_transport.get(), nullptr, this, nullptr);
    m_transport.reset();
}

void BoardLink::WireTransport()
{
    Transport* t = m_transport.get();
    connect(t, &Transport::received, this, &BoardLink::BytesArrived);
    connect(t, &Transport::stateChanged, this, &BoardLink::TransportStateChanged);
    connect(t, &Transport::errorOccurred, this, &BoardLink::errorOccurred);
    connect(t, &Transport::streamRestarted, this, &BoardLink::ResetReceiveSide);
    connect(t, &Transport::traceLine, this, &BoardLink::LinkLog);
    connect(t, &Transport::noticeLine, this, [this](const QString& text) {
        if (m_memo)
            m_memo->AppendLine(m_noticeForm ? m_noticeForm(text) : text);
    });
}

QString BoardLink::PortName() const
{
    const SerialLine* serial = m_transport->Serial();
    return serial ? serial->PortName() : QString();
}

int BoardLink::BaudRate() const
{
    const SerialLine* serial = m_transport->Serial();
    return serial ? serial->BaudRate() : 0;
}

// ---------------------------------------------------------------------------
// Opening and closing

void BoardLink::ResetReceiveSide()
{
    RxWriteIndex = 0;
    RxReadIndex = 0;
    Assembler.Reset();
    m_overrunReported = false;
    // A new connection or a reopened port carries no answer to what was sent before.
    m_inFlight = false;
    m_secretGivenUp = false;
    ForgetOwedAnswers();
}

void BoardLink::TransportStateChanged(LinkState state)
{
    const bool wasOpen = m_state == LinkState::Open;
    m_state = state;
    emit stateChanged(state);
    if (wasOpen != (state == LinkState::Open))
        emit linkStateChanged(state == LinkState::Open);
}

void BoardLink::CloseTransport()
{
    // A connection may go down through the event loop (sockets): wait for it.
    const bool wasOpen = m_state == LinkState::Open;
    m_transport->Close();
    if (wasOpen && m_state == LinkState::Open)
        WaitLinkState(0);
}

void BoardLink::OpenTransport()
{
    // A serial port is open (or has failed) at once; a connection comes up through
    // the event loop.
    m_transport->Open();
    if (m_state == LinkState::Opening)
        WaitLinkState(1);
}

void BoardLink::OpenLink()
{
    CloseTransport();
    ResetReceiveSide();
    OpenTransport();
}

void BoardLink::ReopenLink(const QString& portName)
{
    CloseTransport();
    ResetReceiveSide();
    if (SerialLine* serial = m_transport->Serial())
        serial->SetPortName(portName);
    OpenTransport();
}

bool BoardLink::WaitLinkState(int state)
{
    return Pump([this, state] { return (m_state == LinkState::Open ? 1 : 0) == state; }, m_times.LinkStateMs);
}

bool BoardLink::IsLinkOpen() const
{
    return m_transport->IsOpen();
}

// ---------------------------------------------------------------------------
// Sending

void BoardLink::BeginExchange(const AnswerMatch& expected, bool secret)
{
    m_decoder.ResponseCode = 0;
    m_decoder.ResponseSeen = 0;
    m_codesSinceSend = 0;
    m_answerAck.clear();
    m_firstNack.clear();
    m_expected = expected;
    m_secretRequest = secret;
    m_inFlight = true;
    UpdateRedaction();
}

void BoardLink::UpdateRedaction()
{
    bool secretOwed = (m_inFlight && m_secretRequest) || m_secretGivenUp;
    for (const OwedAnswer& owed : m_owed)
        secretOwed = secretOwed || owed.secret;
    m_rxRedacted = secretOwed;
}

void BoardLink::ForgetOwedAnswers()
{
    m_owed.clear();
    UpdateRedaction();
}

void BoardLink::OweInFlightAnswer()
{
    if (m_inFlight) {
        m_owed.append({m_expected, m_secretRequest});
        m_inFlight = false;
    }
}

void BoardLink::GiveUpOwedAnswers()
{
    if (m_owed.isEmpty())
        return;
    LinkLog(QStringLiteral("%1 earlier answer(s) did not come; given up").arg(m_owed.size()));
    // Part of a late secret answer may sit unread or half assembled; completed with
    // the next answer's bytes it would swallow that answer and show the secret.
    bool secret = false;
    for (const OwedAnswer& owed : m_owed)
        secret = secret || owed.secret;
    m_secretGivenUp = m_secretGivenUp || secret;
    ForgetOwedAnswers();
    if (secret)
        DiscardUnassembled();
}

bool BoardLink::SettleOwedAnswers()
{
    OweInFlightAnswer();
    if (m_owed.isEmpty())
        return true;
    const int generation = m_abortGeneration;
    const uint32_t ms = std::min(m_times.LateAnswerMs, m_times.AnswerMs);
    Pump([this] { return m_owed.isEmpty(); }, ms);
    if (generation != m_abortGeneration)
        return false;
    GiveUpOwedAnswers();
    return true;
}

bool BoardLink::TakeAsOwedAnswer(uint8_t cmd)
{
    if (m_owed.isEmpty())
        return false;
    const uint8_t* answer = m_decoder.Response;
    int at = -1;
    for (int k = 0; k < m_owed.size() && at < 0; ++k)
        if (cmd == frame::NACK || m_owed[k].expected.Accepts(answer))
            at = k;
    if (at < 0)
        return false;  // no owed request could have had it
    m_owed.erase(m_owed.begin(), m_owed.begin() + at + 1);
    LinkLog(QStringLiteral("%1 ignored: the late answer to an earlier request (%2)")
                .arg(cmd == frame::NACK ? QStringLiteral("NACK") : QStringLiteral("ACK"),
                     cmd == frame::NACK ? QStringLiteral("code %1").arg(answer[4]) : AnswerMatch::Describe(answer)));
    UpdateRedaction();
    return true;
}

int BoardLink::SendRaw(const QByteArray& frame)
{
    const qint64 n = m_transport->Write(frame);
    if (n > 0 && m_transport->IsOpen())
        emit frameSent(frame, m_secretRequest);
    return n < 0 ? 0 : int(n);
}

int BoardLink::SendFrame(const QByteArray& frame, const AnswerMatch& expected, bool secret)
{
    if (IsBusy()) {
        // Another command is still waiting for its answer; sending now would clear
        // its response code and take its answer. Refuse, and say so.
        if (m_memo)
            m_memo->AppendLine(QStringLiteral("NG: busy, the previous command is still waiting for its answer"));
        return 0;
    }
    if (!SettleOwedAnswers())
        return 0;  // the waits were called off while the owed answers had their chance
    BeginExchange(expected, secret);
    return SendRaw(frame);
}

LinkReply* BoardLink::PulseResetLines()
{
    auto* reply = new LinkReply(this);
    if (!m_transport->Serial() || !m_transport->IsOpen() || m_pulse) {
        // No serial port to pulse, or the board is in the middle of a pulse already.
        const LinkReply::Result result = m_pulse ? LinkReply::Result::Aborted : LinkReply::Result::LinkLost;
        QMetaObject::invokeMethod(reply, [reply, result] { reply->Finish(result, {}); }, Qt::QueuedConnection);
        return reply;
    }
    m_pulse = reply;
    m_pulseAccepted = SetControlLine(ControlLine::Rts, true);
    m_pulseAccepted = SetControlLine(ControlLine::Dtr, true) && m_pulseAccepted;
    m_pulseAccepted = SetControlLine(ControlLine::Dtr, false) && m_pulseAccepted;
    UpdateBusy();
    m_pulseTimer->start(ResetPulseMs);
    return reply;
}

void BoardLink::ResetPulseStep()
{
    // The pulse's second half: the board leaves reset.
    m_pulseTimer->stop();
    LinkReply* reply = std::exchange(m_pulse, nullptr);
    if (!reply)
        return;
    const bool accepted = SetControlLine(ControlLine::Dtr, true) && m_pulseAccepted;
    if (!accepted && m_memo)
        m_memo->AppendLine(QStringLiteral("NG: Reset: the port refused the DTR/RTS control lines"));
    reply->Finish(accepted ? LinkReply::Result::Answer : LinkReply::Result::Refused, {});
    UpdateBusy();
    StartNextRequest();
}

// ---------------------------------------------------------------------------
// Receiving

void BoardLink::StoreReceived(const char* data, int count)
{
    if (count <= 0)
        return;
    // Never overwrite unread bytes: what does not fit is dropped (one slot stays
    // free, because equal indices mean an empty ring).
    const int space = RingSize - 1 - UnreadBytes();
    if (count > space) {
        if (!m_overrunReported) {
            m_overrunReported = true;
            LinkLog(QStringLiteral("RX ring overrun: received bytes dropped"));
        }
        count = space;
        if (count <= 0)
            return;
    } else if (UnreadBytes() + count < RingSize / 2) {
        m_overrunReported = false;  // the episode is over once the ring drained
    }
    const int first = std::min(count, RingSize - RxWriteIndex);
    std::memcpy(RxRing + RxWriteIndex, data, size_t(first));
    if (count > first)
        std::memcpy(RxRing, data + first, size_t(count - first));
    RxWriteIndex = (RxWriteIndex + count) % RingSize;
}

void BoardLink::BytesArrived(const QByteArray& bytes)
{
    StoreReceived(bytes.constData(), int(bytes.size()));
    // Cut into frames at once: a wait ends as soon as its answer is in. Bytes that come
    // while a run is in progress wait for the next arrival or the tick.
    RunAssembler(false);
}

void BoardLink::AssembleFrames()
{
    RunAssembler(true);
}

void BoardLink::RunAssembler(bool reportNow)
{
    if (g_assemblerRunning)
        return;
    QString sumText;  // reported once this run is over, see ReportBadFrame
    {
        g_assemblerRunning = true;
        struct Release {
            ~Release() { g_assemblerRunning = false; }
        } release;

        const int n = UnreadBytes();
        if (n == 0) {
            Assembler.IdleRun();
            return;
        }
        Assembler.Reload();
        const bool trace = m_rxTrace != 0;
        const bool redacted = m_rxRedacted;
        // The line shows only the count when a frame of it carries a password, asked
        // for or not (judged as soon as its first bytes are in, see CarriesPassword).
        bool hidden = redacted;
        QString rx;
        if (trace)
            rx = QStringLiteral("RX:");
        QPointer<BoardLink> self(this);
        const bool capture = isSignalConnected(QMetaMethod::fromSignal(&BoardLink::frameReceived));
        static_assert((RingSize & (RingSize - 1)) == 0, "the ring index wraps with a mask");
        // The ring is fed to the assembler in contiguous runs up to its next event;
        // the read index lives in a local between events. Before anything that runs
        // other code (decoding, listeners, the sum report) the member is brought up
        // to date and re-read after.
        int read = RxReadIndex;
        int left = n;
        while (left > 0) {
            const uint8_t* run = RxRing + read;
            int used = 0;
            const FrameAssembler::Event event = Assembler.Feed(run, std::min(left, RingSize - read), used);
            if (trace && !hidden)
                rx += LogHexLine(run, used);
            if (!hidden && (Assembler.InFrame || event != FrameAssembler::Event::None))
                hidden = CarriesPassword(Assembler.FrameBuffer, Assembler.FrameIndex);
            read = (read + used) & (RingSize - 1);
            left -= used;
            if (event == FrameAssembler::Event::None)
                continue;
            RxReadIndex = read;
            switch (event) {
            case FrameAssembler::Event::GoodFrame:
                if (capture) {  // the frame copy only for a listener (traffic capture)
                    emit frameReceived(QByteArray(reinterpret_cast<const char*>(Assembler.FrameBuffer),
                                                  Assembler.FrameLength()),
                                       redacted || CarriesPassword(Assembler.FrameBuffer, Assembler.FrameLength()));
                    if (!self)
                        return;
                }
                DecodeFrame();
                break;
            case FrameAssembler::Event::BadFrame:
                ReportSumError(sumText, redacted || CarriesPassword(Assembler.FrameBuffer, Assembler.FrameEnd));
                break;
            default: break;
            }
            if (!self)
                return;  // destroyed by a listener of frameDecoded
            // A listener may have discarded unread bytes: never read past the writer.
            read = RxReadIndex;
            left = std::min(left, UnreadBytes());
        }
        RxReadIndex = read;
        if (trace) {
            if (hidden)
                rx = QStringLiteral("RX:(%1 bytes)").arg(n);
            LinkLog(rx);
        }
    }
    if (sumText.isEmpty())
        return;
    if (reportNow) {
        ReportBadFrame(sumText);
        return;
    }
    // Not from inside the transport's receive event: a port does not signal new bytes
    // while a box opened there is still open. Reported from the event loop, or when
    // the running wait ends, whichever comes first.
    if (!m_pendingBadFrame.isEmpty()) {
        ++m_sumErrorsWhileOpen;
        return;
    }
    m_pendingBadFrame = sumText;
    QMetaObject::invokeMethod(this, &BoardLink::ReportPendingBadFrame, Qt::QueuedConnection);
}

void BoardLink::ReportPendingBadFrame()
{
    if (!m_pendingBadFrame.isEmpty())
        ReportBadFrame(std::exchange(m_pendingBadFrame, QString()));
}

void BoardLink::ReportSumError(QString& sumText, bool redacted)
{
    LinkLog(QStringLiteral("SUM EEROR"));
    // One report at a time: the window shows each as a modal box, and a board
    // sending nothing but bad frames would otherwise queue one box after another.
    // Further bad frames, in this run or while a report is handled, are counted and
    // reported in one line when it is over.
    if (m_sumBoxOpen || !sumText.isEmpty()) {
        ++m_sumErrorsWhileOpen;
        return;
    }
    // Without the CR; while a secret is in flight only the count, as in the RX trace.
    sumText = redacted || m_rxRedacted ? QStringLiteral("(%1 bytes)").arg(Assembler.FrameEnd)
                                       : LogHexLine(Assembler.FrameBuffer, Assembler.FrameEnd);
}

void BoardLink::ReportBadFrame(const QString& text)
{
    // Reported outside the assembler's guard: while the user looks at the window's
    // box, received bytes are still cut into frames as they arrive, answers are
    // decoded and further bad frames are only counted.
    if (m_sumBoxOpen) {
        ++m_sumErrorsWhileOpen;  // reported from the event loop while another report is open
        return;
    }
    m_sumBoxOpen = true;
    QPointer<BoardLink> self(this);
    emit errorOccurred(LinkError::BadFrame, text);
    if (!self)
        return;  // destroyed while the report was handled
    m_sumBoxOpen = false;
    if (m_sumErrorsWhileOpen > 0 && m_memo)
        m_memo->AppendLine(QStringLiteral("NG: %1 more frames dropped for a bad sum (SUM EEROR)").arg(m_sumErrorsWhileOpen));
    m_sumErrorsWhileOpen = 0;
}

void BoardLink::DecodeFrame()
{
    // The lines go to the link log only: build them only when it will show them.
    const QStringList lines = ::DecodeFrame(Assembler.FrameBuffer, m_decoder, m_memo && m_txTrace);
    for (const QString& line : lines)
        LinkLog(line);
    // Judged by the frame's own CMD: a frame of an unknown kind leaves ResponseCode
    // as an earlier frame set it.
    const uint8_t cmd = Assembler.FrameBuffer[2];
    const int code = m_decoder.ResponseCode;
    if (code > 0 && code < 32)
        m_codesSinceSend |= 1u << code;
    if ((cmd == frame::ACK || cmd == frame::NACK) && TakeAsOwedAnswer(cmd)) {
        emit frameDecoded();
        return;
    }
    if (cmd == frame::ACK) {
        JudgeAck();
    } else if (cmd == frame::NACK && m_inFlight) {
        m_firstNack = QByteArray(reinterpret_cast<const char*>(m_decoder.Response), DecoderState::BufferSize);
        // A NACK says nothing of the data the request asked for: a secret may still
        // follow (a board that refused and answered after all), so the redaction lasts
        // until a later request's ACK.
        m_secretGivenUp = m_secretGivenUp || m_secretRequest;
        m_inFlight = false;
        UpdateRedaction();
    }
    emit frameDecoded();
}

void BoardLink::JudgeAck()
{
    if (!m_expected.Accepts(m_decoder.Response)) {
        LinkLog(QStringLiteral("ACK ignored: not the answer to this request (%1)")
                    .arg(AnswerMatch::Describe(m_decoder.Response)));
        return;
    }
    // Only the request in flight takes an answer, and only its first one (a frame
    // decoded after it in the same tick, a tag report or a 'G', may replace Response).
    if (!m_inFlight)
        return;
    m_answerAck = QByteArray(reinterpret_cast<const char*>(m_decoder.Response), DecoderState::BufferSize);
    m_inFlight = false;
    m_secretGivenUp = false;  // answers come in order: a given-up one will not come now
    UpdateRedaction();
}

void BoardLink::DiscardUnassembled()
{
    const int unread = UnreadBytes();
    const bool halfFrame = Assembler.InFrame != 0;
    RxReadIndex = RxWriteIndex;
    Assembler.Reset();
    if (m_rxTrace && (unread > 0 || halfFrame))
        LinkLog(QStringLiteral("RX:(%1 bytes of the previous exchange discarded)").arg(unread));
}

void BoardLink::TimerTick()
{
    if (!m_transport->TicksWhileClosed() && !m_transport->IsOpen())
        return;
    AssembleFrames();
}

// ---------------------------------------------------------------------------
// Waits

bool BoardLink::Pump(const std::function<bool()>& done, uint32_t ms)
{
    // A nested event loop woken by decoded frames, link state changes and a precise
    // timer: the window stays alive and the wait costs no CPU while nothing happens.
    // Taken before busyChanged: a listener may abort the wait that is starting.
    const int generation = m_abortGeneration;
    ++m_waitDepth;
    UpdateBusy();
    QPointer<BoardLink> self(this);

    tick::Start();
    QCoreApplication::processEvents();
    bool reached = self && done();
    if (self && !reached && generation == m_abortGeneration) {
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        auto check = [&] {
            if (done() || generation != m_abortGeneration)
                loop.quit();
        };
        connect(this, &BoardLink::frameDecoded, &loop, check);
        connect(this, &BoardLink::linkStateChanged, &loop, check);
        connect(this, &BoardLink::waitsAborted, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        for (;;) {
            const uint32_t elapsed = tick::Elapsed();
            if (elapsed >= ms)
                break;
            timer.start(int(ms - elapsed));
            loop.exec();
            if (!self || generation != m_abortGeneration)
                break;
            if (done()) {
                reached = true;
                break;
            }
        }
        timer.stop();
    }
    if (self)
        ReportPendingBadFrame();  // one that came with the answer is said within the wait
    if (!self)
        return false;
    if (generation != m_abortGeneration)
        reached = false;
    --m_waitDepth;
    if (m_waitDepth == 0) {
        UpdateBusy();
        // Requests queued while this wait ran go out now, from the event loop.
        if (self && !m_queue.isEmpty())
            StartNextRequest();
    }
    return reached;
}

void BoardLink::UpdateBusy()
{
    const bool busy = IsBusy();
    if (busy == m_busySaid)
        return;
    m_busySaid = busy;
    emit busyChanged(busy);
}

void BoardLink::AbortWaits()
{
    FailQueuedRequests(LinkReply::Result::Aborted);
    if (m_waitDepth > 0) {
        ++m_abortGeneration;
        emit waitsAborted();
    }
}

// ---------------------------------------------------------------------------
// Requests and their replies

LinkReply* BoardLink::Request(const LinkRequest& request)
{
    auto* reply = new LinkReply(this);
    m_queue.append({request, reply});
    UpdateBusy();
    StartNextRequest();
    return reply;
}

void BoardLink::StartNextRequest()
{
    // Always from the event loop: the caller connects to its reply first, and a
    // request never goes out from inside the assembler or a listener of the last reply.
    if (m_startQueued)
        return;
    m_startQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startQueued = false;
            if (m_step != RequestStep::Idle || m_waitDepth > 0 || m_pulse || m_queue.isEmpty())
                return;  // the running exchange starts the next when it is over
            if (!m_transport->IsOpen()) {
                FinishFront(LinkReply::Result::LinkLost, {});
                return;
            }
            // The same rule as before a synchronous send: the answer the last request
            // did not get is owed, and owed answers get up to LateAnswerMs to come.
            OweInFlightAnswer();
            if (m_owed.isEmpty()) {
                SendFrontRequest();
                return;
            }
            m_step = RequestStep::Settling;
            m_stepTimer->start(int(std::min(m_times.LateAnswerMs, m_times.AnswerMs)));
        },
        Qt::QueuedConnection);
}

void BoardLink::SendFrontRequest()
{
    const LinkRequest& request = m_queue.front().request;
    BeginExchange(request.Expected, request.Secret);
    m_step = RequestStep::Waiting;
    if (SendRaw(request.Frame) <= 0) {
        FinishFront(LinkReply::Result::LinkLost, {});
        return;
    }
    m_stepTimer->start(int(request.DeadlineMs > 0 ? request.DeadlineMs : m_times.AnswerMs));
}

void BoardLink::AdvanceRequest()
{
    switch (m_step) {
    case RequestStep::Idle: return;
    case RequestStep::Settling:
        if (m_owed.isEmpty()) {
            m_stepTimer->stop();
            SendFrontRequest();
        }
        return;
    case RequestStep::Waiting: break;
    }
    const LinkRequest& request = m_queue.front().request;
    if (!m_answerAck.isEmpty()) {
        TakeAnswer(rc::Ack);
        const QByteArray frame = m_answerAck;
        if (request.FormFits && !request.FormFits(m_decoder.Response)) {
            LinkLog(QStringLiteral("NG: the answer has a form this request does not have (%1)")
                        .arg(AnswerMatch::Describe(m_decoder.Response)));
            FinishFront(LinkReply::Result::UnknownForm, frame);
            return;
        }
        FinishFront(LinkReply::Result::Answer, frame);
        return;
    }
    if (m_firstNack.isEmpty() || request.WaitPastNack)
        return;
    TakeAnswer(rc::Nack);
    LinkLog(QStringLiteral("NACK 受信"));
    const QByteArray frame = m_firstNack;
    if (m_decoder.Response[4] == 0)
        emit errorOccurred(LinkError::NackCodeZero, QString());
    FinishFront(LinkReply::Result::Refused, frame);
}

void BoardLink::RequestTimeUp()
{
    // A frame decoded just before the timer, its turn still queued, counts first.
    const RequestStep step = m_step;
    AdvanceRequest();
    if (m_step != step)
        return;
    switch (m_step) {
    case RequestStep::Idle: return;
    case RequestStep::Settling:
        GiveUpOwedAnswers();
        SendFrontRequest();
        return;
    case RequestStep::Waiting: break;
    }
    LinkLog(QStringLiteral("レスポンス待ち　タイムオーバー"));
    if (!m_firstNack.isEmpty()) {
        TakeAnswer(rc::Nack);  // waited past a NACK: refused all the same
        FinishFront(LinkReply::Result::Refused, m_firstNack);
        return;
    }
    FinishFront(LinkReply::Result::TimedOut, {});
}

void BoardLink::FinishFront(LinkReply::Result result, const QByteArray& frame)
{
    m_stepTimer->stop();
    m_step = RequestStep::Idle;
    LinkReply* reply = m_queue.takeFirst().reply;
    // The listeners run from the event loop, never inside the assembler's run.
    QMetaObject::invokeMethod(
        reply, [reply, result, frame] { reply->Finish(result, frame); }, Qt::QueuedConnection);
    UpdateBusy();
    StartNextRequest();
}

void BoardLink::FailQueuedRequests(LinkReply::Result result)
{
    // The request on the wire (if any) first, then the queued ones in order. Its answer
    // may still come: it stays owed like the answer of a wait that was called off.
    while (!m_queue.isEmpty()) {
        m_stepTimer->stop();
        m_step = RequestStep::Idle;
        LinkReply* reply = m_queue.takeFirst().reply;
        QMetaObject::invokeMethod(reply, [reply, result] { reply->Finish(result, {}); }, Qt::QueuedConnection);
    }
    UpdateBusy();
}

bool BoardLink::TakeAnswer(int code)
{
    const QByteArray& frame = code == rc::Ack ? m_answerAck : m_firstNack;
    if ((code != rc::Ack && code != rc::Nack) || frame.size() != DecoderState::BufferSize)
        return false;
    std::memcpy(m_decoder.Response, frame.constData(), size_t(DecoderState::BufferSize));
    m_decoder.ResponseUsed = DecoderState::BufferSize;
    m_decoder.ResponseCode = code;
    return true;
}

bool BoardLink::WaitAck()
{
    // Judges everything decoded since SendFrame: the accepted ACK is the answer even
    // when a NACK of an earlier request or a report came before it in the same read.
    if (!Pump([this] { return AnswerIn(); }, m_times.AnswerMs)) {
        LinkLog(QStringLiteral("レスポンス待ち　タイムオーバー"));
        return false;
    }
    if (TakeAnswer(rc::Ack))
        return true;
    TakeAnswer(rc::Nack);
    LinkLog(QStringLiteral("NACK 受信"));
    if (m_decoder.Response[4] == 0)
        emit errorOccurred(LinkError::NackCodeZero, QString());
    return false;
}

bool BoardLink::WaitResponse(int code, int ms)
{
    const auto arrived = [this, code] {
        switch (code) {
        case rc::Ack: return !m_answerAck.isEmpty();
        case rc::Nack: return !m_firstNack.isEmpty();
        default: return code > 0 && code < 32 && Decoded(code);
        }
    };
    if (!Pump(arrived, uint32_t(std::max(ms, 0)))) {
        LinkLog(QStringLiteral("レスポンス待ち　タイムオーバー"));
        return false;
    }
    TakeAnswer(code);
    switch (code) {  // the awaited code (every caller waits for an ACK)
    case rc::Ack: return true;
    case rc::Nack: LinkLog(QStringLiteral("NACK 受信")); return false;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Reader/writer requests

void BoardLink::SendRwRequest(const QString& title, const QByteArray& frame, const AnswerMatch& expected,
                               bool marksControl)
{
    if (marksControl)
        m_decoder.LastRwCommand = rw::ControlCmd;
    if (m_txTrace) {
        LinkLog(title);
        LinkLog(LogHexLine(frame));
    }
    SendFrame(frame, expected);
}

void BoardLink::RequestRomVersion()
{
    SendRwRequest(QStringLiteral("ＲＯＭのバージョン情報"), rw::RomVersionRequest(IDNo), rw::RomVersionAnswer(),
                  true);
}

void BoardLink::RequestModelName()
{
    SendRwRequest(QStringLiteral("機種名（ModelName）の取得"), rw::ModelNameRequest(IDNo), rw::ModelNameAnswer(),
                  true);
}

void BoardLink::SendBuzzer(uint8_t b0, uint8_t b1)
{
    SendRwRequest(QStringLiteral("Buzzer Command: "), rw::BuzzerRequest(IDNo, b0, b1), rw::BuzzerAnswer(), false);
}

bool BoardLink::ReadOperationMode(uint8_t& m1, uint8_t& m2, uint8_t& m3)
{
    SendRwRequest(QStringLiteral("DousaModeSet: "), rw::OperationModeRequest(IDNo), rw::OperationModeAnswer(), true);
    // Only an ACK ends this wait, so a NACK alone runs into the time-out.
    if (!Pump([this] { return !m_answerAck.isEmpty(); }, m_times.AnswerMs)) {
        LinkLog(QStringLiteral("レスポンス待ち　タイムオーバー"));
        return false;
    }
    TakeAnswer(rc::Ack);
    if (!rw::IsOperationModeReply(m_decoder.Response)) {
        LinkLog(QStringLiteral("NG: the answer has a form this request does not have (%1)")
                    .arg(AnswerMatch::Describe(m_decoder.Response)));
        return false;
    }
    m1 = m_decoder.Response[5];
    m2 = m_decoder.Response[6];
    m3 = m_decoder.Response[7];
    return true;
}

// ---------------------------------------------------------------------------
// Log, timing, settings

void BoardLink::LinkLog(const QString& text)
{
    if (m_memo && m_txTrace)
        m_memo->AppendLine(text);
}

void BoardLink::SetLineSettings(int baud, QSerialPort::Parity parity)
{
    if (SerialLine* serial = m_transport->Serial()) {
        serial->SetLineSettings(baud, parity);
        // Answers to what was sent at the old speed arrive as noise, if at all.
        m_inFlight = false;
        ForgetOwedAnswers();
    }
}

void BoardLink::TickStart() { tick::Start(); }
bool BoardLink::TickElapsed(uint32_t ms) const { return tick::Elapsed(ms); }
