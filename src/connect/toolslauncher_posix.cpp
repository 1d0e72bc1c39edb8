#include "connect/toolslauncher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {
// Starts the first installed program of the list, detached; nothing if none is there.
void StartFirstInstalled(const QList<QStringList>& candidates)
{
    for (const QStringList& command : candidates) {
        const QString program = QStandardPaths::findExecutable(command.first());
        if (program.isEmpty())
            continue;
        QProcess::startDetached(program, command.mid(1));
        return;
    }
}
}  // namespace

void LaunchDeviceManager()
{
    StartFirstInstalled({{QStringLiteral("gnome-control-center")}, {QStringLiteral("systemsettings")},
                         {QStringLiteral("hardinfo")}});
}

void LaunchBluetoothSettings()
{
    StartFirstInstalled({{QStringLiteral("blueman-manager")},
                         {QStringLiteral("gnome-control-center"), QStringLiteral("bluetooth")},
                         {QStringLiteral("systemsettings"), QStringLiteral("kcm_bluetooth")}});
}
