#include "cli/portaccess.h"

QString PortAccessReason(const PortAccess& access)
{
    switch (access.problem) {
    case PortAccess::Problem::Missing:
        return QStringLiteral("no such device");
    case PortAccess::Problem::Permission: {
        const QString group = GroupToJoin(access);
        if (group.isEmpty())
            return QStringLiteral("permission denied (the device belongs to the group %1: ask an administrator to give "
                                  "it to the group dialout, e.g. with a udev rule)")
                .arg(access.group);
        return QStringLiteral("permission denied: add yourself to the group \"%1\" (sudo usermod -aG %1 $USER), "
                              "then log in again")
            .arg(group);
    }
    case PortAccess::Problem::Busy:
        return QStringLiteral("busy: another program holds the port");
    case PortAccess::Problem::None:
        break;
    }
    return QString();
}

QString PortAccessHint(const QString& devicePath)
{
    // The same inspection as the window's open-failure box, before any open: only a
    // missing device or missing rights can show here (a busy port shows when opened).
    return PortAccessReason(InspectPortAccess(devicePath, QSerialPort::NoError));
}
