/*
 * Opens a desktop tool by trying known programs in a fixed order and, when none starts, returns
 * Japanese text that names a terminal command to use instead.
 */
#include "connect/toolslauncher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {
// Starts the first installed program of the list, detached; false if none is there
// or none started.
bool StartFirstInstalled(const QList<QStringList>& candidates)
{
    // Each entry is a program followed by its arguments, so it must not be empty: first() needs an
    // element.
    for (const QStringList& command : candidates) {
        const QString program = QStandardPaths::findExecutable(command.first());
        // A program that is installed but fails to start does not end the search; the next
        // candidate is tried.
        if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1)))
            return true;
    }
    return false;
}
}  // namespace

QString LaunchDeviceManager()
{
    if (StartFirstInstalled({{QStringLiteral("gnome-control-center")}, {QStringLiteral("systemsettings")},
                             {QStringLiteral("hardinfo")}}))
        return QString();
    return QStringLiteral("ポートを確認するツール (gnome-control-center, systemsettings, hardinfo) が"
                          "見つかりません。\n"
                          "USB シリアルポートは端末で \"ls -l /dev/serial/by-id/\" を実行して確認できます。");
}

QString LaunchBluetoothSettings()
{
    // The general settings programs get an argument naming the Bluetooth page; mid(1) passes
    // "bluetooth" on.
    if (StartFirstInstalled({{QStringLiteral("blueman-manager")},
                             {QStringLiteral("gnome-control-center"), QStringLiteral("bluetooth")},
                             {QStringLiteral("systemsettings"), QStringLiteral("kcm_bluetooth")}}))
        return QString();
    return QStringLiteral("Bluetooth の設定ツール (blueman-manager, gnome-control-center, systemsettings) が"
                          "見つかりません。\n"
                          "ペアリングは端末で \"bluetoothctl\" を使って行えます。");
}
