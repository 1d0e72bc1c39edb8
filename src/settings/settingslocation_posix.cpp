/*
 * Answers the two folder questions that decide where the settings file may live, by path prefix
 * and by owner id, without changing anything on disk.
 */
#include "settings/settingslocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <unistd.h>

bool IsSystemFolder(const QString& folder)
{
    static const QStringList roots{QStringLiteral("/usr"),  QStringLiteral("/opt"), QStringLiteral("/bin"),
                                   QStringLiteral("/sbin"), QStringLiteral("/lib"), QStringLiteral("/lib64"),
                                   QStringLiteral("/etc")};
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    for (const QString& root : roots) {
        // The added slash keeps whole folder names apart: "/usr/bin" falls under "/usr",
        // "/usrlocal" does not.
        if (clean == root || clean.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool FolderOwnedByUser(const QString& folder)
{
    const QFileInfo info(folder);
    return info.exists() && info.ownerId() == uint(geteuid());
}
