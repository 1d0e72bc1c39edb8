/*
 * Lists the serial ports Qt enumerates, one text line or JSON object per port, adding the reason
 * when a port cannot be opened by this user. The same loop serves both forms: JSON entries are
 * collected and printed as one document after it, text lines go out at once.
 */
#include "cli/portscommand.h"

#include "cli/clioutput.h"
#include "cli/portaccess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSerialPortInfo>

int RunPorts(const CliOptions& o, QTextStream& out, QTextStream&)
{
    QJsonArray list;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& p : ports) {
        // Four hex digits each, padded with zeros: vendor 0x403 and product 0x6001 give
        // "0403:6001". If either number is missing, the text stays empty.
        const QString vidpid = p.hasVendorIdentifier() && p.hasProductIdentifier()
                                   ? QStringLiteral("%1:%2")
                                         .arg(p.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                                         .arg(p.productIdentifier(), 4, 16, QLatin1Char('0'))
                                   : QString();
        const QString hint = PortAccessHint(p.systemLocation());
        if (o.Json) {
            QJsonObject e;
            e.insert(QStringLiteral("name"), p.portName());
            e.insert(QStringLiteral("path"), p.systemLocation());
            e.insert(QStringLiteral("description"), p.description());
            e.insert(QStringLiteral("manufacturer"), p.manufacturer());
            // Unknown USB numbers and an absent hint become JSON null, while the other fields stay
            // strings even when empty.
            e.insert(QStringLiteral("usb"), vidpid.isEmpty() ? QJsonValue() : QJsonValue(vidpid));
            e.insert(QStringLiteral("serialNumber"), p.serialNumber());
            e.insert(QStringLiteral("accessHint"), hint.isEmpty() ? QJsonValue() : QJsonValue(hint));
            list.append(e);
            continue;
        }
        QStringList parts{p.systemLocation()};
        for (const QString& v : {p.description(), p.manufacturer(), vidpid.isEmpty() ? QString() : QStringLiteral("USB ") + vidpid,
                                 p.serialNumber().isEmpty() ? QString() : QStringLiteral("serial ") + p.serialNumber()})
            if (!v.isEmpty())
                parts << v;
        out << parts.join(QStringLiteral("  ")) << Qt::endl;
        if (!hint.isEmpty())
            out << "  cannot be opened: " << hint << Qt::endl;
    }
    if (o.Json) {
        QJsonObject root;
        root.insert(QStringLiteral("ports"), list);
        PrintJson(out, root);
    } else if (ports.isEmpty()) {
        out << "no serial ports" << Qt::endl;
    }
    // A port that cannot be opened, or an empty list, is still a successful listing.
    return ExitOk;
}
