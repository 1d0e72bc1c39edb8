#include "board/boardsession.h"

#include "board/boardqueries.h"
#include "board/boardreplies.h"
#include "board/boardwrites.h"
#include "board/maintenance.h"
#include "link/logmemo.h"
#include "link/ttcomxdlg.h"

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
// A save's view that says how long the session waits for a restarted board.
class ProgressSaveView : public SaveView {
public:
    ProgressSaveView(SaveView& view, BoardSession& session) : m_view(view), m_session(session) {}
    void ShowSaveError(const QString& text) override { m_view.ShowSaveError(text); }
    void Pause(int ms) override
    {
        emit m_session.Progress(QStringLiteral("restart"), (ms + 999) / 1000);
        m_view.Pause(ms);
    }
    StartupView& Panels() override { return m_view.Panels(); }
    bool Cancelled() const override { return m_view.Cancelled(); }

private:
    SaveView& m_view;
    BoardSession& m_session;
};
}  // namespace

BoardSession::BoardSession(AppLog& log, QObject* parent) : QObject(parent), m_log(log) {}

BoardSession::~BoardSession() = default;

bool BoardSession::Open(const LinkConfig& config, LogMemo* memo)
{
    m_owned = std::make_unique<TTComXDlg>(config, memo);
    m_link = m_owned.get();
    SetState(IsOpen() ? SessionState::Open : SessionState::Closed);
    return IsOpen();
}

bool BoardSession::Open(std::unique_ptr<TTComXDlg> link)
{
    m_owned = std::move(link);
    m_link = m_owned.get();
    if (m_link)
        m_link->OpenLink();
    SetState(IsOpen() ? SessionState::Open : SessionState::Closed);
    return IsOpen();
}

void BoardSession::Attach(std::unique_ptr<TTComXDlg> link)
{
    m_owned = std::move(link);
    m_link = m_owned.get();
    SetState(IsOpen() ? SessionState::BoardFound : SessionState::Closed);
}

void BoardSession::Lend(TTComXDlg* link)
{
    if (link == m_link)
        return;
    m_owned.reset();
    m_link = link;
    SetState(IsOpen() ? SessionState::BoardFound : SessionState::Closed);
}

bool BoardSession::IsOpen() const { return m_link && m_link->IsLinkOpen(); }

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

std::optional<SYS_DOUSA_PARAM> BoardSession::Probe(int timeoutMs)
{
    Busy busy(*this, QStringLiteral("probe"));
    SYS_DOUSA_PARAM word = 0;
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
    result.Outcome = RunStartupRead(q, m_config, view, &result.Identity);
    result.Read = m_config.Read;
    return result;
}

BoardReadResult BoardSession::Reload(StartupView& view)
{
    Busy busy(*this, QStringLiteral("configuration"));
    BoardQueries q(Link(), m_log);
    BoardReadResult result;
    result.Outcome = RunConfigurationRead(q, m_config, view);
    result.Read = m_config.Read;
    return result;
}

SaveResult BoardSession::Save(const SavePanelValues& panel, SaveView& view)
{
    Busy busy(*this, QStringLiteral("save"));
    BoardQueries q(Link(), m_log);
    BoardWrites w(Link(), m_log);
    ProgressSaveView progress(view, *this);
    return RunConfigSave(w, q, m_config, panel, progress, SaveOptionsNow());
}

SaveResult BoardSession::Save(const BoardConfig& copies, const SavePanelValues& panel, SaveView& view)
{
    m_config = copies;
    return Save(panel, view);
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

std::optional<SYS_DOUSA_PARAM> BoardSession::ReadModeWord()
{
    Busy busy(*this, QStringLiteral("mode word"));
    SYS_DOUSA_PARAM word = 0;
    if (!BoardQueries(Link(), m_log).ReadModeWord(m_options.Times.AnswerMs, word))
        return std::nullopt;
    return word;
}

bool BoardSession::WriteModeWord(SYS_DOUSA_PARAM word)
{
    Busy busy(*this, QStringLiteral("mode word"));
    return BoardWrites(Link(), m_log).SetSysDousaParam(word, m_options.Times.AnswerMs);
}

bool BoardSession::Restart()
{
    Busy busy(*this, QStringLiteral("restart"));
    return BoardMaintenance(Link(), m_log).Restart(false);
}

std::optional<SYS_DOUSA_PARAM> BoardSession::WaitUntilBack(int waitMs, SaveView& view)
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
