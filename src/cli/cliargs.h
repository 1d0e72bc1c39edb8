#pragma once
// The quenbo-cli command line: the connection options every command shares, the
// command and its own options. Parsing only; nothing here opens a port.
#include <QString>
#include <QStringList>
#include <optional>

// Exit codes of every command.
enum CliExit : int {
    ExitOk = 0,
    ExitDiffers = 1,   // a difference found, or the board refused or failed
    ExitUsage = 2,     // bad usage or a bad file; nothing was sent
    ExitNoBoard = 3,   // no board answered
};

struct CliOptions {
    QString Command;       // ports, info, read-config, diff, write-config, restart, mode, system-mode
    QStringList Arguments; // the command's positional arguments
    QStringList Ports;     // --port (several only for provision)
    int Baud = 115200;     // --speed
    bool Scan = false;     // --scan
    QString Parity = QStringLiteral("none");
    QString TcpHost;       // --tcp HOST:PORT
    int TcpPort = 0;
    int ListenPort = 0;    // --listen [ADDRESS:]PORT
    QString ListenAddress; // the ADDRESS of --listen; empty: every interface
    std::optional<int> Id; // --id
    int TimeoutMs = 2000;  // --timeout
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
};

struct CliParseResult {
    std::optional<CliOptions> Options;
    QString Error;  // one line for stderr when there are no options
};

// arguments without the program name.
CliParseResult ParseCliArguments(const QStringList& arguments);

// The help text: the general one for an empty command, else the command's own.
QString CliHelp(const QString& command);

// The connection options of o as arguments again, without --port, for the child
// processes of provision.
QStringList ConnectionArguments(const CliOptions& o);

// The board speeds --speed accepts, in the detection's scan order.
const QList<int>& CliSpeeds();
