#include "board/boardsession.h"

#include "board/boardconnection.h"
#include "board/boardqueries.h"
#include "board/boardreplies.h"
#include "board/boardwrites.h"
#include "board/maintenance.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/transportfactory.h"

#include <QMetaMethod>

// Busy from the first frame of an operation to its end; nested calls count once.
class BoardSession::Busy {
public:
    Busy(BoardSession& s, const QString& phase) : m_s(s)
    {
        // The link's own waits for an acknowledgement take the session's answer time.
        if (m_s.m_owned)
            m_s.m_owned->SetAckWaitMs(uint32_t(m_s.m_options.Times.AnswerMs));
        if (m_s.m_busyDepth++ == 0)
            emit m_s.BusyChanged(true);
        emit m_s.Progress(phase, -1);
    }
    ~Busy()
    {
        if (--m_s.m_busyDepth == 0)
            emit m_s.BusyChanged(false);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    BoardSession& m_s;
};

namespace {
QString PhaseName(SavePhase phase)
{
    switch (phase) {
    case SavePhase::Writing: return QStringLiteral("save");
    case SavePhase::Restarting: return QStringLiteral("restart");
    case SavePhase::WaitingForBoard: return QStringLiteral("wait");
    case SavePhase::Confirming: return QStringLiteral("confirm");
    }
    return QString();
}

// A save's view that also signals each phase the save reaches, with the seconds left
// until its deadline.
class ProgressSaveView : public SaveView {
public:
    ProgressSaveView(SaveView& view, BoardSession& session) : m_view(view), m_session(session) {}
    void ShowSaveError(const QString& text) override { m_view.ShowSaveError(text); }
    void Pause(int ms) override { m_view.Pause(ms); }
    StartupView& Panels() override { return m_view.Panels(); }
    bool Cancelled() const override { return m_view.Cancelled(); }
    void ShowPhase(SavePhase phase, QDeadlineTimer deadline) override
    {
        const int secondsLeft = deadline.isForever() ? -1 : int((deadline.remainingTime() + 999) / 1000);
        emit m_session.Progress(PhaseName(phase), secondsLeft);
        m_view.ShowPhase(phase, deadline);
    }
    bool WaitStopped() const override { return m_view.WaitStopped(); }

private:
    SaveView& m_view;
    BoardSession& m_session;
};
}  // namespace

BoardSession::BoardSession(AppLog& log, QObject* parent)
    : QObject(parent), m_log(log), m_connection(std::make_unique<BoardConnection>(*this))
{
}

BoardSession::~BoardSession() = default;

bool BoardSession::Open(const LinkConfig& config, LogMemo* memo)
{
    return Open(config, LinkOptionsOf(config), memo);
}

bool BoardSession::Open(const LinkConfig& config, const LinkOptions& options, LogMemo* memo)
{
    // The transport is made here and opened only once the session listens to the
    // link: the errors of the opening (a port that does not exist, a server that
    // cannot listen) reach the session's listeners.
    return Open(std::make_unique<BoardLink>(MakeTransport(config), options, memo));
}

bool BoardSession::Open(std::unique_ptr<BoardLink> link)
{
    Close();
    m_owned = std::move(link);
    m_link = m_owned.get();
    Wire(m_link);
    if (m_link)
        m_link->OpenLink();
    SetState(IsOpen() ? SessionState::Open : SessionState::Closed);
    return IsOpen();
}

void BoardSession::Attach(std::unique_ptr<BoardLink> link)
{
    Close();
    m_owned = std::move(link);
    m_link = m_owned.get();
    Wire(m_link);
    SetState(IsOpen() ? SessionState::BoardFound : SessionState::Closed);
}

void BoardSession::Wire(BoardLink* link)
{
    m_tcpAttempts = TcpAttempts();
    if (!link)
        return;
    disconnect(link, nullptr, this, nullptr);  // a link wired before is wired once
    m_tcpAttempts.NoteOpen(link->IsLinkOpen());
    link->SetNoticeForm(m_noticeForm);
    connect(link, &BoardLink::frameSent, this, &BoardSession::FrameSent);
    connect(link, &BoardLink::frameReceived, this, [this](const QByteArray& frame, bool secret) {
        emit FrameReceived(frame, secret);
        // Only well-formed tag reports ('l', 'I') name a tag; a frame received while a
        // password answer was due is never one of them.
        static const QMetaMethod tagReported = QMetaMethod::fromSignal(&BoardSession::TagReported);
        if (!isSignalConnected(tagReported))
            return;
        if (const std::optional<TagRead> tag = ParseTagReport(frame))
            emit TagReported(*tag);
    });
    connect(link, &BoardLink::frameDecoded, this, &BoardSession::FrameDecoded);
    connect(link, &BoardLink::stateChanged, this, &BoardSession::LinkStateChanged);
    connect(link, &BoardLink::linkStateChanged, this, [this](bool open) {
        m_tcpAttempts.NoteOpen(open);
        emit LinkOpenChanged(open);
    });
    connect(link, &BoardLink::errorOccurred, this, [this](LinkError error, const QString& text) {
        m_tcpAttempts.NoteError(error, text);
        emit LinkErrorOccurred(error, text);
    });
    connect(link, &BoardLink::busyChanged, this, &BoardSession::WaitingChanged);
}

void BoardSession::Close()
{
    m_owned.reset();
    m_link = nullptr;
    SetState(SessionState::Closed);
}

bool BoardSession::IsOpen() const { return m_link && m_link->IsLinkOpen(); }

LinkState BoardSession::LinkStatus() const { return m_link ? m_link->State() : LinkState::Closed; }

QString BoardSession::TransportName() const { return m_link ? m_link->TransportName() : QString(); }

QString BoardSession::PortName() const { return m_link ? m_link->PortName() : QString(); }

int BoardSession::BaudRate() const { return m_link ? m_link->BaudRate() : 0; }

int BoardSession::ConnectionWaitMs() const { return int(m_link ? m_link->Times().LinkStateMs : LinkTimes{}.LinkStateMs); }

bool BoardSession::WaitForConnection() { return m_link && m_link->WaitLinkState(1); }

void BoardSession::SetLineSettings(int baud, QSerialPort::Parity parity)
{
    if (m_link)
        m_link->SetLineSettings(baud, parity);
}

void BoardSession::SetBoardId(uint8_t id)
{
    if (m_link)
        m_link->SetIdNo(id);
}

void BoardSession::SetTraces(int tx, int rx)
{
    if (m_link)
        m_link->SetTraces(tx, rx);
}

void BoardSession::SetNoticeForm(std::function<QString(const QString&)> form)
{
    m_noticeForm = std::move(form);
    if (m_link)
        m_link->SetNoticeForm(m_noticeForm);
}

int BoardSession::TxTrace() const { return m_link ? m_link->TxTrace() : 0; }

int BoardSession::RxTrace() const { return m_link ? m_link->RecTrace() : 0; }

void BoardSession::LinkLog(const QString& text)
{
    if (m_link)
        m_link->LinkLog(text);
}

bool BoardSession::IsWaiting() const { return m_link && m_link->IsBusy(); }

void BoardSession::AbortWaits()
{
    if (m_link)
        m_link->AbortWaits();
}

void BoardSession::Tick()
{
    if (m_link)
        m_link->TimerTick();
}

TcpNoBoard BoardSession::NoBoardOverTcp(const LinkConfig& config) const
{
    return m_tcpAttempts.Judge(config, IsOpen(), ConnectionWaitMs());
}

void BoardSession::SetState(SessionState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit StateChanged(state);
}

SaveOptions BoardSession::SaveOptionsNow() const
{
    SaveOptions o;
    o.Verify = m_options.Verify;
    o.Restart = m_options.Restart;
    o.VerifyWaitMs = m_options.Times.RestartWaitMs;
    o.SettleMs = m_options.Times.RestartSettleMs;
    o.PollMs = m_options.Times.RestartPollMs;
    o.AnswerMs = m_options.Times.AnswerMs;
    return o;
}

std::optional<ModeWordBits> BoardSession::Probe(int timeoutMs)
{
    Busy busy(*this, QStringLiteral("probe"));
    ModeWordBits word = 0;
    if (!BoardQueries(Link(), m_log).ReadModeWord(timeoutMs, word))
        return std::nullopt;
    SetState(SessionState::BoardFound);
    return word;
}

BoardReadResult BoardSession::ReadAll(StartupView& view)
{
    Busy busy(*this, QStringLiteral("identity"));
    BoardQueries q(Link(), m_log);
    BoardReadResult result;
    result.Outcome = RunStartupRead(q, m_config, view, &result.Identity, m_options.Times.AnswerMs);
    result.Read = m_config.Read;
    // The station MAC is the board's own: the only thing that tells one board from
    // another behind the same port or address.
    const std::optional<QString>& now = result.Identity.StationMac;
    result.StationMacBefore = m_stationMac;
    if (!m_stationMac)
        result.Match = BoardMatch::FirstKnown;
    else if (!now)
        result.Match = BoardMatch::Unconfirmed;
    else
        result.Match = *now == *m_stationMac ? BoardMatch::Same : BoardMatch::Other;
    if (now)
        m_stationMac = now;
    return result;
}

BoardReadResult BoardSession::Reload(StartupView& view)
{
    Busy busy(*this, QStringLiteral("configuration"));
    BoardQueries q(Link(), m_log);
    BoardReadResult result;
    result.Outcome = RunConfigurationRead(q, m_config, view, m_options.Times.AnswerMs);
    result.Read = m_config.Read;
    return result;
}

SaveResult BoardSession::Save(const SavePanelValues& panel, SaveView& view)
{
    return SaveFrom(m_config, panel, view);
}

SaveResult BoardSession::Save(const BoardConfig& copies, const SavePanelValues& panel, SaveView& view)
{
    return SaveFrom(copies, panel, view);
}

namespace {
// A group the save planned but the board did not take still holds what was read on the
// board (a refused write changed nothing; one never sent could not): its copy goes back
// to that, so a backup or a later save never takes the unsent values for the board's.
void KeepWhatTheBoardHolds(BoardConfig& copies, const BoardConfig& asRead, const QList<SaveStep>& notWritten)
{
    for (SaveStep step : notWritten) {
        switch (step) {
        case SaveStep::Uart: copies.Uart = asRead.Uart; break;
        case SaveStep::TcpIp: copies.TcpIp = asRead.TcpIp; break;
        case SaveStep::BtTarget: copies.BtMac = asRead.BtMac; break;
        case SaveStep::Ssid: copies.StationSsid = asRead.StationSsid; break;
        case SaveStep::Password: copies.StationPassword = asRead.StationPassword; break;
        case SaveStep::ModeWord: copies.ModeWord = asRead.ModeWord; break;
        }
    }
}
}  // namespace

SaveResult BoardSession::SaveFrom(const BoardConfig& start, const SavePanelValues& panel, SaveView& view)
{
    Busy busy(*this, QStringLiteral("save"));
    BoardQueries q(Link(), m_log);
    BoardWrites w(Link(), m_log);
    ProgressSaveView progress(view, *this);
    const BoardConfig asRead = m_config;
    m_config = start;
    SaveResult result = RunConfigSave(w, q, m_config, panel, progress, SaveOptionsNow());
    // Refused before a frame left: the board still holds what was read, and a backup
    // or a later save must not take other copies (a file's words) for the board's.
    if (result.Outcome == SaveOutcome::NotRead || result.Outcome == SaveOutcome::Invalid) {
        m_config = asRead;
    } else {
        KeepWhatTheBoardHolds(m_config, asRead, result.Report.NotWritten);
        // A write that got no answer may or may not have been taken: neither the value
        // written nor the one read is known to be the board's. Not read, so a backup
        // or a save refuses the group until the board has been read again.
        m_config.Read &= ~SaveStepGroups(result.Report.Unknown);
    }
    return result;
}

ChipInfo BoardSession::ReadChipInfo()
{
    Busy busy(*this, QStringLiteral("chip"));
    BoardQueries q(Link(), m_log);
    ChipInfo chip;
    for (int item = ESP32_ChipRevision; item < EspInfoItemCount; ++item)
        chip.Item(item) = q.MenuChipFact(item);
    return chip;
}

std::optional<StationMac> BoardSession::ReadStationMac()
{
    Busy busy(*this, QStringLiteral("identity"));
    return BoardQueries(Link(), m_log).ReadStationMac();
}

std::optional<ModeWordBits> BoardSession::ReadModeWord()
{
    Busy busy(*this, QStringLiteral("mode word"));
    ModeWordBits word = 0;
    if (!BoardQueries(Link(), m_log).ReadModeWord(m_options.Times.AnswerMs, word))
        return std::nullopt;
    return word;
}

bool BoardSession::WriteModeWord(ModeWordBits word)
{
    Busy busy(*this, QStringLiteral("mode word"));
    return BoardWrites(Link(), m_log).WriteModeWord(word, m_options.Times.AnswerMs);
}

bool BoardSession::Restart(bool resultLine)
{
    Busy busy(*this, QStringLiteral("restart"));
    return BoardMaintenance(Link(), m_log).Restart(resultLine, m_options.Times.AnswerMs);
}

std::optional<ModeWordBits> BoardSession::WaitUntilBack(int waitMs, SaveView& view)
{
    Busy busy(*this, QStringLiteral("restart"));
    emit Progress(QStringLiteral("restart"), (waitMs + 999) / 1000);
    SaveOptions o = SaveOptionsNow();
    o.VerifyWaitMs = waitMs;
    BoardQueries q(Link(), m_log);
    return PollRestartedBoard(q, view, o);
}

bool BoardSession::SwitchSystemMode(uint8_t mode)
{
    Busy busy(*this, QStringLiteral("system mode"));
    return BoardMaintenance(Link(), m_log).SwitchSystemMode(mode);
}

bool BoardSession::InitEeprom(LogForce force)
{
    Busy busy(*this, QStringLiteral("maintenance"));
    return BoardMaintenance(Link(), m_log).InitEeprom(force);
}

LinkReply* BoardSession::PulseReset()
{
    return m_link ? m_link->PulseResetLines() : nullptr;
}

void BoardSession::NoteBoardChanged()
{
    BoardMaintenance(Link(), m_log).NoteBoardChanged();
}

bool BoardSession::LedTest(const LedCommand& led)
{
    Busy busy(*this, QStringLiteral("test"));
    return BoardTests(Link(), m_log).LedTest(led);
}

bool BoardSession::SwitchTest()
{
    Busy busy(*this, QStringLiteral("test"));
    return BoardTests(Link(), m_log).SwitchTest();
}

void BoardSession::BuzzerTest()
{
    BoardTests(Link(), m_log).BuzzerTest();
}

bool BoardSession::RtcTest()
{
    Busy busy(*this, QStringLiteral("test"));
    return BoardTests(Link(), m_log).RtcTest(m_options.Times.Clock());
}

bool BoardSession::LcdInit()
{
    Busy busy(*this, QStringLiteral("test"));
    return BoardTests(Link(), m_log).LcdInit();
}

bool BoardSession::LcdPrint(const QByteArray& bytes)
{
    Busy busy(*this, QStringLiteral("test"));
    return BoardTests(Link(), m_log).LcdPrint(bytes);
}

bool BoardSession::TouchCalibrate()
{
    Busy busy(*this, QStringLiteral("test"));
    return BoardTests(Link(), m_log).TouchCalibrate();
}

namespace {
// The query's lines as its answer: answered unless one of them is an "NG" line.
QueryAnswer AnswerOf(const QStringList& lines)
{
    QueryAnswer answer;
    answer.Lines = lines;
    answer.Answered = !lines.isEmpty();
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("NG")))
            answer.Answered = false;
    return answer;
}
}  // namespace

QueryAnswer BoardSession::Query(ServiceQuery query)
{
    Busy busy(*this, QStringLiteral("query"));
    BoardQueries q(Link(), m_log);
    QStringList lines;
    q.KeptLines = &lines;
    switch (query) {
    case ServiceQuery::RomVersion: q.MenuRomVersion(); break;
    case ServiceQuery::ModelName: q.MenuModelName(); break;
    case ServiceQuery::RwRomVersion: q.MenuRwRomVersion(); break;
    case ServiceQuery::RwModelName: q.MenuRwModelName(); break;
    case ServiceQuery::MacAddress: q.MenuMacAddress(); break;
    case ServiceQuery::ChipId: q.MenuChipId(); break;
    case ServiceQuery::ApriTitle: q.MenuApriTitle(); break;
    case ServiceQuery::IpAddress: q.MenuIpAddress(); break;
    case ServiceQuery::ApPassword: q.MenuApPassword(); break;
    case ServiceQuery::SsidList: q.MenuSsidList(); break;
    case ServiceQuery::ModeInfo: q.MenuModeInfo(); break;
    case ServiceQuery::WifiApInfo: q.MenuWifiApInfo(m_config.Ap); break;
    }
    return AnswerOf(lines);
}

QueryAnswer BoardSession::QueryEspInfo(int item)
{
    Busy busy(*this, QStringLiteral("query"));
    BoardQueries q(Link(), m_log);
    QStringList lines;
    q.KeptLines = &lines;
    q.MenuEspInfo(item);
    return AnswerOf(lines);
}

bool BoardSession::ReadReaderMode()
{
    if (!m_link)
        return false;
    Busy busy(*this, QStringLiteral("query"));
    uint8_t m1 = 0, m2 = 0, m3 = 0;
    return m_link->ReadOperationMode(m1, m2, m3);  // the answer is the log's
}

// The editors' lines are always shown: the service menu is opened on purpose.
std::optional<UartParam> BoardSession::ReadUart()
{
    Busy busy(*this, QStringLiteral("editor"));
    return ServiceEditors(Link(), m_log, LogForce::Always).ReadUart();
}

bool BoardSession::WriteEditedGroup(ConfigGroup group, const std::function<bool(BoardWrites&)>& write)
{
    Busy busy(*this, QStringLiteral("editor"));
    BoardWrites writes(Link(), m_log);
    const bool ok = write(writes);
    // The copies hold the group as last read. A write that may have been taken, or
    // that was (also when a later write of the group was refused), leaves them behind
    // the board: the group counts as not read, so neither a backup nor the save takes
    // the old values for the board's until it is read again. The Bluetooth target's
    // copy takes the address its caller wrote.
    const ExchangeTally& tally = writes.Exchange().Tally();
    if (tally.Unanswered > 0 || (tally.Acknowledged > 0 && group != ConfigGroup::BtTarget))
        m_config.Read.setFlag(group, false);
    const QString notice = EditedGroupNotice(writes.Exchange().Tally());
    if (!notice.isEmpty())
        m_log.WriteLog(notice, LogForce::Always);
    return ok;
}

bool BoardSession::WriteUart(const UartParam& param)
{
    return WriteEditedGroup(ConfigGroup::Uart, [&](BoardWrites& w) { return w.SetUartParam(param, LogForce::Always); });
}

std::optional<StationRead> BoardSession::ReadStation()
{
    Busy busy(*this, QStringLiteral("editor"));
    return ServiceEditors(Link(), m_log, LogForce::Always).ReadStation();
}

bool BoardSession::WriteStation(const StationRead& texts)
{
    return WriteEditedGroup(ConfigGroup::Station, [&](BoardWrites& w) {
        return w.SetWiFiSSIDPassEach(texts.Ssid, texts.Password, LogForce::Always);
    });
}

std::optional<TcpIpParam> BoardSession::ReadTcpIp()
{
    Busy busy(*this, QStringLiteral("editor"));
    return ServiceEditors(Link(), m_log, LogForce::Always).ReadTcpIp();
}

bool BoardSession::WriteTcpIp(const TcpIpParam& record)
{
    return WriteEditedGroup(ConfigGroup::TcpIp, [&](BoardWrites& w) { return w.SetTCPIPParam(record, LogForce::Always); });
}

std::optional<BtTargetMac> BoardSession::ReadBtTarget()
{
    Busy busy(*this, QStringLiteral("editor"));
    if (!BoardQueries(Link(), m_log).ReadBtTargetMac(m_config.BtMac, LogForce::Always))
        return std::nullopt;
    return m_config.BtMac;
}

bool BoardSession::WriteBtTarget(const BtTargetMac& mac)
{
    // The copy takes the address only once the board took it.
    const bool written
        = WriteEditedGroup(ConfigGroup::BtTarget, [&](BoardWrites& w) { return w.SetBTMacAddr(mac, LogForce::Always); });
    if (written)
        m_config.BtMac = mac;
    return written;
}

std::optional<ModeWordRead> BoardSession::ReadEditorModeWord()
{
    Busy busy(*this, QStringLiteral("editor"));
    return ServiceEditors(Link(), m_log, LogForce::Always).ReadModeWord();
}

bool BoardSession::WriteEditorModeWord(ModeWordBits word)
{
    return WriteEditedGroup(ConfigGroup::ModeWord,
                            [&](BoardWrites& w) { return w.WriteModeWord(word, LogForce::Always); });
}

std::optional<uint16_t> BoardSession::ReadProgParam()
{
    Busy busy(*this, QStringLiteral("editor"));
    return ServiceEditors(Link(), m_log, LogForce::Always).ReadProgParam();
}

bool BoardSession::WriteProgParam(uint16_t value)
{
    Busy busy(*this, QStringLiteral("editor"));
    return BoardWrites(Link(), m_log).SetProgParam(value, LogForce::Always);
}

bool BoardSession::SwitchThroughMode(bool on)
{
    Busy busy(*this, QStringLiteral("editor"));
    return ServiceEditors(Link(), m_log, LogForce::Always).SwitchThroughMode(on);
}
