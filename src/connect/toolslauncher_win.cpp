/*
 * Opens the Windows tools through the shell and turns a failed start into a message for the user.
 */
#include "connect/toolslauncher.h"

#include <windows.h>
#include <shellapi.h>

namespace {
// ShellExecute reports success with a value above 32.
bool OpenWithShell(const wchar_t* target)
{
    // The returned HINSTANCE is only a status number here, hence the cast to an integer before
    // comparing.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}
}  // namespace

QString LaunchDeviceManager()
{
    return OpenWithShell(L"devmgmt.msc") ? QString() : QStringLiteral("デバイス マネージャーを開けませんでした。");
}

QString LaunchBluetoothSettings()
{
    return OpenWithShell(L"ms-settings:bluetooth") ? QString()
                                                    : QStringLiteral("Bluetooth の設定を開けませんでした。");
}
