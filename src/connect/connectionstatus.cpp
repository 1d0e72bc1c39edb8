#include "connect/connectionstatus.h"

#include "settings/serialcodes.h"

#include <QStringList>

namespace {

QString ParityText(int parityCode)
{
    switch (ParityOfCode(parityCode).parity) {
    case SerialParity::None: return QStringLiteral("パリティなし");
    case SerialParity::Odd: return QStringLiteral("奇数パリティ");
    case SerialParity::Even: break;
    }
    return QStringLiteral("偶数パリティ");
}

// A kind the link does not know is opened as a serial port.
bool IsSerial(const LinkConfig& link) { return link.TransportKind != TransportTcp && link.TransportKind != TransportNone; }

}  // namespace

QString ConnectionStateText(ConnectionState state)
{
    switch (state) {
    case ConnectionState::Connecting: return QStringLiteral("接続中");
    case ConnectionState::Connected: return QStringLiteral("接続済み");
    case ConnectionState::Lost: return QStringLiteral("切断");
    case ConnectionState::Reconnecting: break;
    }
    return QStringLiteral("再接続中");
}

QString ConnectionPlace(const LinkConfig& link)
{
    if (link.TransportKind == TransportNone)
        return QStringLiteral("ポートなし");
    if (IsSerial(link))
        return link.PortName;
    if (link.ServerMode)
        return QStringLiteral("TCP %1:%2").arg(link.ListenAddress).arg(link.ListenPort);
    return QStringLiteral("TCP %1:%2").arg(link.RemoteAddress).arg(link.RemotePort);
}

QString ConnectionStatusText(const LinkConfig& link, const QString& boardId, ConnectionState state)
{
    QStringList parts{ConnectionPlace(link)};
    if (IsSerial(link))
        parts << QStringLiteral("%1bps %2").arg(BaudFromSpeedCode(link.ComSpeed)).arg(ParityText(link.Parity));
    if (!boardId.isEmpty())
        parts << QStringLiteral("ID ") + boardId;
    parts << ConnectionStateText(state);
    return parts.join(QStringLiteral("  "));
}

QString ConnectionTitle(const QString& programTitle, const LinkConfig& link)
{
    return programTitle + QStringLiteral(" - ") + ConnectionPlace(link);
}
