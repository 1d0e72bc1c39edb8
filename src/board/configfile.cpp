#include "board/configfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

QString Failure(const QString& path, const QString& reason) { return path + QStringLiteral(": ") + reason; }

// Truncates and writes in place: the file keeps its owner's choice of permissions.
QString WriteInPlace(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush())
        return Failure(path, f.errorString());
    return {};
}

// Writes a new file, created for its owner only, then puts it in the place of path.
// The old file stays whole until the new one is complete.
QString WriteOwnerOnly(const QString& path, const QByteArray& text)
{
    const QFileInfo target(path);
    QTemporaryFile f(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
    if (!f.open() || f.write(text) != text.size() || !f.flush())
        return Failure(path, f.errorString());
    f.close();
    // One step that replaces whatever is there (rename(2); MoveFileEx with its
    // replace flag on Windows): never a moment without a backup at path.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(f.fileName().toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        return Failure(path, QString::fromStdString(error.message()));
    f.setAutoRemove(false);
    return {};
}

}  // namespace

QString WriteConfigFile(const QString& path, const BoardConfig& config, bool withPassword)
{
    if (config.NotRead())
        return Failure(path, QStringLiteral("not written: not read from the board: ") + ConfigGroupNames(config.NotRead()));
    const QByteArray text = QJsonDocument(ConfigToJson(config, withPassword)).toJson(QJsonDocument::Indented);
    return withPassword ? WriteOwnerOnly(path, text) : WriteInPlace(path, text);
}

ConfigFileResult ReadConfigFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ConfigFileResult failed;
        failed.Error = Failure(path, f.errorString());
        return failed;
    }
    ConfigFileResult r = ConfigFromJson(f.readAll());
    if (!r.File)
        r.Error = Failure(path, r.Error);
    return r;
}

ConfigFileComparison CompareConfigFile(const QString& path, const BoardConfig& board)
{
    ConfigFileComparison comparison;
    const ConfigFileResult read = ReadConfigFile(path);
    comparison.File = read.File;
    comparison.Error = read.Error;
    if (!read.File)
        return comparison;
    BoardConfig target = read.File->Config;
    if (!read.File->HasPassword)
        target.StationPassword = board.StationPassword;
    comparison.Changes = ConfigChanges(board, target, board.NotRead());
    return comparison;
}
