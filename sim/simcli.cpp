/*
 * Turns the command line into a running simulated board and serves it until the Qt event loop
 * ends. RunSimulator parses the arguments, applies them to one SimBoard, starts the chosen
 * transports, then the periodic frames and the tags, and prints the READY line last, just before
 * it enters the loop. The helpers report through their return value: an empty string is success,
 * other text is the refusal, which goes to Fail and becomes exit code 2. The tag counts are
 * written only after the loop has ended and the board has been stopped.
 */
#include "sim/simcli.h"

#include "sim/simboard.h"
#include "sim/unsolicited.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QHostAddress>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace sim {

namespace {

// What parseTransports found and startTransports acts on. Each transport has its own mark for "not
// asked for": pty false, listenPort negative, connectHost empty.
struct Options {
    // Stays empty for a pseudo-terminal without a symlink, so pty and not this field says whether
    // one is served.
    QString ptyLink;
    bool pty = false;
    // Absence needs a negative value because 0 is a valid request, for any free port.
    int listenPort = -1;
    QHostAddress bindAddress{QHostAddress::LocalHost};
    QString connectHost;
    quint16 connectPort = 0;
};

// Writes to stderr, so a script that waits on stdout for the READY line cannot take a refusal for
// it. Returning the exit code lets callers write it as one return statement.
int Fail(const QString& message)
{
    QTextStream(stderr) << "quenbo-sim: " << message << Qt::endl;
    return 2;
}

// Decimal only, so 0x50 is refused. On text that is no number toInt stores 0 in port, so the value
// counts only when the result is true.
bool ParsePort(const QString& text, int& port, bool allowZero)
{
    bool ok = false;
    port = text.toInt(&ok, 10);
    return ok && port >= (allowZero ? 0 : 1) && port <= 65535;
}

// Zero is accepted; callers that need a larger minimum test it themselves. A default held in ms
// does not survive a failure, as toInt overwrites it with 0.
bool ParseMs(const QString& text, int& ms)
{
    bool ok = false;
    ms = text.toInt(&ok, 10);
    return ok && ms >= 0;
}

// The simulator's command line: its options, from which QCommandLineParser also makes
// the help.
struct SimOptions {
    const QCommandLineOption pty{QStringLiteral("pty"),
                                 QStringLiteral("Serve a pseudo-terminal and make PATH a symlink to it (\"-\": no symlink). "
                                                "A stale symlink is replaced and removed again on exit."),
                                 QStringLiteral("PATH")};
    const QCommandLineOption listen{QStringLiteral("tcp-listen"),
                                    QStringLiteral("Accept a tool in TCP client mode on PORT (0: any free port)."),
                                    QStringLiteral("PORT")};
    // Checked whenever it is given, but used only by the listener.
    const QCommandLineOption bind{QStringLiteral("bind"), QStringLiteral("Address for --tcp-listen (default 127.0.0.1)."),
                                  QStringLiteral("ADDR")};
    const QCommandLineOption connectTo{QStringLiteral("tcp-connect"),
                                       QStringLiteral("Connect as client to a tool in TCP server mode; retries while refused."),
                                       QStringLiteral("HOST:PORT")};
    const QCommandLineOption reconnect{QStringLiteral("reconnect-ms"),
                                       QStringLiteral("Pause between connection attempts of --tcp-connect (default 500)."),
                                       QStringLiteral("MS")};
    const QCommandLineOption id{QStringLiteral("id"), QStringLiteral("Board ID: the ADR the board answers to (default 0)."),
                                QStringLiteral("N")};
    const QCommandLineOption ignoreOther{QStringLiteral("ignore-other-id"),
                                         QStringLiteral("Stay silent on frames for another ID instead of NACK 0x43.")};
    const QCommandLineOption stateFile{QStringLiteral("state"),
                                       QStringLiteral("Load the board's settings from FILE (JSON) and save every change there; "
                                                      "a missing file is created with the factory settings."),
                                       QStringLiteral("FILE")};
    const QCommandLineOption restartSilence{QStringLiteral("restart-silence"),
                                            QStringLiteral("How long the board stays deaf after a restart command (default 1000)."),
                                            QStringLiteral("MS")};
    const QCommandLineOption scan{QStringLiteral("ssid-scan-ms"),
                                  QStringLiteral("Time the WiFi network list takes to answer (default 300)."),
                                  QStringLiteral("MS")};
    const QCommandLineOption writeEcho{
        QStringLiteral("write-echo"),
        QStringLiteral("How much of a write's request its ACK echoes: none (LEN 0), sub (the sub-command, LEN 1; "
                       "the default) or item (sub-command and item for parameter writes, LEN 2)."),
        QStringLiteral("FORM")};
    const QCommandLineOption shortEmpty{
        QStringLiteral("short-empty"),
        QStringLiteral("Answer an empty SSID or password, and a missing Bluetooth target, with the sub-command alone "
                       "(LEN 1) instead of the echo of sub-command and item (LEN 2, or LEN 9 with a zero address).")};
    const QCommandLineOption btTarget{QStringLiteral("bt-target"),
                                      QStringLiteral("The Bluetooth target the board starts with: a MAC such as "
                                                     "11-22-33-44-55-66, or none (until one is written)."),
                                      QStringLiteral("MAC|none")};
    const QCommandLineOption macAtRestart{QStringLiteral("mac-after-restart"),
                                          QStringLiteral("Come up from a restart as another board: this station MAC."),
                                          QStringLiteral("MAC")};
    const QCommandLineOption silent{QStringLiteral("silent"), QStringLiteral("Answer nothing at all (a dead board).")};
    // This option and --unsolicited are read with values(), which returns every occurrence. The
    // others are read with value(), where the last occurrence wins.
    const QCommandLineOption fault{
        QStringLiteral("fault"),
        QStringLiteral("Add a fault, repeatable. KEY is * or a command letter with optional sub-command and item in hex "
                       "(E03.01, E90, O, B); ACTION is a comma list of delay=MS, split=BYTES/MS, drop, drop=N, badsum, "
                       "nack=HH, garbage[=HEX], truncate[=N], close, reset, alter, ack=HEX, echo=N (an ACK with the "
                       "request's first N data bytes). Examples: --fault E03.01:nack=44, --fault E01:echo=0 (a bare ACK "
                       "to the set-mode request only)"),
        QStringLiteral("KEY:ACTION")};
    // The kinds come from the same function as in the error text of startUnsolicited, so the help
    // and the refusal list the same names.
    const QCommandLineOption unsolicited{
        QStringLiteral("unsolicited"),
        QStringLiteral("Send a sample frame of KIND every MS (default 1000), repeatable. Kinds: %1.")
            .arg(UnsolicitedKinds().join(QStringLiteral(", "))),
        QStringLiteral("KIND[@MS]")};
    const QCommandLineOption tags{QStringLiteral("tags"),
                                  QStringLiteral("Put COUNT random tags (ISO 18000-3 mode 3, with TIDs) in front of the reader, "
                                                 "each read --tag-rate times a second from the first request on."),
                                  QStringLiteral("COUNT")};
    // Looked at only when --tags is given too; tags from a file bring their own rates.
    const QCommandLineOption tagRate{QStringLiteral("tag-rate"),
                                     QStringLiteral("Reads per second of each tag of --tags (default 2)."), QStringLiteral("RATE")};
    const QCommandLineOption tagFile{QStringLiteral("tag-file"),
                                     QStringLiteral("Tags from a JSON file: identifiers, TIDs, rates, when they enter and leave "
                                                    "(see sim/README.md)."),
                                     QStringLiteral("FILE")};
    const QCommandLineOption tagCounts{QStringLiteral("tag-counts"),
                                       QStringLiteral("At the end, write how often each tag was reported to FILE (JSON)."),
                                       QStringLiteral("FILE")};
    const QCommandLineOption verbose{QStringLiteral("verbose"),
                                     QStringLiteral("Print every request and answer in hex on stderr (password texts hidden).")};
    const QCommandLineOption exitAfter{QStringLiteral("exit-after"), QStringLiteral("End by itself after SECONDS."),
                                       QStringLiteral("SECONDS")};

    // A new option has to be added to this list as well as declared above; otherwise the parser
    // rejects it as unknown and the help does not show it.
    void addTo(QCommandLineParser& p) const
    {
        p.addOptions({pty, listen, bind, connectTo, reconnect, id, ignoreOther, stateFile, restartSilence, scan, writeEcho, shortEmpty, btTarget, macAtRestart, silent, fault, unsolicited, tags, tagRate, tagFile, tagCounts, verbose, exitAfter});
    }
};

// The board's behaviour from the options, before any transport starts: empty, or why an
// option was refused.
QString configureBoard(const QCommandLineParser& p, const SimOptions& s, SimBoard& board)
{
    // Scratch value shared by the numeric options; each block fills it before reading it.
    int n = 0;
    if (p.isSet(s.id)) {
        bool ok = false;
        // Base 0 follows the C notation: 0x1F gives 31, and 010 is octal and gives 8.
        n = p.value(s.id).toInt(&ok, 0);
        if (!ok || n < 0 || n > 255)
            return QStringLiteral("--id: expected 0 to 255");
        // The range check above makes this narrowing lossless; without it 256 would become board
        // 0.
        board.setBoardId(uint8_t(n));
    }
    board.setIgnoreOtherIds(p.isSet(s.ignoreOther));
    if (p.isSet(s.restartSilence)) {
        if (!ParseMs(p.value(s.restartSilence), n))
            return QStringLiteral("--restart-silence: expected milliseconds");
        board.setRestartSilenceMs(n);
    }
    if (p.isSet(s.scan)) {
        if (!ParseMs(p.value(s.scan), n))
            return QStringLiteral("--ssid-scan-ms: expected milliseconds");
        board.model().setSsidScanMs(n);
    }
    if (p.isSet(s.reconnect)) {
        // ParseMs alone would let 0 through, which asks for retries without a pause between them.
        if (!ParseMs(p.value(s.reconnect), n) || n < 10)
            return QStringLiteral("--reconnect-ms: expected at least 10");
        board.setReconnectDelayMs(n);
    }
    if (p.isSet(s.writeEcho)) {
        WriteEcho echo = WriteEcho::Sub;
        if (!ParseWriteEcho(p.value(s.writeEcho), echo))
            return QStringLiteral("--write-echo: expected none, sub or item");
        board.model().setWriteEcho(echo);
    }
    board.model().setShortEmptyReplies(p.isSet(s.shortEmpty));
    board.setSilent(p.isSet(s.silent));
    // The faults collect in the board's own set, in command-line order. The first one that does
    // not parse ends the loop, and its reason is passed on.
    for (const QString& action : p.values(s.fault)) {
        QString why;
        if (!ParseFaultOption(action, board.faults(), &why))
            return QStringLiteral("--fault %1").arg(why);
    }
    if (p.isSet(s.stateFile) && !board.setStateFile(p.value(s.stateFile)))
        return board.errorString();
    // After the state file: the command line says what this run starts with.
    if (p.isSet(s.btTarget)) {
        const QString target = p.value(s.btTarget);
        StoredSettings& stored = board.state().Stored;
        // Only the flag changes for "none"; the address bytes stay as they were. HasBtTarget
        // therefore decides whether there is a target, and it is set only after ParseMac has
        // accepted the text.
        if (target.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
            stored.HasBtTarget = false;
        else if (ParseMac(target, stored.BtTargetMac))
            stored.HasBtTarget = true;
        else
            return QStringLiteral("--bt-target: expected a MAC such as 11-22-33-44-55-66, or none");
    }
    if (p.isSet(s.macAtRestart)) {
        // Parsed into a local first, so the board's state receives a complete address or is not
        // touched.
        MacAddress mac{};
        if (!ParseMac(p.value(s.macAtRestart), mac))
            return QStringLiteral("--mac-after-restart: expected a MAC such as 24-0A-C4-12-34-57");
        board.state().StationMacAtRestart = mac;
    }
    return QString();
}

// Which transports to serve: empty, or why an option was refused.
QString parseTransports(const QCommandLineParser& p, const SimOptions& s, Options& o)
{
    o.pty = p.isSet(s.pty);
    // With "-" the link stays empty while pty is true: the terminal is served, no symlink path is
    // passed on, and the READY line has no link= part.
    if (o.pty && p.value(s.pty) != QStringLiteral("-"))
        o.ptyLink = p.value(s.pty);
    // Port 0 is allowed here, unlike for --tcp-connect, because a listener can let the system
    // choose while a client needs a real destination.
    if (p.isSet(s.listen) && !ParsePort(p.value(s.listen), o.listenPort, true))
        return QStringLiteral("--tcp-listen: expected a port from 0 to 65535");
    // setAddress reads numeric IPv4 and IPv6 addresses and resolves no names, so "localhost" is
    // refused.
    if (p.isSet(s.bind) && !o.bindAddress.setAddress(p.value(s.bind)))
        return QStringLiteral("--bind: not an IP address: %1").arg(p.value(s.bind));
    if (p.isSet(s.connectTo)) {
        const QString target = p.value(s.connectTo);
        // The last colon separates the port, so a host that contains colons stays whole:
        // "::1:10777" splits at index 3 into host "::1" and port 10777.
        const int colon = target.lastIndexOf(QLatin1Char(':'));
        int port = 0;
        // A missing colon gives -1 and an empty host gives 0; both are refused. That keeps
        // connectHost non-empty whenever this transport was asked for, which the later emptiness
        // tests rely on.
        if (colon <= 0 || !ParsePort(target.mid(colon + 1), port, false))
            return QStringLiteral("--tcp-connect: expected HOST:PORT");
        o.connectHost = target.left(colon);
        o.connectPort = quint16(port);
    }
    // One transport is enough, and several may be served together.
    if (!o.pty && o.listenPort < 0 && o.connectHost.isEmpty())
        return QStringLiteral("no transport: give --pty, --tcp-listen or --tcp-connect (see --help)");
    return QString();
}

// Starts the transports; each adds its part of the READY line.
QString startTransports(const Options& o, SimBoard& board, QStringList& ready)
{
    // The order of these three blocks is the order of the parts in the READY line. The first
    // failure returns at once and the transports after it are not started.
    if (o.pty) {
        if (!board.startPty(o.ptyLink))
            return board.errorString();
        // The path can be asked for only after startPty has succeeded, since the system names the
        // terminal.
        ready << QStringLiteral("pty=%1").arg(board.ptySlavePath());
        if (!o.ptyLink.isEmpty())
            ready << QStringLiteral("link=%1").arg(o.ptyLink);
    }
    if (o.listenPort >= 0) {
        if (!board.listenTcp(quint16(o.listenPort), o.bindAddress))
            return board.errorString();
        // The port is taken from the board and not from the options: after --tcp-listen 0 the
        // option still holds 0, which would be useless to a script.
        ready << QStringLiteral("tcp=%1:%2").arg(o.bindAddress.toString()).arg(board.tcpPort());
    }
    if (!o.connectHost.isEmpty()) {
        // No result is checked here, so connect= names the target and does not say that a
        // connection exists yet.
        board.connectTcp(o.connectHost, o.connectPort);
        ready << QStringLiteral("connect=%1:%2").arg(o.connectHost).arg(o.connectPort);
    }
    return QString();
}

// The sample frames sent every so often (--unsolicited KIND[@MS]).
QString startUnsolicited(const QStringList& actions, SimBoard& board)
{
    for (const QString& action : actions) {
        const int at = action.indexOf(QLatin1Char('@'));
        // Without "@" the whole text is the kind and the interval stays 1000. "X@250" gives at =
        // 1, kind "X" and interval 250.
        const QString kind = at < 0 ? action : action.left(at);
        int interval = 1000;
        // The interval is tested before startPeriodic is called, so a bad one starts nothing.
        // "KIND@" with nothing behind it fails in ParseMs, and an unknown kind is reported by
        // startPeriodic returning false; both get the same message.
        if ((at >= 0 && (!ParseMs(action.mid(at + 1), interval) || interval < 10)) || !board.startPeriodic(kind, interval))
            return QStringLiteral("--unsolicited %1: expected KIND[@MS] with MS >= 10, kinds: %2")
                .arg(action, UnsolicitedKinds().join(QStringLiteral(", ")));
    }
    return QString();
}

// The tags in front of the reader: from --tag-file, --tags, or none.
QString startTags(const QCommandLineParser& p, const SimOptions& s, SimBoard& board)
{
    TagPopulation population;
    if (p.isSet(s.tagFile)) {
        QFile file(p.value(s.tagFile));
        QString why;
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("--tag-file %1: %2").arg(file.fileName(), file.errorString());
        // Reads at most 1 << 20 = 1048576 bytes; anything beyond that does not reach the parser.
        if (!population.AddFromJson(file.read(1 << 20), why))
            return QStringLiteral("--tag-file %1: %2").arg(file.fileName(), why);
    }
    // Not an alternative to the file: with both options the random tags follow those of the file
    // in one population.
    if (p.isSet(s.tags)) {
        bool ok = false;
        const int count = p.value(s.tags).toInt(&ok);
        double rate = 2;
        if (!ok || count < 1 || count > 100000)
            return QStringLiteral("--tags: expected a count from 1 to 100000");
        // The comma operator stores rate and ok before they are tested. Without --tag-rate the
        // right-hand side is skipped and the rate stays 2.
        if (p.isSet(s.tagRate) && (rate = p.value(s.tagRate).toDouble(&ok), !ok || rate <= 0 || rate > 1000))
            return QStringLiteral("--tag-rate: expected reads per second above 0, at most 1000");
        // The last two arguments ask for TIDs and fix the seed at 1, so the same count yields the
        // same tags in each run.
        population.AddRandom(count, rate, true, 1);
    }
    // A file without any tags is no error; the board then simply gets no population.
    if (!population.IsEmpty())
        board.startPopulation(population);
    return QString();
}

}  // namespace

int RunSimulator(const QStringList& arguments)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulated ZN-KB05 interface board with the KX7 reader/writer behind it.\n"
        "Answers the board's command set over a pseudo-terminal and/or TCP.\n"
        "Prints one line \"READY ...\" on stdout once every transport is up."));
    p.addHelpOption();
    p.addVersionOption();
    const SimOptions s;
    s.addTo(p);
    // Handles --help, --version and unknown options by ending the process itself, so the code
    // below sees only arguments that parsed.
    p.process(arguments);

    SimBoard board;
    QElapsedTimer clock;
    clock.start();
    if (p.isSet(s.verbose)) {
        // Installed before the board is configured, so that no later step goes untraced. The times
        // count from clock.start() above and are padded to six characters.
        board.setTrace([&clock](const QString& line) {
            QTextStream(stderr) << QStringLiteral("[%1 ms] ").arg(clock.elapsed(), 6) << line << Qt::endl;
        });
    }

    // This step and parseTransports finish before a terminal or port is opened, so an option
    // refused in either ends the run without a transport having started.
    if (const QString why = configureBoard(p, s, board); !why.isEmpty())
        return Fail(why);

    Options o;
    if (const QString why = parseTransports(p, s, o); !why.isEmpty())
        return Fail(why);
    QStringList ready{QStringLiteral("READY")};
    if (const QString why = startTransports(o, board, ready); !why.isEmpty())
        return Fail(why);
    // From here on a refusal comes with the transports already started, but still before the READY
    // line: a waiting script gets exit code 2 and no READY.
    if (const QString why = startUnsolicited(p.values(s.unsolicited), board); !why.isEmpty())
        return Fail(why);
    if (const QString why = startTags(p, s, board); !why.isEmpty())
        return Fail(why);
    if (p.isSet(s.exitAfter)) {
        bool ok = false;
        const double seconds = p.value(s.exitAfter).toDouble(&ok);
        if (!ok || seconds <= 0)
            return Fail(QStringLiteral("--exit-after: expected seconds"));
        // Fractions work: 0.5 becomes 500 ms. Quitting through the event loop lets exec() return
        // normally, so the board is still stopped and the counts are still written.
        QTimer::singleShot(int(seconds * 1000), QCoreApplication::instance(), &QCoreApplication::quit);
    }

    // Has to come before the READY line, because a script may send its signal as soon as it has
    // read that line.
    QuitOnTerminationSignals();
    QTextStream(stdout) << ready.join(QLatin1Char(' ')) << Qt::endl;
    // Stdout is normally buffered when it goes to a pipe. The line must have left the process
    // before the loop starts, or a script could wait for it without end.
    fflush(stdout);
    const int rc = QCoreApplication::exec();
    board.stop();
    // Taken after the loop and after stop(), so the file covers the whole run.
    if (p.isSet(s.tagCounts)) {
        // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed
        // write leaves an earlier counts file intact. A failure also replaces the loop's exit code
        // with 2.
        QSaveFile counts(p.value(s.tagCounts));
        if (!counts.open(QIODevice::WriteOnly) || counts.write(QJsonDocument(board.population().SentJson()).toJson()) < 0
            || !counts.commit())
            return Fail(QStringLiteral("--tag-counts %1: %2").arg(counts.fileName(), counts.errorString()));
    }
    return rc;
}

}  // namespace sim
