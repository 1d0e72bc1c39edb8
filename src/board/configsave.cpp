#include "board/configsave.h"

#include "board/ansitext.h"
#include "board/boardcommands.h"
#include "board/boardqueries.h"
#include "board/boardrecords.h"
#include "board/boardwrites.h"
#include "board/resultlines.h"
#include "board/startupread.h"
#include "frame/bytetext.h"
#include "link/logmemo.h"

#include <QElapsedTimer>
#include <algorithm>
#include <utility>

namespace {

const QString SaveFailedText = QStringLiteral("設定の保存に失敗しました");
const QString ConfirmFailedText = QStringLiteral("設定の確認に失敗しました");
const QString RestartedLine = QStringLiteral("OK: ボードを再起動しました");
const QString RestartedUnconfirmedLine = QStringLiteral("OK: ボードを再起動しました（設定の確認はしていません）");
const QString UnknownWritesLine = QStringLiteral(
    "書き込みに応答がありませんでした。次の設定は書き込まれた可能性があります: %1。"
    "「ファイル」→「ボードから再読込」で読み直してください。");
const QString OtherBoardLine = QStringLiteral("NG: 再起動の後に別のボードが応答しました: 書き込んだボード %1、応答したボード %2");
const QString WrittenBoardUnknownLine = QStringLiteral(
    "NG: 書き込みの前にボードの MAC アドレスを読めなかったため、再起動の後に応答したボードが書き込んだボードか確かめられません");
const QString AnsweringBoardUnknownLine
    = QStringLiteral("NG: 再起動の後に応答したボードの MAC アドレスを読めないため、書き込んだボードか確かめられません");
const QString WaitStoppedLine = QStringLiteral(
    "確認を中止しました。ボードの状態は不明です: 設定の書き込みと再起動は受け付けられましたが、"
    "新しい設定で起動したかは分かりません。ボードが応答するようになったら「ファイル」→「ボードから再読込」で"
    "読み直してください");

// The steps as the window names them, an SSID and its password side by side as one.
QString StepWindowName(SaveStep step)
{
    switch (step) {
    case SaveStep::Uart: return QStringLiteral("UART");
    case SaveStep::TcpIp: return QStringLiteral("TCP/IP");
    case SaveStep::BtTarget: return QStringLiteral("BlueTooth 接続先");
    case SaveStep::Ssid: return QStringLiteral("SSID");
    case SaveStep::Password: return QStringLiteral("パスワード");
    case SaveStep::ModeWord: return QStringLiteral("動作モード");
    }
    return QString();
}

QString StepWindowNames(const QList<SaveStep>& steps)
{
    QStringList names;
    for (qsizetype k = 0; k < steps.size(); ++k) {
        if (steps[k] == SaveStep::Ssid && k + 1 < steps.size() && steps[k + 1] == SaveStep::Password) {
            names << QStringLiteral("SSID/パスワード");
            ++k;
        } else {
            names << StepWindowName(steps[k]);
        }
    }
    return names.join(QStringLiteral("、"));
}

uint8_t Octet(int v) { return uint8_t(std::clamp(v, 0, 255)); }
uint16_t Port(int v) { return uint16_t(std::clamp(v, 0, 65535)); }

uint32_t Address(const SavePanelValues::Octets& edits)
{
    return AddressFromOctets({Octet(edits[0]), Octet(edits[1]), Octet(edits[2]), Octet(edits[3])});
}

// A flag bit from a two-item radio group; no choice keeps the bit as read.
uint8_t WithFlag(uint8_t flags, uint8_t bit, int index)
{
    if (index < 0)
        return flags;
    return index ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

uint8_t WithFlag(uint8_t flags, uint8_t bit, bool on) { return on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }

}  // namespace

TcpIpParam TcpIpFromPanel(TcpIpParam r, const SavePanelValues& p)
{
    uint8_t f = r.ModeFlags;
    f = WithFlag(f, TcpIpParam::LanServerBit, p.LanRole);
    f = WithFlag(f, TcpIpParam::LanDhcpBit, p.LanDhcp);
    f = WithFlag(f, TcpIpParam::BtMasterBit, p.BtMaster);
    f = WithFlag(f, TcpIpParam::WiFiServerBit, p.WifiRole);
    f = WithFlag(f, TcpIpParam::WiFiDhcpBit, p.WifiDhcp);
    f = WithFlag(f, TcpIpParam::ApModeBit, p.ApMode);
    r.ModeFlags = f;
    r.SubnetMask = Address(p.Mask);
    r.BoardPort = Port(p.BoardPort);
    r.BoardIP = Address(p.BoardIP);
    r.ServerPort = Port(p.ServerPort);
    r.ServerIP = Address(p.ServerIP);
    r.Gateway = Address(p.Gateway);
    r.DNSServer = Address(p.Dns);
    return r;
}

namespace {

// The bytes of one station field: the board's own while the field shows them
// unchanged, else the text in code page 932; or the error box's text.
std::optional<QByteArray> StationFieldBytes(const QString& text, const QByteArray& shown, const QString& field,
                                            int limit, QString& error)
{
    const std::optional<QByteArray> bytes = text == ShowAnsiBytes(shown).Text ? shown : EncodeAnsiText(text);
    if (!bytes) {
        error = QStringLiteral("%1にコードページ932（Shift_JIS）で表せない文字があります。%1は%2バイトまでの"
                               "コードページ932の文字で入力してください。設定は書き込んでいません。")
                    .arg(field)
                    .arg(limit);
        return std::nullopt;
    }
    if (bytes->size() > limit) {
        error = QStringLiteral("%1が長すぎます。%1はコードページ932（Shift_JIS）で%2バイトまでです。"
                               "設定は書き込んでいません。")
                    .arg(field)
                    .arg(limit);
        return std::nullopt;
    }
    return bytes;
}

QString UartText(const UartParam& u) { return Hex2(u.Byte0) + QLatin1Char(' ') + Hex2(u.Byte1); }

// The writes of a plan in the order the save sends them.
QList<SaveStep> PlannedSteps(const SavePlan& plan)
{
    QList<SaveStep> steps;
    if (plan.WriteUart)
        steps << SaveStep::Uart;
    if (plan.WriteTcpIp)
        steps << SaveStep::TcpIp;
    if (plan.WriteBtMac)
        steps << SaveStep::BtTarget;
    if (plan.WriteStation)
        steps << SaveStep::Ssid << SaveStep::Password;
    steps << SaveStep::ModeWord;
    return steps;
}

// One save, step by step; each step runs only if every earlier one succeeded.
class SaveRun {
public:
    // leftAsTheyWere: the groups wanted on the board that this plan does not write.
    SaveRun(BoardWrites& w, BoardQueries& q, BoardConfig& config, const SavePlan& plan, SaveView& view,
            const SaveOptions& options, ConfigGroups leftAsTheyWere)
        : m_w(w), m_q(q), m_config(config), m_plan(plan), m_view(view), m_options(options),
          m_leftAsTheyWere(leftAsTheyWere)
    {
    }

    SaveResult Run();

private:
    SaveOutcome WriteAndRestart();
    bool WriteGroups();
    bool WriteTCPIPFromPanel()
    {
        return WriteStep(SaveStep::TcpIp, [&] { return m_w.SetTCPIPParam(m_config.TcpIp, LogForce::Debug); });
    }
    bool WriteStation();
    bool SaveIFMode();
    template <typename F> bool Step(F&& write) { return !m_view.Cancelled() && write(); }
    int Unanswered() { return m_w.Exchange().Tally().Unanswered; }
    // A step whose outcome goes into the report: acknowledged, or sent and left without
    // an answer (the board may have taken it); a refused or unsent step is neither.
    template <typename F> bool WriteStep(SaveStep step, F&& write)
    {
        const int unanswered = Unanswered();
        const bool ok = Step(std::forward<F>(write));
        if (ok)
            m_report.Written << step;
        else if (Unanswered() > unanswered)
            m_report.Unknown << step;
        return ok;
    }
    // The report so far: what was acknowledged, what may have been taken, and the rest
    // of the plan as not written.
    SaveReport Report() const;
    // The failure as the user meets it: "NG: " with the report, and the box.
    SaveOutcome Fail(SaveOutcome outcome);
    SaveOutcome Confirm();
    bool WaitForBoard();
    // The confirmation's failure: its lines in the log and, the same, in the box.
    SaveOutcome FailConfirmation(SaveOutcome outcome, const QStringList& lines);
    // The user stopped waiting: the one line that says what is and is not known.
    SaveOutcome StopWaiting();
    AppLog& Log() { return m_w.Exchange().Log(); }

    BoardWrites& m_w;
    BoardQueries& m_q;
    BoardConfig& m_config;
    const SavePlan& m_plan;
    SaveView& m_view;
    const SaveOptions& m_options;
    SaveReport m_report;
    QList<FieldDifference> m_differences;
    QString m_error;
    std::optional<StationMac> m_writtenBoard;
    std::optional<StationMac> m_answeringBoard;
    const ConfigGroups m_leftAsTheyWere;
};

SaveResult SaveRun::Run()
{
    m_config = m_plan.Config;
    SaveResult result;
    result.Outcome = WriteAndRestart();
    result.Report = Report();
    result.Differences = m_differences;
    result.Error = m_error;
    result.WrittenBoard = m_writtenBoard;
    result.AnsweringBoard = m_answeringBoard;
    return result;
}

SaveReport SaveRun::Report() const
{
    SaveReport report = m_report;
    report.LeftAsTheyWere = m_leftAsTheyWere;
    for (SaveStep step : PlannedSteps(m_plan))
        if (!report.Written.contains(step) && !report.Unknown.contains(step))
            report.NotWritten << step;
    return report;
}

SaveOutcome SaveRun::WriteAndRestart()
{
    m_view.ShowPhase(SavePhase::Writing, QDeadlineTimer(QDeadlineTimer::Forever));
    // Which board is written, for the confirmation to tell it from another board that
    // answers at the same address after the restart. A board whose MAC cannot be read
    // is still written (the user asked for it, and the writes do not depend on it),
    // but then nothing after the restart can be confirmed (Confirm).
    if (!m_view.Cancelled()) {
        m_writtenBoard = m_q.CheckStationMac();
        if (!m_writtenBoard)
            Log().WriteLogAlways(QStringLiteral("NG: Get MAC Address"));
    }
    if (!WriteGroups())
        return m_view.Cancelled() ? SaveOutcome::Cancelled : Fail(SaveOutcome::Failed);
    if (m_view.Cancelled())
        return SaveOutcome::Cancelled;
    if (!m_options.Restart)
        return SaveOutcome::Saved;
    // A refused, unanswered or cut-off restart leaves the board on its old mode word:
    // what was written has not taken effect, and nothing can be confirmed.
    m_view.ShowPhase(SavePhase::Restarting, QDeadlineTimer(QDeadlineTimer::Forever));
    const bool restarted = m_w.SendRestart(m_options.AnswerMs);
    m_report.RestartState = restarted ? SaveReport::Restart::Acknowledged : SaveReport::Restart::NotAcknowledged;
    if (m_view.Cancelled())
        return SaveOutcome::Cancelled;
    if (!restarted)
        return Fail(SaveOutcome::RestartFailed);
    if (!m_options.Verify) {
        Log().WriteLogAlways(RestartedUnconfirmedLine);
        return SaveOutcome::Saved;
    }
    Log().WriteLogAlways(RestartedLine);
    return Confirm();
}

SaveOutcome SaveRun::Fail(SaveOutcome outcome)
{
    const SaveReport report = Report();
    const QString text = SaveReportWindowText(report);
    Log().WriteLogAlways(QStringLiteral("NG: ") + text);
    m_error = SaveFailedText + QLatin1Char('\n') + text;
    // A write without an answer may have been taken: the user must not take the
    // panels (nor a backup) for what the board holds.
    if (!report.Unknown.isEmpty()) {
        const QString unknown = UnknownWritesLine.arg(StepWindowNames(report.Unknown));
        Log().WriteLogAlways(unknown);
        m_error += QLatin1Char('\n') + unknown;
    }
    m_view.ShowSaveError(m_error);
    return outcome;
}

bool SaveRun::WriteGroups()
{
    // The groups in one fixed order, each only when the plan writes it: for one
    // interface's save this is its own sequence (the UART; or the TCP/IP block and then
    // the Bluetooth target or the station), and a save of every group runs them all.
    bool ok = true;
    if (m_plan.WriteUart)
        ok = WriteStep(SaveStep::Uart, [&] { return m_w.SetUartParam(m_config.Uart, LogForce::Debug); });
    if (ok && m_plan.WriteTcpIp)
        ok = WriteTCPIPFromPanel();
    if (ok && m_plan.WriteBtMac)
        ok = WriteStep(SaveStep::BtTarget, [&] { return m_w.SetBTMacAddr(m_config.BtMac, LogForce::Debug); });
    if (ok && m_plan.WriteStation)
        ok = WriteStation();
    if (ok)
        ok = SaveIFMode();
    QString group;
    switch (m_plan.Interface) {
    case IfBtSpp: group = QStringLiteral("Set BlueTooth Parameter"); break;
    case IfWiFi: group = QStringLiteral("Set WiFi Parameter"); break;
    case IfLan: group = QStringLiteral("Set TCP/IP Parameter"); break;
    default: group = QStringLiteral("Set UART Parameter"); break;
    }
    Log().WriteLogAlways((ok ? QStringLiteral("OK: ") : QStringLiteral("NG: ")) + group);
    return ok;
}

bool SaveRun::WriteStation()
{
    bool ssidWritten = false;
    const int unanswered = Unanswered();
    const bool ok = Step([&] {
        return m_w.SetWiFiSSIDPass(m_plan.SsidBytes, m_plan.PasswordBytes, LogForce::Debug, &ssidWritten);
    });
    // The password leaves only after the SSID's acknowledgement: a frame left without
    // an answer is the password's when the SSID was acknowledged, else the SSID's.
    const bool lost = Unanswered() > unanswered;
    if (ssidWritten)
        m_report.Written << SaveStep::Ssid;
    else if (lost)
        m_report.Unknown << SaveStep::Ssid;
    if (ok)
        m_report.Written << SaveStep::Password;
    else if (ssidWritten && lost)
        m_report.Unknown << SaveStep::Password;
    return ok;
}

bool SaveRun::SaveIFMode()
{
    // The interface bits are already in the copy (the plan put them there).
    const bool ok
        = WriteStep(SaveStep::ModeWord, [&] { return m_w.WriteModeWord(m_config.ModeWord, m_options.AnswerMs); });
    Log().WriteLogAlways(ok ? QStringLiteral("OK: Set Mode") : QStringLiteral("NG: Set Mode"));
    return ok;
}

bool SaveRun::WaitForBoard() { return PollRestartedBoard(m_q, m_view, m_options).has_value(); }

SaveOutcome SaveRun::FailConfirmation(SaveOutcome outcome, const QStringList& lines)
{
    for (const QString& line : lines)
        Log().WriteLogAlways(line);
    m_error = ConfirmFailedText + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    m_view.ShowSaveError(m_error);
    return outcome;
}

SaveOutcome SaveRun::StopWaiting()
{
    Log().WriteLogAlways(WaitStoppedLine);
    return SaveOutcome::WaitStopped;
}

// The panels of the confirmation's read, which also ends when the user stops waiting.
class StoppablePanels : public StartupView {
public:
    explicit StoppablePanels(SaveView& view) : m_view(view), m_panels(view.Panels()) {}
    void ShowRomVersion(const QString& caption) override { m_panels.ShowRomVersion(caption); }
    void ShowModelName(const QString& caption) override { m_panels.ShowModelName(caption); }
    void ShowStationMac(const QString& line, const QString& id) override { m_panels.ShowStationMac(line, id); }
    void ShowMacKind(int item, const QString& line) override { m_panels.ShowMacKind(item, line); }
    void SelectInterface(int selectorIndex) override { m_panels.SelectInterface(selectorIndex); }
    void ApplyInterfaceChoice() override { m_panels.ApplyInterfaceChoice(); }
    void ShowUartParam(const UartParam& param) override { m_panels.ShowUartParam(param); }
    void ShowStation(const QString& ssid, const QString& password) override { m_panels.ShowStation(ssid, password); }
    void ShowTcpIpParam(const TcpIpParam& record) override { m_panels.ShowTcpIpParam(record); }
    void ShowWifiAp(const WiFi_AP& record) override { m_panels.ShowWifiAp(record); }
    void ShowBtTargetMac(const BtTargetMac& mac) override { m_panels.ShowBtTargetMac(mac); }
    bool Cancelled() const override { return m_panels.Cancelled() || m_view.Cancelled() || m_view.WaitStopped(); }

private:
    SaveView& m_view;
    StartupView& m_panels;
};

SaveOutcome SaveRun::Confirm()
{
    if (!WaitForBoard()) {
        if (m_view.Cancelled())
            return SaveOutcome::Cancelled;
        if (m_view.WaitStopped())
            return StopWaiting();
        return FailConfirmation(SaveOutcome::NotBack,
                                {QStringLiteral("NG: 再起動したボードが%1秒以内に応答しません。"
                                                "保存したインターフェースと通信速度で接続し直してください")
                                     .arg((m_options.VerifyWaitMs + 999) / 1000)});
    }
    m_view.ShowPhase(SavePhase::Confirming, QDeadlineTimer(QDeadlineTimer::Forever));
    // The same board? Another board at the same address (a board swapped during the
    // restart, another one taking over the TCP address) answers the mode word just as
    // well, and may even hold the same settings.
    m_answeringBoard = m_q.CheckStationMac();
    if (m_view.Cancelled())
        return SaveOutcome::Cancelled;
    if (m_view.WaitStopped())
        return StopWaiting();
    const SameBoard same = CompareBoards(m_writtenBoard, m_answeringBoard);
    if (same == SameBoard::Other) {
        // Nothing of the board now connected was read: the copies are not its.
        m_config.Read = {};
        return FailConfirmation(SaveOutcome::OtherBoard,
                                {OtherBoardLine.arg(m_writtenBoard->mac, m_answeringBoard->mac)});
    }
    BoardConfig read = m_config;
    StoppablePanels panels(m_view);
    const StartupOutcome outcome = RunConfigurationRead(m_q, read, panels, m_options.AnswerMs);
    m_config = read;  // the copies hold what the board reports now
    if (outcome == StartupOutcome::Cancelled || m_view.Cancelled())
        return m_view.Cancelled() ? SaveOutcome::Cancelled : StopWaiting();
    const QStringList notReadLines = read.NotRead() ? QStringList{NotReadWindowLine(read.NotRead())} : QStringList();
    // What was written is confirmed only by reading each written group back whole.
    if (outcome != StartupOutcome::Complete || (m_plan.Groups() & ~read.Read))
        return FailConfirmation(SaveOutcome::ReadStopped,
                                notReadLines
                                    + QStringList{QStringLiteral("NG: 設定を確認できませんでした（読み出しに失敗しました）")});
    // A group this save did not write may still have come back short: said, though
    // the save's own groups can be confirmed.
    for (const QString& line : notReadLines)
        Log().WriteLogAlways(line);
    m_differences = SavedConfigDifferences(m_plan, read);
    if (m_differences.isEmpty()) {
        // Without both MACs the board that answered may be another one: never confirmed.
        if (same == SameBoard::Unknown)
            return FailConfirmation(SaveOutcome::BoardUnknown,
                                    {m_writtenBoard ? AnsweringBoardUnknownLine : WrittenBoardUnknownLine});
        Log().WriteLogAlways(QStringLiteral("OK: 設定を確認しました"));
        return SaveOutcome::Confirmed;
    }
    return FailConfirmation(SaveOutcome::Differs, DifferenceLines(m_differences));
}
}  // namespace

std::optional<StationTextBytes> CheckStationTexts(const QString& ssid, const QString& password,
                                                  const StationTextBytes& shown, QString& error)
{
    const auto ssidBytes = StationFieldBytes(ssid, shown.Ssid, QStringLiteral("SSID"), MaxSsidBytes, error);
    if (!ssidBytes)
        return std::nullopt;
    const auto passwordBytes
        = StationFieldBytes(password, shown.Password, QStringLiteral("パスワード"), MaxPasswordBytes, error);
    if (!passwordBytes)
        return std::nullopt;
    return StationTextBytes{*ssidBytes, *passwordBytes};
}

ConfigGroups SavePlan::Groups() const
{
    ConfigGroups groups = ConfigGroup::ModeWord;
    groups.setFlag(ConfigGroup::Uart, WriteUart);
    groups.setFlag(ConfigGroup::TcpIp, WriteTcpIp);
    groups.setFlag(ConfigGroup::BtTarget, WriteBtMac);
    groups.setFlag(ConfigGroup::Station, WriteStation);
    return groups;
}

namespace {
QString NotReadRefusal(ConfigGroups groups)
{
    return QStringLiteral("ボードから読み出していない設定は書き込めません: %1\n"
                          "「ファイル」→「ボードから再読込」でボードの設定を読み直してから保存してください。"
                          "設定は書き込んでいません。")
        .arg(ConfigGroupWindowNames(groups));
}
}  // namespace

SavePlanResult BuildSavePlan(const BoardConfig& current, const SavePanelValues& p)
{
    SavePlanResult result;
    SavePlan plan;
    plan.Config = current;
    BoardConfig& c = plan.Config;
    c.ModeWord = ModeWordWithSelector(current.ModeWord, p.Interface);
    plan.Interface = InterfaceMode(c.ModeWord);

    switch (plan.Interface) {
    case IfBtSpp:
        plan.WriteTcpIp = true;
        plan.WriteBtMac = p.BtMaster;
        break;
    case IfWiFi:
        plan.WriteTcpIp = true;
        plan.WriteStation = !p.ApMode;
        break;
    case IfLan: plan.WriteTcpIp = true; break;
    default: plan.WriteUart = true; break;
    }
    if (p.EveryGroup)
        plan.WriteUart = plan.WriteTcpIp = plan.WriteBtMac = plan.WriteStation = true;

    // Before anything else: a group that was not read holds the panels' design-time
    // values, and even a group a control owns bit by bit may not have been typed.
    const ConfigGroups notRead = plan.Groups() & ~(current.Read | p.GivenWhole);
    if (notRead) {
        result.NotRead = notRead;
        result.Error = NotReadRefusal(notRead);
        return result;
    }

    if (plan.WriteStation) {
        // Checked before anything is built for sending: a text the board cannot take
        // must not leave the board half-written.
        const auto bytes
            = CheckStationTexts(p.Ssid, p.Password, {current.StationSsid, current.StationPassword}, result.Error);
        if (!bytes)
            return result;
        plan.SsidBytes = bytes->Ssid;
        plan.PasswordBytes = bytes->Password;
        c.StationSsid = bytes->Ssid;
        c.StationPassword = bytes->Password;
    }
    if (plan.WriteUart) {
        if (p.ComSpeed >= 0)
            c.Uart.SetSpeedCode(p.ComSpeed);
        if (p.Parity >= 0)
            c.Uart.SetParityCode(p.Parity);
        if (p.FirstSpeed >= 0)
            c.Uart.SetFirstSpeedCode(p.FirstSpeed);
    }
    if (plan.WriteTcpIp)
        c.TcpIp = TcpIpFromPanel(c.TcpIp, p);
    if (plan.WriteBtMac)
        for (size_t k = 0; k < c.BtMac.size(); ++k)
            c.BtMac[k] = Octet(p.BtMac[k]);
    result.Plan = plan;
    return result;
}

QList<FieldDifference> SavedConfigDifferences(const SavePlan& plan, const BoardConfig& read)
{
    QList<FieldDifference> found;
    auto differ = [&found](const char* field, const QString& written, const QString& got) {
        if (written != got)
            found << FieldDifference{QLatin1String(field), written, got};
    };
    const BoardConfig& w = plan.Config;
    differ("ModeWord", QStringLiteral("0x") + Hex4(w.ModeWord), QStringLiteral("0x") + Hex4(read.ModeWord));
    if (plan.WriteUart)
        differ("UartParam", UartText(w.Uart), UartText(read.Uart));
    if (plan.WriteTcpIp) {
        const TcpIpParam& a = w.TcpIp;
        const TcpIpParam& b = read.TcpIp;
        differ("ModeFlags", QStringLiteral("0x") + Hex2(a.ModeFlags), QStringLiteral("0x") + Hex2(b.ModeFlags));
        differ("SubnetMask", DottedAddress(a.SubnetMask), DottedAddress(b.SubnetMask));
        differ("BoardPort", QString::number(a.BoardPort), QString::number(b.BoardPort));
        differ("BoardIP", DottedAddress(a.BoardIP), DottedAddress(b.BoardIP));
        differ("ServerPort", QString::number(a.ServerPort), QString::number(b.ServerPort));
        differ("ServerIP", DottedAddress(a.ServerIP), DottedAddress(b.ServerIP));
        differ("Gateway", DottedAddress(a.Gateway), DottedAddress(b.Gateway));
        differ("DNSServer", DottedAddress(a.DNSServer), DottedAddress(b.DNSServer));
    }
    if (plan.WriteBtMac)
        differ("BtTargetMac", MacText(w.BtMac.data()), MacText(read.BtMac.data()));
    if (plan.WriteStation) {
        // Compared as the board keeps them, in code-page bytes.
        if (read.StationSsid != plan.SsidBytes)
            found << FieldDifference{QStringLiteral("SSID"), ShowAnsiBytes(plan.SsidBytes).Text,
                                     ShowAnsiBytes(read.StationSsid).Text};
        if (read.StationPassword != plan.PasswordBytes)
            found << FieldDifference{QStringLiteral("Password"), QString(), QString(), true};
    }
    return found;
}

QStringList CompareSavedConfig(const SavePlan& plan, const BoardConfig& read)
{
    return DifferenceLines(SavedConfigDifferences(plan, read));
}

std::optional<ModeWordBits> PollRestartedBoard(BoardQueries& queries, SaveView& view, const SaveOptions& options)
{
    const QDeadlineTimer deadline(options.VerifyWaitMs, Qt::PreciseTimer);
    view.ShowPhase(SavePhase::WaitingForBoard, deadline);
    const auto stopped = [&view] { return view.Cancelled() || view.WaitStopped(); };
    view.Pause(options.SettleMs);
    for (;;) {
        if (stopped())
            return std::nullopt;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return std::nullopt;
        QElapsedTimer attempt;
        attempt.start();
        ModeWordBits word = 0;
        if (queries.ReadModeWord(int(std::min<qint64>(left, options.PollMs)), word))
            return word;
        // A read that failed at once (no link, refused send) must not spin.
        const qint64 rest = std::min<qint64>(options.PollMs - attempt.elapsed(), deadline.remainingTime());
        if (rest > 0 && !stopped())
            view.Pause(int(rest));
    }
}

SaveResult RunConfigSave(BoardWrites& writes, BoardQueries& queries, BoardConfig& config,
                         const SavePanelValues& panel, SaveView& view, const SaveOptions& options)
{
    const SavePlanResult planned = BuildSavePlan(config, panel);
    if (!planned.Plan) {
        view.ShowSaveError(planned.Error);
        SaveResult refused;
        refused.Outcome = planned.NotRead ? SaveOutcome::NotRead : SaveOutcome::Invalid;
        refused.Error = planned.Error;
        return refused;
    }
    return SaveRun(writes, queries, config, *planned.Plan, view, options, panel.Wanted & ~planned.Plan->Groups()).Run();
}

QStringList SaveStepNames(const QList<SaveStep>& steps)
{
    QStringList names;
    for (qsizetype k = 0; k < steps.size(); ++k) {
        switch (steps[k]) {
        case SaveStep::Uart: names << ConfigGroupName(ConfigGroup::Uart); break;
        case SaveStep::TcpIp: names << ConfigGroupName(ConfigGroup::TcpIp); break;
        case SaveStep::BtTarget: names << ConfigGroupName(ConfigGroup::BtTarget); break;
        case SaveStep::ModeWord: names << ConfigGroupName(ConfigGroup::ModeWord); break;
        case SaveStep::Password: names << QStringLiteral("password"); break;
        case SaveStep::Ssid:
            if (k + 1 < steps.size() && steps[k + 1] == SaveStep::Password) {
                names << ConfigGroupName(ConfigGroup::Station);
                ++k;
            } else {
                names << QStringLiteral("SSID");
            }
            break;
        }
    }
    return names;
}

ConfigGroups SaveStepGroups(const QList<SaveStep>& steps)
{
    ConfigGroups groups;
    for (SaveStep step : steps) {
        switch (step) {
        case SaveStep::Uart: groups |= ConfigGroup::Uart; break;
        case SaveStep::TcpIp: groups |= ConfigGroup::TcpIp; break;
        case SaveStep::BtTarget: groups |= ConfigGroup::BtTarget; break;
        case SaveStep::Ssid:
        case SaveStep::Password: groups |= ConfigGroup::Station; break;
        case SaveStep::ModeWord: groups |= ConfigGroup::ModeWord; break;
        }
    }
    return groups;
}

SameBoard CompareBoards(const std::optional<StationMac>& before, const std::optional<StationMac>& after)
{
    if (!before || !after)
        return SameBoard::Unknown;
    return before->mac == after->mac ? SameBoard::Same : SameBoard::Other;
}

QString SaveReportText(const SaveReport& report)
{
    const QString none = QStringLiteral("nothing");
    const QString written = SaveStepNames(report.Written).join(QStringLiteral(", "));
    QString text = QStringLiteral("written: ") + (written.isEmpty() ? none : written);
    if (!report.Unknown.isEmpty())
        text += QStringLiteral("; may have been written: ") + SaveStepNames(report.Unknown).join(QStringLiteral(", "));
    if (!report.NotWritten.isEmpty())
        text += QStringLiteral("; not written: ") + SaveStepNames(report.NotWritten).join(QStringLiteral(", "));
    switch (report.RestartState) {
    case SaveReport::Restart::NotSent: text += QStringLiteral("; the board was not restarted"); break;
    case SaveReport::Restart::NotAcknowledged: text += QStringLiteral("; restart not acknowledged"); break;
    case SaveReport::Restart::Acknowledged: text += QStringLiteral("; the board was restarted"); break;
    }
    if (report.LeftAsTheyWere)
        text += QStringLiteral("; left as they were: ") + ConfigGroupNames(report.LeftAsTheyWere);
    return text;
}


QString ConfigGroupWindowNames(ConfigGroups groups)
{
    QStringList names;
    for (ConfigGroup g : ConfigGroupList(groups)) {
        switch (g) {
        case ConfigGroup::ModeWord: names << QStringLiteral("動作モード"); break;
        case ConfigGroup::Uart: names << QStringLiteral("UART"); break;
        case ConfigGroup::Station: names << QStringLiteral("SSID/パスワード"); break;
        case ConfigGroup::TcpIp: names << QStringLiteral("TCP/IP"); break;
        case ConfigGroup::AccessPoint: names << QStringLiteral("アクセスポイント"); break;
        case ConfigGroup::BtTarget: names << QStringLiteral("BlueTooth 接続先"); break;
        }
    }
    return names.join(QStringLiteral("、"));
}

QString NotReadWindowLine(ConfigGroups notRead)
{
    return QStringLiteral("NG: ボードから読み出せなかった設定: ") + ConfigGroupWindowNames(notRead);
}

QString SaveReportWindowText(const SaveReport& report)
{
    QStringList parts;
    const QString written = StepWindowNames(report.Written);
    parts << QStringLiteral("書き込んだ設定: ") + (written.isEmpty() ? QStringLiteral("なし") : written);
    if (!report.Unknown.isEmpty())
        parts << QStringLiteral("書き込まれた可能性がある設定: ") + StepWindowNames(report.Unknown);
    if (!report.NotWritten.isEmpty())
        parts << QStringLiteral("書き込んでいない設定: ") + StepWindowNames(report.NotWritten);
    switch (report.RestartState) {
    case SaveReport::Restart::NotSent: parts << QStringLiteral("ボードは再起動していません"); break;
    case SaveReport::Restart::NotAcknowledged: parts << QStringLiteral("再起動は受け付けられませんでした"); break;
    case SaveReport::Restart::Acknowledged: parts << QStringLiteral("ボードを再起動しました"); break;
    }
    if (report.LeftAsTheyWere)
        parts << QStringLiteral("ファイルの設定のうちボードの値のままのもの: ") + ConfigGroupWindowNames(report.LeftAsTheyWere);
    return parts.join(QStringLiteral("。"));
}
