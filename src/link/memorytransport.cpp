/*
 * Hands written bytes straight to the peer's buffer, which one queued Deliver empties, so several
 * writes in the same event-loop turn arrive as one received signal.
 */
#include "link/memorytransport.h"

#include <QMetaObject>

std::pair<std::unique_ptr<MemoryTransport>, std::unique_ptr<MemoryTransport>> MemoryTransport::Pair()
{
    auto a = std::make_unique<MemoryTransport>();
    auto b = std::make_unique<MemoryTransport>();
    a->m_peer = b.get();
    b->m_peer = a.get();
    return {std::move(a), std::move(b)};
}

void MemoryTransport::Close()
{
    // A Deliver already queued still runs, finds nothing and emits nothing.
    m_pending.clear();
    SetState(LinkState::Closed);
}

qint64 MemoryTransport::Write(const QByteArray& bytes)
{
    if (State() != LinkState::Open || !m_peer)
        return 0;
    m_peer->Arrive(bytes);
    return bytes.size();
}

void MemoryTransport::Arrive(const QByteArray& bytes)
{
    m_pending += bytes;
    if (m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    QMetaObject::invokeMethod(this, &MemoryTransport::Deliver, Qt::QueuedConnection);
}

void MemoryTransport::Deliver()
{
    // Flag and buffer are reset before the emit, so bytes arriving from within a slot queue a
    // fresh delivery.
    m_deliveryQueued = false;
    const QByteArray bytes = std::exchange(m_pending, QByteArray());
    if (State() == LinkState::Open && !bytes.isEmpty())
        emit received(bytes);
}

void MemoryTransport::HangUp()
{
    if (m_peer)
        m_peer->PeerHungUp();
    m_peer = nullptr;
    Close();
}

void MemoryTransport::PeerHungUp()
{
    m_peer = nullptr;
    // An end that was not open loses its peer without a state change or an error.
    if (State() != LinkState::Open)
        return;
    SetState(LinkState::Lost);
    emit errorOccurred(LinkError::Disconnected, QStringLiteral("the other end hung up"));
}
