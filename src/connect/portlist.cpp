/*
 * Reads the serial ports from a source, puts them in natural order and makes the texts shown for
 * them. Enumerate replaces the list and sorts it; the comparison cuts both names into digit and
 * non-digit runs and lets the first differing pair decide. The text functions work on a single
 * entry and do not need the list.
 */
#include "connect/portlist.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace {
// Splits at the boundaries between digit runs and other characters.
QStringList Chunks(const QString& s)
{
    // "ttyUSB10" gives "ttyUSB" and "10"; an empty string gives no chunk, so every chunk has a
    // first character to look at.
    QStringList out;
    QString current;
    bool digits = false;
    for (const QChar c : s) {
        const bool d = c.isDigit();
        if (!current.isEmpty() && d != digits) {
            out.append(current);
            current.clear();
        }
        digits = d;
        current.append(c);
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

int CompareDigitRuns(const QString& a, const QString& b)
{
    // By value without converting (a run may be longer than any integer): strip
    // leading zeros, then the longer run is larger, then compare digit by digit.
    auto strip = [](const QString& s) {
        int i = 0;
        // Stops before the last character, so "000" becomes "0" and not an empty string.
        while (i < s.size() - 1 && s.at(i) == QLatin1Char('0'))
            ++i;
        return s.mid(i);
    };
    const QString x = strip(a), y = strip(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}
}  // namespace

int ComparePortNames(const QString& a, const QString& b)
{
    const QStringList ca = Chunks(a), cb = Chunks(b);
    const int n = int(std::min(ca.size(), cb.size()));
    for (int i = 0; i < n; ++i) {
        const QString& x = ca.at(i);
        const QString& y = cb.at(i);
        const bool dx = x.at(0).isDigit(), dy = y.at(0).isDigit();
        // "COM2" against "COM10": the "COM" chunks are equal, then 2 is shorter than 10 and comes
        // first. A digit run against letters is compared as text.
        const int c = (dx && dy) ? CompareDigitRuns(x, y) : x.compare(y, Qt::CaseInsensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    // All shared chunks were equal, so the name that ends first goes first: "COM" before "COM3".
    if (ca.size() != cb.size())
        return ca.size() < cb.size() ? -1 : 1;
    return 0;
}

void SortPorts(QList<PortEntry>& ports)
{
    // "COM3" and "com03" compare as equal; the stable sort leaves such names in the order the
    // source gave.
    std::stable_sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) {
        return ComparePortNames(a.PortName, b.PortName) < 0;
    });
}

QString EntryText(const PortEntry& port)
{
    // A blank description would only give empty brackets.
    if (port.Description.trimmed().isEmpty())
        return port.PortName;
    return port.PortName + QLatin1Char('(') + port.Description + QLatin1Char(')');
}

QString EntryToolTip(const PortEntry& port)
{
    QStringList lines;
    lines << (port.SystemLocation.isEmpty() ? port.PortName : port.SystemLocation);
    if (!port.Description.trimmed().isEmpty())
        lines << port.Description.trimmed();
    if (!port.Manufacturer.trimmed().isEmpty())
        lines << QStringLiteral("Manufacturer: ") + port.Manufacturer.trimmed();
    // Four digits with leading zeros: 0x403 reads 0403.
    auto hex = [](quint16 v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')); };
    // Tests whether the IDs are present, not their value, so an ID of 0 is still printed. A
    // product ID without a vendor ID is left out.
    if (port.VendorId && port.ProductId)
        lines << QStringLiteral("USB VID:PID: ") + hex(*port.VendorId) + QLatin1Char(':') + hex(*port.ProductId);
    else if (port.VendorId)
        lines << QStringLiteral("USB VID: ") + hex(*port.VendorId);
    if (!port.SerialNumber.trimmed().isEmpty())
        lines << QStringLiteral("Serial number: ") + port.SerialNumber.trimmed();
    return lines.join(QLatin1Char('\n'));
}

QList<PortEntry> PortList::SystemPorts()
{
    QList<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // The values follow the order of PortEntry's members. An ID the system does not report
        // becomes nullopt, which keeps it apart from a real 0.
        ports.append({info.portName(), info.description(), info.systemLocation(), info.manufacturer(),
                      info.hasVendorIdentifier() ? std::optional<quint16>(info.vendorIdentifier()) : std::nullopt,
                      info.hasProductIdentifier() ? std::optional<quint16>(info.productIdentifier()) : std::nullopt,
                      info.serialNumber()});
    }
    return ports;
}

int PortList::Enumerate()
{
    // Calling an empty std::function would throw, so a missing source counts as no ports.
    Ports = m_source ? m_source() : QList<PortEntry>{};
    SortPorts(Ports);
    return int(Ports.size());
}
