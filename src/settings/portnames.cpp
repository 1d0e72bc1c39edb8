/*
 * Cuts an entry at its first "(" and tries the rest as COM plus a number, falling back to the
 * plain name.
 */
#include "settings/portnames.h"

QString EntryPortName(const QString& entry)
{
    const int paren = int(entry.indexOf(QLatin1Char('(')));
    return paren < 0 ? entry : entry.left(paren);
}

std::optional<int> EntryPortNumber(const QString& entry)
{
    const QString name = EntryPortName(entry);
    if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const int n = name.mid(3).toInt(&ok, 10);
    // toInt accepts a sign, so "COM-1" parses as -1 and is refused here.
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

QString PortNameOfEntry(const QString& entry)
{
    // Rebuilding from the number normalises the name: "com03(USB)" gives 3, then "COM3".
    if (const auto n = EntryPortNumber(entry))
        return QStringLiteral("COM%1").arg(*n);
    return EntryPortName(entry);
}

QString PortLabel(const QString& portName)
{
    if (const auto n = EntryPortNumber(portName))
        return QString::number(*n);
    return portName;
}
