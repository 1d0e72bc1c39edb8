// quenbo-cli: the board from the command line (no windows). See cliargs.h for the
// options and clicommands.h for what each command does.
#include "cli/cliargs.h"
#include "cli/clicommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quenbo-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENBO_CLI_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const CliParseResult parsed = ParseCliArguments(app.arguments().mid(1), ConnectionEnvironment());
    if (!parsed.Options) {
        err << "error: " << parsed.Error << Qt::endl;
        return ExitUsage;
    }
    const int code = RunCliCommand(*parsed.Options, out, err);
    out.flush();
    err.flush();
    return code;
}
