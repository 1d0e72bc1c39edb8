#include "cli/cliargs.h"

#include "board/configfile.h"
#include "board/systemmodes.h"
#include "frame/bytetext.h"
#include "settings/serialcodes.h"
#include "settings/settingsfile.h"

#include <QHostAddress>
#include <QMap>

namespace {

struct CommandInfo {
    const char* name;
    int minArgs;
    int maxArgs;
    QString usage;
    const char* text;
    QStringList options;  // the command's own options (OptionLines' keys)
    bool board = true;    // talks to a board: takes the connection options
};

const QList<CommandInfo>& Commands()
{
    static const QList<CommandInfo> commands = {
        {"ports", 0, 0, "ports", "Lists the serial ports with their USB details and access hints.", {}, false},
        {"info", 0, 0, "info", "Shows ROM version, model, board ID, MAC addresses, chip details, mode word and interface.",
         {}},
        {"read-config", 0, 0, "read-config [-o FILE] [--with-secrets]",
         "Reads the whole configuration as a JSON document (stdout or FILE).\n"
         "The station password is left out unless --with-secrets is given; a file\n"
         "written with secrets is readable by its owner only.",
         {"-o", "--with-secrets"}},
        {"diff", 1, 1, "diff FILE", "Shows field by field what writing FILE would change. Exit 0: nothing, 1: something.",
         {}},
        {"write-config", 1, 1, "write-config FILE [--dry-run] [--skip-unchanged] [--no-restart] [--no-verify]",
         "Checks FILE, shows the difference, writes the configuration with the save\n"
         "sequence of the window, restarts the board and reads it back to confirm.\n"
         "A file without a password keeps the board's password. The whole sequence is\n"
         "written even when nothing differs, unless --skip-unchanged is given.",
         {"--dry-run", "--skip-unchanged", "--no-restart", "--no-verify"}},
        {"monitor", 0, 0, "monitor [--seconds N] [--capture FILE] [--tags]",
         "Prints every decoded frame with a timestamp until Ctrl+C, SIGTERM or N seconds\n"
         "(--json: one JSON object a line). With -v the received bytes are shown too.\n"
         "--capture writes every frame both ways to FILE, one a line: UTC time\n"
         "(ISO 8601), TX or RX, the bytes in hex; frames carrying a password keep only\n"
         "their header (\"02 00 45 0C <redacted 15 bytes>\").\n"
         "--tags counts the tags the reader reports instead and ends (also on\n"
         "SIGTERM) with one row per tag: kind, ID, TID, reads, first and last seen;\n"
         "with --json one JSON line per read and one object at the end.",
         {"--seconds", "--capture", "--tags"}},
        {"provision", 1, 1, "provision FILE -p A -p B ... [--jobs N] [--skip-unchanged]",
         "write-config FILE on many boards at once (one child process per board, at\n"
         "most N at a time, default 4), then a table: port, board ID, station MAC,\n"
         "result, seconds, reason (--json: a JSON report). Exit 0 only when every\n"
         "board passed (\"unchanged\" passes).",
         {"--jobs", "--skip-unchanged", "--no-restart", "--no-verify"}},
        {"restart", 0, 0, "restart [--no-wait] [--restart-timeout MS]",
         "Restarts the board and waits until it answers again.", {"--no-wait", "--restart-timeout"}},
        {"mode", 1, 2, "mode get | mode set WORD", "Reads or writes the operation-mode word (WORD: 0x0003 or 3).", {}},
        {"system-mode", 1, 1, "system-mode " + SystemModeKeys(QStringLiteral("|"), QStringLiteral("|")),
         "Switches the board's system mode.", {}},
    };
    return commands;
}

// The help line of every command option, by the name the command lists.
const QMap<QString, QString>& OptionLines()
{
    static const QMap<QString, QString> lines = {
        {"-o", "  -o, --output FILE   write the document to FILE (default: stdout)"},
        {"--with-secrets", "  --with-secrets      include the station password"},
        {"--dry-run", "  --dry-run           show the difference, write nothing"},
        {"--skip-unchanged", "  --skip-unchanged    write nothing when nothing differs (reported \"unchanged\")"},
        {"--no-restart", "  --no-restart        do not restart the board after writing"},
        {"--no-verify", "  --no-verify         do not read the board back after its restart"},
        {"--seconds", "  --seconds N         stop after N seconds (default: at Ctrl+C)"},
        {"--capture", "  --capture FILE      write every frame both ways to FILE"},
        {"--tags", "  --tags              count the tags read; end with a table of them"},
        {"--jobs", "  --jobs N            boards written at the same time (default 4)"},
        {"--no-wait", "  --no-wait           return as soon as the board acknowledged the restart"},
        {"--restart-timeout", "  --restart-timeout MS how long the board may take to answer again (default 15000)"},
    };
    return lines;
}

// The name under which a command lists an option given as name.
QString OptionKey(const QString& name) { return name == QLatin1String("--output") ? QStringLiteral("-o") : name; }

const CommandInfo* FindCommand(const QString& name)
{
    for (const CommandInfo& c : Commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// The speeds of the tool's speed table, in the scan's order: "9600 19200 ... 115200".
QString SpeedList(const QString& separator);

// %1 the speeds, %2 the default speed, %3 the scan's first speed.
const char ConnectionHelp[] =
    "Connection:\n"
    "  -p, --port NAME     serial device name or path (COMn on Windows);\n"
    "                      default: the environment variable QUENBO_PORT\n"
    "  --speed BAUD        %1 (default %2)\n"
    "  --scan              try every speed, %3 first\n"
    "  --parity P          none | odd | even (default none)\n"
    "  --tcp HOST:PORT     connect to the board over TCP; default: QUENBO_TCP\n"
    "  --listen [ADDR:]PORT wait for the board to connect over TCP (on the address\n"
    "                      ADDR only; default: every interface)\n"
    "  --id N              board ID (default: ComDebug IDNo of --ini, else 0)\n"
    "  --timeout MS        answer wait of the connection read (default 2000); given,\n"
    "                      also the wait for a TCP connection (default 12000)\n"
    "  --ini PATH          the window's settings file (read only)\n";

const char GeneralHelp[] =
    "General:\n"
    "  --json              machine output on stdout (docs/cli-json.md)\n"
    "  -v, --verbose       the decoded log on stderr\n"
    "  -h, --help          help (after a command: that command's help)\n"
    "  --version           the program name and version\n"
    "\n"
    "Exit codes: 0 success, 1 difference found or the board refused/failed,\n"
    "            2 bad usage or bad file (nothing sent), 3 no board answered,\n"
    "            4 the port could not be opened.\n";

bool ReadInt(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}

}  // namespace

const QList<int>& CliSpeeds()
{
    static const QList<int> speeds = [] {
        QList<int> s;
        for (const SerialSpeed& speed : SerialSpeeds)
            s << speed.baud;
        return s;
    }();
    return speeds;
}

namespace {
QString SpeedList(const QString& separator)
{
    QStringList texts;
    for (int baud : CliSpeeds())
        texts << QString::number(baud);
    return texts.join(separator);
}
}  // namespace

QString CliHelp(const QString& command)
{
    const QString connection =
        QString::fromLatin1(ConnectionHelp).arg(SpeedList(QStringLiteral(" "))).arg(CliOptions().Baud).arg(CliSpeeds().value(0));
    QString text;
    if (const CommandInfo* c = FindCommand(command)) {
        text = QStringLiteral("Usage: quenbo-cli %1%2\n\n%3\n\n")
                   .arg(c->usage, c->board ? QStringLiteral(" [connection options]") : QString(),
                        QLatin1String(c->text));
        if (!c->options.isEmpty()) {
            text += QStringLiteral("Options:\n");
            for (const QString& option : c->options)
                text += OptionLines().value(option) + QLatin1Char('\n');
            text += QLatin1Char('\n');
        }
        if (c->board)
            text += connection + QLatin1Char('\n');
    } else {
        text = QStringLiteral("Usage: quenbo-cli COMMAND [options]\n\nCommands:\n");
        for (const CommandInfo& each : Commands())
            text += QStringLiteral("  %1\n").arg(each.usage);
        text += QStringLiteral("\n`quenbo-cli COMMAND --help` lists the options of COMMAND.\n\n") + connection
                + QLatin1Char('\n');
    }
    return text + QLatin1String(GeneralHelp);
}

QStringList ConnectionArguments(const CliOptions& o)
{
    QStringList a{"--speed", QString::number(o.Baud), "--parity", o.Parity};
    if (o.TimeoutGiven)
        a << "--timeout" << QString::number(o.TimeoutMs);
    if (o.Scan)
        a << "--scan";
    if (o.Id)
        a << "--id" << QString::number(*o.Id);
    if (!o.IniPath.isEmpty())
        a << "--ini" << o.IniPath;
    if (o.NoRestart)
        a << "--no-restart";
    if (o.NoVerify)
        a << "--no-verify";
    if (o.SkipUnchanged)
        a << "--skip-unchanged";
    return a;
}

QHash<QString, QString> ConnectionEnvironment()
{
    QHash<QString, QString> environment;
    for (const char* name : {PortVariable, TcpVariable})
        if (qEnvironmentVariableIsSet(name))
            environment.insert(QLatin1String(name), qEnvironmentVariable(name));
    return environment;
}

namespace {

// --port NAME, from the option or QUENBO_PORT (source names it in the error).
QString ApplyPort(CliOptions& o, const QString& source, const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("%1 needs a device name").arg(source);
    if (const QString refusal = ControlCharacterRefusal(source, value); !refusal.isEmpty())
        return refusal;
    o.Ports << value;
    return QString();
}

// --tcp HOST:PORT, from the option or QUENBO_TCP.
QString ApplyTcp(CliOptions& o, const QString& source, const QString& value)
{
    if (const QString refusal = ControlCharacterRefusal(source, value); !refusal.isEmpty())
        return refusal;
    const int colon = int(value.lastIndexOf(QLatin1Char(':')));
    if (colon <= 0 || !ReadInt(value.mid(colon + 1), 1, 65535, o.TcpPort))
        return QStringLiteral("%1 must be HOST:PORT").arg(source);
    o.TcpHost = value.left(colon);
    return QString();
}

// No --port, --tcp or --listen on the command line: QUENBO_PORT or QUENBO_TCP, when
// exactly one of them is set.
QString ApplyEnvironment(CliOptions& o, const QHash<QString, QString>& environment)
{
    const QString port = QLatin1String(PortVariable);
    const QString tcp = QLatin1String(TcpVariable);
    if (environment.contains(port) && environment.contains(tcp))
        return QStringLiteral("%1 and %2 are both set: give --port or --tcp").arg(port, tcp);
    if (environment.contains(port))
        return ApplyPort(o, port, environment.value(port));
    if (environment.contains(tcp))
        return ApplyTcp(o, tcp, environment.value(tcp));
    return QString();
}

}  // namespace

CliParseResult ParseCliArguments(const QStringList& arguments, const QHash<QString, QString>& environment)
{
    CliParseResult result;
    CliOptions o;
    QStringList commandOptions;  // the command options given, as the commands list them
    auto fail = [&result](const QString& text) {
        result.Error = text;
        return result;
    };
    for (int k = 0; k < arguments.size(); ++k) {
        const QString& a = arguments[k];
        // Options with a value take the next argument (or "=value").
        QString name = a;
        QString value;
        bool inlineValue = false;
        if (a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='))) {
            name = a.section(QLatin1Char('='), 0, 0);
            value = a.section(QLatin1Char('='), 1);
            inlineValue = true;
        }
        if (name == QLatin1String("-p"))
            name = QStringLiteral("--port");
        static const QStringList withValue = {"--port", "--speed", "--parity", "--tcp", "--listen", "--id", "--timeout",
                                              "--ini", "-o", "--output", "--seconds", "--jobs", "--capture",
                                              "--restart-timeout"};
        if (withValue.contains(name) && !inlineValue) {
            if (k + 1 >= arguments.size())
                return fail(QStringLiteral("%1 needs a value").arg(name));
            value = arguments[++k];
        }
        if (OptionLines().contains(OptionKey(name)))
            commandOptions << OptionKey(name);
        if (name == QLatin1String("--port")) {
            if (const QString error = ApplyPort(o, name, value); !error.isEmpty())
                return fail(error);
        } else if (name == QLatin1String("--speed")) {
            if (!ReadInt(value, 1, 10000000, o.Baud) || !CliSpeeds().contains(o.Baud))
                return fail(QStringLiteral("--speed must be one of ") + SpeedList(QStringLiteral(" ")));
        } else if (name == QLatin1String("--scan")) {
            o.Scan = true;
        } else if (name == QLatin1String("--parity")) {
            if (value != QLatin1String("none") && value != QLatin1String("odd") && value != QLatin1String("even"))
                return fail(QStringLiteral("--parity must be none, odd or even"));
            o.Parity = value;
        } else if (name == QLatin1String("--tcp")) {
            if (const QString error = ApplyTcp(o, name, value); !error.isEmpty())
                return fail(error);
        } else if (name == QLatin1String("--listen")) {
            if (const QString refusal = ControlCharacterRefusal(name, value); !refusal.isEmpty())
                return fail(refusal);
            // PORT, or ADDRESS:PORT to listen on one interface only ([ADDRESS] for IPv6).
            const int colon = int(value.lastIndexOf(QLatin1Char(':')));
            if (colon >= 0) {
                QString address = value.left(colon);
                if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
                    address = address.mid(1, address.size() - 2);
                if (QHostAddress(address).isNull())
                    return fail(QStringLiteral("--listen address \"%1\" is not an IP address").arg(address));
                o.ListenAddress = address;
            }
            if (!ReadInt(value.mid(colon + 1), 1, 65535, o.ListenPort))
                return fail(QStringLiteral("--listen must be a port from 1 to 65535"));
        } else if (name == QLatin1String("--id")) {
            int id = 0;
            if (!ReadInt(value, 0, 255, id))
                return fail(QStringLiteral("--id must be a board ID from 0 to 255"));
            o.Id = id;
        } else if (name == QLatin1String("--timeout")) {
            if (!ReadInt(value, 1, 600000, o.TimeoutMs))
                return fail(QStringLiteral("--timeout must be milliseconds from 1 to 600000"));
            o.TimeoutGiven = true;
        } else if (name == QLatin1String("--restart-timeout")) {
            if (!ReadInt(value, 1, 600000, o.RestartTimeoutMs))
                return fail(QStringLiteral("--restart-timeout must be milliseconds from 1 to 600000"));
        } else if (name == QLatin1String("--seconds")) {
            if (!ReadInt(value, 1, 86400 * 365, o.Seconds))
                return fail(QStringLiteral("--seconds must be a whole number of seconds from 1"));
        } else if (name == QLatin1String("--capture")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--capture needs a file name"));
            o.Capture = value;
        } else if (name == QLatin1String("--tags")) {
            o.Tags = true;
        } else if (name == QLatin1String("--jobs")) {
            if (!ReadInt(value, 1, 64, o.Jobs))
                return fail(QStringLiteral("--jobs must be from 1 to 64"));
        } else if (name == QLatin1String("--ini")) {
            if (const QString refusal = IniOptionRefusal(value); !refusal.isEmpty())
                return fail(refusal);
            o.IniPath = value;
        } else if (name == QLatin1String("-o") || name == QLatin1String("--output")) {
            // Before the port opens, as --ini: a FIFO or a device is never written.
            if (value != QLatin1String("-"))
                if (const QString refusal = ConfigFileDestinationRefusal(value); !refusal.isEmpty())
                    return fail(refusal);
            o.Output = value;
        } else if (name == QLatin1String("--json")) {
            o.Json = true;
        } else if (name == QLatin1String("-v") || name == QLatin1String("--verbose")) {
            o.Verbose = true;
        } else if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
            o.Help = true;
        } else if (name == QLatin1String("--version")) {
            o.Version = true;
        } else if (name == QLatin1String("--with-secrets")) {
            o.WithSecrets = true;
        } else if (name == QLatin1String("--dry-run")) {
            o.DryRun = true;
        } else if (name == QLatin1String("--no-restart")) {
            o.NoRestart = true;
        } else if (name == QLatin1String("--no-verify")) {
            o.NoVerify = true;
        } else if (name == QLatin1String("--skip-unchanged")) {
            o.SkipUnchanged = true;
        } else if (name == QLatin1String("--no-wait")) {
            o.WaitRestart = false;
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            return fail(QStringLiteral("unknown option %1").arg(a));
        } else if (o.Command.isEmpty()) {
            o.Command = a;
        } else {
            o.Arguments << a;
        }
    }
    if (o.Help || o.Version) {
        result.Options = o;
        return result;
    }
    if (o.Command.isEmpty())
        return fail(QStringLiteral("no command given (quenbo-cli --help lists them)"));
    const CommandInfo* c = FindCommand(o.Command);
    if (!c)
        return fail(QStringLiteral("unknown command %1 (quenbo-cli --help lists them)").arg(o.Command));
    if (o.Arguments.size() < c->minArgs || o.Arguments.size() > c->maxArgs)
        return fail(QStringLiteral("usage: quenbo-cli %1").arg(c->usage));
    for (const QString& option : commandOptions)
        if (!c->options.contains(option))
            return fail(QStringLiteral("%1 is not an option of %2 (quenbo-cli %2 --help lists them)").arg(option, o.Command));
    int transports = (o.Ports.isEmpty() ? 0 : 1) + (o.TcpHost.isEmpty() ? 0 : 1) + (o.ListenPort ? 1 : 0);
    if (transports == 0 && c->board) {
        if (const QString error = ApplyEnvironment(o, environment); !error.isEmpty())
            return fail(error);
        transports = (o.Ports.isEmpty() ? 0 : 1) + (o.TcpHost.isEmpty() ? 0 : 1);
    }
    if (o.Command == QLatin1String("provision")) {
        if (o.Ports.isEmpty() || transports != 1)
            return fail(QStringLiteral("provision takes one --port per board (and no --tcp or --listen)"));
    } else if (c->board) {
        if (transports != 1)
            return fail(QStringLiteral("give exactly one of --port, --tcp or --listen (or set QUENBO_PORT or QUENBO_TCP)"));
        if (o.Ports.size() > 1)
            return fail(QStringLiteral("%1 takes one --port").arg(o.Command));
    }
    if (o.Scan && o.Ports.isEmpty())
        return fail(QStringLiteral("--scan needs --port"));
    result.Options = o;
    return result;
}
