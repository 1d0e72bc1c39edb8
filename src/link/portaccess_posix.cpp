/*
 * Classifies a failed open by asking the file system in order: does the device exist, which group
 * owns it, may this user read and write it, and only then what error the port gave.
 */
#include "link/portaccess.h"

#include <QFile>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

QString PortDevicePath(const QString& portName)
{
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

PortAccess InspectPortAccess(const QString& portName, QSerialPort::SerialPortError openError)
{
    PortAccess access;
    access.device = PortDevicePath(portName);
    const QByteArray path = QFile::encodeName(access.device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        // Any stat failure ends here, with the group left empty.
        access.problem = PortAccess::Problem::Missing;
        return access;
    }
    if (const struct group* g = ::getgrgid(st.st_gid))
        access.group = QString::fromLocal8Bit(g->gr_name);
    else
        access.group = QString::number(st.st_gid);
    // errno is read only after access has failed, so it belongs to this call.
    if (::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
        access.problem = PortAccess::Problem::Permission;
    else if (openError == QSerialPort::PermissionError)
        access.problem = PortAccess::Problem::Busy;  // we may open it, yet it was refused: held or locked
    return access;
}
