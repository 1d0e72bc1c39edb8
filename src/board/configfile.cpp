#include "board/configfile.h"

#include "settings/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace {

QString Failure(const QString& path, const QString& reason) { return path + QStringLiteral(": ") + reason; }

// A new file beside target, open for writing: readable by its owner only, or with the
// permissions any new file gets here (the umask's). A name already taken is tried
// again with another suffix.
bool OpenNewFile(QFile& file, const QString& target, bool ownerOnly)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions anyone =
        owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(target + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly ? owner : anyone))
            return true;
        if (!QFileInfo::exists(file.fileName()))
            return false;  // not a taken name: the folder refuses
    }
    return false;
}

// Every backup is a new file, written beside the old one and then put in its place in
// one step (rename(2); MoveFileEx with its replace flag on Windows): the old file stays
// whole until the new one is complete, and a reader who opened it keeps reading it.
// A link keeps pointing at its file: the file it leads to is the one replaced. Without
// the password the new file keeps the permissions its owner gave the old one.
QString WriteNewFile(const QString& path, const QByteArray& text, bool ownerOnly)
{
    if (const QString refusal = ConfigFileDestinationRefusal(path); !refusal.isEmpty())
        return refusal;
    const QFileInfo old(path);
    if (old.exists() && !old.isWritable())
        return Failure(path, QStringLiteral("the file is read-only"));
    const QString target = old.exists() ? old.canonicalFilePath() : old.absoluteFilePath();
    QFile file;
    if (!OpenNewFile(file, target, ownerOnly))
        return Failure(path, file.errorString());
    bool written = file.write(text) == text.size() && file.flush();
    if (written && !ownerOnly && old.exists())
        written = file.setPermissions(old.permissions());
    if (!written) {
        const QString error = file.errorString();
        file.remove();
        return Failure(path, error);
    }
    file.close();
    std::error_code error;
    std::filesystem::rename(file.filesystemFileName(), QFile(target).filesystemFileName(), error);
    if (error) {
        file.remove();
        return Failure(path, QString::fromStdString(error.message()));
    }
    return {};
}

}  // namespace

QString ConfigFileDestinationRefusal(const QString& path)
{
    const QString why = NotRegularFile(path);
    return why.isEmpty() ? QString() : Failure(path, why);
}

QString WriteConfigFile(const QString& path, const BoardConfig& config, bool withPassword,
                        const std::optional<ConfigOrigin>& origin)
{
    if (config.NotRead())
        return Failure(path, QStringLiteral("not written: not read from the board: ") + ConfigGroupNames(config.NotRead()));
    QJsonObject document = ConfigToJson(config, withPassword);
    if (origin)
        document.insert(QStringLiteral("origin"), origin->Json());
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    return WriteNewFile(path, text, withPassword);
}

ConfigFileResult ReadConfigFile(const QString& path)
{
    QByteArray text;
    QString error;
    if (!ReadWholeFile(path, MaxConfigFileBytes, text, error)) {
        ConfigFileResult failed;
        failed.Error = Failure(path, error);
        return failed;
    }
    ConfigFileResult r = ConfigFromJson(text);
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
