/*
 * Turns a set of configuration groups into an ordered list, a joined text of names and the line
 * that reports unread groups.
 */
#include "board/boardconfig.h"

#include <QStringList>

QString ConfigGroupName(ConfigGroup group)
{
    switch (group) {
    case ConfigGroup::ModeWord: return QStringLiteral("mode word");
    case ConfigGroup::Uart: return QStringLiteral("UART");
    case ConfigGroup::Station: return QStringLiteral("SSID/password");
    case ConfigGroup::TcpIp: return QStringLiteral("TCP/IP");
    case ConfigGroup::AccessPoint: return QStringLiteral("access point");
    case ConfigGroup::BtTarget: return QStringLiteral("Bluetooth target");
    }
    // Reached only by a value that is not one single group, such as two flags combined.
    return QString();
}

QList<ConfigGroup> ConfigGroupList(ConfigGroups groups)
{
    QList<ConfigGroup> list;
    // Walking the fixed order decides the order of the names; a group missing from
    // ConfigGroupOrder would be left out silently.
    for (ConfigGroup g : ConfigGroupOrder)
        if (groups.testFlag(g))
            list << g;
    return list;
}

QString ConfigGroupNames(ConfigGroups groups)
{
    QStringList names;
    for (ConfigGroup g : ConfigGroupList(groups))
        names << ConfigGroupName(g);
    return names.join(QStringLiteral(", "));
}

QString NotReadLine(ConfigGroups notRead)
{
    return QStringLiteral("NG: not read from the board: ") + ConfigGroupNames(notRead);
}
