/*
 * Turns the command line into checked CliOptions or one error line, and builds the help from the
 * same data. Two tables drive it: Commands() holds the argument counts and permitted options of
 * the commands, Options() the names, help and setter of the options. ParseCliArguments lets
 * QCommandLineParser split the arguments, runs the setters in the order typed, then checks the
 * command and its connection, falling back on the environment passed in. The tables are linked by
 * OptionEntry::Key, so a command's option list must spell an option exactly as Key returns it.
 */
#include "cli/cliargs.h"

#include "board/configfile.h"
#include "board/systemmodes.h"
#include "frame/bytetext.h"
#include "settings/serialcodes.h"
#include "settings/settingsfile.h"

#include <QCommandLineParser>
#include <QHostAddress>

namespace {

// Where an option belongs: a command's own, the connection to the board, or every
// command's (the help lists them under these headings).
enum class OptionGroup { Command, Connection, General };

// Takes an option's value (empty for a switch) into the options; the error line, or
// empty when the value is good.
using ApplyOption = QString (*)(CliOptions& o, const QString& value);

// One option of the table: its names as QCommandLineOption takes them ("p", "port"),
// the value's name in the help (empty: a switch), its help line and what it sets.
struct OptionEntry {
    // The first name matters beyond the parser: Key is made from it, so reordering the names
    // changes what the commands' lists must contain and what some errors print.
    QStringList names;
    QString valueName;
    QString help;
    OptionGroup group;
    // A plain function pointer, so the table's lambdas cannot capture anything; all they know
    // comes in through the options and the value.
    ApplyOption apply;

    // The name under which commands list it and errors name it: "-o", "--dry-run".
    QString Key() const
    {
        // One letter gets one dash, a longer name two: {"o", "output"} gives "-o", also when the
        // user typed --output.
        const QString& first = names.first();
        return (first.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + first;
    }
    // An empty valueName makes QCommandLineOption a switch, which takes no value.
    QCommandLineOption Option() const { return QCommandLineOption(names, help, valueName); }
};

// One row of the command table. minArgs and maxArgs count the positional arguments after the
// command's name, both bounds included: "mode get" has one and "mode set WORD" two, hence 1 and 2.
struct CommandInfo {
    const char* name;
    int minArgs;
    int maxArgs;
    QString usage;
    const char* text;
    // Connection and general options do not belong here: the parse compares this list with options
    // of the Command group alone.
    QStringList options;  // the command's own options, by OptionEntry::Key
    bool board = true;    // talks to a board: takes the connection options
};

const QList<CommandInfo>& Commands()
{
    // Built at the first call and kept until the program ends, so the pointers FindCommand hands
    // out stay valid. The system-mode usage takes its keys from the SystemModes table and follows
    // a mode added there.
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
        {"write-config", 1, 1, "write-config FILE [--all] [--dry-run] [--skip-unchanged] [--no-restart] [--no-verify]",
         "Checks FILE, shows the difference, writes the configuration with the save\n"
         "sequence of the window, restarts the board and reads it back to confirm.\n"
         "A file without a password keeps the board's password. The whole sequence is\n"
         "written even when nothing differs, unless --skip-unchanged is given.\n"
         "Without --all only the groups the file's interface uses are written (as the\n"
         "window's save does); the file's other groups are named as left as they were.\n"
         "--all writes every group the file holds and reads each one back.",
         {"--all", "--dry-run", "--skip-unchanged", "--no-restart", "--no-verify"}},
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
         {"--jobs", "--all", "--skip-unchanged", "--no-restart", "--no-verify"}},
        {"restart", 0, 0, "restart [--no-wait] [--restart-timeout MS]",
         "Restarts the board and waits until it answers again.", {"--no-wait", "--restart-timeout"}},
        {"mode", 1, 2, "mode get | mode set WORD", "Reads or writes the operation-mode word (WORD: 0x0003 or 3).", {}},
        {"system-mode", 1, 1, "system-mode " + SystemModeKeys(QStringLiteral("|"), QStringLiteral("|")),
         "Switches the board's system mode.", {}},
    };
    return commands;
}

const CommandInfo* FindCommand(const QString& name)
{
    // The name must match exactly, case included. An empty or unknown name gives nullptr, which
    // CliHelp answers with the general help and the parse with an error.
    for (const CommandInfo& c : Commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Reads a decimal number between low and high, both included. On failure value keeps what it had,
// so a default already in the options is not overwritten by a bad text; empty text and "0x10" fail
// because the base is fixed at 10.
bool ReadInt(const QString& text, int low, int high, int& value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}

// The speeds of the tool's speed table, in the scan's order: "9600 19200 ... 115200".
QString SpeedList(const QString& separator)
{
    QStringList texts;
    for (int baud : CliSpeeds())
        texts << QString::number(baud);
    return texts.join(separator);
}

// --port NAME, from the option or QUENBO_PORT (source names it in the error).
QString ApplyPort(CliOptions& o, const QString& source, const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("%1 needs a device name").arg(source);
    if (const QString refusal = ControlCharacterRefusal(source, value); !refusal.isEmpty())
        return refusal;
    // Appended rather than replaced, because provision takes several ports. How many a command may
    // have is checked once the whole line is read.
    o.Ports << value;
    return QString();
}

// --tcp HOST:PORT, from the option or QUENBO_TCP.
QString ApplyTcp(CliOptions& o, const QString& source, const QString& value)
{
    if (const QString refusal = ControlCharacterRefusal(source, value); !refusal.isEmpty())
        return refusal;
    // The last colon splits host and port, so colons within the host stay in it: "board:3335"
    // splits at 5 into "board" and 3335. A missing colon (-1) and an empty host (0) are both
    // refused by the one test below.
    const int colon = int(value.lastIndexOf(QLatin1Char(':')));
    if (colon <= 0 || !ReadInt(value.mid(colon + 1), 1, 65535, o.TcpPort))
        return QStringLiteral("%1 must be HOST:PORT").arg(source);
    o.TcpHost = value.left(colon);
    return QString();
}

// --listen PORT, or ADDRESS:PORT to listen on one interface only ([ADDRESS] for IPv6).
QString ApplyListen(CliOptions& o, const QString& value)
{
    if (const QString refusal = ControlCharacterRefusal(QStringLiteral("--listen"), value); !refusal.isEmpty())
        return refusal;
    // Without a colon this is -1, and mid(colon + 1) further down then takes the text from 0, the
    // whole value. "3335" and "[ADDR]:3335" thus share one port check.
    const int colon = int(value.lastIndexOf(QLatin1Char(':')));
    if (colon >= 0) {
        QString address = value.left(colon);
        if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
            address = address.mid(1, address.size() - 2);
        // QHostAddress parses numeric addresses and looks up no names, so a host name is refused
        // here, and so is the empty address of ":3335".
        if (QHostAddress(address).isNull())
            return QStringLiteral("--listen address \"%1\" is not an IP address").arg(address);
        o.ListenAddress = address;
    }
    // The range starts at 1 because a ListenPort of 0 means that --listen was not given; the count
    // of transports relies on it.
    if (!ReadInt(value.mid(colon + 1), 1, 65535, o.ListenPort))
        return QStringLiteral("--listen must be a port from 1 to 65535");
    return QString();
}

// Every option of every command, in the order the help lists them.
const QList<OptionEntry>& Options()
{
    using G = OptionGroup;
    // Built once and never changed: FindOption and Group return pointers into it, and the parse
    // uses those pointers as hash keys. The order here is the help's order. The default speed is
    // taken from CliOptions, while other defaults, such as the 4 of --jobs, are written out in the
    // help text and have to be kept in step by hand.
    static const QList<OptionEntry> options = {
        // The commands' own options.
        {{"o", "output"}, "FILE", "write the document to FILE (default: stdout)", G::Command,
         [](CliOptions& o, const QString& v) {
             // Refused before the port opens, as --ini: a FIFO or a device is never written.
             if (v != QLatin1String("-"))
                 if (QString refusal = ConfigFileDestinationRefusal(v); !refusal.isEmpty())
                     return refusal;
             // A lone "-" skips the file check above and is stored as it stands.
             o.Output = v;
             return QString();
         }},
        {{"with-secrets"}, "", "include the station password", G::Command,
         [](CliOptions& o, const QString&) { o.WithSecrets = true; return QString(); }},
        {{"all"}, "", "write every group the file holds, whatever its interface", G::Command,
         [](CliOptions& o, const QString&) { o.EveryGroup = true; return QString(); }},
        {{"dry-run"}, "", "show the difference, write nothing", G::Command,
         [](CliOptions& o, const QString&) { o.DryRun = true; return QString(); }},
        {{"skip-unchanged"}, "", "write nothing when nothing differs (reported \"unchanged\")", G::Command,
         [](CliOptions& o, const QString&) { o.SkipUnchanged = true; return QString(); }},
        {{"no-restart"}, "", "do not restart the board after writing", G::Command,
         [](CliOptions& o, const QString&) { o.NoRestart = true; return QString(); }},
        {{"no-verify"}, "", "do not read the board back after its restart", G::Command,
         [](CliOptions& o, const QString&) { o.NoVerify = true; return QString(); }},
        {{"seconds"}, "N", "stop after N seconds (default: at Ctrl+C)", G::Command,
         [](CliOptions& o, const QString& v) {
             // The upper bound is 86400 * 365 = 31536000 seconds, a year of 365 days, which fits
             // an int.
             return ReadInt(v, 1, 86400 * 365, o.Seconds)
                        ? QString()
                        : QStringLiteral("--seconds must be a whole number of seconds from 1");
         }},
        {{"capture"}, "FILE", "write every frame both ways to FILE", G::Command,
         [](CliOptions& o, const QString& v) {
             if (v.isEmpty())
                 return QStringLiteral("--capture needs a file name");
             o.Capture = v;
             return QString();
         }},
        {{"tags"}, "", "count the tags read; end with a table of them", G::Command,
         [](CliOptions& o, const QString&) { o.Tags = true; return QString(); }},
        {{"jobs"}, "N", "boards written at the same time (default 4)", G::Command,
         [](CliOptions& o, const QString& v) {
             return ReadInt(v, 1, 64, o.Jobs) ? QString() : QStringLiteral("--jobs must be from 1 to 64");
         }},
        {{"no-wait"}, "", "return as soon as the board acknowledged the restart", G::Command,
         [](CliOptions& o, const QString&) { o.WaitRestart = false; return QString(); }},
        {{"restart-timeout"}, "MS", "how long the board may take to answer again (default 15000)", G::Command,
         [](CliOptions& o, const QString& v) {
             return ReadInt(v, 1, 600000, o.RestartTimeoutMs)
                        ? QString()
                        : QStringLiteral("--restart-timeout must be milliseconds from 1 to 600000");
         }},

        // The connection.
        {{"p", "port"}, "NAME",
         "serial device name or path (COMn on Windows); default: the environment variable QUENBO_PORT",
         G::Connection, [](CliOptions& o, const QString& v) { return ApplyPort(o, QStringLiteral("--port"), v); }},
        {{"speed"}, "BAUD", QStringLiteral("%1 (default %2)").arg(SpeedList(QStringLiteral(" "))).arg(CliOptions().Baud),
         G::Connection,
         [](CliOptions& o, const QString& v) {
             // ReadInt stores the number before the speed table is consulted. A speed outside the
             // table therefore reaches o.Baud, but the error ends the parse and these options are
             // dropped.
             return ReadInt(v, 1, 10000000, o.Baud) && CliSpeeds().contains(o.Baud)
                        ? QString()
                        : QStringLiteral("--speed must be one of ") + SpeedList(QStringLiteral(" "));
         }},
        {{"scan"}, "", QStringLiteral("try every speed, %1 first").arg(CliSpeeds().value(0)), G::Connection,
         [](CliOptions& o, const QString&) { o.Scan = true; return QString(); }},
        {{"parity"}, "P", "none | odd | even (default none)", G::Connection,
         [](CliOptions& o, const QString& v) {
             if (v != QLatin1String("none") && v != QLatin1String("odd") && v != QLatin1String("even"))
                 return QStringLiteral("--parity must be none, odd or even");
             // Kept as the word itself, which ConnectionArguments passes on unchanged. The
             // comparison is exact, so "Even" is refused.
             o.Parity = v;
             return QString();
         }},
        {{"tcp"}, "HOST:PORT", "connect to the board over TCP; default: QUENBO_TCP", G::Connection,
         [](CliOptions& o, const QString& v) { return ApplyTcp(o, QStringLiteral("--tcp"), v); }},
        {{"listen"}, "[ADDR:]PORT",
         "wait for the board to connect over TCP (on the address ADDR only; default: every interface)",
         G::Connection, ApplyListen},
        {{"id"}, "N", "board ID (default: ComDebug IDNo of --ini, else 0)", G::Connection,
         [](CliOptions& o, const QString& v) {
             int id = 0;
             // Read into a local because Id is optional: it must stay empty unless the option was
             // given, so that an explicit 0 differs from no --id at all.
             if (!ReadInt(v, 0, 255, id))
                 return QStringLiteral("--id must be a board ID from 0 to 255");
             o.Id = id;
             return QString();
         }},
        {{"timeout"}, "MS",
         "answer wait of the connection read (default 2000); given, also the wait for a TCP connection "
         "(default 12000)",
         G::Connection,
         [](CliOptions& o, const QString& v) {
             if (!ReadInt(v, 1, 600000, o.TimeoutMs))
                 return QStringLiteral("--timeout must be milliseconds from 1 to 600000");
             o.TimeoutGiven = true;  // then it also bounds the TCP connection wait
             return QString();
         }},
        {{"ini"}, "PATH", "the window's settings file (read only)", G::Connection,
         [](CliOptions& o, const QString& v) {
             if (QString refusal = IniOptionRefusal(v); !refusal.isEmpty())
                 return refusal;
             o.IniPath = v;
             return QString();
         }},

        // Every command's.
        {{"json"}, "", "machine output on stdout (docs/cli-json.md)", G::General,
         [](CliOptions& o, const QString&) { o.Json = true; return QString(); }},
        {{"v", "verbose"}, "", "the decoded log on stderr", G::General,
         [](CliOptions& o, const QString&) { o.Verbose = true; return QString(); }},
        {{"h", "help"}, "", "help (after a command: that command's help)", G::General,
         [](CliOptions& o, const QString&) { o.Help = true; return QString(); }},
        {{"version"}, "", "the program name and version", G::General,
         [](CliOptions& o, const QString&) { o.Version = true; return QString(); }},
    };
    return options;
}

// Takes a bare name without dashes, short or long: "p" and "port" give the same entry. The pointer
// identifies the option, which lets the parse count both spellings together.
const OptionEntry* FindOption(const QString& name)
{
    for (const OptionEntry& entry : Options())
        if (entry.names.contains(name))
            return &entry;
    return nullptr;
}

// A heading of the help and the options under it.
struct HelpSection {
    QString heading;
    QList<const OptionEntry*> entries;
};

// The sections' option lines as QCommandLineParser lays them out, in one column
// across the sections.
QString HelpSections(const QList<HelpSection>& sections)
{
    // A parser used for its layout alone. The options of all sections go into one parser, since
    // separate parsers would each choose their own column width.
    QCommandLineParser layout;
    for (const HelpSection& section : sections)
        for (const OptionEntry* entry : section.entries)
            layout.addOption(entry->Option());
    // The parser's help is its usage line, then "Options:" and the option lines: an
    // option's first line starts with its name, its description's further lines with
    // the column's blanks.
    const QString help = layout.helpText();
    const QString options = QStringLiteral("Options:\n");
    // Skipping empty parts drops blank lines and the line breaks themselves, so the loop below
    // puts a break back after each line.
    const QStringList lines = help.mid(help.indexOf(options) + options.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString text;
    // Runs on from section to section and is not reset. This works because the options were added
    // to the parser in the order in which the sections are walked here.
    int line = 0;
    for (const HelpSection& section : sections) {
        // An empty section would leave a heading with nothing under it. CliHelp passes one for a
        // command without options of its own and for one that needs no board.
        if (section.entries.isEmpty())
            continue;
        text += section.heading + QStringLiteral(":\n");
        for (int k = 0; k < section.entries.size() && line < lines.size(); ++k) {
            // The first line is taken without a test, since it starts with "  -" itself and would
            // end the loop at once. The lines after it belong to the same option until the next "
            // -": a description wrapped over three lines takes three rounds.
            do
                text += lines[line++] + QLatin1Char('\n');
            while (line < lines.size() && !lines[line].startsWith(QLatin1String("  -")));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QList<const OptionEntry*> Group(OptionGroup group)
{
    // Keeps the table's order, so a heading lists its options as Options() does.
    QList<const OptionEntry*> entries;
    for (const OptionEntry& entry : Options())
        if (entry.group == group)
            entries << &entry;
    return entries;
}

const char ExitCodesHelp[] =
    "Exit codes: 0 success, 1 difference found or the board refused/failed,\n"
    "            2 bad usage or bad file (nothing sent), 3 no board answered,\n"
    "            4 the port could not be opened.\n";

// The argument of arguments that brought the parser the unknown option name: the
// error names it as it was typed ("--fast=3", "-vx").
QString TypedUnknownOption(const QStringList& arguments, const QString& name)
{
    const QString longForm = QStringLiteral("--") + name;
    for (const QString& a : arguments) {
        // The "=" is part of the test so that an unknown "fast" matches "--fast=3" but not a
        // longer option such as "--faster".
        if (a == longForm || a.startsWith(longForm + QLatin1Char('=')))
            return a;
        // The parser splits "-vx" into v and x and reports the x alone, so a one-letter name is
        // searched for inside the arguments that start with a single dash.
        if (name.size() == 1 && a.size() > 1 && a.startsWith(QLatin1Char('-')) && !a.startsWith(QLatin1String("--"))
            && a.contains(name))
            return a;
    }
    // Reached when no argument matched; the dashes are then added by the length of the name.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The option the parser found without its value: it can only be the last argument
// (an option takes the next argument, whatever it is). -p is named --port, as its
// other errors name it.
QString OptionMissingItsValue(const QString& last)
{
    QString name = last;
    if (!last.startsWith(QLatin1String("--")) && last.size() > 2)
        name = QStringLiteral("-") + last.right(1);  // "-vp": the value-taking option is the last letter
    return name == QLatin1String("-p") ? QStringLiteral("--port") : name;
}

// No --port, --tcp or --listen on the command line: QUENBO_PORT or QUENBO_TCP, when
// exactly one of them is set.
QString ApplyEnvironment(CliOptions& o, const QHash<QString, QString>& environment)
{
    const QString port = QLatin1String(PortVariable);
    const QString tcp = QLatin1String(TcpVariable);
    // Being set is what counts, not having a value: an empty port variable still goes to ApplyPort
    // and gives "needs a device name". The variable's name is passed as the source, so the error
    // names the variable and not an option the user did not type.
    if (environment.contains(port) && environment.contains(tcp))
        return QStringLiteral("%1 and %2 are both set: give --port or --tcp").arg(port, tcp);
    if (environment.contains(port))
        return ApplyPort(o, port, environment.value(port));
    if (environment.contains(tcp))
        return ApplyTcp(o, tcp, environment.value(tcp));
    return QString();
}

}  // namespace

const QList<int>& CliSpeeds()
{
    // Filled from SerialSpeeds at the first call, in that table's order. The help of --scan names
    // the first entry, and --speed accepts exactly these values.
    static const QList<int> speeds = [] {
        QList<int> s;
        for (const SerialSpeed& speed : SerialSpeeds)
            s << speed.baud;
        return s;
    }();
    return speeds;
}

QString CliHelp(const QString& command)
{
    const HelpSection connection{QStringLiteral("Connection"), Group(OptionGroup::Connection)};
    const HelpSection general{QStringLiteral("General"), Group(OptionGroup::General)};
    QString text;
    // An empty or unknown command falls through to the general help; the caller gets no sign of
    // the unknown name.
    if (const CommandInfo* c = FindCommand(command)) {
        text = QStringLiteral("Usage: quenbo-cli %1%2\n\n%3\n\n")
                   .arg(c->usage, c->board ? QStringLiteral(" [connection options]") : QString(),
                        QLatin1String(c->text));
        HelpSection own{QStringLiteral("Options"), {}};
        // Walks the option table and not the command's list, so a command's options appear in the
        // order of Options(), whatever order its row has.
        for (const OptionEntry* entry : Group(OptionGroup::Command))
            if (c->options.contains(entry->Key()))
                own.entries << entry;
        text += HelpSections({own, c->board ? connection : HelpSection(), general});
    } else {
        text = QStringLiteral("Usage: quenbo-cli COMMAND [options]\n\nCommands:\n");
        for (const CommandInfo& each : Commands())
            text += QStringLiteral("  %1\n").arg(each.usage);
        // The commands' own options are left out here; this text points to the help of the single
        // command for them.
        text += QStringLiteral("\n`quenbo-cli COMMAND --help` lists the options of COMMAND.\n\n")
                + HelpSections({connection, general});
    }
    return text + QLatin1String(ExitCodesHelp);
}

// Writes parsed options back as arguments that ParseCliArguments reads to the same values. The
// port, --tcp, --listen and --jobs are not among them, so the caller has to add the connection
// itself. An option added to provision that its boards' writes depend on needs a line here too.
QStringList ConnectionArguments(const CliOptions& o)
{
    QStringList a{"--speed", QString::number(o.Baud), "--parity", o.Parity};
    // Passed on only when given: the mere presence of --timeout sets TimeoutGiven in the next
    // parse, and with it the limit of the TCP connection wait.
    if (o.TimeoutGiven)
        a << "--timeout" << QString::number(o.TimeoutMs);
    if (o.Scan)
        a << "--scan";
    // Tests whether an ID was given, not its value, so --id 0 is passed on as well.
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
    if (o.EveryGroup)
        a << "--all";
    return a;
}

QHash<QString, QString> ConnectionEnvironment()
{
    // The one place here that reads the process environment. ParseCliArguments gets the result as
    // a parameter, so its outcome depends on its arguments alone.
    QHash<QString, QString> environment;
    for (const char* name : {PortVariable, TcpVariable})
        if (qEnvironmentVariableIsSet(name))
            environment.insert(QLatin1String(name), qEnvironmentVariable(name));
    return environment;
}

CliParseResult ParseCliArguments(const QStringList& arguments, const QHash<QString, QString>& environment)
{
    CliParseResult result;
    // Sets the error and returns a copy of the result, whose Options have not been filled at that
    // point.
    auto fail = [&result](const QString& text) {
        result.Error = text;
        return result;
    };
    // The parser knows the names from Options() and no others, which is why a name it recognised
    // can be looked up further down without a null check.
    QCommandLineParser parser;
    for (const OptionEntry& entry : Options())
        parser.addOption(entry.Option());
    // The parser takes the program's name first.
    const bool parsed = parser.parse(QStringList{QStringLiteral("quenbo-cli")} + arguments);
    // Comes before the test of parsed, because an unknown option also makes parse return false and
    // would otherwise be reported as a missing value.
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return fail(QStringLiteral("unknown option %1").arg(TypedUnknownOption(arguments, unknown.first())));
    // For "--json=1" the part before "=" is "--json", and without its dashes it finds a switch, so
    // the error is "--json takes no value". An option that does take a value, as in "--port=NAME",
    // is passed over, and what remains is the last argument without its value.
    if (!parsed) {
        // A value after a switch ("--json=1"), or the last option without its value.
        for (const QString& a : arguments)
            if (a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('=')))
                if (const OptionEntry* entry = FindOption(a.section(QLatin1Char('='), 0, 0).mid(2));
                    entry && entry->valueName.isEmpty())
                    return fail(QStringLiteral("%1 takes no value").arg(entry->Key()));
        return fail(QStringLiteral("%1 needs a value").arg(OptionMissingItsValue(arguments.value(arguments.size() - 1))));
    }

    // The options in the order they were given: the first bad one is the error, and
    // of an option given twice the last one counts (--port adds a port each time).
    CliOptions o;
    // Stored in Key form, so --output is noted as "-o" and matches the command's list.
    QStringList commandOptions;  // the command options given, as the commands list them
    // How many values of an option have been used. The parser returns one list for all spellings
    // of an option: for "-p A --port B" both names find the same entry, the first round takes
    // value 0, "A", and the second value 1, "B".
    QHash<const OptionEntry*, int> seen;
    for (const QString& name : parser.optionNames()) {
        const OptionEntry* entry = FindOption(name);
        const QString value = entry->valueName.isEmpty() ? QString() : parser.values(entry->Option()).value(seen[entry]++);
        // An error here comes before the checks of the command, so a bad value is reported even
        // when the command is unknown or --help was given.
        if (const QString error = entry->apply(o, value); !error.isEmpty())
            return fail(error);
        if (entry->group == OptionGroup::Command)
            commandOptions << entry->Key();
    }
    const QStringList positional = parser.positionalArguments();
    // value(0) gives an empty string when there is no positional argument, and mid(1) an empty
    // list, so neither needs a size check.
    o.Command = positional.value(0);
    o.Arguments = positional.mid(1);

    // Returns before the checks of command, arguments and connection: "write-config --help" has to
    // work without FILE and without a port.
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
    // The parser accepts the options of all commands together, so this is where --jobs given to
    // "info" is refused.
    for (const QString& option : commandOptions)
        if (!c->options.contains(option))
            return fail(QStringLiteral("%1 is not an option of %2 (quenbo-cli %2 --help lists them)").arg(option, o.Command));
    // Counts the kinds of connection, not the ports: "-p A -p B" counts as 1, and --port with
    // --tcp as 2.
    int transports = (o.Ports.isEmpty() ? 0 : 1) + (o.TcpHost.isEmpty() ? 0 : 1) + (o.ListenPort ? 1 : 0);
    // The environment is consulted only when the command line names no connection, so a variable
    // that is set does not clash with an explicit --listen.
    if (transports == 0 && c->board) {
        if (const QString error = ApplyEnvironment(o, environment); !error.isEmpty())
            return fail(error);
        // --listen is missing from this second count because its port is known to be 0 here and no
        // variable sets it.
        transports = (o.Ports.isEmpty() ? 0 : 1) + (o.TcpHost.isEmpty() ? 0 : 1);
    }
    if (o.Command == QLatin1String("provision")) {
        // A single port is enough, and it may come from the environment, which has been applied by
        // now.
        if (o.Ports.isEmpty() || transports != 1)
            return fail(QStringLiteral("provision takes one --port per board (and no --tcp or --listen)"));
    } else if (c->board) {
        // Refuses both none and several, for example --port together with --tcp.
        if (transports != 1)
            return fail(QStringLiteral("give exactly one of --port, --tcp or --listen (or set QUENBO_PORT or QUENBO_TCP)"));
        if (o.Ports.size() > 1)
            return fail(QStringLiteral("%1 takes one --port").arg(o.Command));
    }
    // Placed after the environment step, so a port from the environment satisfies --scan too.
    // Speeds exist on a serial port alone, hence the error for --tcp and --listen.
    if (o.Scan && o.Ports.isEmpty())
        return fail(QStringLiteral("--scan needs --port"));
    result.Options = o;
    return result;
}
