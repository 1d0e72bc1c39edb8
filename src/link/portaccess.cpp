/*
 * Prepares port names for opening and turns a PortAccess into the user's message, where
 * GroupToJoin decides between a usermod command and a request to the administrator.
 */
#include "link/portaccess.h"

#include <QFileInfo>

QString SystemPortName(const QString& name)
{
    if (name.contains(QLatin1Char('/')) && !name.startsWith(QLatin1Char('/')))
        return QFileInfo(name).absoluteFilePath();
    return name;
}

QString GroupToJoin(const PortAccess& access)
{
    if (access.group.isEmpty())
        return QStringLiteral("dialout");
    // A group ID without a name is kept as its number, so root can also appear as "0".
    if (access.group == QLatin1String("root") || access.group == QLatin1String("0"))
        return QString();
    return access.group;
}

QString PortAccessText(const PortAccess& access)
{
    switch (access.problem) {
    case PortAccess::Problem::None:
        return QString();
    case PortAccess::Problem::Missing:
        return QStringLiteral("%1 が見つかりません(装置が接続されているか確認してください)。").arg(access.device);
    case PortAccess::Problem::Busy:
        return QStringLiteral("%1 は他のプログラムが使用中です。そのプログラムを終了してから開き直してください。")
            .arg(access.device);
    case PortAccess::Problem::Permission: {
        const QString group = GroupToJoin(access);
        if (group.isEmpty())
            return QStringLiteral("%1 を開く権限がありません(所有グループ: %2)。\n"
                                  "管理者に、このデバイスを dialout グループに割り当てる設定(udev 規則)を依頼してください。")
                .arg(access.device, access.group);
        // %2 stands twice and both take the group to join, so an unknown owner reads dialout in
        // the sentence and in the command.
        return QStringLiteral("%1 を開く権限がありません(所有グループ: %2)。\n"
                              "次のコマンドでグループに加わり、ログインし直してください:\n"
                              "    sudo usermod -aG %2 $USER")
            .arg(access.device, group);
    }
    }
    return QString();
}
