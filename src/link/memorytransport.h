#pragma once
// Two connected endpoints in memory, for tests: bytes written on one arrive on the
// other through the event loop (queued, as a port's bytes would, never inside the
// writer's call), so the link's waits and ticks run as they do on a real port, with
// no device and no real waiting.
#include "link/transport.h"

#include <QPointer>
#include <memory>
#include <utility>

class MemoryTransport : public Transport {
    Q_OBJECT
public:
    // Opening one end does not open the other; an endpoint that is not open drops
    // what arrives, as a closed port would.
    static std::pair<std::unique_ptr<MemoryTransport>, std::unique_ptr<MemoryTransport>> Pair();

    explicit MemoryTransport(QObject* parent = nullptr) : Transport(parent) {}

    void Open() override { SetState(LinkState::Open); }
    void Close() override;
    // Queues the bytes for the other end; 0 when this end is not open or has no peer.
    qint64 Write(const QByteArray& bytes) override;
    QString Name() const override { return objectName().isEmpty() ? QStringLiteral("memory") : objectName(); }

    // Ends the connection from this side: this end closes, the other end is lost, as
    // after an unplugged cable.
    void HangUp();

private:
    void Arrive(const QByteArray& bytes);
    void PeerHungUp();
    void Deliver();

    QPointer<MemoryTransport> m_peer;
    QByteArray m_pending;
    bool m_deliveryQueued = false;
};
