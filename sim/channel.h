#pragma once
// One byte stream between the simulated board and the tool: a pseudo-terminal or a
// TCP connection. A channel brings the tool's bytes in and runs the answers' delivery
// steps in order (writes, pauses, connection close or reset), so a late answer is
// never overtaken by a later one on the same line. Everything runs on the Qt event
// loop of the thread that owns it; nothing blocks.
#include "frame/frameassembler.h"
#include "sim/faults.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace sim {

class Channel : public QObject {
    Q_OBJECT
public:
    // A half-received request is forgotten after this long without a byte.
    static constexpr int HalfFrameTimeoutMs = 2000;

    explicit Channel(QObject* parent = nullptr);

    virtual QString name() const = 0;
    // Someone is at the other end to read what is written.
    virtual bool peerPresent() const = 0;

    // Ends the stream at once (closes the terminal or socket); the object itself may
    // be deleted later, when no signal of it is running any more.
    virtual void shutdown() = 0;

    // Queues the steps behind those queued earlier.
    void deliver(const QList<DeliveryStep>& steps);
    // A frame of the reader (a tag report ...) does not wait for the board's answers:
    // it goes out now, also while a late answer is still being held back, unless an
    // answer is half written (in pieces); then it follows what is queued.
    void deliverBetweenFrames(const QByteArray& frame);
    bool deliveryPending() const { return !m_queue.isEmpty(); }

    // The request frames of this stream are cut by the same assembler as the tool's.
    FrameAssembler assembler;

signals:
    void bytesReceived(const QByteArray& bytes);
    // A line for the verbose trace (peer came or went, connection state).
    void note(const QString& text);
    // The channel will carry no more bytes; its owner deletes it.
    void finished();

protected:
    virtual void writeBytes(const QByteArray& bytes) = 0;
    virtual void closeLink() {}
    virtual void resetLink() {}
    // Subclasses hand every received chunk to this.
    void received(const QByteArray& bytes);
    // Answers still queued are pointless once the peer has gone.
    void dropQueuedDelivery();

private:
    void runQueue();

    QList<DeliveryStep> m_queue;
    QTimer m_pause;
    bool m_pausedInsideFrame = false;
    QTimer m_halfFrame;
};

// A TCP connection: accepted by the board's listener, or made by the board as client
// of a tool in server mode (then it reconnects after a delay whenever the connection
// is refused or lost, never in a tight loop).
class TcpChannel : public Channel {
    Q_OBJECT
public:
    TcpChannel(QTcpSocket* accepted, QObject* parent = nullptr);
    TcpChannel(const QString& host, quint16 port, int retryMs, QObject* parent = nullptr);

    QString name() const override;
    bool peerPresent() const override;
    void shutdown() override;
    bool isOutgoing() const { return m_outgoing; }

protected:
    void writeBytes(const QByteArray& bytes) override;
    void closeLink() override;
    void resetLink() override;

private:
    void wire();
    void connectNow();
    void scheduleReconnect();

    QTcpSocket* m_socket = nullptr;
    bool m_outgoing = false;
    QString m_host;
    quint16 m_port = 0;
    QTimer m_retry;
    bool m_announcedRefusal = false;
};

// Makes the next close of the socket a reset (RST) instead of an orderly shutdown.
void SetResetOnClose(qintptr socketDescriptor);

}  // namespace sim
