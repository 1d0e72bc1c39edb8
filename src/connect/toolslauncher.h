#pragma once
// The system tools the port dialog offers for checking ports and Bluetooth
// pairing. Each call starts the tool and returns an empty text, or returns what
// to tell the user when no such tool could be started (a machine without a
// desktop's settings program): a button that does nothing visible looks broken.
#include <QString>

QString LaunchDeviceManager();
QString LaunchBluetoothSettings();
