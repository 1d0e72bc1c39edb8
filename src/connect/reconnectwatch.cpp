#include "connect/reconnectwatch.h"

#include <QDir>
#include <QFileInfo>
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
    QString name;
    if (found != list.Ports.cend())
        name = found->PortName;
    else if (PathPresent(m_device.PortName))
        name = m_device.PortName;
    if (name.isEmpty())
        m_mustLeave = false;
    if (name.isEmpty() || m_mustLeave) {
        m_poll.start(m_times.SerialPollMs);
        return;
    }
    Stop();
    emit SerialDeviceBack(name);
}

bool ReconnectWatch::PathPresent(const QString& portName)
{
    // A device opened by its path rather than picked from the list (a pseudo-terminal's
    // link, a node under /dev/serial/by-id) is never listed: its path is what comes and
    // goes. exists() follows a symbolic link, so a link left to a vanished terminal
    // does not count.
    return QDir::isAbsolutePath(portName) && QFileInfo::exists(portName);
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
