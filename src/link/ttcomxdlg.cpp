#include "link/ttcomxdlg.h"
#include "link/portaccess.h"

#include "decode/rwrequests.h"
#include "frame/frame.h"
#include "link/logmemo.h"
#include "link/ticksource.h"
#include "link/userprompt.h"
#include "settings/serialcodes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaMethod>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>

int BaudFromSpeedCode(int code)
{
    return BaudOfSpeedCode(code);
}

QSerialPort::Parity ParityFromCode(int code)
{
    switch (ParityOfCode(code).parity) {
    case SerialParity::None: return QSerialPort::NoParity;
    case SerialParity::Odd: return QSerialPort::OddParity;
    case SerialParity::Even: break;
    }
    return QSerialPort::EvenParity;
}

namespace {
// The assembler is entered from timer ticks, and a tick can arrive while a previous
// run is still inside a modal box or the decoder; one process-wide flag keeps runs apart.
bool g_assemblerRunning = false;

QSerialPort::Parity ParityFromBits(int bits)
{
    switch (bits) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;  // unknown values: no parity
    }
}

QSerialPort::StopBits StopBitsFromCode(int code)
{
    switch (code) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

QSerialPort::FlowControl FlowFromCode(int code)
{
    switch (code) {
    case 1: return QSerialPort::HardwareControl;
    case 2: return QSerialPort::SoftwareControl;
    default: return QSerialPort::NoFlowControl;
    }
}

// QSerialPort takes "ttyUSB0" as /dev/ttyUSB0 but a relative path such as
// "./tty-kb05" must be made absolute to be found.
QString SystemPortName(const QString& name)
{
    if (name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('/')))
        return QFileInfo(name).absoluteFilePath();
    return name;
}
}  // namespace

TTComXDlg::TTComXDlg(const LinkConfig& config, LogMemo* memo, QObject* parent)
    : QObject(parent), m_memo(memo), m_iniPath(config.IniPath)
{
    CommX1 = new QSerialPort(this);
    CommX1->setPortName(QStringLiteral("COM1"));
    CommX1->setBaudRate(19200);
    CommX1->setParity(QSerialPort::NoParity);
    CommX1->setDataBits(QSerialPort::Data8);
    CommX1->setStopBits(QSerialPort::OneStop);
    connect(CommX1, &QSerialPort::readyRead, this, &TTComXDlg::CommX1RxChar);
    connect(CommX1, &QSerialPort::errorOccurred, this, &TTComXDlg::CommX1Error);
    SetControlLine = [this](ControlLine line, bool on) {
        return line == ControlLine::Rts ? CommX1->setRequestToSend(on) : CommX1->setDataTerminalReady(on);
    };

    TransportKind = config.TransportKind;
    SetupTcp();

    m_comDebug = m_iniPath.isEmpty() ? ComDebugSection{} : ReadComDebugSection(m_iniPath);
    IDNo = uint8_t(m_comDebug.IDNo & 0xFF);
    fDispRecInfo = m_comDebug.fDispRecInfo;
    fDispTxInfo = m_comDebug.fDispTxInfo;
    if (TransportKind == TransportSerial)
        ApplySerialSettings(config);

    ListenPort = config.ListenPort;
    ListenAddress = config.ListenAddress;
    ServerMode = config.ServerMode;
    RemotePort = config.RemotePort;
    RemoteAddress = config.RemoteAddress;
    LinkOpen = 0;

    OpenLink();  // kind none opens nothing; TCP waits up to 12 s for the connection
}

TTComXDlg::~TTComXDlg()
{
    AbortWaits();
    if (m_waitDepth > 0) {
        // Destroyed from inside a wait: the waits return without touching this object,
        // so say here that the exchange is over.
        m_waitDepth = 0;
        emit busyChanged(false);
    }
    m_tcpActive = false;
    if (CommX1->isOpen())
        CommX1->close();
}

void TTComXDlg::ApplySerialSettings(const LinkConfig& config)
{
    // The "ComDebug" line settings first, then the main window's port, speed and parity.
    CommX1->setPortName(QStringLiteral("COM%1").arg(m_comDebug.Port));
    CommX1->setBaudRate(m_comDebug.BaudRate);
    CommX1->setParity(ParityFromBits(m_comDebug.ParityBits));
    CommX1->setDataBits(QSerialPort::DataBits(m_comDebug.ByteSize));
    CommX1->setStopBits(StopBitsFromCode(m_comDebug.StopBits));
    CommX1->setFlowControl(FlowFromCode(m_comDebug.FlowCont));

    m_portName = config.PortName;
    CommX1->setPortName(SystemPortName(config.PortName));
    CommX1->setBaudRate(BaudFromSpeedCode(config.ComSpeed));
    CommX1->setParity(ParityFromCode(config.Parity));
}

QString TTComXDlg::PortName() const { return m_portName; }
int TTComXDlg::BaudRate() const { return CommX1->baudRate(); }

// ---------------------------------------------------------------------------
// Opening and closing

void TTComXDlg::ResetReceiveSide()
{
    RxWriteIndex = 0;
    RxReadIndex = 0;
    Assembler.Reset();
    m_overrunReported = false;
}

void TTComXDlg::SetLinkOpen(bool open)
{
    const int v = open ? 1 : 0;
    if (LinkOpen == v)
        return;
    LinkOpen = v;
    emit linkStateChanged(open);
}

void TTComXDlg::CloseTransport()
{
    if (TransportKind == TransportTcp) {
        if (LinkOpen) {
            CloseTcp();
            WaitLinkState(0);
        } else {
            CloseTcp();
        }
        return;
    }
    if (CommX1->isOpen())
        CommX1->close();
    SetLinkOpen(false);
}

void TTComXDlg::OpenTransport()
{
    if (TransportKind == TransportNone)
        return;
    if (TransportKind == TransportTcp) {
        if (OpenTcp())
            WaitLinkState(1);
        return;
    }
    m_serialFailed = false;
    if (CommX1->open(QIODevice::ReadWrite)) {
        if (CommX1->flowControl() == QSerialPort::NoFlowControl) {
            // Keep DTR and RTS inactive; only PulseResetLines drives them. Some
            // devices (pseudo-terminals) refuse the request, which is harmless.
            const QSignalBlocker quiet(CommX1);
            CommX1->setDataTerminalReady(false);
            CommX1->setRequestToSend(false);
            CommX1->clearError();
        }
        SetLinkOpen(true);
    } else {
        const QString why = PortAccessText(InspectPortAccess(CommX1->portName(), CommX1->error()));
        SetLinkOpen(false);
        UserPrompt::Current().Message(UserPrompt::Kind::Plain, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                      CommX1->portName() + QStringLiteral("がオープン出来ません!!\n\n")
                                          + QStringLiteral("  ポートを及びパラメータ設定を再確認してください。")
                                          + (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
    }
}

void TTComXDlg::OpenLink()
{
    CloseTransport();
    ResetReceiveSide();
    OpenTransport();
}

void TTComXDlg::ReopenLink(const QString& portName)
{
    CloseTransport();
    ResetReceiveSide();
    if (TransportKind != TransportTcp && TransportKind != TransportNone) {
        m_portName = portName;
        CommX1->setPortName(SystemPortName(portName));
    }
    OpenTransport();
}

bool TTComXDlg::WaitLinkState(int state)
{
    return Pump([this, state] { return LinkOpen == state; }, LinkStateWaitMs);
}

bool TTComXDlg::IsLinkOpen() const
{
    if (TransportKind == TransportTcp)
        return LinkOpen != 0;
    return CommX1->isOpen();
}

// ---------------------------------------------------------------------------
// Sending

void TTComXDlg::BeginExchange(const AnswerMatch& expected, bool secret)
{
    // A secret exchange whose answer never came may have left part of it unread or
    // half assembled; completed with the new answer's bytes it would swallow that
    // answer. Nothing received before this request can answer it: throw it away.
    if (m_rxRedacted)
        DiscardUnassembled();
    m_decoder.ResponseCode = 0;
    m_decoder.ResponseSeen = 0;
    m_codesSinceSend = 0;
    m_answerAck.clear();
    m_firstNack.clear();
    m_expected = expected;
    m_secretRequest = secret;
    if (secret)
        m_rxRedacted = true;
}

int TTComXDlg::SendRaw(const QByteArray& frame)
{
    if (TransportKind == TransportNone)
        return 0;
    if (TransportKind == TransportTcp) {
        if (!LinkOpen)
            return 0;
        QTcpSocket* target = ServerMode ? (m_serverPeers.isEmpty() ? nullptr : m_serverPeers.last()) : ClientSocket1;
        if (!target)
            return 0;
        const qint64 n = target->write(frame);
        target->flush();  // out now, not at the next event-loop turn
        if (n > 0)
            emit frameSent(frame, m_secretRequest);
        return n < 0 ? 0 : int(n);
    }
    if (!CommX1->isOpen())
        return 1;
    const qint64 n = CommX1->write(frame);
    CommX1->flush();  // out now, not at the next event-loop turn
    if (n > 0)
        emit frameSent(frame, m_secretRequest);
    return n < 0 ? 0 : int(n);
}

int TTComXDlg::SendFrame(const QByteArray& frame, const AnswerMatch& expected, bool secret)
{
    if (m_waitDepth > 0) {
        // Another command is still waiting for its answer; sending now would clear
        // its response code and take its answer. Refuse, and say so.
        if (m_memo)
            m_memo->AppendLine(QStringLiteral("NG: busy, the previous command is still waiting for its answer"));
        return 0;
    }
    BeginExchange(expected, secret);
    return SendRaw(frame);
}

bool TTComXDlg::PulseResetLines()
{
    if (TransportKind == TransportTcp || TransportKind == TransportNone || !CommX1->isOpen())
        return false;
    // The refusals are collected and reported once below, not as error events.
    const QSignalBlocker quiet(CommX1);
    bool accepted = SetControlLine(ControlLine::Rts, true);
    accepted = SetControlLine(ControlLine::Dtr, true) && accepted;
    accepted = SetControlLine(ControlLine::Dtr, false) && accepted;
    QThread::msleep(100);
    accepted = SetControlLine(ControlLine::Dtr, true) && accepted;
    CommX1->clearError();
    if (!accepted && m_memo)
        m_memo->AppendLine(QStringLiteral("NG: Reset: the port refused the DTR/RTS control lines"));
    return accepted;
}

// ---------------------------------------------------------------------------
// Receiving

void TTComXDlg::StoreReceived(const char* data, int count)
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

void TTComXDlg::CommX1RxChar()
{
    // Drain everything waiting; bytes that do not fit the ring are read and dropped.
    char buffer[4096];
    for (;;) {
        const qint64 n = CommX1->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        StoreReceived(buffer, int(n));
    }
}

void TTComXDlg::CommX1Error(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
        // The device went away (unplugged, Bluetooth link lost, other side of a
        // pseudo-terminal closed). A hung-up port can repeat this error in a tight
        // loop while still "open": close it once and say so once.
        if (m_serialFailed)
            return;
        m_serialFailed = true;
        const QString text = CommX1->errorString();
        {
            const QSignalBlocker quiet(CommX1);
            CommX1->close();
        }
        SetLinkOpen(false);
        // Say what happened in plain words; the system's own text (such as "Resource
        // temporarily unavailable") only follows for the curious.
        if (m_memo)
            m_memo->AppendLine(QStringLiteral("NG: COM Port closed: the device was disconnected (%1: %2)")
                                   .arg(m_portName.isEmpty() ? CommX1->portName() : m_portName, text));
        return;
    }
    if (error == QSerialPort::OpenError || error == QSerialPort::DeviceNotFoundError
        || error == QSerialPort::PermissionError)
        return;  // reported by the open path's own box
    LinkLog(CommX1->errorString());
}

void TTComXDlg::AssembleFrames()
{
    if (g_assemblerRunning)
        return;
    QString sumBox;  // shown once this run is over, see ShowSumErrorBox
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
        const bool trace = fDispRecInfo != 0;
        const bool redacted = m_rxRedacted;
        QString rx;
        if (trace)
            rx = QStringLiteral("RX:");
        QPointer<TTComXDlg> self(this);
        const bool capture = isSignalConnected(QMetaMethod::fromSignal(&TTComXDlg::frameReceived));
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
            if (trace && !redacted)
                rx += LogHexLine(run, used);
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
                                       redacted);
                    if (!self)
                        return;
                }
                DecodeFrame();
                break;
            case FrameAssembler::Event::BadFrame: ReportSumError(sumBox, redacted); break;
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
            if (redacted)
                rx += QStringLiteral("(%1 bytes)").arg(n);
            LinkLog(rx);
        }
    }
    if (!sumBox.isEmpty())
        ShowSumErrorBox(sumBox);
}

void TTComXDlg::ReportSumError(QString& boxText, bool redacted)
{
    LinkLog(QStringLiteral("SUM EEROR"));
    // One box at a time: a board sending nothing but bad frames would otherwise
    // queue one modal box after another. Further bad frames, in this run or while
    // the box is open, are counted and reported in one line when the box closes.
    if (m_sumBoxOpen || !boxText.isEmpty()) {
        ++m_sumErrorsWhileOpen;
        return;
    }
    // Without the CR; while a secret is in flight only the count, as in the RX trace.
    const QString bytes = redacted || m_rxRedacted ? QStringLiteral("(%1 bytes)").arg(Assembler.FrameEnd)
                                       : LogHexLine(Assembler.FrameBuffer, Assembler.FrameEnd);
    boxText = QStringLiteral("SUM EEROR: ") + bytes;
}

void TTComXDlg::ShowSumErrorBox(const QString& text)
{
    // Shown outside the assembler's guard: while the user looks at the box, the
    // timer keeps draining the ring, answers are still decoded and bad frames are
    // only counted.
    m_sumBoxOpen = true;
    QPointer<TTComXDlg> self(this);
    UserPrompt::Current().Message(UserPrompt::Kind::Confirmation, UserPrompt::Buttons::Yes, QStringLiteral("Quenbo"),
                                  text);
    if (!self)
        return;  // destroyed while the box was open
    m_sumBoxOpen = false;
    if (m_sumErrorsWhileOpen > 0 && m_memo)
        m_memo->AppendLine(QStringLiteral("NG: %1 more frames dropped for a bad sum (SUM EEROR)").arg(m_sumErrorsWhileOpen));
    m_sumErrorsWhileOpen = 0;
}

void TTComXDlg::DecodeFrame()
{
    // The lines go to the link log only: build them only when it will show them.
    const QStringList lines = ::DecodeFrame(Assembler.FrameBuffer, m_decoder, m_memo && fDispTxInfo);
    for (const QString& line : lines)
        LinkLog(line);
    // Judged by the frame's own CMD: a frame of an unknown kind leaves ResponseCode
    // as an earlier frame set it.
    const uint8_t cmd = Assembler.FrameBuffer[2];
    const int code = m_decoder.ResponseCode;
    if (code > 0 && code < 32)
        m_codesSinceSend |= 1u << code;
    if (cmd == frame::ACK)
        JudgeAck();
    else if (cmd == frame::NACK && m_firstNack.isEmpty())
        m_firstNack = QByteArray(reinterpret_cast<const char*>(m_decoder.Response), DecoderState::BufferSize);
    emit frameDecoded();
}

void TTComXDlg::JudgeAck()
{
    if (!m_expected.Accepts(m_decoder.Response)) {
        LinkLog(QStringLiteral("ACK ignored: not the answer to this request (%1)")
                    .arg(AnswerMatch::Describe(m_decoder.Response)));
        return;
    }
    // The first accepted ACK is kept: a frame decoded after it in the same tick (a
    // tag report, a 'G') may replace Response.
    if (!m_answerAck.isEmpty())
        return;
    m_answerAck = QByteArray(reinterpret_cast<const char*>(m_decoder.Response), DecoderState::BufferSize);
    // An answer is accounted for: whatever a secret exchange before it had to send
    // has come before it.
    m_rxRedacted = false;
}

void TTComXDlg::DiscardUnassembled()
{
    const int unread = UnreadBytes();
    const bool halfFrame = Assembler.InFrame != 0;
    RxReadIndex = RxWriteIndex;
    Assembler.Reset();
    if (fDispRecInfo && (unread > 0 || halfFrame))
        LinkLog(QStringLiteral("RX:(%1 bytes of the previous exchange discarded)").arg(unread));
}

void TTComXDlg::TimerTick()
{
    if (TransportKind == TransportSerial && !CommX1->isOpen())
        return;
    AssembleFrames();
}

// ---------------------------------------------------------------------------
// Waits

bool TTComXDlg::Pump(const std::function<bool()>& done, uint32_t ms)
{
    // A nested event loop woken by decoded frames, link state changes and a precise
    // timer: the window stays alive and the wait costs no CPU while nothing happens.
    // Taken before busyChanged: a listener may abort the wait that is starting.
    const int generation = m_abortGeneration;
    ++m_waitDepth;
    if (m_waitDepth == 1)
        emit busyChanged(true);
    QPointer<TTComXDlg> self(this);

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
        connect(this, &TTComXDlg::frameDecoded, &loop, check);
        connect(this, &TTComXDlg::linkStateChanged, &loop, check);
        connect(this, &TTComXDlg::waitsAborted, &loop, &QEventLoop::quit);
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
    if (!self)
        return false;
    if (generation != m_abortGeneration)
        reached = false;
    --m_waitDepth;
    if (m_waitDepth == 0)
        emit busyChanged(false);
    return reached;
}

void TTComXDlg::AbortWaits()
{
    if (m_waitDepth > 0) {
        ++m_abortGeneration;
        emit waitsAborted();
    }
}

bool TTComXDlg::TakeAnswer(int code)
{
    const QByteArray& frame = code == rc::Ack ? m_answerAck : m_firstNack;
    if ((code != rc::Ack && code != rc::Nack) || frame.size() != DecoderState::BufferSize)
        return false;
    std::memcpy(m_decoder.Response, frame.constData(), size_t(DecoderState::BufferSize));
    m_decoder.ResponseUsed = DecoderState::BufferSize;
    m_decoder.ResponseCode = code;
    return true;
}

bool TTComXDlg::WaitAck()
{
    // Judges everything decoded since SendFrame: the accepted ACK is the answer even
    // when a NACK of an earlier request or a report came before it in the same read.
    if (!Pump([this] { return AnswerIn(); }, m_ackWaitMs)) {
        LinkLog(QStringLiteral("レスポンス待ち　タイムオーバー"));
        return false;
    }
    if (TakeAnswer(rc::Ack))
        return true;
    TakeAnswer(rc::Nack);
    LinkLog(QStringLiteral("NACK 受信"));
    if (m_decoder.Response[4] == 0)
        UserPrompt::Current().Message(UserPrompt::Kind::Plain, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                      QStringLiteral("NACK : 0x00"));
    return false;
}

bool TTComXDlg::WaitResponse(int code, int ms)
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

void TTComXDlg::SendRwRequest(const QString& title, const QByteArray& frame, const AnswerMatch& expected,
                               bool marksControl)
{
    if (marksControl)
        m_decoder.LastRwCommand = rw::ControlCmd;
    if (fDispTxInfo) {
        LinkLog(title);
        LinkLog(LogHexLine(frame));
    }
    SendFrame(frame, expected);
}

void TTComXDlg::RequestRomVersion()
{
    SendRwRequest(QStringLiteral("ＲＯＭのバージョン情報"), rw::RomVersionRequest(IDNo), rw::RomVersionAnswer(),
                  true);
}

void TTComXDlg::RequestModelName()
{
    SendRwRequest(QStringLiteral("機種名（ModelName）の取得"), rw::ModelNameRequest(IDNo), rw::ModelNameAnswer(),
                  true);
}

void TTComXDlg::SendBuzzer(uint8_t b0, uint8_t b1)
{
    SendRwRequest(QStringLiteral("Buzzer Command: "), rw::BuzzerRequest(IDNo, b0, b1), rw::BuzzerAnswer(), false);
}

bool TTComXDlg::ReadOperationMode(uint8_t& m1, uint8_t& m2, uint8_t& m3)
{
    SendRwRequest(QStringLiteral("DousaModeSet: "), rw::OperationModeRequest(IDNo), rw::OperationModeAnswer(), true);
    // Only an ACK ends this wait, so a NACK alone runs into the time-out.
    if (!Pump([this] { return !m_answerAck.isEmpty(); }, m_ackWaitMs)) {
        LinkLog(QStringLiteral("レスポンス待ち　タイムオーバー"));
        return false;
    }
    TakeAnswer(rc::Ack);
    m1 = m_decoder.Response[5];
    m2 = m_decoder.Response[6];
    m3 = m_decoder.Response[7];
    return true;
}

// ---------------------------------------------------------------------------
// Log, timing, settings

void TTComXDlg::LinkLog(const QString& text)
{
    if (m_memo && fDispTxInfo)
        m_memo->AppendLine(text);
}

void TTComXDlg::SetLineSettings(int baud, QSerialPort::Parity parity)
{
    CommX1->setBaudRate(baud);
    CommX1->setParity(parity);
}

void TTComXDlg::TickStart() { tick::Start(); }
bool TTComXDlg::TickElapsed(uint32_t ms) const { return tick::Elapsed(ms); }
