/*
 * Turns a link configuration, a board ID and a connection state into the texts a user reads. The
 * place of the link is worked out once, in ConnectionPlace, and the status field, the title and
 * the log header build on it. Speed and parity are added only where the configuration opens a
 * serial port. The functions keep no state, so the caller has to ask again after a change.
 */
#include "connect/connectionstatus.h"

#include "settings/serialcodes.h"

#include <QStringList>

namespace {

QString ParityText(int parityCode)
{
    switch (ParityOfCode(parityCode).parity) {
    case SerialParity::None: return QStringLiteral("パリティなし");
    case SerialParity::Odd: return QStringLiteral("奇数パリティ");
    // Even leaves the switch and shares the final return, so the function yields a text whatever
    // the value.
    case SerialParity::Even: break;
    }
    return QStringLiteral("偶数パリティ");
}

// "19200bps 偶数パリティ": how the serial line is set.
QString SerialLineText(const LinkConfig& link)
{
    return QStringLiteral("%1bps %2").arg(BaudFromSpeedCode(link.ComSpeed)).arg(ParityText(link.Parity));
}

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
    // Tested first, so a configuration without a transport gets neither a port name nor a TCP
    // address.
    if (link.TransportKind == TransportNone)
        return QStringLiteral("ポートなし");
    if (OpensSerialPort(link))
        return link.PortName;
    if (link.ServerMode)
        return QStringLiteral("TCP %1:%2").arg(link.ListenAddress).arg(link.ListenPort);
    return QStringLiteral("TCP %1:%2").arg(link.RemoteAddress).arg(link.RemotePort);
}

QString ConnectionStatusText(const LinkConfig& link, const QString& boardId, ConnectionState state)
{
    QStringList parts{ConnectionPlace(link)};
    if (OpensSerialPort(link))
        parts << SerialLineText(link);
    // While the link is lost the ID is the board's that answered before, and the board
    // that answers next may be another.
    const bool before = state == ConnectionState::Lost || state == ConnectionState::Reconnecting;
    // An empty ID means not known yet and leaves no gap in the line: the parts are joined only at
    // the end.
    if (!boardId.isEmpty())
        parts << QStringLiteral("ID ") + boardId + (before ? QStringLiteral("（前回接続時）") : QString());
    parts << ConnectionStateText(state);
    return parts.join(QStringLiteral("  "));
}

QString ConnectionTitle(const QString& programTitle, const LinkConfig& link)
{
    return programTitle + QStringLiteral(" - ") + ConnectionPlace(link);
}

QString SilentBoardLine(const LinkConfig& tried, int answerWaitMs, int probes)
{
    // The scan of the command line tries every speed with one parity: the same one.
    QString parity;
    // No parity adds no option, so the suggested command then ends after the port name.
    switch (ParityOfCode(tried.Parity).parity) {
    case SerialParity::None: break;
    case SerialParity::Odd: parity = QStringLiteral(" --parity odd"); break;
    case SerialParity::Even: parity = QStringLiteral(" --parity even"); break;
    }
    // The first arg() fills %1 to %3 in one pass, the port name at both places of %1; the next two
    // calls take the lowest number left, %4 and then %5. A wait of 1500 ms reads 1.5.
    return QStringLiteral("NG: ボードが応答しません（ポート %1  %2、応答待ち %3 秒 × %4 回）。"
                          "別の速度かパリティで接続し直すか、同じポートで quenbo-cli info --scan --port %1%5 "
                          "を実行して速度を探してください。")
        .arg(tried.PortName, SerialLineText(tried), QString::number(answerWaitMs / 1000.0, 'g', 4))
        .arg(probes)
        .arg(parity);
}

QString LinkLostRefusal()
{
    return QStringLiteral("ボードとの接続が切れています。「ファイル」→「再接続」で接続し直してください。");
}

QStringList LogFileHeader(const QDateTime& savedAt, const QString& version, const LinkConfig& link,
                          const QString& boardId)
{
    QString place = ConnectionPlace(link);
    if (OpensSerialPort(link))
        place += QStringLiteral("  ") + SerialLineText(link);
    // The empty last entry leaves a blank line between the header and the log that follows.
    return {
        QStringLiteral("日時: ") + savedAt.toString(Qt::ISODate),
        QStringLiteral("Quenbo ") + version,
        QStringLiteral("ポート: ") + place,
        QStringLiteral("ボードID: ") + (boardId.isEmpty() ? QStringLiteral("不明") : boardId),
        QString(),
    };
}
