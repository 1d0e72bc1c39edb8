#include "connect/reconnectwatch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

ReconnectWatch::ReconnectWatch(PortList::Source ports, QObject* parent) : QObject(parent), m_ports(std::move(ports))
{
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &ReconnectWatch::PollPorts);
}

ReconnectWatch::~ReconnectWatch() { Stop(); }

bool ReconnectWatch::SameDevice(const PortEntry& lost, const PortEntry& listed)
{
    const bool sameUsb = lost.VendorId == listed.VendorId && lost.ProductId == listed.ProductId
                         && lost.SerialNumber == listed.SerialNumber;
    if (!sameUsb)
        return false;
    return lost.PortName == listed.PortName || !lost.SerialNumber.isEmpty();
}

void ReconnectWatch::WatchSerial(const PortEntry& device, bool waitForItToLeave)
{
    Stop();
    m_device = device;
    m_mustLeave = waitForItToLeave;
    m_poll.start(m_pollMs);
}

void ReconnectWatch::PollPorts()
{
    PortList list(m_ports);
    list.Enumerate();
    const auto found = std::find_if(list.Ports.cbegin(), list.Ports.cend(),
                                    [this](const PortEntry& listed) { return SameDevice(m_device, listed); });
    QString name;
    if (found != list.Ports.cend())
        name = found->PortName;
    else if (PathPresent(m_device.PortName))
        name = m_device.PortName;
    if (name.isEmpty())
        m_mustLeave = false;
    if (name.isEmpty() || m_mustLeave) {
        m_poll.start(m_pollMs);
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

void ReconnectWatch::Stop() { m_poll.stop(); }
