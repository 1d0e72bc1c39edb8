#include "link/portaccess.h"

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
        const QString group = access.group.isEmpty() ? QStringLiteral("dialout") : access.group;
        return QStringLiteral("%1 を開く権限がありません(所有グループ: %2)。\n"
                              "次のコマンドでグループに加わり、ログインし直してください:\n"
                              "    sudo usermod -aG %2 $USER")
            .arg(access.device, group);
    }
    }
    return QString();
}
