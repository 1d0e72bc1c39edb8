#include "cli/configcommands.h"

#include "board/ansitext.h"
#include "board/boardsession.h"
#include "board/configrestore.h"
#include "board/resultlines.h"
#include "cli/cliconnection.h"
#include "cli/clioutput.h"
#include "frame/bytetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString RestartName(SaveReport::Restart state)
{
    switch (state) {
    case SaveReport::Restart::NotSent: return QStringLiteral("not sent");
    case SaveReport::Restart::NotAcknowledged: return QStringLiteral("not acknowledged");
    case SaveReport::Restart::Acknowledged: return QStringLiteral("acknowledged");
    }
    return QString();
}

QStringList GroupNames(ConfigGroups groups)
{
    QStringList names;
    for (ConfigGroup g : ConfigGroupList(groups))
        names << ConfigGroupName(g);
    return names;
}

// The save's report for scripts: the same steps and text as the error line.
QJsonObject SaveReportJson(const SaveReport& report)
{
    QJsonObject o;
    o.insert(QStringLiteral("written"), QJsonArray::fromStringList(SaveStepNames(report.Written)));
    o.insert(QStringLiteral("unknown"), QJsonArray::fromStringList(SaveStepNames(report.Unknown)));
    o.insert(QStringLiteral("notWritten"), QJsonArray::fromStringList(SaveStepNames(report.NotWritten)));
    // The file's groups this interface's save does not write (no --all): still the board's.
    o.insert(QStringLiteral("leftAsTheyWere"), QJsonArray::fromStringList(GroupNames(report.LeftAsTheyWere)));
    o.insert(QStringLiteral("restart"), RestartName(report.RestartState));
    o.insert(QStringLiteral("report"), SaveReportText(report));
    return o;
}

// Reads the board's configuration. With everyGroup (read-config, diff) every group
// must come in full: a file or a comparison must never hold values the board did not
// give. Otherwise (write-config) the read only has to get the mode word: the file
// gives every group whole except, when it has none, the password, and the plan
// refuses a group it needs from the board that was not read.
bool ReadBoard(CliConnection& connection, BoardConfig& config, QTextStream& err, bool everyGroup)
{
    NoPanels view;
    const BoardReadResult read = connection.Board().Reload(view);
    config = connection.Board().Config();
    if (read.Outcome == StartupOutcome::NoModeWord || (everyGroup && read.NotRead())) {
        err << "error: not read from the board: " << ConfigGroupNames(read.NotRead()) << Qt::endl;
        return false;
    }
    return true;
}

// The flags byte as its record gives it ("0x05").
uint8_t FlagsByte(const QJsonValue& raw) { return uint8_t(raw.toString().mid(2).toUInt(nullptr, 16)); }

// The records of the changed fields. Beside a changed TCP/IP flags byte, each flag it
// changes by name, as the file names them: a script need not take the byte apart.
QJsonArray ChangesJson(const QList<ConfigChange>& changes)
{
    QJsonArray list;
    for (const ConfigChange& change : changes) {
        list.append(change.Json());
        if (change.Secret || change.Field != QLatin1String("tcpip.flagsRaw"))
            continue;
        const QJsonObject board = TcpIpFlagsJson(FlagsByte(change.Board));
        const QJsonObject file = TcpIpFlagsJson(FlagsByte(change.File));
        for (auto it = board.begin(); it != board.end(); ++it) {
            if (it.value() == file.value(it.key()))
                continue;
            QJsonObject flag;
            flag.insert(QStringLiteral("field"), QStringLiteral("tcpip.flags.") + it.key());
            flag.insert(QStringLiteral("board"), it.value());
            flag.insert(QStringLiteral("file"), file.value(it.key()));
            list.append(flag);
        }
    }
    return list;
}

// The difference for scripts: the fields as records, and the groups written as the
// file gives them because the board did not give them.
void InsertChanges(QJsonObject& root, const WriteTarget& t)
{
    root.insert(QStringLiteral("changes"), ChangesJson(t.ChangedFields));
    root.insert(QStringLiteral("notWritten"), ChangesJson(t.NotWrittenFields));
    root.insert(QStringLiteral("notRead"), QJsonArray::fromStringList(GroupNames(t.WrittenUnread)));
}

void PrintChanges(const CliOptions& o, const WriteTarget& t, QTextStream& out)
{
    if (o.Json) {
        QJsonObject root;
        InsertChanges(root, t);
        PrintJson(out, root);
        return;
    }
    if (t.Changes.isEmpty())
        out << "no differences" << Qt::endl;
    for (const QString& line : t.Changes)
        out << EscapeControlCharacters(line) << Qt::endl;
    for (const QString& line : t.NotWritten)
        out << "not written with interface " << InterfaceName(t.Plan.Interface) << ": " << EscapeControlCharacters(line)
            << Qt::endl;
}

// write-config's report for provision and scripts: what changed, the result, the board.
void PrintWriteReport(const WriteTarget& target, const QString& result, const SaveReport* saved, int code,
                      const std::optional<StationMac>& mac, QTextStream& out)
{
    QJsonObject root;
    InsertChanges(root, target);
    root.insert(QStringLiteral("result"), result);
    root.insert(QStringLiteral("save"), saved ? QJsonValue(SaveReportJson(*saved)) : QJsonValue());
    root.insert(QStringLiteral("exitCode"), code);
    root.insert(QStringLiteral("boardId"), mac ? QJsonValue(mac->idHex) : QJsonValue());
    root.insert(QStringLiteral("stationMac"), mac ? QJsonValue(mac->mac) : QJsonValue());
    PrintJson(out, root);
}

int WriteConfig(const CliOptions& o, CliConnection& connection, const WriteTarget& target, QTextStream& err, SaveResult& result)
{
    // The window's save, whole, even when nothing differs: re-provisioning a board
    // to a known state is a normal use.
    CliSaveView view;
    SessionOptions& options = connection.Board().Options();
    options.Restart = !o.NoRestart;
    options.Verify = !o.NoVerify && !o.NoRestart;
    result = connection.Board().Save(target.Copies, target.Panel, view);
    // "confirmed" covers what was written: the file's groups this interface does not
    // use are said apart, so nobody takes them for restored.
    const auto sayLeftGroups = [&] {
        if (result.Report.LeftAsTheyWere)
            err << "left as they were: " << ConfigGroupNames(result.Report.LeftAsTheyWere)
                << " (not used by the file's interface; --all writes them)" << Qt::endl;
    };
    switch (result.Outcome) {
    case SaveOutcome::Confirmed:
        err << "written and confirmed" << Qt::endl;
        sayLeftGroups();
        return ExitOk;
    case SaveOutcome::Saved:
        err << (o.NoRestart ? "written; not restarted (the mode word takes effect at the next restart)"
                            : "written and restarted; not confirmed")
            << Qt::endl;
        sayLeftGroups();
        return ExitOk;
    case SaveOutcome::Invalid:
    case SaveOutcome::NotRead:
        // PlanWrite refused these before; the box's text all the same.
        err << "error: " << QString(result.Error).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
        return result.Outcome == SaveOutcome::Invalid ? ExitUsage : ExitDiffers;
    case SaveOutcome::RestartFailed:
        err << "error: " << SaveReportText(result.Report) << Qt::endl;
        return ExitDiffers;
    case SaveOutcome::Differs:
        for (const QString& line : DifferenceLines(result.Differences))
            err << line << Qt::endl;
        err << "error: the board reports other values than were written" << Qt::endl;
        return ExitDiffers;
    case SaveOutcome::OtherBoard:
        err << "error: " << OtherBoardText(*result.WrittenBoard, *result.AnsweringBoard, "written") << Qt::endl;
        return ExitDiffers;
    case SaveOutcome::BoardUnknown:
        err << "error: " << UnknownBoardText(result.WrittenBoard.has_value(), "written") << "; not confirmed"
            << Qt::endl;
        return ExitDiffers;
    case SaveOutcome::NotBack:
        err << "error: the board did not answer after its restart" << Qt::endl;
        return ExitDiffers;
    case SaveOutcome::ReadStopped:
        err << "error: the board came back but could not be read in full" << Qt::endl;
        return ExitDiffers;
    case SaveOutcome::WaitStopped:  // the command line has no one to stop the wait
        err << "error: the wait for the restarted board was stopped; its state is unknown" << Qt::endl;
        return ExitDiffers;
    case SaveOutcome::Failed:
    case SaveOutcome::Cancelled:
        err << "error: the board refused or did not answer a write; " << SaveReportText(result.Report) << Qt::endl;
        if (!result.Report.Unknown.isEmpty())
            err << "the board may hold the unanswered writes or not: read it again before relying on it" << Qt::endl;
        return ExitDiffers;
    }
    return ExitDiffers;
}

}  // namespace

std::optional<ConfigFile> LoadConfigFile(const QString& path, QTextStream& err)
{
    const ConfigFileResult r = ReadConfigFile(path);
    if (!r.File)
        err << "error: " << r.Error << Qt::endl;
    return r.File;
}

int RunReadConfig(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    CliConnection connection(o, err);
    if (const int opened = connection.Open(); opened != ExitOk)
        return opened;
    BoardConfig config;
    if (!ReadBoard(connection, config, err, true))
        return ExitDiffers;
    if (o.Output.isEmpty() || o.Output == QLatin1String("-")) {
        out << QString::fromUtf8(QJsonDocument(ConfigToJson(config, o.WithSecrets)).toJson(QJsonDocument::Indented));
        return ExitOk;
    }
    const QString failure = WriteConfigFile(o.Output, config, o.WithSecrets);
    if (!failure.isEmpty()) {
        err << "error: " << failure << Qt::endl;
        return ExitUsage;
    }
    if (o.WithSecrets)
        err << o.Output << ": written with the station password; readable by its owner only" << Qt::endl;
    return ExitOk;
}

int RunDiffOrWrite(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    // The whole file is checked before the port is opened: a bad file sends nothing.
    const std::optional<ConfigFile> file = LoadConfigFile(o.Arguments.value(0), err);
    if (!file)
        return ExitUsage;
    CliConnection connection(o, err);
    if (const int opened = connection.Open(); opened != ExitOk)
        return opened;
    // write-config's document also when it stops before writing: provision and scripts
    // learn which board failed.
    const bool writeReport = o.Json && o.Command == QLatin1String("write-config") && !o.DryRun;
    BoardConfig board;
    if (!ReadBoard(connection, board, err, o.Command == QLatin1String("diff"))) {
        if (writeReport)
            PrintWriteReport(WriteTarget(), QStringLiteral("failed"), nullptr, ExitDiffers, connection.Board().ReadStationMac(), out);
        return ExitDiffers;
    }
    QString error;
    const WriteTarget target = PlanWrite(board, *file, error, o.EveryGroup);
    if (target.NotRead) {
        err << "error: not read from the board: " << ConfigGroupNames(target.NotRead)
            << " (the file does not give it whole); nothing was written" << Qt::endl;
        if (writeReport)
            PrintWriteReport(target, QStringLiteral("failed"), nullptr, ExitDiffers, connection.Board().ReadStationMac(), out);
        return ExitDiffers;
    }
    if (!error.isEmpty()) {
        err << "error: " << error << Qt::endl;
        return ExitUsage;
    }
    const bool writing = o.Command == QLatin1String("write-config") && !o.DryRun;
    if (!writing || !o.Json)
        PrintChanges(o, target, out);
    if (o.Command == QLatin1String("diff"))
        return target.Changes.isEmpty() ? ExitOk : ExitDiffers;
    if (o.DryRun)
        return ExitOk;
    // Re-provisioning: a board that already holds the file is left alone (no write,
    // no restart). Every field the save would write was read and compared.
    if (o.SkipUnchanged && target.Changes.isEmpty()) {
        err << "unchanged: the board already holds " << o.Arguments.value(0) << "; nothing was written" << Qt::endl;
        if (o.Json)
            PrintWriteReport(target, QStringLiteral("unchanged"), nullptr, ExitOk, connection.Board().ReadStationMac(), out);
        return ExitOk;
    }
    SaveResult saved;
    const int code = WriteConfig(o, connection, target, err, saved);
    // The board that was written (its MAC read before the first write), whatever
    // answers now.
    if (o.Json)
        PrintWriteReport(target, code == ExitOk ? QStringLiteral("written") : QStringLiteral("failed"), &saved.Report, code,
                         saved.WrittenBoard, out);
    return code;
}
