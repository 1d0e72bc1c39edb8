#pragma once
// Why a serial port did not open, in words a user can act on. On Linux a serial
// device belongs to a group (usually "dialout"); a user outside it cannot open the
// port until added to the group and logged in again. A port another program holds
// open (or has locked) fails the same way in the serial library, so the device's
// own permissions tell the two apart.
#include <QSerialPort>
#include <QString>

struct PortAccess {
    enum class Problem { None, Missing, Permission, Busy };
    Problem problem = Problem::None;
    QString device;  // the device file (/dev/ttyUSB0) or the port name
    QString group;   // the device's owning group; empty when unknown
};

// The name to open a port by: QSerialPort takes "ttyUSB0" as /dev/ttyUSB0, but a
// relative path such as "./tty-kb05" must be made absolute to be found.
QString SystemPortName(const QString& name);
// The device file of a port name as the link opens it (ttyUSB0 -> /dev/ttyUSB0; a
// path stays as it is).
QString PortDevicePath(const QString& portName);
// Looks at the device after an open failed with the serial library's error.
PortAccess InspectPortAccess(const QString& portName, QSerialPort::SerialPortError openError);
// The group a user may be told to join to open the device: its owning group, "dialout"
// when that is unknown. Empty for a device of the group root: joining it would give
// the user root's files too, so the fix there is the administrator's (a udev rule
// that gives the device to dialout), never a usermod.
QString GroupToJoin(const PortAccess& access);
// The lines added to the open-failure box; empty when there is nothing to add.
QString PortAccessText(const PortAccess& access);
