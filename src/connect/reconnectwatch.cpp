#include "connect/reconnectwatch.h"

#include <QTcpSocket>

#include <algorithm>

ReconnectWatch::ReconnectWatch(TEnumCom::Source ports, QObject* parent) : QObject(parent), m_ports(std::move(ports))
{
    m_poll.setSingleShot(true);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { AttemptEnded(false); });
}

ReconnectWatch::~ReconnectWatch() { Stop(); }

bool ReconnectWatch::SameDevice(const COMPPORT_NMAE& lost, const COMPPORT_NMAE& listed)
{
    const bool sameUsb = lost.VendorId == listed.VendorId && lost.ProductId == listed.ProductId
                         && lost.SerialNumber == listed.SerialNumber;
    if (!sameUsb)
        return false;
    return lost.PortName == listed.PortName || !lost.SerialNumber.isEmpty();
}

void ReconnectWatch::WatchSerial(const COMPPORT_NMAE& device, bool waitForItToLeave)
{
    Stop();
    m_device = device;
    m_mustLeave = waitForItToLeave;
    m_poll.disconnect(this);
    connect(&m_poll, &QTimer::timeout, this, &ReconnectWatch::PollPorts);
    m_poll.start(m_times.SerialPollMs);
}

void ReconnectWatch::PollPorts()
{
    TEnumCom list(m_ports);
    list.Enumerate();
    const auto found = std::find_if(list.Ports.cbegin(), list.Ports.cend(),
                                    [this](const COMPPORT_NMAE& listed) { return SameDevice(m_device, listed); });
    if (found == list.Ports.cend())
        m_mustLeave = false;
    if (found == list.Ports.cend() || m_mustLeave) {
        m_poll.start(m_times.SerialPollMs);
        return;
    }
    const QString name = found->PortName;
    Stop();
    emit SerialDeviceBack(name);
}

void ReconnectWatch::WatchTcpPeer(const QString& host, quint16 port)
{
    Stop();
    m_host = host;
    m_port = port;
    m_attempts = 0;
    m_poll.disconnect(this);
    connect(&m_poll, &QTimer::timeout, this, &ReconnectWatch::Attempt);
    m_poll.start(m_times.TcpRetryMs);
}

void ReconnectWatch::Attempt()
{
    ++m_attempts;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] { AttemptEnded(true); });
    // Queued: the socket reports some refusals from inside connectToHost.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { AttemptEnded(false); }, Qt::QueuedConnection);
    m_timeout.start(m_times.TcpConnectMs);
    m_socket->connectToHost(m_host, m_port);
}

void ReconnectWatch::AttemptEnded(bool connected)
{
    if (!m_socket)
        return;
    m_timeout.stop();
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    if (connected) {
        Stop();
        emit TcpPeerBack();
        return;
    }
    m_poll.start(m_times.TcpRetryMs);
}

void ReconnectWatch::Stop()
{
    m_poll.stop();
    m_timeout.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}
