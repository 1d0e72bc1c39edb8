#include "cli/portaccess.h"

#include <QFile>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

QString PortAccessHint(const QString& devicePath)
{
    const QByteArray path = QFile::encodeName(devicePath);
    if (::access(path.constData(), R_OK | W_OK) == 0)
        return QString();
    struct stat st{};
    if (::stat(path.constData(), &st) != 0)
        return QStringLiteral("cannot be opened (the device is gone)");
    const struct group* g = ::getgrgid(st.st_gid);
    const QString group = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid);
    return QStringLiteral("you cannot open it: add yourself to the group \"%1\" (sudo usermod -aG %1 $USER), "
                          "then log in again")
        .arg(group);
}

bool StderrIsTerminal() { return ::isatty(2) != 0; }
