#include "link/transport.h"

#include <QAbstractSocket>

#include <algorithm>

Transport::Transport(QObject* parent) : QObject(parent)
{
    // Bytes of a stream that ended are never handed on after it: a queued slice of
    // the old connection is dropped.
    connect(this, &Transport::streamRestarted, this, [this] {
        ++m_stream;
        m_sliceQueued = nullptr;
    });
}

void Transport::SetState(LinkState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Transport::ReportLinkLost(const QString& where, const QString& detail)
{
    if (m_lost)
        return;
    m_lost = true;
    emit noticeLine(QStringLiteral("NG: TCP link to the board lost (%1): %2").arg(where, detail));
    emit errorOccurred(LinkError::Disconnected, detail);
}

void Transport::ReportLinkBack(const QString& where)
{
    if (!m_lost)
        return;
    m_lost = false;
    emit noticeLine(QStringLiteral("TCP link to the board is back (%1)").arg(where));
}

void Transport::ReadSlice(QIODevice* device, qint64 chunk)
{
    if (auto* socket = qobject_cast<QAbstractSocket*>(device); socket && socket->readBufferSize() == 0)
        socket->setReadBufferSize(SocketBufferBytes);
    const QPointer<Transport> self(this);
    const QPointer<QIODevice> alive(device);
    qint64 budget = SliceBytes;
    while (budget > 0 && device->isOpen()) {
        const QByteArray bytes = device->read(std::min(chunk, budget));
        if (bytes.isEmpty())
            return;  // all read
        budget -= bytes.size();
        emit received(bytes);
        if (!self || !alive)
            return;  // a listener closed the link for good
    }
    if (!device->isOpen() || device->bytesAvailable() <= 0 || m_sliceQueued == device)
        return;
    // The device may not signal the bytes it already holds again: the queued call
    // reads them.
    m_sliceQueued = device;
    QMetaObject::invokeMethod(
        this,
        [this, alive, chunk, stream = m_stream] {
            if (stream != m_stream)
                return;
            m_sliceQueued = nullptr;
            if (alive)
                ReadSlice(alive, chunk);
        },
        Qt::QueuedConnection);
}
