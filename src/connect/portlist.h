#pragma once
// The serial ports present on this machine, for the port dialog. Each record is a
// port name (COM3 on Windows, ttyUSB0 / ttyACM0 / rfcomm0 elsewhere) and the
// device's description. The list is kept in natural order: names compare without
// regard to case and digit runs compare by value, so COM2 comes before COM10 and
// ttyUSB2 before ttyUSB10.
#include "settings/portnames.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

struct PortEntry {
    PortEntry() = default;
    PortEntry(QString name, QString description) : PortName(std::move(name)), Description(std::move(description)) {}
    // A port with what the system knows of its device.
    PortEntry(QString name, QString description, QString location, QString manufacturer,
                  std::optional<quint16> vendorId, std::optional<quint16> productId, QString serialNumber)
        : PortName(std::move(name)), Description(std::move(description)), SystemLocation(std::move(location)),
          Manufacturer(std::move(manufacturer)), VendorId(vendorId), ProductId(productId),
          SerialNumber(std::move(serialNumber))
    {
    }

    QString PortName;
    QString Description;
    // What tells one adapter from another (shown as the entry's tooltip); empty or
    // absent when the system does not know it (built-in ports, pseudo-terminals).
    QString SystemLocation;  // the device: /dev/ttyUSB0, \\.\COM3
    QString Manufacturer;
    std::optional<quint16> VendorId, ProductId;
    QString SerialNumber;
    bool operator==(const PortEntry& o) const
    {
        return PortName == o.PortName && Description == o.Description && SystemLocation == o.SystemLocation
               && Manufacturer == o.Manufacturer && VendorId == o.VendorId && ProductId == o.ProductId
               && SerialNumber == o.SerialNumber;
    }
};

// Natural, case-insensitive order of port names: negative, 0 or positive.
int ComparePortNames(const QString& a, const QString& b);
void SortPorts(QList<PortEntry>& ports);

// The dialog's entry text: name "(" description ")", no blanks added; the name
// alone when there is no description (never empty parentheses).
QString EntryText(const PortEntry& port);
// The entry's tooltip, one line each for what is known: device, description,
// manufacturer, USB VID:PID (4 hex digits each), serial number.
QString EntryToolTip(const PortEntry& port);
class PortList {
public:
    using Source = std::function<QList<PortEntry>()>;
    // The ports the operating system reports.
    static QList<PortEntry> SystemPorts();

    explicit PortList(Source source = SystemPorts) : m_source(std::move(source)) {}

    // Fills the list from the source, sorted; returns the number of ports found.
    int Enumerate();
    int Count() const { return int(Ports.size()); }
    const PortEntry& operator[](int index) const { return Ports.at(index); }

    QList<PortEntry> Ports;

private:
    Source m_source;
};
