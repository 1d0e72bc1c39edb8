#pragma once
// The quenbo-cli command line: the connection options every command shares, the
// command and its own options. Parsing only; nothing here opens a port.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Exit codes of every command.
enum CliExit : int {
    ExitOk = 0,
    ExitDiffers = 1,   // a difference found, or the board refused or failed
    ExitUsage = 2,     // bad usage or a bad file; nothing was sent
    ExitNoBoard = 3,   // no board answered
    ExitNoPort = 4,    // the port could not be opened (no such device, no permission, busy)
};

struct CliOptions {
    QString Command;       // ports, info, read-config, diff, write-config, restart, mode, system-mode
    QStringList Arguments; // the command's positional arguments
    QStringList Ports;     // --port (several only for provision)
    int Baud = 19200;      // --speed (the window's first-start speed, and the board's factory one)
    bool Scan = false;     // --scan
    QString Parity = QStringLiteral("none");
    QString TcpHost;       // --tcp HOST:PORT
    int TcpPort = 0;
    int ListenPort = 0;    // --listen [ADDRESS:]PORT
    QString ListenAddress; // the ADDRESS of --listen; empty: every interface
    std::optional<int> Id; // --id
    int TimeoutMs = 2000;  // --timeout
    bool TimeoutGiven = false;  // --timeout also bounds the TCP connection wait then
    QString IniPath;       // --ini
    bool Json = false;
    bool Verbose = false;
    bool Help = false;
    bool Version = false;
    // Command options.
    QString Output;          // read-config -o
    bool WithSecrets = false;
    bool DryRun = false;
    bool NoRestart = false;
    bool NoVerify = false;
    int Seconds = 0;         // monitor --seconds (0: until Ctrl+C)
    QString Capture;         // monitor --capture FILE
    bool Tags = false;       // monitor --tags
    int Jobs = 4;            // provision --jobs
    bool SkipUnchanged = false;  // write-config, provision: no save when nothing differs
    bool EveryGroup = false;     // write-config, provision --all: every group the file holds
    bool WaitRestart = true;     // restart: wait until the board answers again (--no-wait)
    int RestartTimeoutMs = 15000;  // restart --restart-timeout
};

struct CliParseResult {
    std::optional<CliOptions> Options;
    QString Error;  // one line for stderr when there are no options
};

// The environment variables that give a default connection: the port name, or HOST:PORT.
inline constexpr char PortVariable[] = "QUENBO_PORT";
inline constexpr char TcpVariable[] = "QUENBO_TCP";

// arguments without the program name; environment holds QUENBO_PORT / QUENBO_TCP
// when they are set (an explicit --port, --tcp or --listen wins over both).
CliParseResult ParseCliArguments(const QStringList& arguments, const QHash<QString, QString>& environment = {});

// QUENBO_PORT and QUENBO_TCP of this process, those that are set.
QHash<QString, QString> ConnectionEnvironment();

// The help text: the general one for an empty command, else the command's own.
QString CliHelp(const QString& command);

// The connection options of o as arguments again, without --port, for the child
// processes of provision.
QStringList ConnectionArguments(const CliOptions& o);

// The board speeds --speed accepts, in the detection's scan order.
const QList<int>& CliSpeeds();
