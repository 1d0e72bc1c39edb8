#include "settings/settingslocation.h"

#include <QDir>
#include <QStringList>

bool IsSystemFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
        const QString root = QDir::cleanPath(qEnvironmentVariable(variable));
        if (root.isEmpty())
            continue;
        if (clean.compare(root, Qt::CaseInsensitive) == 0
            || clean.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// NTFS owners are security identifiers that Qt does not compare with the running
// user; whether the folder may be written is what decides there.
bool FolderOwnedByUser(const QString&)
{
    return true;
}
