#pragma once
// The folders where the system makes a serial device's node when the device comes
// (a USB adapter plugged in again, a Bluetooth port bound again). Watching them tells
// at once that something came or went, instead of at the next look at the port list.
// Empty where the system has no such folder to watch (Windows): there only the
// periodic look at the port list tells.
#include <QStringList>

QStringList SerialDeviceFolders();
