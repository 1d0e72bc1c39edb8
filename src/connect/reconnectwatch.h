#pragma once
// Tells when a lost serial link can be opened again: its device is listed again (or,
// opened by its path, that path is there again). It only watches; opening the link,
// the probe and the start-up read stay with its owner.
//
// A TCP link needs no watch: its transport gets the board back itself (as client it
// tries again after a pause, as server it takes the board's next connection).
//
// The list is looked at once per poll interval, never in a loop: an unplugged adapter
// may stay away for hours.
#include "connect/portlist.h"

#include <QObject>
#include <QString>
#include <QTimer>

class ReconnectWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPollMs = 1000;

    explicit ReconnectWatch(PortList::Source ports = PortList::SystemPorts, QObject* parent = nullptr);
    ~ReconnectWatch() override;

    // How often the port list is looked at.
    void SetPollMs(int ms) { m_pollMs = ms; }

    // Watches for the serial device the link had open. With waitForItToLeave it must
    // first be missing from the list once (the link was lost while it stayed listed,
    // or opening it again just failed): only a device that comes back counts.
    void WatchSerial(const PortEntry& device, bool waitForItToLeave = false);
    void Stop();
    bool Watching() const { return m_poll.isActive(); }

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
    void PollPorts();

    PortList::Source m_ports;
    int m_pollMs = DefaultPollMs;
    QTimer m_poll;
    PortEntry m_device;
    bool m_mustLeave = false;
};
