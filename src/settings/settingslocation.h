#pragma once
// Where the tool keeps its settings file. Beside the executable when that folder can
// be written (portable copies, Windows installs in a user folder): the file travels
// with the program. An installed program in a system folder cannot write there, so
// the file then lives in the user's configuration folder (~/.config/quenbo on
// Linux); a file beside such an executable is read-only defaults, copied into the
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
};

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
