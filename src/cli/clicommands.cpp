#include "cli/clicommands.h"

#include "board/ansitext.h"
#include "board/boardcommands.h"
#include "board/boardrecords.h"
#include "board/boardreplies.h"
#include "board/boardsession.h"
#include "board/configfile.h"
#include "board/resultlines.h"
#include "board/startupread.h"
#include "board/systemmodes.h"
#include "cli/framecapture.h"
#include "cli/monitorjson.h"
#include "cli/portaccess.h"
#include "cli/tagmonitor.h"
#include "cli/untilstopped.h"
#include "connect/boardprobe.h"
#include "connect/linkboxes.h"
#include "frame/bytetext.h"
#include "link/logmemo.h"
#include "link/portaccess.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "settings/serialcodes.h"
#include "settings/settingsfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPortInfo>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The log: with --verbose written to stderr as it grows, or handed to the monitor's
// sink; nothing reads it back, so nothing is kept.
class CliMemo : public LogMemo {
public:
    explicit CliMemo(QTextStream* echo) : m_echo(echo) {}
    // Every line also goes here (the monitor's output) instead of the echo.
    std::function<void(const QString&)> Sink;

protected:
    int CountLines() const override { return 0; }
    void ClearLines() override {}
    void AddLine(const QString& text) override
    {
        if (Sink)
            Sink(EscapeControlCharacters(text));
        else if (m_echo)
            *m_echo << EscapeControlCharacters(text) << Qt::endl;
    }

private:
    QTextStream* m_echo;
};

// No boxes from a command line: should a routine ask for one, its text goes to the
// log (stderr with --verbose); the command writes its own one-line error.
class LogPrompt : public UserPrompt {
public:
    explicit LogPrompt(AppLog& log) : m_log(log), m_previous(UserPrompt::Install(this)) {}
    ~LogPrompt() override { UserPrompt::Install(m_previous); }
    void Message(Kind, Buttons, const QString& caption, const QString& text) override
    {
        m_log.WriteLog(QStringLiteral("[%1] %2").arg(caption, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified()),
                       LogForce::Debug);
    }
    QString InputText(const QString&, const QString&, const QString& defaultText) override { return defaultText; }

private:
    AppLog& m_log;
    UserPrompt* m_previous;
};

// The save's view: no box (the result carries its text for the command's own error
// line), pauses on the event loop.
class CliSaveView : public SaveView {
public:
    void ShowSaveError(const QString&) override {}
    void Pause(int ms) override
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    StartupView& Panels() override { return m_panels; }
    bool Cancelled() const override { return false; }

private:
    NoPanels m_panels;
};

QString RestartName(SaveReport::Restart state)
{
    switch (state) {
    case SaveReport::Restart::NotSent: return QStringLiteral("not sent");
    case SaveReport::Restart::NotAcknowledged: return QStringLiteral("not acknowledged");
    case SaveReport::Restart::Acknowledged: return QStringLiteral("acknowledged");
    }
    return QString();
}

// The save's report for scripts: the same steps and text as the error line.
QJsonObject SaveReportJson(const SaveReport& report)
{
    QJsonObject o;
    o.insert(QStringLiteral("written"), QJsonArray::fromStringList(SaveStepNames(report.Written)));
    o.insert(QStringLiteral("unknown"), QJsonArray::fromStringList(SaveStepNames(report.Unknown)));
    o.insert(QStringLiteral("notWritten"), QJsonArray::fromStringList(SaveStepNames(report.NotWritten)));
    o.insert(QStringLiteral("restart"), RestartName(report.RestartState));
    o.insert(QStringLiteral("report"), SaveReportText(report));
    return o;
}

int ParityCodeOf(const QString& name)
{
    const SerialParity p = name == QLatin1String("odd")    ? SerialParity::Odd
                           : name == QLatin1String("even") ? SerialParity::Even
                                                           : SerialParity::None;
    for (const SerialParityCode& c : SerialParities)
        if (c.parity == p)
            return c.code;
    return 0;
}

// Why the port did not open, in the command line's words; empty when nothing more is known.
QString OpenFailureReason(LinkError error, const QString& text, const QString& portName)
{
    switch (error) {
    case LinkError::NotFound:
    case LinkError::Permission:
    case LinkError::Busy: {
        // The device's group comes from the same inspection as the window's box, of
        // the device the link opened ("./tty-kb05" is the working folder's).
        PortAccess access = InspectPortAccess(SystemPortName(portName), QSerialPort::PermissionError);
        access.problem = error == LinkError::NotFound     ? PortAccess::Problem::Missing
                         : error == LinkError::Permission ? PortAccess::Problem::Permission
                                                          : PortAccess::Problem::Busy;
        return PortAccessReason(access);
    }
    case LinkError::OpenFailed:
    case LinkError::ListenFailed: return text;
    default: break;
    }
    return QString();
}

int SpeedCodeOf(int baud)
{
    for (const SerialSpeed& s : SerialSpeeds)
        if (s.baud == baud)
            return s.code;
    return DefaultSerialSpeed.code;
}

// One connection to one board, confirmed by a read.
class Session {
public:
    Session(const CliOptions& o, QTextStream& err)
        : m_options(o), m_err(err), m_memo(o.Verbose ? &err : nullptr), m_log(&m_memo), m_prompt(m_log),
          m_board(m_log), m_host(m_link)
    {
        m_log.DebugDisplay = o.Verbose ? 1 : 0;
        m_board.Options().Times.AnswerMs = BoardAckTimeoutMs;
    }
    ~Session() { m_host.SetTimerEnabled(false); }

    // Opens the link and reads the mode word. ExitOk, or (with the error line written)
    // ExitNoPort when the port did not open and ExitNoBoard when no board answered.
    int Open()
    {
        LinkConfig c;
        if (!m_options.IniPath.isEmpty())
            c.ComDebug = ReadComDebugSection(m_options.IniPath);
        if (!m_options.TcpHost.isEmpty()) {
            SetTcpClient(c, m_options.TcpHost, m_options.TcpPort);
        } else if (m_options.ListenPort) {
            SetTcpServer(c, m_options.ListenPort, m_options.ListenAddress);
        } else {
            c.PortName = m_options.Ports.value(0);
            c.ComSpeed = SpeedCodeOf(m_options.Scan ? CliSpeeds().value(0) : m_options.Baud);
            c.Parity = ParityCodeOf(m_options.Parity);
        }
        LinkOptions linkOptions = LinkOptionsOf(c);
        if (m_options.TimeoutGiven)
            linkOptions.Times.LinkStateMs = uint32_t(m_options.TimeoutMs);
        // As server, a peer gets the connection read's answer time to answer it before
        // it is closed (and the board may connect instead); the link's own waits keep
        // their answer time.
        c.Times.AnswerMs = uint32_t(m_options.TimeoutMs);
        auto link = std::make_unique<BoardLink>(MakeTransport(c), linkOptions, &m_memo);
        m_link = link.get();
        WatchTcpAttempts(*m_link);
        QObject::connect(m_link, &BoardLink::errorOccurred, m_link,
                         [this](LinkError error, const QString& text) { LinkFailed(error, text); });
        if (OnLink)
            OnLink(m_link);  // before the first frame (a capture sees the connection's read)
        const bool opened = m_board.Open(std::move(link));
        m_link->SetTraces(m_options.Verbose, m_options.Verbose);
        if (m_options.Id)
            m_link->SetIdNo(uint8_t(*m_options.Id));
        m_host.SetTimerEnabled(true);
        if (!opened && c.TransportKind == TransportTcp && m_openFailure.isEmpty()) {
            // No board connected, or the connection was refused or got no answer.
            m_err << "error: " << TcpNoBoardLine(NoBoardOverTcp(*m_link, c)) << Qt::endl;
            return ExitNoBoard;
        }
        if (!opened) {
            m_err << "error: " << Where() << " could not be opened"
                  << (m_openFailure.isEmpty() ? QString() : QStringLiteral(": ") + m_openFailure) << Qt::endl;
            // A port with a reason (serial errors, a server that cannot listen) is a port
            // problem; a TCP connection nobody took is a board that did not answer.
            return m_openFailure.isEmpty() ? ExitNoBoard : ExitNoPort;
        }
        if (m_options.Scan) {
            const QSerialPort::Parity parity = ParityFromCode(ParityCodeOf(m_options.Parity));
            for (int baud : CliSpeeds()) {
                m_link->SetLineSettings(baud, parity);
                if (m_board.Probe(m_options.TimeoutMs)) {
                    m_err << "board found at " << baud << " baud, parity " << m_options.Parity << Qt::endl;
                    return ExitOk;
                }
            }
        } else if (ProbeServedPeers()) {
            return ExitOk;
        }
        m_err << "error: no board answered on " << Where()
              << (m_options.Scan ? QStringLiteral(" at any speed (parity %1)").arg(m_options.Parity) : QString())
              << Qt::endl;
        return ExitNoBoard;
    }

    // The connection read. As server, a peer that lets it go unanswered is closed by
    // the link, and the board may connect in its place: while the connection wait
    // lasts, the next peer is asked too. A peer still connected has answered
    // something, or is the one asked: it is not asked again.
    bool ProbeServedPeers()
    {
        const QDeadlineTimer connectionWait(int(m_link->Times().LinkStateMs));
        bool found = bool(m_board.Probe(m_options.TimeoutMs));
        while (!found && m_options.ListenPort && !connectionWait.hasExpired() && !m_link->IsLinkOpen()) {
            if (!m_link->WaitLinkState(1))
                break;
            found = bool(m_board.Probe(m_options.TimeoutMs));
        }
        return found;
    }

    QString Where() const
    {
        if (!m_options.TcpHost.isEmpty())
            return QStringLiteral("%1:%2").arg(m_options.TcpHost).arg(m_options.TcpPort);
        if (m_options.ListenPort)
            return QStringLiteral("TCP port %1").arg(m_options.ListenPort);
        return m_options.Ports.value(0);
    }

    BoardLink* Link() { return m_link; }
    AppLog& Log() { return m_log; }
    // What the link reports: why the port did not open goes into the error line, the
    // rest (a frame with a bad sum, a NACK without a code, a lost connection) into
    // the verbose log; the commands see their failures in their own results.
    void LinkFailed(LinkError error, const QString& text)
    {
        const QString reason = OpenFailureReason(error, text, m_options.Ports.value(0));
        if (!reason.isEmpty() && m_openFailure.isEmpty())
            m_openFailure = reason;
        switch (error) {
        case LinkError::BadFrame: m_log.WriteLog(QStringLiteral("SUM EEROR: ") + text, LogForce::Debug); break;
        case LinkError::NackCodeZero: m_log.WriteLog(QStringLiteral("NACK : 0x00"), LogForce::Debug); break;
        default: break;
        }
    }
    BoardSession& Board() { return m_board; }
    // Called with the link as soon as it exists.
    std::function<void(BoardLink*)> OnLink;
    CliMemo& Memo() { return m_memo; }

private:
    const CliOptions& m_options;
    QTextStream& m_err;
    CliMemo m_memo;
    AppLog m_log;
    LogPrompt m_prompt;
    BoardSession m_board;
    BoardLink* m_link = nullptr;  // the session's, for the assembler tick
    QString m_openFailure;
    QuietProbeHost m_host;
};

void PrintJson(QTextStream& out, const QJsonObject& o)
{
    out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

// Reads the board's configuration. With everyGroup (read-config, diff) every group
// must come in full: a file or a comparison must never hold values the board did not
// give. Otherwise (write-config) the read only has to get the mode word: the file
// gives every group whole except, when it has none, the password, and the plan
// refuses a group it needs from the board that was not read.
bool ReadBoard(Session& s, BoardConfig& config, QTextStream& err, bool everyGroup)
{
    NoPanels view;
    const BoardReadResult read = s.Board().Reload(view);
    config = s.Board().Config();
    if (read.Outcome == StartupOutcome::NoModeWord || (everyGroup && read.NotRead())) {
        err << "error: not read from the board: " << ConfigGroupNames(read.NotRead()) << Qt::endl;
        return false;
    }
    return true;
}

std::optional<ConfigFile> LoadFile(const QString& path, QTextStream& err)
{
    const ConfigFileResult r = ReadConfigFile(path);
    if (!r.File)
        err << "error: " << r.Error << Qt::endl;
    return r.File;
}

int RunPorts(const CliOptions& o, QTextStream& out)
{
    QJsonArray list;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& p : ports) {
        const QString vidpid = p.hasVendorIdentifier() && p.hasProductIdentifier()
                                   ? QStringLiteral("%1:%2")
                                         .arg(p.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                                         .arg(p.productIdentifier(), 4, 16, QLatin1Char('0'))
                                   : QString();
        const QString hint = PortAccessHint(p.systemLocation());
        if (o.Json) {
            QJsonObject e;
            e.insert(QStringLiteral("name"), p.portName());
            e.insert(QStringLiteral("path"), p.systemLocation());
            e.insert(QStringLiteral("description"), p.description());
            e.insert(QStringLiteral("manufacturer"), p.manufacturer());
            e.insert(QStringLiteral("usb"), vidpid.isEmpty() ? QJsonValue() : QJsonValue(vidpid));
            e.insert(QStringLiteral("serialNumber"), p.serialNumber());
            e.insert(QStringLiteral("accessHint"), hint.isEmpty() ? QJsonValue() : QJsonValue(hint));
            list.append(e);
            continue;
        }
        QStringList parts{p.systemLocation()};
        for (const QString& v : {p.description(), p.manufacturer(), vidpid.isEmpty() ? QString() : QStringLiteral("USB ") + vidpid,
                                 p.serialNumber().isEmpty() ? QString() : QStringLiteral("serial ") + p.serialNumber()})
            if (!v.isEmpty())
                parts << v;
        out << parts.join(QStringLiteral("  ")) << Qt::endl;
        if (!hint.isEmpty())
            out << "  cannot be opened: " << hint << Qt::endl;
    }
    if (o.Json) {
        QJsonObject root;
        root.insert(QStringLiteral("ports"), list);
        PrintJson(out, root);
    } else if (ports.isEmpty()) {
        out << "no serial ports" << Qt::endl;
    }
    return ExitOk;
}

// An identity value for scripts: the text without the board's padding, null when the
// query failed.
QJsonValue JsonValue(const std::optional<QString>& value)
{
    return value ? QJsonValue(value->trimmed()) : QJsonValue(QJsonValue::Null);
}

QJsonValue JsonNumber(const std::optional<uint32_t>& value)
{
    return value ? QJsonValue(qint64(*value)) : QJsonValue(QJsonValue::Null);
}

// The chip facts as numbers, as the board sent them; null for a fact it did not give.
QJsonObject ChipJson(const ChipInfo& chip)
{
    QJsonObject o;
    o.insert(QStringLiteral("revision"), JsonNumber(chip.Revision));
    o.insert(QStringLiteral("cpuMHz"), JsonNumber(chip.CpuMHz));
    o.insert(QStringLiteral("flashBytes"), JsonNumber(chip.FlashBytes));
    o.insert(QStringLiteral("flashHz"), JsonNumber(chip.FlashHz));
    return o;
}

// The identity queries the board left unanswered, by name.
QStringList MissingIdentity(const BoardIdentity& id, bool haveMode)
{
    QStringList missing;
    if (!id.RomVersion)
        missing << QStringLiteral("ROM version");
    if (!id.ModelName)
        missing << QStringLiteral("model");
    if (!id.StationMac)
        missing << QStringLiteral("station MAC");
    if (!haveMode)
        missing << QStringLiteral("mode word");
    return missing;
}

int RunInfo(const CliOptions& o, Session& s, QTextStream& out, QTextStream& err)
{
    NoPanels view;
    const BoardReadResult read = s.Board().ReadAll(view);
    // The chip details come from the service menu's queries.
    const ChipInfo chip = s.Board().ReadChipInfo();
    const BoardIdentity& id = read.Identity;
    const ModeWordBits word = s.Board().Config().ModeWord;
    const bool haveMode = read.Outcome != StartupOutcome::NoModeWord;
    if (o.Json) {
        QJsonObject root;
        root.insert(QStringLiteral("romVersion"), JsonValue(id.RomVersion));
        root.insert(QStringLiteral("model"), JsonValue(id.ModelName));
        root.insert(QStringLiteral("boardId"), JsonValue(id.BoardId));
        QJsonObject macs;
        macs.insert(QStringLiteral("station"), JsonValue(id.StationMac));
        macs.insert(QStringLiteral("accessPoint"), JsonValue(id.AccessPointMac));
        macs.insert(QStringLiteral("bluetooth"), JsonValue(id.BluetoothMac));
        macs.insert(QStringLiteral("ethernet"), JsonValue(id.EthernetMac));
        root.insert(QStringLiteral("mac"), macs);
        root.insert(QStringLiteral("chip"), ChipJson(chip));
        root.insert(QStringLiteral("modeWord"), haveMode ? QJsonValue(QStringLiteral("0x") + Hex4(word)) : QJsonValue());
        root.insert(QStringLiteral("interface"), haveMode ? QJsonValue(InterfaceName(InterfaceMode(word))) : QJsonValue());
        PrintJson(out, root);
    } else {
        for (const QString& line : IdentityLines(id) + ChipInfoLines(chip))
            out << EscapeControlCharacters(line) << Qt::endl;
        if (haveMode) {
            out << "Mode word: 0x" << Hex4(word) << Qt::endl;
            out << "Interface: " << InterfaceName(InterfaceMode(word)) << Qt::endl;
        }
    }
    if (const QStringList missing = MissingIdentity(id, haveMode); !missing.isEmpty()) {
        err << "error: the board did not answer the read of: " << missing.join(QStringLiteral(", ")) << Qt::endl;
        return ExitDiffers;
    }
    return ExitOk;
}

int RunReadConfig(const CliOptions& o, Session& s, QTextStream& out, QTextStream& err)
{
    BoardConfig config;
    if (!ReadBoard(s, config, err, true))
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

QStringList GroupNames(ConfigGroups groups)
{
    QStringList names;
    for (ConfigGroup g : ConfigGroupList(groups))
        names << ConfigGroupName(g);
    return names;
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

int WriteConfig(const CliOptions& o, Session& s, const WriteTarget& target, QTextStream& err, SaveResult& result);

// "another board answered after the restart: station MAC 24-0A-C4-12-34-57; the board
// written was 24-0A-C4-12-34-56"
QString OtherBoardText(const StationMac& before, const StationMac& after, const char* done)
{
    return QStringLiteral("another board answered after the restart: station MAC %1; the board %2 was %3")
        .arg(after.mac, QLatin1String(done), before.mac);
}

// Why the board that answered after the restart cannot be told from another one.
QString UnknownBoardText(bool macBefore, const char* done)
{
    return macBefore ? QStringLiteral("the station MAC of the board that answered after the restart could not be read: "
                                      "whether it is the board %1 is unknown")
                           .arg(QLatin1String(done))
                     : QStringLiteral("the station MAC could not be read before the board was %1: whether the board "
                                      "that answered after the restart is the same is unknown")
                           .arg(QLatin1String(done));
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

int RunDiffOrWrite(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    // The whole file is checked before the port is opened: a bad file sends nothing.
    const std::optional<ConfigFile> file = LoadFile(o.Arguments.value(0), err);
    if (!file)
        return ExitUsage;
    Session s(o, err);
    if (const int opened = s.Open(); opened != ExitOk)
        return opened;
    // write-config's document also when it stops before writing: provision and scripts
    // learn which board failed.
    const bool writeReport = o.Json && o.Command == QLatin1String("write-config") && !o.DryRun;
    BoardConfig board;
    if (!ReadBoard(s, board, err, o.Command == QLatin1String("diff"))) {
        if (writeReport)
            PrintWriteReport(WriteTarget(), QStringLiteral("failed"), nullptr, ExitDiffers, s.Board().ReadStationMac(), out);
        return ExitDiffers;
    }
    QString error;
    const WriteTarget target = PlanWrite(board, *file, error);
    if (target.NotRead) {
        err << "error: not read from the board: " << ConfigGroupNames(target.NotRead)
            << " (the file does not give it whole); nothing was written" << Qt::endl;
        if (writeReport)
            PrintWriteReport(target, QStringLiteral("failed"), nullptr, ExitDiffers, s.Board().ReadStationMac(), out);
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
            PrintWriteReport(target, QStringLiteral("unchanged"), nullptr, ExitOk, s.Board().ReadStationMac(), out);
        return ExitOk;
    }
    SaveResult saved;
    const int code = WriteConfig(o, s, target, err, saved);
    // The board that was written (its MAC read before the first write), whatever
    // answers now.
    if (o.Json)
        PrintWriteReport(target, code == ExitOk ? QStringLiteral("written") : QStringLiteral("failed"), &saved.Report, code,
                         saved.WrittenBoard, out);
    return code;
}

int WriteConfig(const CliOptions& o, Session& s, const WriteTarget& target, QTextStream& err, SaveResult& result)
{
    // The window's save, whole, even when nothing differs: re-provisioning a board
    // to a known state is a normal use.
    CliSaveView view;
    SessionOptions& options = s.Board().Options();
    options.Restart = !o.NoRestart;
    options.Verify = !o.NoVerify && !o.NoRestart;
    result = s.Board().Save(target.Copies, target.Panel, view);
    switch (result.Outcome) {
    case SaveOutcome::Confirmed:
        err << "written and confirmed" << Qt::endl;
        return ExitOk;
    case SaveOutcome::Saved:
        err << (o.NoRestart ? "written; not restarted (the mode word takes effect at the next restart)"
                            : "written and restarted; not confirmed")
            << Qt::endl;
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

std::optional<unsigned> ModeWordArgument(const QString& text)
{
    bool ok = false;
    const unsigned v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                 : text.toUInt(&ok, 10);
    if (!ok || v > 0xFFFF)
        return std::nullopt;
    return v;
}

// The decoded traffic with a timestamp per line, until Ctrl+C, SIGTERM or the seconds
// are over.
void RunDecodedMonitor(const CliOptions& o, Session& s, QTextStream& out)
{
    if (o.Json) {
        // One object a frame on stdout; the log stays on stderr with -v.
        auto print = [&out](bool sent, const QByteArray& frame, bool secret) {
            out << QJsonDocument(MonitorFrameJson(QDateTime::currentDateTimeUtc(), sent, frame, secret))
                       .toJson(QJsonDocument::Compact)
                << Qt::endl;
        };
        QObject::connect(s.Link(), &BoardLink::frameSent, s.Link(),
                         [print](const QByteArray& frame, bool secret) { print(true, frame, secret); });
        QObject::connect(s.Link(), &BoardLink::frameReceived, s.Link(),
                         [print](const QByteArray& frame, bool secret) { print(false, frame, secret); });
    } else {
        // The decoder's lines are the link's own log lines: both traces on, the raw
        // received bytes left out unless -v.
        s.Link()->SetTraces(1, 1);
        s.Memo().Sink = [&out, &o](const QString& line) {
            if (!o.Verbose && line.startsWith(QLatin1String("RX:")))
                return;
            out << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << ' ' << line << Qt::endl;
        };
    }
    RunUntilStopped(o.Seconds);
    s.Memo().Sink = nullptr;
}

// The decoded traffic, or with --tags the tags counted. Nothing is sent after the
// connection's read.
int RunMonitor(const CliOptions& o, Session& s, QTextStream& out, QTextStream& err, const FrameCapture* capture,
               TagMonitor* tags)
{
    if (tags)
        tags->Run();
    else
        RunDecodedMonitor(o, s, out);
    if (capture && capture->Failed()) {
        err << "error: " << o.Capture << ": not every frame could be written" << Qt::endl;
        return ExitDiffers;
    }
    return ExitOk;
}

// One board of a provisioning run.
struct ProvisionJob {
    QString Port;
    std::unique_ptr<QProcess> Process;
    QElapsedTimer Clock;
    double Seconds = 0;
    int ExitCode = -1;
    QString BoardId, StationMac;
    QString Result;  // the child's own word for its result ("unchanged"), else from the exit code
    QString Reason;  // the child's first error line
};

QString ResultText(int code)
{
    switch (code) {
    case ExitOk: return QStringLiteral("ok");
    case ExitDiffers: return QStringLiteral("failed");
    case ExitUsage: return QStringLiteral("bad file");
    case ExitNoBoard: return QStringLiteral("no board");
    case ExitNoPort: return QStringLiteral("no port");
    default: return QStringLiteral("crashed");
    }
}

// write-config on every --port, as child processes of this program: a board that
// fails (or hangs its child) never stops the others.
int RunProvision(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    if (!LoadFile(o.Arguments.value(0), err))
        return ExitUsage;
    std::vector<ProvisionJob> jobs(size_t(o.Ports.size()));
    for (int k = 0; k < o.Ports.size(); ++k)
        jobs[size_t(k)].Port = o.Ports[k];
    const bool progress = StderrIsTerminal();
    QEventLoop loop;
    size_t next = 0;
    int running = 0;
    std::function<void()> startMore = [&] {
        while (running < o.Jobs && next < jobs.size()) {
            ProvisionJob& job = jobs[next++];
            job.Process = std::make_unique<QProcess>();
            QProcess* p = job.Process.get();
            QObject::connect(p, &QProcess::finished, &loop, [&, p, jobPtr = &job](int code, QProcess::ExitStatus status) {
                jobPtr->Seconds = double(jobPtr->Clock.elapsed()) / 1000.0;
                jobPtr->ExitCode = status == QProcess::NormalExit ? code : -1;
                const QJsonObject report = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
                jobPtr->BoardId = report.value(QStringLiteral("boardId")).toString();
                jobPtr->StationMac = report.value(QStringLiteral("stationMac")).toString();
                jobPtr->Result = report.value(QStringLiteral("result")) == QLatin1String("unchanged")
                                     ? QStringLiteral("unchanged")
                                     : ResultText(jobPtr->ExitCode);
                const QStringList errors = QString::fromLocal8Bit(p->readAllStandardError())
                                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                               .filter(QStringLiteral("error: "));
                jobPtr->Reason = errors.value(0).mid(7);
                if (jobPtr->Reason.isEmpty() && jobPtr->ExitCode < 0)
                    jobPtr->Reason = QStringLiteral("the write-config process ended abnormally");
                if (progress)
                    err << jobPtr->Port << ": " << jobPtr->Result << " ("
                        << QString::number(jobPtr->Seconds, 'f', 1) << " s)" << Qt::endl;
                --running;
                startMore();
                if (running == 0 && next >= jobs.size())
                    loop.quit();
            });
            QObject::connect(p, &QProcess::errorOccurred, &loop, [&, jobPtr = &job](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart)
                    return;
                jobPtr->ExitCode = -1;
                jobPtr->Result = ResultText(-1);
                jobPtr->Reason = QStringLiteral("could not start %1").arg(QCoreApplication::applicationFilePath());
                --running;
                startMore();
                if (running == 0 && next >= jobs.size())
                    loop.quit();
            });
            ++running;
            job.Clock.start();
            p->start(QCoreApplication::applicationFilePath(),
                     QStringList{"write-config", o.Arguments.value(0), "--json", "--port", job.Port}
                         + ConnectionArguments(o));
        }
    };
    startMore();
    if (running > 0)
        loop.exec();

    bool allPassed = true;
    QJsonArray boards;
    for (const ProvisionJob& job : jobs) {
        allPassed = allPassed && job.ExitCode == ExitOk;
        QJsonObject b;
        b.insert(QStringLiteral("port"), job.Port);
        b.insert(QStringLiteral("boardId"), job.BoardId);
        b.insert(QStringLiteral("stationMac"), job.StationMac);
        b.insert(QStringLiteral("result"), job.Result);
        b.insert(QStringLiteral("exitCode"), job.ExitCode);
        b.insert(QStringLiteral("seconds"), job.Seconds);
        b.insert(QStringLiteral("reason"), job.Reason);
        boards.append(b);
    }
    if (o.Json) {
        QJsonObject root;
        root.insert(QStringLiteral("boards"), boards);
        root.insert(QStringLiteral("passed"), allPassed);
        PrintJson(out, root);
    } else {
        int width = 4;
        for (const ProvisionJob& job : jobs)
            width = std::max(width, int(job.Port.size()));
        out << QStringLiteral("%1  %2  %3  %4  %5")
                   .arg(QStringLiteral("PORT"), -width)
                   .arg(QStringLiteral("ID"), -4)
                   .arg(QStringLiteral("STATION MAC"), -17)
                   .arg(QStringLiteral("RESULT"), -9)
                   .arg(QStringLiteral("SECONDS"))
            << Qt::endl;
        for (const ProvisionJob& job : jobs) {
            QString line = QStringLiteral("%1  %2  %3  %4  %5")
                               .arg(job.Port, -width)
                               .arg(job.BoardId.isEmpty() ? QStringLiteral("-") : job.BoardId, -4)
                               .arg(job.StationMac.isEmpty() ? QStringLiteral("-") : job.StationMac, -17)
                               .arg(job.Result, -9)
                               .arg(job.Seconds, 7, 'f', 1);
            if (!job.Reason.isEmpty())
                line += QStringLiteral("  ") + EscapeControlCharacters(job.Reason);
            out << line << Qt::endl;
        }
    }
    return allPassed ? ExitOk : ExitDiffers;
}

// The restart, and by default the wait until the board answers again: the next
// command of a script finds the board up.
int RunRestart(const CliOptions& o, Session& s, QTextStream& out, QTextStream& err)
{
    QJsonObject root;
    // Which board is restarted, so that another board answering at the same address
    // afterwards is never reported as this one back. Read even with --no-wait: the
    // document names the board either way.
    const std::optional<StationMac> before = s.Board().ReadStationMac();
    root.insert(QStringLiteral("stationMac"), before ? QJsonValue(before->mac) : QJsonValue());
    const bool acknowledged = s.Board().Restart();
    root.insert(QStringLiteral("acknowledged"), acknowledged);
    root.insert(QStringLiteral("waited"), acknowledged && o.WaitRestart);
    int code = ExitOk;
    if (!acknowledged) {
        err << "error: restart not acknowledged" << Qt::endl;
        code = ExitDiffers;
    } else if (!o.WaitRestart) {
        err << "restart acknowledged; not waiting for the board to answer again" << Qt::endl;
    } else {
        QElapsedTimer clock;
        clock.start();
        CliSaveView view;
        const std::optional<ModeWordBits> word = s.Board().WaitUntilBack(o.RestartTimeoutMs, view);
        const double seconds = double(clock.elapsed()) / 1000.0;
        const std::optional<StationMac> after = word ? s.Board().ReadStationMac() : std::nullopt;
        // Back is the board that was restarted, known by its MAC; a board whose MAC was
        // not read before or after may be another one, so it is not called back either.
        const SameBoard same = CompareBoards(before, after);
        const bool back = word && same == SameBoard::Same;
        root.insert(QStringLiteral("back"), back);
        root.insert(QStringLiteral("seconds"), qRound(seconds * 1000) / 1000.0);
        root.insert(QStringLiteral("modeWord"), back ? QJsonValue(QStringLiteral("0x") + Hex4(*word)) : QJsonValue());
        if (word)
            root.insert(QStringLiteral("answeredMac"), after ? QJsonValue(after->mac) : QJsonValue());
        if (back) {
            err << "restarted; the board answered again after " << QString::number(seconds, 'f', 1) << " s" << Qt::endl;
        } else if (!word) {
            err << "error: the board did not answer within " << o.RestartTimeoutMs << " ms after its restart"
                << Qt::endl;
            code = ExitDiffers;
        } else {
            err << "error: "
                << (same == SameBoard::Other ? OtherBoardText(*before, *after, "restarted")
                                             : UnknownBoardText(before.has_value(), "restarted"))
                << Qt::endl;
            code = ExitDiffers;
        }
    }
    if (o.Json)
        PrintJson(out, root);
    return code;
}

QJsonObject ModeWordJson(ModeWordBits word)
{
    QJsonObject root;
    root.insert(QStringLiteral("modeWord"), QStringLiteral("0x") + Hex4(word));
    root.insert(QStringLiteral("interface"), InterfaceName(InterfaceMode(word)));
    return root;
}

int RunMode(const CliOptions& o, Session& s, QTextStream& out, QTextStream& err)
{
    if (o.Arguments.value(0) == QLatin1String("get")) {
        const std::optional<ModeWordBits> read = s.Board().ReadModeWord();
        if (!read) {
            err << "error: the board did not answer the mode-word read" << Qt::endl;
            return ExitDiffers;
        }
        if (o.Json)
            PrintJson(out, ModeWordJson(*read));
        else
            out << "0x" << Hex4(*read) << Qt::endl;
        return ExitOk;
    }
    const ModeWordBits word = ModeWordBits(ModeWordArgument(o.Arguments.value(1)).value_or(0));
    const bool written = s.Board().WriteModeWord(word);
    if (o.Json) {
        QJsonObject root = ModeWordJson(word);
        root.insert(QStringLiteral("written"), written);
        PrintJson(out, root);
    }
    if (!written) {
        err << "error: the board did not acknowledge the mode-word write" << Qt::endl;
        return ExitDiffers;
    }
    err << "mode word written; it takes effect when the board restarts" << Qt::endl;
    return ExitOk;
}

int RunSystemMode(const CliOptions& o, Session& s, QTextStream& out, QTextStream& err)
{
    const QString name = o.Arguments.value(0);
    const bool acknowledged = s.Board().SwitchSystemMode(*SystemModeForKey(name));
    if (o.Json) {
        QJsonObject root;
        root.insert(QStringLiteral("systemMode"), name);
        root.insert(QStringLiteral("acknowledged"), acknowledged);
        PrintJson(out, root);
    }
    if (acknowledged)
        return ExitOk;
    err << "error: the board did not acknowledge the system mode " << name << Qt::endl;
    return ExitDiffers;
}

}  // namespace

int RunCliCommand(const CliOptions& o, QTextStream& out, QTextStream& err)
{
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
    if (o.Command == QLatin1String("ports"))
        return RunPorts(o, out);
    if (o.Command == QLatin1String("diff") || o.Command == QLatin1String("write-config"))
        return RunDiffOrWrite(o, out, err);
    if (o.Command == QLatin1String("provision"))
        return RunProvision(o, out, err);

    // Arguments are checked before the port opens.
    if (o.Command == QLatin1String("system-mode") && !SystemModeForKey(o.Arguments.value(0))) {
        err << "error: system-mode takes " << SystemModeKeys(QStringLiteral(", "), QStringLiteral(" or ")) << Qt::endl;
        return ExitUsage;
    }
    if (o.Command == QLatin1String("mode")) {
        const QString sub = o.Arguments.value(0);
        const bool get = sub == QLatin1String("get") && o.Arguments.size() == 1;
        const bool set = sub == QLatin1String("set") && o.Arguments.size() == 2 && ModeWordArgument(o.Arguments[1]);
        if (!get && !set) {
            err << "error: usage: quenbo-cli mode get | mode set WORD (0 to 0xFFFF)" << Qt::endl;
            return ExitUsage;
        }
    }

    // The capture file is created before the port opens: a bad path sends nothing.
    FrameCapture capture;
    const bool capturing = o.Command == QLatin1String("monitor") && !o.Capture.isEmpty();
    if (capturing) {
        QString error;
        if (!capture.Open(o.Capture, error)) {
            err << "error: " << o.Capture << ": " << error << Qt::endl;
            return ExitUsage;
        }
    }
    Session s(o, err);
    std::optional<TagMonitor> tags;
    if (o.Tags)
        tags.emplace(o, out);
    s.OnLink = [&](BoardLink* link) {
        if (capturing)
            capture.Attach(link);
        if (tags)
            tags->Attach(link);
    };
    if (const int opened = s.Open(); opened != ExitOk)
        return opened;
    if (o.Command == QLatin1String("info"))
        return RunInfo(o, s, out, err);
    if (o.Command == QLatin1String("read-config"))
        return RunReadConfig(o, s, out, err);
    if (o.Command == QLatin1String("restart"))
        return RunRestart(o, s, out, err);
    if (o.Command == QLatin1String("monitor"))
        return RunMonitor(o, s, out, err, capturing ? &capture : nullptr, tags ? &*tags : nullptr);
    if (o.Command == QLatin1String("mode"))
        return RunMode(o, s, out, err);
    if (o.Command == QLatin1String("system-mode"))
        return RunSystemMode(o, s, out, err);
    err << "error: unknown command " << o.Command << Qt::endl;
    return ExitUsage;
}
