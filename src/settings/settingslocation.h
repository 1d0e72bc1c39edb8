#pragma once
// Where the tool keeps its settings file. Beside the executable when that folder is
// the user's own and can be written (portable copies, Windows installs in a user
// folder): the file travels with the program. An installed program in a system folder
// (/usr, /opt, Program Files) or in a folder somebody else owns keeps it in the user's
// configuration folder (~/.config/quenbo on Linux), root included: a file written
// into /usr/bin by a root run would outlive the package and be every user's
// defaults. A file beside such an executable is read-only defaults, copied into the
// user's folder the first time. A path given with --ini always wins.
#include <QString>
#include <functional>

struct SettingsLocation {
    enum class Kind { Option, BesideExecutable, UserFolder };
    Kind kind = Kind::BesideExecutable;
    QString path;          // the file read and written
    QString defaultsPath;  // UserFolder only: the file beside the executable to start from
                           // when path does not exist yet; empty when there is none
};

struct SettingsPlace {
    QString executablePath;  // the running program
    QString userFolder;      // the user's configuration folder for the tool
    QString iniOption;       // --ini, empty when not given
    // Whether a folder / an existing file may be written; replaceable for tests
    // (tests run as root, who may write anywhere).
    std::function<bool(const QString&)> writable;
    std::function<bool(const QString&)> exists;
    // Whether the running user owns a folder (replaceable for tests, like writable).
    std::function<bool(const QString&)> ownedByUser;
};

// Folders of the operating system and its packages, where a program's own files
// belong to the installer: /usr, /opt, /bin, /sbin, /lib*, /etc on Unix; Program Files
// and the Windows folder on Windows.
bool IsSystemFolder(const QString& folder);
// Whether the running user owns the folder (always true where folders have no owner
// the tool can compare with the user).
bool FolderOwnedByUser(const QString& folder);

// The decision alone, no file is touched.
SettingsLocation ChooseSettingsLocation(const SettingsPlace& place);
// The running program's place: its path, the user's configuration folder
// (QStandardPaths, folder "quenbo") and real file checks.
SettingsPlace CurrentSettingsPlace(const QString& iniOption);
// ChooseSettingsLocation with the first-time copy of the defaults done (the user's
// folder is created when needed).
SettingsLocation PrepareSettingsLocation(const SettingsPlace& place);
// PrepareSettingsLocation for the running program, with the first-time copy of the
// defaults done. When the user's folder cannot be created the defaults file itself
// is used (read-only: writes are skipped as for any read-only file).
SettingsLocation ResolveSettingsLocation(const QString& iniOption);
