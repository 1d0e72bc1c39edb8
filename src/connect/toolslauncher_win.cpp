#include "connect/toolslauncher.h"

#include <windows.h>
#include <shellapi.h>

void LaunchDeviceManager()
{
    ShellExecuteW(nullptr, L"open", L"devmgmt.msc", nullptr, nullptr, SW_SHOWNORMAL);
}

void LaunchBluetoothSettings()
{
    ShellExecuteW(nullptr, L"open", L"ms-settings:bluetooth", nullptr, nullptr, SW_SHOWNORMAL);
}
