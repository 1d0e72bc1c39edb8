#include "board/boardconnection.h"

#include "board/boardsession.h"
#include "board/boardwrites.h"
#include "board/linkboxes.h"
#include "settings/portnames.h"
#include "settings/serialcodes.h"
#include "settings/settingsfile.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/transportfactory.h"
#include "link/userprompt.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace {
const QString CheckIfbText = QStringLiteral("------- Check KX7 IFB ----------");
const QString CheckRwText = QStringLiteral("------- Check KX7 R/W ----------");

// A device name that exists on this machine even though the enumeration does not
// report it (pseudo-terminal, symlink). Windows COM names are always enumerated.
bool DeviceExists(const QString& name)
{
    if (name.isEmpty() || EntryPortNumber(name))
        return false;
    if (name.contains(QLatin1Char('/')))
        return QFileInfo::exists(name);
    return QFileInfo::exists(QStringLiteral("/dev/") + name);
}
}  // namespace

QuietProbeHost::QuietProbeHost(BoardSession& session)
{
    m_tick.setInterval(TickMs);
    m_tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_tick, &QTimer::timeout, &session, [&session] { session.Tick(); });
}

QuietProbeHost::QuietProbeHost(BoardLink*& link)
{
    m_tick.setInterval(TickMs);
    m_tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_tick, &QTimer::timeout, [&link] {
        if (link)
            link->TimerTick();
    });
}

void QuietProbeHost::SetTimerEnabled(bool on)
{
    if (on)
        m_tick.start();
    else
        m_tick.stop();
}

BoardConnection::BoardConnection(BoardSession& session) : m_session(session), m_log(session.Log())
{
    m_probeTimer.setSingleShot(true);
    m_probeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_probeTimer, &QTimer::timeout, this, &BoardConnection::ProbeTimeUp);
}

void BoardConnection::Prepare(OptionSection& option, ProbeHost& host, const QString& iniPath)
{
    m_option = &option;
    m_host = &host;
    m_iniPath = iniPath;
    m_cancelled = false;
}

QString BoardConnection::InitialPort() const
{
    return PreferredPort.isEmpty() ? m_option->PortName() : PreferredPort;
}

QStringList BoardConnection::RememberedPorts() const
{
    QStringList extra;
    if (!PreferredPort.isEmpty())
        extra.append(PreferredPort);
    const QString remembered = m_option->PortName();
    if (DeviceExists(remembered))
        extra.append(remembered);
    return extra;
}

void BoardConnection::CreateLink()
{
    LinkConfig config = LinkConfigOf(*m_option);
    if (!m_iniPath.isEmpty())
        config.ComDebug = ReadComDebugSection(m_iniPath);
    // The boxes for the link's errors before the port opens: a port that does not
    // open is one of them.
    ShowLinkErrorBoxes(m_session);
    auto link = std::make_unique<BoardLink>(MakeTransport(config), LinkOptionsOf(config), m_log.Memo());
    m_tried = config;
    emit probing(config);
    emit linkCreated();
    m_session.Open(std::move(link));
    // The opening traced as "ComDebug" says; from now on the debug display decides.
    m_session.SetTraces(m_log.DebugDisplay, m_log.DebugDisplay);
}

BoardLink* BoardConnection::Link() const
{
    return m_session.m_link;
}

void BoardConnection::Cancel()
{
    m_cancelled = true;
    m_session.AbortWaits();  // a try on the wire ends Aborted
    // The pauses end at once: an answered try counts as answered (the board took the
    // mode word), a retry pause gives up.
    if (m_probeStep == ProbeStep::ResetWait)
        EndTry(true);
    else if (m_probeStep == ProbeStep::RetryPause)
        FinishProbe(false);
}

ConnectResult BoardConnection::Connect(const ConnectChoice& choice)
{
    Detect(choice);
    return Conclude();
}

void BoardConnection::Detect(const ConnectChoice& choice)
{
    const bool serial = UsesSerialPort(*m_option);
    m_confirmed = choice.Confirmed;
    if (!m_confirmed)
        return;  // the link the session has stays as it is
    m_noPort = false;
    m_found = false;
    m_opened = false;
    m_scanned = choice.AutoCheck;
    m_skippedProbe = choice.NoVerCheck;
    if (choice.AutoCheck && choice.SelectPortCheck) {
        if (choice.HasPorts)
            ScanSpeeds(PortNameOfEntry(choice.SelectedEntry), choice.ParityIndex);
        else
            m_noPort = true;
    } else if (choice.AutoCheck) {
        ScanPorts(choice.Entries, choice.ParityIndex);
    } else {
        if (choice.HasPorts)
            m_option->SetPortName(PortNameOfEntry(choice.SelectedEntry));
        else
            m_noPort = serial;  // TCP needs no serial port
        m_option->ComSpeed = SpeedCodeFromIndex(choice.SpeedIndex);
        m_option->Parity = std::max(0, choice.ParityIndex);
        if (!m_noPort)
            CreateLink();
    }

    m_host->SetWindowEnabled(false);
    if (!m_noPort) {
        m_host->SetTimerEnabled(true);
        m_opened = Link() && Link()->IsLinkOpen();
        if (m_opened)
            m_found = choice.NoVerCheck || ProbeTwice();
    }
    m_host->SetWindowEnabled(true);
}

ConnectResult BoardConnection::Result(ConnectResult::Outcome what) const
{
    ConnectResult result;
    result.What = what;
    result.Port = m_session.PortName();
    result.Baud = m_session.BaudRate();
    result.Probed = !m_skippedProbe;
    return result;
}

ConnectResult BoardConnection::Conclude()
{
    if (!m_confirmed)
        return Result(ConnectResult::Outcome::Declined);
    if (m_found) {
        m_log.WriteLogAlways(m_skippedProbe ? QString() : QStringLiteral("Find KX7 R/W"));
        return Result(ConnectResult::Outcome::Found);
    }
    ConnectResult::Outcome outcome = ConnectResult::Outcome::OpenFailed;
    if (m_cancelled)
        outcome = ConnectResult::Outcome::Cancelled;
    else if (m_noPort)
        outcome = ConnectResult::Outcome::NoPort;
    else if (m_opened)
        outcome = ConnectResult::Outcome::NoBoard;
    const ConnectResult result = Result(outcome);
    if (m_cancelled) {
        // The window is closing; it says nothing more.
    } else if (m_noPort) {
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                      QStringLiteral("シリアルポートが見つかりません\r\n接続を確認後、再度実行してください"));
    } else if (Link() && m_option->UseUSB == TransportTcp) {
        // Over TCP the log and the box say which way no board was reached; the serial
        // port's box would send the user looking for a COM port.
        const TcpNoBoard what = m_session.NoBoardOverTcp(LinkConfigOf(*m_option));
        m_log.WriteLogAlways(QStringLiteral("NG: ") + TcpNoBoardLine(what));
        if (what.kind != TcpNoBoard::Kind::NotListening)  // that box is up already, with the reason
            UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                          TcpNoBoardBox(what));
    } else {
        if (m_opened && !m_scanned)
            emit noAnswer(m_tried, m_option->CHK_IFB_TIME, 2);
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                      QStringLiteral("COMポートのオープンに失敗しました\r\n接続を確認後、再度実行してください"));
    }
    m_host->SetTimerEnabled(false);
    m_session.Close();
    return result;
}

bool BoardConnection::ProbeTwice()
{
    StartProbe();
    if (m_probeStep == ProbeStep::Idle) {
        m_closedWaits.clear();
        return m_probeFound;
    }
    // The connection's callers (the port dialog's front, the command line) still
    // expect the answer on return; they wait here while the steps run.
    QPointer<BoardConnection> self(this);
    QEventLoop loop;
    connect(this, &BoardConnection::probeFinished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    if (!self)
        return false;
    m_closedWaits.clear();  // every box opened inside the probe is closed by now
    return m_probeFound;
}

void BoardConnection::StartProbe()
{
    m_probeTry = 0;
    m_probeFound = false;
    AskBoard();
}

void BoardConnection::AskBoard()
{
    ++m_probeTry;
    if (!Link()) {
        FinishProbe(false);
        return;
    }
    m_probeWait = ShowWait(CheckIfbText);
    if (!Link() || m_cancelled) {
        ReleaseWait();
        FinishProbe(false);
        return;
    }
    m_probeLink = Link();
    // A link closed or replaced under the probe ends its try; its reply goes with it.
    connect(m_probeLink, &QObject::destroyed, this, [this] {
        if (m_probeStep == ProbeStep::Asking || m_probeStep == ProbeStep::ResetWait)
            EndTry(false);
    });
    LinkReply* reply = BoardWrites(Link(), m_log).StartModeWordWrite(0, m_option->CHK_IFB_TIME);  // mode word 0
    if (!reply) {
        EndTry(false);
        return;
    }
    m_probeStep = ProbeStep::Asking;
    connect(reply, &LinkReply::finished, this, &BoardConnection::ProbeAnswered);
}

void BoardConnection::ProbeAnswered(LinkReply::Result result)
{
    if (m_probeStep != ProbeStep::Asking)
        return;
    if (result != LinkReply::Result::Answer || !m_probeLink) {
        EndTry(false);
        return;
    }
    // The board settles after the mode write before anything else is sent to it.
    m_probeStep = ProbeStep::ResetWait;
    m_probeTimer.start(std::max(0, m_option->WaitResetTime1));
}

void BoardConnection::ProbeTimeUp()
{
    switch (m_probeStep) {
    case ProbeStep::ResetWait: EndTry(true); break;
    case ProbeStep::RetryPause:
        if (!m_probeLink || m_cancelled)
            FinishProbe(false);
        else
            AskBoard();
        break;
    default: break;
    }
}

void BoardConnection::EndTry(bool answered)
{
    m_probeTimer.stop();
    ReleaseWait();
    // The owner window stays disabled; the caller of the probe enables it.
    if ((answered && m_probeLink) || m_probeTry >= 2 || m_cancelled || !m_probeLink) {
        FinishProbe(answered && m_probeLink);
        return;
    }
    // Give a board that was still starting up a moment before the second try. Nothing
    // is sent in between; a late answer to the first try is taken as that answer, not
    // the second's.
    m_probeStep = ProbeStep::RetryPause;
    m_probeTimer.start(std::max(0, m_session.Options().Times.ProbePauseMs));
}

void BoardConnection::ReleaseWait()
{
    CloseWait(m_probeWait.get());
    if (m_probeWait)
        m_closedWaits.push_back(std::move(m_probeWait));
}

void BoardConnection::FinishProbe(bool found)
{
    m_probeTimer.stop();
    m_probeStep = ProbeStep::Idle;
    m_probeFound = found;
    emit probeFinished(found);
}

void BoardConnection::SetWaitLabel(ProbeWait* wait, const QString& text)
{
    if (wait)
        wait->SetText(text);
    emit waitLabelChanged(text);
}

void BoardConnection::CloseWait(ProbeWait* wait)
{
    if (wait)
        wait->Close();
}

std::unique_ptr<ProbeWait> BoardConnection::ShowWait(const QString& text)
{
    std::unique_ptr<ProbeWait> wait = m_host->OpenWait();
    SetWaitLabel(wait.get(), text);
    m_host->SetStatusText(text);
    if (wait)
        wait->Show();  // painted by the event loop the probe's steps run in
    m_host->SetWindowEnabled(false);
    // Disabling the owner window also disables the windows it owns; the wait window
    // stays a live window of its own, its text not greyed out.
    if (wait)
        wait->KeepEnabled();
    return wait;
}

bool BoardConnection::TrySpeeds(ProbeWait* wait, const QString& portName)
{
    for (const SerialSpeed& speed : SerialSpeeds) {  // slowest first
        m_option->ComSpeed = speed.code;
        SetWaitLabel(wait, QStringLiteral("Check PORT : ") + PortLabel(portName) + QLatin1String(speed.label));
        if (Link()) {
            LinkConfig config = LinkConfigOf(*m_option);
            config.PortName = portName;
            emit probing(config);
            Link()->SetLineSettings(BaudFromSpeedCode(m_option->ComSpeed), ParityFromCode(m_option->Parity));
            Link()->ReopenLink(portName);
        } else {
            m_option->SetPortName(portName);
            CreateLink();
        }
        m_host->SetTimerEnabled(true);
        if (!Link()->IsLinkOpen() || m_cancelled)
            return false;  // this port cannot be used at any speed
        if (ProbeTwice()) {
            m_option->SetPortName(portName);
            return true;
        }
    }
    return false;
}

void BoardConnection::ReportScanResult(bool found, const QString& portName)
{
    if (found) {
        // The name as scanned: the serial port reports /dev/ paths shortened.
        m_log.WriteLogAlways(QStringLiteral("Find KX7 R/W "));
        m_log.WriteLogAlways(QStringLiteral("PORT   : ") + PortLabel(portName));
        m_log.WriteLogAlways(QStringLiteral("Speed  : ") + QString::number(Link()->BaudRate()));
    } else {
        m_log.WriteLogAlways(QStringLiteral("Not Find KX7 R/W "));
    }
}

void BoardConnection::ScanSpeeds(const QString& portName, int parityIndex)
{
    const std::unique_ptr<ProbeWait> wait = ShowWait(CheckRwText);
    m_log.WriteLog(QStringLiteral("Check PORT : ") + PortLabel(portName), LogForce::Debug);
    m_option->Parity = std::max(0, parityIndex);
    const bool found = TrySpeeds(wait.get(), portName);
    m_host->SetWindowEnabled(true);
    ReportScanResult(found, portName);
    CloseWait(wait.get());
}

void BoardConnection::ScanPorts(const QStringList& entries, int parityIndex)
{
    const std::unique_ptr<ProbeWait> wait = ShowWait(CheckRwText);
    m_option->Parity = std::max(0, parityIndex);
    QString foundPort;
    for (const QString& entry : entries) {
        const QString portName = PortNameOfEntry(entry);
        m_log.WriteLog(QStringLiteral("Check PORT : ") + PortLabel(portName), LogForce::Debug);
        if (TrySpeeds(wait.get(), portName)) {
            foundPort = portName;
            break;
        }
        if (m_cancelled)
            break;
    }
    m_host->SetWindowEnabled(true);
    ReportScanResult(!foundPort.isEmpty(), foundPort);
    CloseWait(wait.get());
}
