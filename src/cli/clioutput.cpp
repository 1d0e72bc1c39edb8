/*
 * Formats JSON and the two restart messages; PrintJson writes to its stream, while the message
 * functions return strings for the caller to print.
 */
#include "cli/clioutput.h"

#include <QJsonDocument>

void PrintJson(QTextStream& out, const QJsonObject& o)
{
    out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

QString OtherBoardText(const StationMac& before, const StationMac& after, const char* done)
{
    // The MAC that answered fills the first place and the earlier one the last, the reverse of the
    // parameter order.
    return QStringLiteral("another board answered after the restart: station MAC %1; the board %2 was %3")
        .arg(after.mac, QLatin1String(done), before.mac);
}

QString UnknownBoardText(bool macBefore, const char* done)
{
    return macBefore ? QStringLiteral("the station MAC of the board that answered after the restart could not be read: "
                                      "whether it is the board %1 is unknown")
                           .arg(QLatin1String(done))
                     : QStringLiteral("the station MAC could not be read before the board was %1: whether the board "
                                      "that answered after the restart is the same is unknown")
                           .arg(QLatin1String(done));
}
