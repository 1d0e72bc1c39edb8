/*
 * Ties channels, fault plan and board model together on one event loop. Bytes go through the
 * assembler of the channel they came from; a complete frame is recorded and announced, then,
 * unless the board is silent, matched to a fault, run by the model and answered on the same
 * channel. Unsolicited frames from the periodic timers and the tag population go out separately,
 * to the channels whose peer is present. Board state, faults and the restart silence are shared by
 * the channels, so a change made through one shows on the others.
 */
#include "sim/simboard.h"

#include "frame/frame.h"
#include "sim/channel.h"
#include "sim/ptychannel.h"
#include "sim/unsolicited.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace sim {

namespace {

// The request is traced before the model runs, so Exchange::Secret is not known yet and the key
// has to tell whether to hide the text.
bool IsPasswordWrite(const RequestKey& key)
{
    return key.Cmd == cmd::Board && key.Sub == sub::SetParam && key.Item == item::Password;
}

}  // namespace

SimBoard::SimBoard(QObject* parent) : QObject(parent) {}

SimBoard::~SimBoard() { stop(); }

bool SimBoard::setStateFile(const QString& path)
{
    m_stateFile = path;
    if (path.isEmpty())
        return true;
    if (QFileInfo::exists(path))
        return LoadStateFile(path, state(), &m_error);
    // A first run writes the factory settings, so there is a file to edit.
    return saveState();
}

// Without a state file this succeeds and does nothing. onFrame ignores the result, so a failed
// write shows in the trace and m_error while the board goes on answering.
bool SimBoard::saveState()
{
    if (m_stateFile.isEmpty())
        return true;
    if (!SaveStateFile(m_stateFile, state(), &m_error)) {
        trace(QStringLiteral("state file not written: %1").arg(m_error));
        return false;
    }
    return true;
}

// --- transports ------------------------------------------------------------------

bool SimBoard::startPty(const QString& symlinkPath)
{
    if (m_pty) {
        m_error = QStringLiteral("a pseudo-terminal is already running (%1)").arg(m_pty->slavePath());
        return false;
    }
    PtyChannel* pty = PtyChannel::create(symlinkPath, this, &m_error);
    if (!pty)
        return false;
    m_pty = pty;
    adopt(pty);
    trace(QStringLiteral("pseudo-terminal %1%2")
              .arg(pty->slavePath(), symlinkPath.isEmpty() ? QString() : QStringLiteral(" (link %1)").arg(symlinkPath)));
    return true;
}

QString SimBoard::ptySlavePath() const { return m_pty ? m_pty->slavePath() : QString(); }

QString SimBoard::ptyLinkPath() const { return m_pty ? m_pty->linkPath() : QString(); }

bool SimBoard::listenTcp(quint16 port, const QHostAddress& address)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                auto* channel = new TcpChannel(socket, this);
                adopt(channel);
                trace(QStringLiteral("accepted %1").arg(channel->name()));
            }
        });
    }
    // A server that is already listening refuses another listen(), so a repeated call gives up the
    // old port first. Connections accepted earlier stay up.
    m_server->close();
    if (!m_server->listen(address, port)) {
        m_error = QStringLiteral("listen on %1:%2: %3").arg(address.toString()).arg(port).arg(m_server->errorString());
        return false;
    }
    trace(QStringLiteral("listening on %1:%2").arg(address.toString()).arg(m_server->serverPort()));
    state().Stored.TcpIp.SetBoardConnects(false);  // the record says how it is reached
    return true;
}

quint16 SimBoard::tcpPort() const { return m_server && m_server->isListening() ? m_server->serverPort() : 0; }

void SimBoard::connectTcp(const QString& host, quint16 port)
{
    state().Stored.TcpIp.SetBoardConnects(true);  // the record says how it is reached
    adopt(new TcpChannel(host, port, m_reconnectDelayMs, this));
    trace(QStringLiteral("connecting to %1:%2").arg(host).arg(port));
}

int SimBoard::tcpConnectionCount() const
{
    int n = 0;
    for (const auto& channel : m_channels)
        if (channel && channel != m_pty && channel->peerPresent())
            ++n;
    return n;
}

void SimBoard::stop()
{
    // stop() may run inside a channel's own signal (a test's requestReceived slot):
    // close everything now, delete the objects once the loop is back.
    m_populationTimer.stop();
    // Work on a copy and empty the member first: onBytes looks its channel up in m_channels before
    // each byte and so stops feeding a chunk that is half done.
    const auto channels = m_channels;
    m_channels.clear();
    for (const auto& channel : channels) {
        if (!channel)
            continue;
        // Cut the signals before shutdown(), so nothing emitted while closing reaches this board
        // or runs the finished handler as well.
        channel->disconnect(this);
        channel->shutdown();
        channel->deleteLater();
    }
    m_pty = nullptr;
    if (m_server)
        m_server->close();
    stopPeriodic();
}

void SimBoard::adopt(Channel* channel)
{
    m_channels.append(channel);
    connect(channel, &Channel::bytesReceived, this, [this, channel](const QByteArray& bytes) { onBytes(channel, bytes); });
    connect(channel, &Channel::note, this, [this](const QString& text) { trace(text); });
    connect(channel, &Channel::finished, this, [this, channel] {
        m_channels.removeAll(channel);
        channel->deleteLater();
    });
}

// --- requests ----------------------------------------------------------------------

void SimBoard::onBytes(Channel* channel, const QByteArray& bytes)
{
    for (char c : bytes) {
        if (!m_channels.contains(channel))
            return;  // stopped or gone while answering an earlier frame of this chunk
        const FrameAssembler::Event event = channel->assembler.Feed(uint8_t(c));
        switch (event) {
        case FrameAssembler::Event::GoodFrame:
        case FrameAssembler::Event::BadFrame: {
            const FrameAssembler& a = channel->assembler;
            // A deep copy, because the next Feed() may reuse the assembler's buffer while the
            // frame lives on in m_received.
            const QByteArray f(reinterpret_cast<const char*>(a.FrameBuffer), a.FrameLength());
            onFrame(channel, f, event == FrameAssembler::Event::GoodFrame);
            break;
        }
        case FrameAssembler::Event::Dropped:
            trace(QStringLiteral("RX %1: a frame without CR in its place was dropped").arg(channel->name()));
            break;
        case FrameAssembler::Event::None: break;
        }
    }
}

void SimBoard::onFrame(Channel* channel, const QByteArray& frame, bool sumOk)
{
    m_received.append(frame);
    // Starts the population's time at the first request, even one that a silent board leaves
    // unanswered; later requests leave the clock running.
    if (!m_population.IsEmpty() && !m_populationClock.isValid())
        m_populationClock.start();
    // Emitted before the silence check and the fault lookup, so a slot can still set a fault or
    // silence the board for this very request.
    emit requestReceived(frame);

    const RequestKey key = RequestKey::Of(frame);
    trace(QStringLiteral("RX %1: %2%3")
              .arg(channel->name(), traceHex(frame, IsPasswordWrite(key), 6), sumOk ? QString() : QStringLiteral(" (bad SUM)")));
    if (isSilent()) {
        trace(QStringLiteral("   no answer: the board is silent"));
        return;
    }

    // take() uses up a drop count, so call it once per request. Requests that met silence returned
    // above and use up nothing: with drop=1 the first request after the silence loses its answer.
    const Fault fault = m_faults.take(key);
    const Exchange exchange = HandleUnderFault(m_model, frame, sumOk, fault);

    const QString faultText = fault.Text();
    if (!exchange.Reply.isEmpty() || !faultText.isEmpty())
        trace(QStringLiteral("TX %1: %2%3")
                  .arg(channel->name(), exchange.Reply.isEmpty() ? QStringLiteral("(no answer)") : traceHex(exchange.Reply, exchange.Secret, 6),
                       faultText.isEmpty() ? QString() : QStringLiteral(" [fault %1 %2]").arg(key.Text(), faultText)));
    else
        trace(QStringLiteral("   no answer"));

    channel->deliver(PlanDelivery(exchange.Reply, fault, exchange.ReplyDelayMs));
    // Set after the answer is handed over, so the restart itself is still acknowledged. With 1000
    // ms, a request 400 ms later is recorded but not answered.
    if (exchange.SilenceAfterMs > 0) {
        m_restartSilence.setRemainingTime(exchange.SilenceAfterMs);
        trace(QStringLiteral("   restarting: no answers for %1 ms").arg(exchange.SilenceAfterMs));
    }
    if (exchange.StoredChanged)
        saveState();
}

// A result of 0 means nobody received the frame; startPopulation relies on it to take a read back.
int SimBoard::sendUnsolicited(const QByteArray& frame)
{
    int sent = 0;
    for (const auto& channel : m_channels) {
        if (!channel || !channel->peerPresent())
            continue;
        trace(QStringLiteral("TX %1: %2 (unsolicited)").arg(channel->name(), traceHex(frame, false, 0)));
        channel->deliverBetweenFrames(frame);
        ++sent;
    }
    return sent;
}

void SimBoard::startPopulation(const TagPopulation& population)
{
    m_population = population;
    m_populationClock.invalidate();
    // The reader's reads are reported in the tick they fall in; 10 ms keeps a
    // thousand reads a second in bursts of about ten frames.
    m_populationTimer.setInterval(10);
    // Drop the connection of an earlier call; otherwise each tick would run the slot twice.
    m_populationTimer.disconnect(this);
    connect(&m_populationTimer, &QTimer::timeout, this, [this] {
        if (!m_populationClock.isValid())
            return;
        for (const TagPopulation::Read& read : m_population.TakeDue(m_populationClock.elapsed(), m_model.boardId()))
            if (sendUnsolicited(read.Frame) == 0)
                m_population.Unsend(read.Tag);
    });
    m_populationTimer.start();
}

bool SimBoard::startPeriodic(const QString& kind, int intervalMs)
{
    if (!IsUnsolicitedKind(kind) || intervalMs <= 0)
        return false;
    auto* timer = new QTimer(this);
    timer->setInterval(intervalMs);
    // Board ID and clock are read at every tick, so later changes show in the samples. The
    // sequence number is shared: two kinds taking turns get 0, 1, 2, 3 between them, not a series
    // each.
    connect(timer, &QTimer::timeout, this, [this, kind] {
        sendUnsolicited(SampleUnsolicited(kind, m_model.boardId(), m_model.rtcNow(), m_periodicSequence++));
    });
    timer->start();
    m_periodic.append(timer);
    return true;
}

void SimBoard::stopPeriodic()
{
    qDeleteAll(m_periodic);
    m_periodic.clear();
}

bool SimBoard::waitForRequests(int count, int timeoutMs)
{
    // The count covers everything since the last clearReceived(): with 3 frames recorded and a
    // count of 5, two more are awaited. If enough are there already, no further signal may come,
    // so return at once.
    if (m_received.size() >= count)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // onFrame appends before it emits, so the size seen here includes the new frame. With the loop
    // as context, the connection ends when this function returns.
    connect(this, &SimBoard::requestReceived, &loop, [&] {
        if (m_received.size() >= count)
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return m_received.size() >= count;
}

// --- trace -------------------------------------------------------------------------

void SimBoard::trace(const QString& line) const
{
    if (m_trace)
        m_trace(line);
}

QString SimBoard::traceHex(const QByteArray& frame, bool secret, int textFrom) const
{
    if (!secret || frame.size() < frame::Overhead)
        return LogHexLine(frame).trimmed();
    // Password texts stay out of the trace: only their length is shown.
    const int textEnd = 4 + uint8_t(frame[3]);  // the ETX position
    // The data starts at byte 4 with sub-command and item, so the text starts at 6. A length byte
    // of 10 puts ETX at 14 and hides the 8 bytes 6 to 13; a length of 2 gives 6, no text, and the
    // frame is shown whole.
    if (textEnd <= textFrom || textEnd > frame.size())
        return LogHexLine(frame).trimmed();
    return (LogHexLine(frame.left(textFrom)) + QStringLiteral("<%1 bytes hidden> ").arg(textEnd - textFrom)
            + LogHexLine(frame.mid(textEnd)))
        .trimmed();
}

}  // namespace sim
