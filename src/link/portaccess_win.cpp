#include "link/portaccess.h"

QString PortDevicePath(const QString& portName)
{
    return portName;
}

PortAccess InspectPortAccess(const QString& portName, QSerialPort::SerialPortError openError)
{
    // Windows has no per-device groups: "access denied" on a COM port means another
    // program has it open.
    PortAccess access;
    access.device = portName;
    if (openError == QSerialPort::PermissionError)
        access.problem = PortAccess::Problem::Busy;
    else if (openError == QSerialPort::DeviceNotFoundError)
        access.problem = PortAccess::Problem::Missing;
    return access;
}
