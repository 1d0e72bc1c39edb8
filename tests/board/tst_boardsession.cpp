// The board session against the simulated board in this process: what each
// operation gives back as values, and that the values say what the board did.
#include "board/boardsession.h"
#include "board/startupread.h"
#include "board/boardcommands.h"
#include "board/boardreplies.h"
#include "board/resultlines.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "sim/simboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
class QuietSave : public SaveView {
public:
    void ShowSaveError(const QString& text) override { Boxes << text; }
    void Pause(int ms) override { QTest::qWait(ms); }
    StartupView& Panels() override { return m_panels; }
    bool Cancelled() const override { return false; }
    QStringList Boxes;

private:
    NoPanels m_panels;
};

// The USB page as the board gave it: a save of these values writes the UART bytes and
// the mode word back unchanged.
SavePanelValues UsbPanel(const BoardConfig& c)
{
    SavePanelValues p;
    p.Interface = SelectorUsb;
    p.ComSpeed = c.Uart.SpeedCode();
    p.Parity = c.Uart.ParityCode();
    p.FirstSpeed = c.Uart.FirstSpeedCode();
    return p;
}
}  // namespace

using SimSetup = std::function<void(sim::SimBoard&)>;
Q_DECLARE_METATYPE(SimSetup)

class TestBoardSession : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void probeAndStartupRead();
    void silentBoardCostsTheSessionsAnswerTimePerRead();
    void droppedAnswerLeavesGroupsUnread_data();
    void droppedAnswerLeavesGroupsUnread();
    void saveOutcomes_data();
    void saveOutcomes();
    void refusedSaveOfOtherCopiesKeepsTheCopiesAsRead_data();
    void refusedSaveOfOtherCopiesKeepsTheCopiesAsRead();
    void saveStoppedPartWayKeepsWhatTheBoardHolds_data();
    void saveStoppedPartWayKeepsWhatTheBoardHolds();
    void saveSignalsItsPhases();
    void unansweredWriteMayHaveBeenTaken_data();
    void unansweredWriteMayHaveBeenTaken();
    void anotherBoardAfterTheRestartLeavesNothingRead();

private:
    // A session on the simulated board, its link ticked every 10 ms, times short.
    void OpenSession()
    {
        QVERIFY(m_board->startPty());  // callers skip first where there is no pseudo-terminal
        LinkConfig c;
        c.PortName = m_board->ptySlavePath();
        QVERIFY(m_session->Open(c, &m_memo));
        connect(&m_tick, &QTimer::timeout, m_session.get(), [this] { m_session->Tick(); });
        m_tick.start(10);
        SessionTimes& t = m_session->Options().Times;
        t.AnswerMs = 300;
        t.RestartSettleMs = 20;
        t.RestartPollMs = 100;
        t.RestartWaitMs = 3000;
        m_board->setRestartSilenceMs(100);
    }

    RecordingPrompt m_prompt;
    StringListMemo m_memo;
    std::unique_ptr<AppLog> m_log;
    std::unique_ptr<sim::SimBoard> m_board;
    std::unique_ptr<BoardSession> m_session;
    QTimer m_tick;
};

void TestBoardSession::init()
{
    m_memo.lines.clear();
    m_log = std::make_unique<AppLog>(&m_memo);
    m_board = std::make_unique<sim::SimBoard>();
    m_session = std::make_unique<BoardSession>(*m_log);
}

void TestBoardSession::cleanup()
{
    m_tick.stop();
    m_tick.disconnect();
    m_session.reset();
    m_board.reset();
}

void TestBoardSession::silentBoardCostsTheSessionsAnswerTimePerRead()
{
    // The start-up read's version, model and mode-word reads wait as long as every
    // other read: the session's answer time, not a fixed two seconds each.
    QUENBO_REQUIRE_PTY();
    OpenSession();
    m_session->Options().Times.AnswerMs = 100;
    m_board->setSilent(true);
    NoPanels panels;
    QElapsedTimer t;
    t.start();
    const BoardReadResult read = m_session->ReadAll(panels);
    QCOMPARE(read.Outcome, StartupOutcome::NoModeWord);
    QVERIFY(!read.Identity.RomVersion && !read.Identity.ModelName && !read.Identity.StationMac);
    // Seven reads (version, model, station, three addresses, mode word) of 100 ms.
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
}

void TestBoardSession::probeAndStartupRead()
{
    QUENBO_REQUIRE_PTY();
    OpenSession();
    m_board->state().Stored.ModeWord = 0x00F3;
    QCOMPARE(m_session->State(), SessionState::Open);
    QCOMPARE(m_session->Probe(300).value_or(0), ModeWordBits(0x00F3));
    QCOMPARE(m_session->State(), SessionState::BoardFound);

    QSignalSpy busy(m_session.get(), &BoardSession::BusyChanged);
    NoPanels panels;
    const BoardReadResult read = m_session->ReadAll(panels);
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    QCOMPARE(read.Outcome, StartupOutcome::Complete);
    QCOMPARE(read.Read, AllConfigGroups);
    QCOMPARE(m_session->Config().ModeWord, ModeWordBits(0x00F3));
    // The board's texts as values; the log keeps its captions.
    const BoardIdentity& id = read.Identity;
    QCOMPARE(id.RomVersion.value_or("-"), QStringLiteral("1.0.3"));
    QCOMPARE(id.ModelName.value_or("-"), QStringLiteral("ZN-KB05"));
    QCOMPARE(id.StationMac.value_or("-"), QStringLiteral("24-0A-C4-12-34-56"));
    QCOMPARE(id.BoardId.value_or("-"), QStringLiteral("5634"));
    QVERIFY(id.AccessPointMac && id.BluetoothMac && id.EthernetMac);
    QVERIFY(m_memo.lines.contains(QStringLiteral("Version: 1.0.3")));
    QCOMPARE(IdentityLines(id).mid(0, 4), (QStringList{"Version: 1.0.3", "Model  : ZN-KB05", "ID  : 5634",
                                                        "STA : 24-0A-C4-12-34-56"}));

    const ChipInfo chip = m_session->ReadChipInfo();
    QCOMPARE(chip.Revision.value_or(0), 1u);
    QCOMPARE(chip.CpuMHz.value_or(0), 240u);
    QCOMPARE(chip.FlashBytes.value_or(0), 4194304u);
    QCOMPARE(chip.FlashHz.value_or(0), 40000000u);
    QCOMPARE(ChipInfoLines(chip), (QStringList{"ESP32_ChipRevision : 1", "ESP32_CPUFrequency : 240MHz",
                                               "ESP32_FlashChipSize : 4194304byte", "ESP32_FlashFrequency : 40MHz"}));
    QCOMPARE(m_memo.lines.mid(m_memo.lines.size() - 4), ChipInfoLines(chip));
}

void TestBoardSession::droppedAnswerLeavesGroupsUnread_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<ConfigGroups>("read");
    const ConfigGroups mode = ConfigGroup::ModeWord;
    QTest::newRow("UART") << int(PARAM_UART) << mode;
    QTest::newRow("SSID") << int(PARAM_SSID) << (mode | ConfigGroup::Uart);
    QTest::newRow("TCP/IP") << int(PARAM_TCPIP) << (mode | ConfigGroup::Uart | ConfigGroup::Station);
    QTest::newRow("Bluetooth target") << int(PARAM_BT_MAC)
                                      << (AllConfigGroups & ~ConfigGroups(ConfigGroup::BtTarget));
}

void TestBoardSession::droppedAnswerLeavesGroupsUnread()
{
    QFETCH(int, item);
    QFETCH(ConfigGroups, read);
    QUENBO_REQUIRE_PTY();
    OpenSession();
    NoPanels panels;
    QCOMPARE(m_session->ReadAll(panels).Read, AllConfigGroups);
    m_board->faults().forSub(GET_PARAM_CMD, item).drop();
    const BoardReadResult again = m_session->Reload(panels);
    QCOMPARE(again.Outcome, StartupOutcome::ChainStopped);
    QCOMPARE(again.Read, read);
    QCOMPARE(m_session->Config().Read, read);
    QVERIFY(!again.Identity.RomVersion);  // a reload reads no identity
}

void TestBoardSession::saveOutcomes_data()
{
    QTest::addColumn<SimSetup>("setup");
    QTest::addColumn<SaveOutcome>("outcome");
    QTest::addColumn<QList<SaveStep>>("written");
    QTest::addColumn<QList<SaveStep>>("notWritten");
    QTest::addColumn<QStringList>("differences");  // the fields
    const QList<SaveStep> both{SaveStep::Uart, SaveStep::ModeWord};
    QTest::newRow("confirmed") << SimSetup([](sim::SimBoard&) {}) << SaveOutcome::Confirmed << both
                               << QList<SaveStep>() << QStringList();
    QTest::newRow("UART unanswered")
        << SimSetup([](sim::SimBoard& b) { b.faults().forSub(SET_PARAM_CMD, PARAM_UART).drop(); })
        << SaveOutcome::Failed << QList<SaveStep>() << QList<SaveStep>{SaveStep::ModeWord} << QStringList();
    QTest::newRow("UART refused") << SimSetup([](sim::SimBoard& b) { b.faults().forSub(SET_PARAM_CMD, PARAM_UART).nack(0x44); })
                                  << SaveOutcome::Failed << QList<SaveStep>() << both << QStringList();
    QTest::newRow("mode word refused")
        << SimSetup([](sim::SimBoard& b) { b.faults().forSub(SET_MODE_CMD).nack(0x44); }) << SaveOutcome::Failed
        << QList<SaveStep>{SaveStep::Uart} << QList<SaveStep>{SaveStep::ModeWord} << QStringList();
    QTest::newRow("UART kept another value")
        << SimSetup([](sim::SimBoard& b) { b.faults().forSub(SET_PARAM_CMD, PARAM_UART).alter(); })
        << SaveOutcome::Differs << both << QList<SaveStep>() << QStringList{"UartParam"};
}

void TestBoardSession::saveOutcomes()
{
    QFETCH(SimSetup, setup);
    QFETCH(SaveOutcome, outcome);
    QFETCH(QList<SaveStep>, written);
    QFETCH(QList<SaveStep>, notWritten);
    QFETCH(QStringList, differences);
    QUENBO_REQUIRE_PTY();
    OpenSession();
    m_board->state().Stored.ModeWord = 0x00F0;  // USB
    NoPanels panels;
    QCOMPARE(m_session->ReadAll(panels).Read, AllConfigGroups);
    setup(*m_board);
    m_memo.lines.clear();

    QuietSave view;
    const SaveResult r = m_session->Save(UsbPanel(m_session->Config()), view);
    QCOMPARE(r.Outcome, outcome);
    QCOMPARE(r.Report.Written, written);
    QCOMPARE(r.Report.NotWritten, notWritten);
    // A failed write and a failed confirmation both show their box.
    QCOMPARE(r.Error.isEmpty(), outcome == SaveOutcome::Confirmed);
    QCOMPARE(view.Boxes, r.Error.isEmpty() ? QStringList() : QStringList{r.Error});
    QStringList fields;
    for (const FieldDifference& d : r.Differences) {
        fields << d.Field;
        QVERIFY(d.Written != d.Read);
        // The log's line is the formatter's, written as the confirmation found it.
        QVERIFY(m_memo.lines.contains(DifferenceLine(d)));
    }
    QCOMPARE(fields, differences);
}

using CopiesEdit = std::function<void(BoardConfig&, SavePanelValues&)>;
Q_DECLARE_METATYPE(CopiesEdit)

void TestBoardSession::refusedSaveOfOtherCopiesKeepsTheCopiesAsRead_data()
{
    QTest::addColumn<CopiesEdit>("edit");
    QTest::addColumn<SaveOutcome>("outcome");
    // Copies that differ from the board in the mode word (a file's), and a save the
    // plan refuses before any frame leaves.
    QTest::newRow("UART neither read nor given whole") << CopiesEdit([](BoardConfig& c, SavePanelValues&) {
        c.Read.setFlag(ConfigGroup::Uart, false);
    }) << SaveOutcome::NotRead;
    QTest::newRow("SSID too long for the board") << CopiesEdit([](BoardConfig&, SavePanelValues& p) {
        p.Interface = SelectorWiFi;
        p.Ssid = QString(33, QLatin1Char('s'));
    }) << SaveOutcome::Invalid;
}

void TestBoardSession::refusedSaveOfOtherCopiesKeepsTheCopiesAsRead()
{
    QFETCH(CopiesEdit, edit);
    QFETCH(SaveOutcome, outcome);
    QUENBO_REQUIRE_PTY();
    OpenSession();
    m_board->state().Stored.ModeWord = 0x00F0;
    NoPanels panels;
    QCOMPARE(m_session->ReadAll(panels).Read, AllConfigGroups);
    m_board->clearReceived();

    BoardConfig copies = m_session->Config();
    copies.ModeWord = 0x1230;
    SavePanelValues panel = UsbPanel(copies);
    edit(copies, panel);
    QuietSave view;
    QCOMPARE(m_session->Save(copies, panel, view).Outcome, outcome);
    QCOMPARE(view.Boxes.size(), 1);
    QVERIFY(m_board->receivedRequests().isEmpty());
    // Nothing was sent: the copies are still the board's, for a backup or the next save.
    QCOMPARE(m_session->Config().ModeWord, ModeWordBits(0x00F0));
    QCOMPARE(m_session->Config().Read, AllConfigGroups);
}

void TestBoardSession::saveStoppedPartWayKeepsWhatTheBoardHolds_data()
{
    QTest::addColumn<uint8_t>("refused");  // the write's sub-command the board refuses
    QTest::addColumn<bool>("uartTaken");
    QTest::newRow("UART refused") << uint8_t(0x04) << false;
    QTest::newRow("mode word refused after the UART") << uint8_t(0x01) << true;
}

void TestBoardSession::saveStoppedPartWayKeepsWhatTheBoardHolds()
{
    // A save that stops at a refused write: the copies hold what the board took and,
    // for the rest, what was read, never the values it did not take (a backup would
    // record them as the board's).
    QFETCH(uint8_t, refused);
    QFETCH(bool, uartTaken);
    QUENBO_REQUIRE_PTY();
    OpenSession();
    m_board->state().Stored.ModeWord = 0x00F4;  // LAN, pass-through bits
    NoPanels panels;
    QCOMPARE(m_session->ReadAll(panels).Read, AllConfigGroups);
    const BoardConfig asRead = m_session->Config();
    m_board->faults().forSub(refused).nack(0x44);

    // To USB with another speed: the UART, then the mode word 0x00F0.
    SavePanelValues panel = UsbPanel(asRead);
    panel.ComSpeed = asRead.Uart.SpeedCode() == 3 ? 4 : 3;
    QuietSave view;
    const SaveResult result = m_session->Save(panel, view);
    QCOMPARE(result.Outcome, SaveOutcome::Failed);
    const BoardConfig& now = m_session->Config();
    QCOMPARE(now.Uart.SpeedCode(), uartTaken ? panel.ComSpeed : asRead.Uart.SpeedCode());
    QCOMPARE(now.ModeWord, asRead.ModeWord);
    QCOMPARE(now.Read, AllConfigGroups);
}

void TestBoardSession::unansweredWriteMayHaveBeenTaken_data()
{
    // The board executes the write; only its answer is lost.
    QTest::addColumn<int>("selector");
    QTest::addColumn<SimSetup>("lose");
    QTest::addColumn<QString>("report");
    QTest::addColumn<ConfigGroups>("unread");
    const QString unrestarted = QStringLiteral("; the board was not restarted");
    QTest::newRow("UART") << int(SelectorUsb)
                          << SimSetup([](sim::SimBoard& b) { b.faults().forSub(SET_PARAM_CMD, PARAM_UART).drop(); })
                          << "written: nothing; may have been written: UART; not written: mode word" + unrestarted
                          << ConfigGroups(ConfigGroup::Uart);
    QTest::newRow("mode word") << int(SelectorUsb)
                               << SimSetup([](sim::SimBoard& b) { b.faults().forSub(SET_MODE_CMD).drop(); })
                               << "written: UART; may have been written: mode word" + unrestarted
                               << ConfigGroups(ConfigGroup::ModeWord);
    QTest::newRow("SSID: no password sent")
        << int(SelectorWiFi) << SimSetup([](sim::SimBoard& b) { b.faults().forSub(SET_PARAM_CMD, PARAM_SSID).drop(); })
        << "written: TCP/IP; may have been written: SSID; not written: password, mode word" + unrestarted
        << ConfigGroups(ConfigGroup::Station);
    QTest::newRow("password after the SSID")
        << int(SelectorWiFi)
        << SimSetup([](sim::SimBoard& b) { b.faults().forSub(SET_PARAM_CMD, PARAM_PASSWORD).drop(); })
        << "written: TCP/IP, SSID; may have been written: password; not written: mode word" + unrestarted
        << ConfigGroups(ConfigGroup::Station);
}

void TestBoardSession::unansweredWriteMayHaveBeenTaken()
{
    // A write without an answer is neither written nor not written: the board may
    // hold the new value (the simulated one does). The report and the box say so, and
    // the copies mark the group as not read: a backup would record a value the board
    // may no longer hold, a save would write back one read before. Until the board
    // is read again, a save of the group is refused before a frame leaves.
    QFETCH(int, selector);
    QFETCH(SimSetup, lose);
    QFETCH(QString, report);
    QFETCH(ConfigGroups, unread);
    QUENBO_REQUIRE_PTY();
    OpenSession();
    m_board->state().Stored.ModeWord = 0x00F0;  // USB
    NoPanels panels;
    QCOMPARE(m_session->ReadAll(panels).Read, AllConfigGroups);
    SavePanelValues panel = UsbPanel(m_session->Config());
    panel.Interface = selector;
    panel.Ssid = QStringLiteral("Lab-5G");
    panel.Password = QStringLiteral("n3w-pass");
    lose(*m_board);

    QuietSave view;
    const SaveResult r = m_session->Save(panel, view);
    QCOMPARE(r.Outcome, SaveOutcome::Failed);
    QCOMPARE(SaveReportText(r.Report), report);
    QCOMPARE(view.Boxes.size(), 1);
    QVERIFY2(view.Boxes[0].contains(QStringLiteral("書き込まれた可能性があります: ")), qPrintable(view.Boxes[0]));
    QCOMPARE(m_session->Config().Read, AllConfigGroups & ~unread);

    m_board->faults().clear();
    m_board->clearReceived();
    QCOMPARE(m_session->Save(panel, view).Outcome, SaveOutcome::NotRead);
    QVERIFY(m_board->receivedRequests().isEmpty());
    QCOMPARE(m_session->Reload(panels).Read, AllConfigGroups);
    QCOMPARE(m_session->Save(panel, view).Outcome, SaveOutcome::Confirmed);
}

void TestBoardSession::anotherBoardAfterTheRestartLeavesNothingRead()
{
    // Another board answers at the same address after the restart, holding the very
    // values written: never confirmed, and nothing of it counts as read.
    QUENBO_REQUIRE_PTY();
    OpenSession();
    NoPanels panels;
    QCOMPARE(m_session->ReadAll(panels).Read, AllConfigGroups);
    m_board->state().StationMacAtRestart = sim::MacAddress{0x24, 0x0A, 0xC4, 0x12, 0x34, 0x57};
    QuietSave view;
    const SaveResult r = m_session->Save(UsbPanel(m_session->Config()), view);
    QVERIFY(r.Outcome != SaveOutcome::Confirmed);
    QVERIFY2(r.Error.contains(QStringLiteral("24-0A-C4-12-34-56")) && r.Error.contains(QStringLiteral("24-0A-C4-12-34-57")),
             qPrintable(r.Error));
    QCOMPARE(m_session->Config().Read, ConfigGroups());
    QCOMPARE(m_session->Save(UsbPanel(m_session->Config()), view).Outcome, SaveOutcome::NotRead);
}

void TestBoardSession::saveSignalsItsPhases()
{
    QUENBO_REQUIRE_PTY();
    OpenSession();
    NoPanels panels;
    QCOMPARE(m_session->ReadAll(panels).Read, AllConfigGroups);
    QSignalSpy progress(m_session.get(), &BoardSession::Progress);
    QuietSave view;
    QCOMPARE(m_session->Save(UsbPanel(m_session->Config()), view).Outcome, SaveOutcome::Confirmed);
    QStringList phases;
    for (const QList<QVariant>& signal : progress)
        if (!phases.contains(signal.at(0).toString()))
            phases << signal.at(0).toString();
    QCOMPARE(phases, (QStringList{"save", "restart", "wait", "confirm"}));
    // The wait for the restarted board has its deadline: the session's restart wait.
    for (const QList<QVariant>& signal : progress)
        if (signal.at(0).toString() == QLatin1String("wait"))
            QCOMPARE(signal.at(1).toInt(), 3);
}

QTEST_MAIN(TestBoardSession)
#include "tst_boardsession.moc"
