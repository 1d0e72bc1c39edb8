/*
 * Turns a parsed command line into one call: version and help are answered here without touching a
 * board, and any other command is looked up by name in a table of functions sharing one signature,
 * whose return value becomes the exit code.
 */
#include "cli/clicommands.h"

#include "cli/clioutput.h"
#include "cli/configcommands.h"
#include "cli/infocommand.h"
#include "cli/modecommands.h"
#include "cli/monitorcommand.h"
#include "cli/portscommand.h"
#include "cli/provisioncommand.h"
#include "cli/restartcommand.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>

int RunCliCommand(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    // Tested before help and before the command, so --version wins when several are given.
    if (o.Version) {
        if (o.Json) {
            QJsonObject root;
            root.insert(QStringLiteral("program"), QCoreApplication::applicationName());
            root.insert(QStringLiteral("version"), QCoreApplication::applicationVersion());
            PrintJson(out, root);
        } else {
            out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << Qt::endl;
        }
        return ExitOk;
    }
    if (o.Help) {
        out << CliHelp(o.Command);
        return ExitOk;
    }
    using Run = int (*)(const CliOptions& o, QTextStream& out, QTextStream& err);
    // Built once, on the first call that gets this far. diff and write-config share one function,
    // so only o.Command tells it which was asked for.
    static const QHash<QString, Run> commands = {
        {QStringLiteral("ports"), RunPorts},
        {QStringLiteral("info"), RunInfo},
        {QStringLiteral("read-config"), RunReadConfig},
        {QStringLiteral("diff"), RunDiffOrWrite},
        {QStringLiteral("write-config"), RunDiffOrWrite},
        {QStringLiteral("monitor"), RunMonitor},
        {QStringLiteral("provision"), RunProvision},
        {QStringLiteral("restart"), RunRestart},
        {QStringLiteral("mode"), RunMode},
        {QStringLiteral("system-mode"), RunSystemMode},
    };
    // value() gives a null pointer for a name not in the table, so an unknown or empty command
    // falls through to the usage error and returns 2.
    if (const Run run = commands.value(o.Command))
        return run(o, out, err);
    err << "error: unknown command " << o.Command << Qt::endl;
    return ExitUsage;
}
