#pragma once
// Tells when a lost serial link can be opened again: its device is listed again (or,
// opened by its path, that path is there again). It only watches; opening the link,
// the probe and the start-up read stay with its owner.
//
// A TCP link needs no watch: its transport gets the board back itself (as client it
// tries again after a pause, as server it takes the board's next connection).
//
// The list is looked at once per poll interval, never in a loop: an unplugged adapter
// may stay away for hours. Where the system makes device nodes in folders (POSIX: /dev
// and udev's /dev/serial/by-id), a change in one of them has the list looked at soon
// after, so a device that comes back is noticed in a fraction of a second instead of
// at the next poll; the poll stays for systems without such folders and for what
// the folders do not show.
#include "connect/portlist.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class ReconnectWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPollMs = 1000;
    // From a change in a device folder to the look at the list: the kernel makes the
    // node first, and only when udev has set it up (its permissions, the adapter's
    // serial number in the list) can it be recognised and opened.
    static constexpr int DefaultSettleMs = 200;

    explicit ReconnectWatch(PortList::Source ports = PortList::SystemPorts, QObject* parent = nullptr);
    ~ReconnectWatch() override;

    // How often the port list is looked at.
    void SetPollMs(int ms) { m_pollMs = ms; }
    void SetSettleMs(int ms) { m_settleMs = ms; }
    // The folders whose changes have the list looked at (SerialDeviceFolders() unless
    // set). A device opened by its path adds its own folder. Folders that do not exist
    // yet are taken up once they do (udev makes /dev/serial/by-id with the first
    // adapter).
    void SetDeviceFolders(const QStringList& folders) { m_deviceFolders = folders; }

    // Watches for the serial device the link had open. With waitForItToLeave it must
    // first be missing from the list once (the link was lost while it stayed listed,
    // or opening it again just failed): only a device that comes back counts.
    void WatchSerial(const PortEntry& device, bool waitForItToLeave = false);
    void Stop();
    bool Watching() const { return m_poll.isActive() || m_settle.isActive(); }

    // The same device: same name and, when the system knows them, the same USB
    // vendor, product and serial number. A device with a serial number is also itself
    // under another name (the system may number it anew when it comes back).
    static bool SameDevice(const PortEntry& lost, const PortEntry& listed);
    // A device named by an absolute path counts as present while that path exists,
    // listed or not.
    static bool PathPresent(const QString& portName);

signals:
    // Once per watch; the watch has stopped when it comes.
    void SerialDeviceBack(const QString& portName);

private:
    // The device's name as it is present now, or "" when it is not.
    QString PresentName() const;
    void PollPorts();
    void WatchFolders();
    void FolderChanged();

    PortList::Source m_ports;
    int m_pollMs = DefaultPollMs;
    int m_settleMs = DefaultSettleMs;
    QStringList m_deviceFolders;
    QTimer m_poll;
    QTimer m_settle;
    QFileSystemWatcher m_folders;
    PortEntry m_device;
    bool m_mustLeave = false;
};
