/*
 * Delivery steps wait in one queue that runQueue works off until a pause stops it; the pause timer
 * then calls it again. Received chunks go the other way, through received() and the bytesReceived
 * signal, while a second timer clears a request left half finished. TcpChannel maps socket signals
 * onto this: the end of a connection drops what is queued, then leads an outgoing channel to a
 * retry and an accepted one to finished().
 */
#include "sim/channel.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace sim {

Channel::Channel(QObject* parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    connect(&m_pause, &QTimer::timeout, this, &Channel::runQueue);
    m_halfFrame.setSingleShot(true);
    m_halfFrame.setInterval(HalfFrameTimeoutMs);
    connect(&m_halfFrame, &QTimer::timeout, this, [this] { assembler.Reset(); });
}

// A non-empty queue means a pause is running or runQueue is at work, so appending is enough. This
// relies on no list ending in a pause, a rule PlanDelivery keeps: with the queue empty during a
// pause, new steps would start early.
void Channel::deliver(const QList<DeliveryStep>& steps)
{
    if (steps.isEmpty())
        return;
    const bool idle = m_queue.isEmpty();
    m_queue += steps;
    if (idle)
        runQueue();
}

void Channel::deliverBetweenFrames(const QByteArray& frame)
{
    // While a delay of 500 ms holds back an answer, the queue is not empty, but no byte of the
    // answer is out yet, so the frame may pass. In the gap between two pieces it would land inside
    // the answer.
    const bool betweenFrames = m_queue.isEmpty() || (m_pause.isActive() && !m_pausedInsideFrame);
    if (!betweenFrames) {
        deliver({DeliveryStep{DeliveryStep::Kind::Write, frame, 0}});
        return;
    }
    if (peerPresent())
        writeBytes(frame);
}

void Channel::runQueue()
{
    while (!m_queue.isEmpty()) {
        const DeliveryStep step = m_queue.takeFirst();
        switch (step.kind) {
        case DeliveryStep::Kind::Write:
            if (peerPresent())
                writeBytes(step.bytes);
            break;
        case DeliveryStep::Kind::Pause:
            m_pausedInsideFrame = step.insideFrame;
            m_pause.start(step.ms);
            return;
        case DeliveryStep::Kind::Close:
            m_queue.clear();
            closeLink();
            return;
        case DeliveryStep::Kind::Reset:
            m_queue.clear();
            resetLink();
            return;
        }
    }
}

void Channel::received(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // InFrame is read after the signal so that it reflects what a directly connected slot has fed
    // to the assembler. A chunk that leaves a frame open restarts the full timeout.
    emit bytesReceived(bytes);
    if (assembler.InFrame)
        m_halfFrame.start();
    else
        m_halfFrame.stop();
}

void Channel::dropQueuedDelivery()
{
    m_queue.clear();
    m_pause.stop();
}

// --- TCP ---------------------------------------------------------------------

TcpChannel::TcpChannel(QTcpSocket* accepted, QObject* parent) : Channel(parent), m_socket(accepted)
{
    m_socket->setParent(this);
    wire();
}

TcpChannel::TcpChannel(const QString& host, quint16 port, int retryMs, QObject* parent)
    : Channel(parent), m_socket(new QTcpSocket(this)), m_outgoing(true), m_host(host), m_port(port)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMs);
    connect(&m_retry, &QTimer::timeout, this, &TcpChannel::connectNow);
    wire();
    connectNow();
}

void TcpChannel::wire()
{
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { received(m_socket->readAll()); });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_announcedRefusal = false;
        emit note(QStringLiteral("connected to %1").arg(name()));
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        dropQueuedDelivery();
        assembler.Reset();
        emit note(QStringLiteral("%1 disconnected").arg(name()));
        if (m_outgoing)
            scheduleReconnect();
        else
            emit finished();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (!m_outgoing || m_socket->state() == QAbstractSocket::ConnectedState)
            return;  // a connected socket reports its end through disconnected
        if (!m_announcedRefusal)
            emit note(QStringLiteral("%1: %2, retrying every %3 ms").arg(name(), m_socket->errorString()).arg(m_retry.interval()));
        // Stays set until a connection succeeds, so an unreachable tool gives one note, not one
        // for each attempt.
        m_announcedRefusal = true;
        scheduleReconnect();
    });
}

void TcpChannel::connectNow()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_host, m_port);
}

void TcpChannel::scheduleReconnect()
{
    // Never straight from the error event: a refused port answers at once, and an
    // immediate retry would spin a core.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    // start() on a running timer restarts it, so an error and a disconnect from the same loss lead
    // to one attempt, not two.
    m_retry.start();
}

QString TcpChannel::name() const
{
    if (m_outgoing)
        return QStringLiteral("tcp %1:%2").arg(m_host).arg(m_port);
    return QStringLiteral("tcp %1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
}

void TcpChannel::shutdown()
{
    m_outgoing = false;  // no reconnecting
    m_retry.stop();
    dropQueuedDelivery();
    // With signals blocked, abort() cannot reach the disconnected handler, so shutdown ends
    // without finished() and without a note.
    m_socket->blockSignals(true);
    m_socket->abort();
}

bool TcpChannel::peerPresent() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

void TcpChannel::writeBytes(const QByteArray& bytes)
{
    m_socket->write(bytes);
    m_socket->flush();
}

void TcpChannel::closeLink()
{
    emit note(QStringLiteral("closing %1").arg(name()));
    m_socket->disconnectFromHost();
}

void TcpChannel::resetLink()
{
    emit note(QStringLiteral("resetting %1").arg(name()));
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The option has to be set while the socket is still open; after abort() there is no
    // descriptor left to set it on.
    SetResetOnClose(m_socket->socketDescriptor());
    // abort() reports the end through disconnected(), which does the rest.
    m_socket->abort();
}

}  // namespace sim
