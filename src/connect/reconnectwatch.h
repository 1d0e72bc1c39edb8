#pragma once
// Tells when a lost link can be opened again: its serial device is listed again (or,
// opened by its path, that path is there again), or its TCP peer accepts a connection
// again. It only watches; opening the link, the probe and the start-up read stay with
// its owner.
//
// Nothing here retries straight away: a serial list is looked at once per poll
// interval, and a refused or timed-out TCP attempt waits out the retry delay before
// the next one (a peer that refuses at once would otherwise keep a core busy).
#include "connect/enumcom.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

struct ReconnectTimes {
    int SerialPollMs = 1000;  // how often the port list is looked at
    int TcpRetryMs = 3000;    // pause after a failed attempt, and before the first
    int TcpConnectMs = 3000;  // how long one attempt may take
};

class ReconnectWatch : public QObject {
    Q_OBJECT
public:
    explicit ReconnectWatch(TEnumCom::Source ports = TEnumCom::SystemPorts, QObject* parent = nullptr);
    ~ReconnectWatch() override;

    void SetTimes(const ReconnectTimes& times) { m_times = times; }

    // Watches for the serial device the link had open. With waitForItToLeave it must
    // first be missing from the list once (the link was lost while it stayed listed,
    // or opening it again just failed): only a device that comes back counts.
    void WatchSerial(const COMPPORT_NMAE& device, bool waitForItToLeave = false);
    // Tries to connect to host:port now and then until it accepts.
    void WatchTcpPeer(const QString& host, quint16 port);
    void Stop();
    bool Watching() const { return m_poll.isActive() || m_socket != nullptr; }
    // Connection attempts made since the TCP watch began.
    int TcpAttempts() const { return m_attempts; }

    // The same device: same name and, when the system knows them, the same USB
    // vendor, product and serial number. A device with a serial number is also itself
    // under another name (the system may number it anew when it comes back).
    static bool SameDevice(const COMPPORT_NMAE& lost, const COMPPORT_NMAE& listed);
    // A device named by an absolute path counts as present while that path exists,
    // listed or not.
    static bool PathPresent(const QString& portName);

signals:
    // Once per watch; the watch has stopped when it comes.
    void SerialDeviceBack(const QString& portName);
    void TcpPeerBack();

private:
    void PollPorts();
    void Attempt();
    void AttemptEnded(bool connected);

    TEnumCom::Source m_ports;
    ReconnectTimes m_times;
    QTimer m_poll;     // serial: the list poll; TCP: the retry delay
    QTimer m_timeout;  // TCP: one attempt's limit
    COMPPORT_NMAE m_device;
    bool m_mustLeave = false;
    QString m_host;
    quint16 m_port = 0;
    QTcpSocket* m_socket = nullptr;  // the attempt under way
    int m_attempts = 0;
};
