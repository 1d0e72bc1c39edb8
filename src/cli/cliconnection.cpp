#include "cli/cliconnection.h"

#include "board/boardcommands.h"
#include "cli/portaccess.h"
#include "frame/bytetext.h"
#include "link/portaccess.h"
#include "link/transportfactory.h"
#include "settings/serialcodes.h"
#include "settings/settingsfile.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

void CliMemo::AddLine(const QString& text)
{
    if (Sink)
        Sink(EscapeControlCharacters(text));
    else if (m_echo)
        *m_echo << EscapeControlCharacters(text) << Qt::endl;
}

void LogPrompt::Message(Kind, Buttons, const QString& caption, const QString& text)
{
    m_log.WriteLog(QStringLiteral("[%1] %2").arg(caption, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified()),
                   LogForce::Debug);
}

void CliSaveView::Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

// The link's assembler tick while a command runs, as the window's: it cuts whatever
// complete frames the receive events left in the ring.
constexpr int TickMs = 50;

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

}  // namespace

CliConnection::CliConnection(const CliOptions& options, QTextStream& err)
    : m_options(options), m_err(err), m_memo(options.Verbose ? &err : nullptr), m_log(&m_memo), m_prompt(m_log),
      m_board(m_log)
{
    m_log.DebugDisplay = options.Verbose ? 1 : 0;
    m_board.Options().Times.AnswerMs = BoardAckTimeoutMs;
    m_tick.setInterval(TickMs);
    m_tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_tick, &QTimer::timeout, &m_board, &BoardSession::Tick);
    QObject::connect(&m_board, &BoardSession::LinkErrorOccurred, &m_board,
                     [this](LinkError error, const QString& text) { LinkFailed(error, text); });
}

CliConnection::~CliConnection() { m_tick.stop(); }

int CliConnection::Open()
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
    const bool opened = m_board.Open(c, linkOptions, &m_memo);
    m_board.SetTraces(m_options.Verbose, m_options.Verbose);
    if (m_options.Id)
        m_board.SetBoardId(uint8_t(*m_options.Id));
    m_tick.start();
    if (!opened && c.TransportKind == TransportTcp && m_openFailure.isEmpty()) {
        // No board connected, or the connection was refused or got no answer.
        m_err << "error: " << TcpNoBoardLine(m_board.NoBoardOverTcp(c)) << Qt::endl;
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
            m_board.SetLineSettings(baud, parity);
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
bool CliConnection::ProbeServedPeers()
{
    const QDeadlineTimer connectionWait(m_board.ConnectionWaitMs());
    bool found = bool(m_board.Probe(m_options.TimeoutMs));
    while (!found && m_options.ListenPort && !connectionWait.hasExpired() && !m_board.IsOpen()) {
        if (!m_board.WaitForConnection())
            break;
        found = bool(m_board.Probe(m_options.TimeoutMs));
    }
    return found;
}

QString CliConnection::Where() const
{
    if (!m_options.TcpHost.isEmpty())
        return QStringLiteral("%1:%2").arg(m_options.TcpHost).arg(m_options.TcpPort);
    if (m_options.ListenPort)
        return QStringLiteral("TCP port %1").arg(m_options.ListenPort);
    return m_options.Ports.value(0);
}

// What the link reports: why the port did not open goes into the error line, the
// rest (a frame with a bad sum, a NACK without a code, a lost connection) into
// the verbose log; the commands see their failures in their own results.
void CliConnection::LinkFailed(LinkError error, const QString& text)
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
