#include "connect/devicefolders.h"

QStringList SerialDeviceFolders()
{
    // The kernel makes the node in /dev (ttyUSB0, ttyACM0, rfcomm0, cu.usbserial-* on
    // macOS); udev adds the stable names under /dev/serial/by-id once it has set the
    // node up, which is also when the port list knows the adapter's serial number.
    return {QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id")};
}
