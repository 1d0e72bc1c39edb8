#pragma once
// The system tools the port dialog offers for checking ports and Bluetooth
// pairing. Failures to launch are not reported: the buttons are a convenience.
void LaunchDeviceManager();
void LaunchBluetoothSettings();
