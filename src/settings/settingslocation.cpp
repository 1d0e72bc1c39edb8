#include "settings/settingslocation.h"
#include "settings/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

SettingsLocation ChooseSettingsLocation(const SettingsPlace& place)
{
    SettingsLocation loc;
    if (!place.iniOption.isEmpty()) {
        loc.kind = SettingsLocation::Kind::Option;
        loc.path = place.iniOption;
        return loc;
    }
    const QString beside = IniPath(place.executablePath);
    const QString folder = QFileInfo(beside).absolutePath();
    const bool besideExists = place.exists(beside);
    // An existing file must itself be writable: a read-only file in a writable
    // folder would otherwise silently never keep a change.
    const bool ownFolder =
        !IsSystemFolder(folder) && (place.ownedByUser ? place.ownedByUser(folder) : FolderOwnedByUser(folder));
    if (ownFolder && place.writable(folder) && (!besideExists || place.writable(beside))) {
        loc.kind = SettingsLocation::Kind::BesideExecutable;
        loc.path = beside;
        return loc;
    }
    loc.kind = SettingsLocation::Kind::UserFolder;
    loc.path = QDir(place.userFolder).filePath(QFileInfo(beside).fileName());
    if (besideExists)
        loc.defaultsPath = beside;
    return loc;
}

SettingsPlace CurrentSettingsPlace(const QString& iniOption)
{
    SettingsPlace place;
    place.executablePath = QCoreApplication::applicationFilePath();
    // The generic folder plus a fixed lower-case name, so the folder is the same
    // whatever the application object is called (~/.config/quenbo).
    place.userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                       + QStringLiteral("/quenbo");
    place.iniOption = iniOption;
    place.writable = [](const QString& p) { return QFileInfo(p).isWritable(); };
    place.exists = [](const QString& p) { return QFileInfo::exists(p); };
    place.ownedByUser = FolderOwnedByUser;
    return place;
}

SettingsLocation ResolveSettingsLocation(const QString& iniOption)
{
    return PrepareSettingsLocation(CurrentSettingsPlace(iniOption));
}

SettingsLocation PrepareSettingsLocation(const SettingsPlace& place)
{
    SettingsLocation loc = ChooseSettingsLocation(place);
    if (loc.kind != SettingsLocation::Kind::UserFolder)
        return loc;
    const bool folder = QDir().mkpath(QFileInfo(loc.path).absolutePath());
    if (QFileInfo::exists(loc.path) || loc.defaultsPath.isEmpty())
        return loc;
    if (!folder || !QFile::copy(loc.defaultsPath, loc.path)) {
        loc.path = loc.defaultsPath;
        return loc;
    }
    // The copy keeps the read-only mode of the original; the user's copy is theirs.
    QFile::setPermissions(loc.path, QFile::permissions(loc.path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return loc;
}
