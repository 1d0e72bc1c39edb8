#include "cli/portaccess.h"

#include "link/portaccess.h"

QString PortAccessHint(const QString& devicePath)
{
    // The same inspection as the window's open-failure box, before any open: only a
    // missing device or missing rights can show here (a busy port shows when opened).
    const PortAccess access = InspectPortAccess(devicePath, QSerialPort::NoError);
    switch (access.problem) {
    case PortAccess::Problem::Missing:
        return QStringLiteral("cannot be opened (the device is gone)");
    case PortAccess::Problem::Permission:
        return QStringLiteral("you cannot open it: add yourself to the group \"%1\" (sudo usermod -aG %1 $USER), "
                              "then log in again")
            .arg(access.group.isEmpty() ? QStringLiteral("dialout") : access.group);
    case PortAccess::Problem::None:
    case PortAccess::Problem::Busy:
        break;
    }
    return QString();
}
