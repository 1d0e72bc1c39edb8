#include "connect/reconnectwatch.h"

#include "connect/devicefolders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

ReconnectWatch::ReconnectWatch(PortList::Source ports, QObject* parent)
    : QObject(parent), m_ports(std::move(ports)), m_deviceFolders(SerialDeviceFolders())
{
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &ReconnectWatch::PollPorts);
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &ReconnectWatch::PollPorts);
    connect(&m_folders, &QFileSystemWatcher::directoryChanged, this, &ReconnectWatch::FolderChanged);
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
    WatchFolders();
}

QString ReconnectWatch::PresentName() const
{
    PortList list(m_ports);
    list.Enumerate();
    const auto found = std::find_if(list.Ports.cbegin(), list.Ports.cend(),
                                    [this](const PortEntry& listed) { return SameDevice(m_device, listed); });
    if (found != list.Ports.cend())
        return found->PortName;
    if (PathPresent(m_device.PortName))
        return m_device.PortName;
    return QString();
}

void ReconnectWatch::PollPorts()
{
    m_settle.stop();
    const QString name = PresentName();
    if (name.isEmpty())
        m_mustLeave = false;
    if (name.isEmpty() || m_mustLeave) {
        m_poll.start(m_pollMs);
        return;
    }
    Stop();
    emit SerialDeviceBack(name);
}

void ReconnectWatch::WatchFolders()
{
    QStringList folders = m_deviceFolders;
    if (QDir::isAbsolutePath(m_device.PortName))
        folders << QFileInfo(m_device.PortName).absolutePath();
    const QStringList watched = m_folders.directories();
    for (const QString& folder : folders)
        if (!watched.contains(folder) && QFileInfo(folder).isDir())
            m_folders.addPath(folder);
}

void ReconnectWatch::FolderChanged()
{
    if (!m_poll.isActive() && !m_settle.isActive())
        return;  // a change reported after Stop()
    // A device that must leave first may leave and come back within one settle time:
    // its leaving is seen here, when the folder changes, not at the settled look.
    if (m_mustLeave && PresentName().isEmpty())
        m_mustLeave = false;
    WatchFolders();  // a folder made since (udev's by-id with the first adapter)
    if (!m_settle.isActive())
        m_settle.start(m_settleMs);
}

bool ReconnectWatch::PathPresent(const QString& portName)
{
    // A device opened by its path rather than picked from the list (a pseudo-terminal's
    // link, a node under /dev/serial/by-id) is never listed: its path is what comes and
    // goes. exists() follows a symbolic link, so a link left to a vanished terminal
    // does not count.
    return QDir::isAbsolutePath(portName) && QFileInfo::exists(portName);
}

void ReconnectWatch::Stop()
{
    m_poll.stop();
    m_settle.stop();
    // An idle watch wakes for nothing: the folders change all the time on a busy system.
    if (const QStringList watched = m_folders.directories(); !watched.isEmpty())
        m_folders.removePaths(watched);
}
