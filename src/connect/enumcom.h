#pragma once
// The serial ports present on this machine, for the port dialog. Each record is a
// port name (COM3 on Windows, ttyUSB0 / ttyACM0 / rfcomm0 elsewhere) and the
// device's description. The list is kept in natural order: names compare without
// regard to case and digit runs compare by value, so COM2 comes before COM10 and
// ttyUSB2 before ttyUSB10.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct COMPPORT_NMAE {
    QString PortName;
    QString Description;
    bool operator==(const COMPPORT_NMAE& o) const { return PortName == o.PortName && Description == o.Description; }
};

// Natural, case-insensitive order of port names: negative, 0 or positive.
int ComparePortNames(const QString& a, const QString& b);
void SortPorts(QList<COMPPORT_NMAE>& ports);

// The dialog's entry text: name "(" description ")", no blanks added.
QString EntryText(const COMPPORT_NMAE& port);
// The port name of an entry: its text up to the first "(" (the whole text without one).
QString EntryPortName(const QString& entry);
// The COM port number of an entry: the port name without its first three characters
// ("COM"), read as a decimal number; nothing when the name is not COM + digits.
std::optional<int> EntryPortNumber(const QString& entry);

class TEnumCom {
public:
    using Source = std::function<QList<COMPPORT_NMAE>()>;
    // The ports the operating system reports.
    static QList<COMPPORT_NMAE> SystemPorts();

    explicit TEnumCom(Source source = SystemPorts) : m_source(std::move(source)) {}

    // Fills the list from the source, sorted; returns the number of ports found.
    int Enumerate();
    int Count() const { return int(Ports.size()); }
    const COMPPORT_NMAE& operator[](int index) const { return Ports.at(index); }

    QList<COMPPORT_NMAE> Ports;

private:
    Source m_source;
};
