// The window's main paths against boards that answer in each form the protocol
// allows where it leaves the form open: a write acknowledged with no echo (LEN 0),
// with its sub-command (LEN 1, this board's firmware) or with sub-command and item
// (LEN 2); an empty SSID or password and a board without a Bluetooth target answered
// with the echo of sub-command and item (LEN 2, and LEN 9 with a zero address) or with
// the sub-command alone (LEN 1). Every path must work the same in every form: the
// probe and the start-up read (quenbo's simulator on a pseudo-terminal, as the first
// show needs a port), the save with its confirmation, each editor write and each
// maintenance write (the simulated board's model in memory).
#include "support/windowfixture.h"
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "board/maintenance.h"
#include "dialogs/ledtestdialog.h"
#include "dialogs/uartdialog.h"
#include "dialogs/wifidialog.h"
#include "dialogs/portdialog.h"
#include "dialogs/bluetoothdialog.h"
#include "frame/frame.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "sim/simboard.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"
#include "servicewindow.h"
#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(sim::ReplyForms)

namespace {
using BoardCheck = std::function<void(const sim::BoardState&)>;
using DialogAction = std::function<int(QDialog&)>;

QStringList MemoLines(MainWindow& w)
{
    const QString text = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QByteArray DataOf(const QByteArray& frame) { return frame.mid(4, uint8_t(frame[3])); }

// "echo none, short empty"; "echo none" where the path reads no empty value.
QString FormsName(const sim::ReplyForms& f, bool withEmpty = true)
{
    const QString echo = QStringLiteral("echo ") + sim::WriteEchoText(f.Echo);
    return withEmpty ? echo + (f.ShortEmpty ? QStringLiteral(", short empty") : QStringLiteral(", long empty")) : echo;
}

// The table's two dimensions: how writes are acknowledged, and (where the path reads
// an empty value) the form of the empty values.
QList<sim::ReplyForms> EchoForms()
{
    return {{sim::WriteEcho::None, false}, {sim::WriteEcho::Sub, false}, {sim::WriteEcho::SubAndItem, false}};
}
QList<sim::ReplyForms> AllForms()
{
    QList<sim::ReplyForms> all;
    for (const sim::ReplyForms& f : EchoForms())
        for (bool shortEmpty : {false, true})
            all << sim::ReplyForms{f.Echo, shortEmpty};
    return all;
}

// A factory-fresh board's station and Bluetooth target: nothing stored.
void EmptyValues(sim::BoardState& s)
{
    s.Stored.Ssid.clear();
    s.Stored.Password.clear();
    s.Stored.HasBtTarget = false;
    s.Stored.BtTargetMac = {};
}

void Select(MainWindow& w, int index) { Child<QComboBox>(&w, QStringLiteral("CBIBSel"))->setCurrentIndex(index); }
void Text(MainWindow& w, const char* name, const QString& t) { Child<QLineEdit>(&w, QString::fromLatin1(name))->setText(t); }

// After a write the board took, the panels still show what was read before.
const QString PanelsAreOld = QStringLiteral("ボードの設定が画面の表示と異なります。"
                                            "「ファイル」→「ボードから再読込」で読み直してください。");
const QString Confirmed = QStringLiteral("OK: 設定を確認しました");
const QDateTime PcNow(QDate(2021, 5, 3), QTime(14, 5, 9, 500));  // a Monday

enum SaveCase { WifiGetsSsid, WifiSsidEmptied, BtMasterGetsTarget, BtWithoutTarget };
}  // namespace

Q_DECLARE_METATYPE(BoardCheck)
Q_DECLARE_METATYPE(DialogAction)

class TestReplyForms : public QObject {
    Q_OBJECT
private slots:
    void init();
    void probeAndStartupRead_data();
    void probeAndStartupRead();
    void saveWithConfirmation_data();
    void saveWithConfirmation();
    void editorWrites_data();
    void editorWrites();
    void maintenanceWrites_data();
    void maintenanceWrites();

private:
    QString IniPath() const { return m_dir.filePath(QStringLiteral("q.ini")); }

    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
};

void TestReplyForms::init()
{
    QVERIFY(WriteQuickSettings(IniPath()));
    m_prompt.boxes.clear();
    m_prompt.inputAnswers.clear();
}

// ---------------------------------------------------------------------------
// The first show: the probe writes the mode word 0, then the start-up read.

void TestReplyForms::probeAndStartupRead_data()
{
    QTest::addColumn<sim::ReplyForms>("forms");
    QTest::addColumn<bool>("empty");          // no SSID, no password, no Bluetooth target
    QTest::addColumn<bool>("bareProbeOnly");  // only the set-mode request gets a bare ACK
    for (const sim::ReplyForms& f : AllForms()) {
        if (!f.ShortEmpty)
            QTest::addRow("%s, values stored", qPrintable(FormsName(f))) << f << false << false;
        QTest::addRow("%s, nothing stored", qPrintable(FormsName(f))) << f << true << false;
    }
    QTest::newRow("bare ACK to the probe only") << sim::ReplyForms{} << false << true;
}

void TestReplyForms::probeAndStartupRead()
{
    QFETCH(sim::ReplyForms, forms);
    QFETCH(bool, empty);
    QFETCH(bool, bareProbeOnly);
    sim::SimBoard board;
    QUENBO_REQUIRE_PTY();
    QVERIFY(board.startPty());
    board.model().setReplyForms(forms);
    board.state().Stored.Ssid = "Lab";
    board.state().Stored.Password = "pw";
    board.state().Stored.BtTargetMac = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    if (empty)
        EmptyValues(board.state());
    if (bareProbeOnly)
        board.faults().forSub(0x01).echo(0);
    StartOptions o;
    o.IniPath = IniPath();
    o.PortName = board.ptySlavePath();
    MainWindow w(o);
    WindowTestAccess::RunPortDialog(w) = [](PortDialog&) { return int(QDialog::Accepted); };
    w.setAttribute(Qt::WA_DontShowOnScreen);
    QSignalSpy finished(&w, &MainWindow::startupFinished);
    w.show();
    QVERIFY(finished.wait(30000));
    QVERIFY2(finished.first().first().toBool(), qPrintable(MemoLines(w).join(QLatin1Char('\n'))));
    QVERIFY(m_prompt.boxes.isEmpty());

    const QStringList lines = MemoLines(w);
    QCOMPARE(lines.value(0), QStringLiteral("Find KX7 R/W"));
    QVERIFY2(lines.filter(QStringLiteral("not read")).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    const BoardConfig& read = WindowTestAccess::Board(w);
    QCOMPARE(ConfigGroupNames(read.NotRead()), QString());
    QCOMPARE(read.StationSsid, empty ? QByteArray() : QByteArray("Lab"));
    QCOMPARE(read.StationPassword, empty ? QByteArray() : QByteArray("pw"));
    QCOMPARE(read.BtMac, empty ? BtTargetMac{} : (BtTargetMac{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    QCOMPARE(Child<QLineEdit>(&w, QStringLiteral("CBSSID"))->text(), empty ? QString() : QStringLiteral("Lab"));
    w.close();
}

// ---------------------------------------------------------------------------
// The save: every write, the mode word, the restart, and the confirmation that reads
// the configuration back.

void TestReplyForms::saveWithConfirmation_data()
{
    QTest::addColumn<sim::ReplyForms>("forms");
    QTest::addColumn<int>("saveCase");
    const QList<QPair<SaveCase, const char*>> cases{{WifiGetsSsid, "WiFi: an empty board gets an SSID"},
                                                    {WifiSsidEmptied, "WiFi: SSID and password emptied"},
                                                    {BtMasterGetsTarget, "Bluetooth master: a target written"},
                                                    {BtWithoutTarget, "Bluetooth: the board keeps no target"}};
    for (const auto& c : cases)
        for (const sim::ReplyForms& f : AllForms())
            QTest::addRow("%s, %s", c.second, qPrintable(FormsName(f))) << f << int(c.first);
}

void TestReplyForms::saveWithConfirmation()
{
    QFETCH(sim::ReplyForms, forms);
    QFETCH(int, saveCase);
    MemoryBoard board;
    board.SetReplyForms(forms);
    board.setRestartSilenceMs(30);
    sim::BoardState& s = board.state();
    if (saveCase == WifiSsidEmptied) {
        s.Stored.Ssid = "Old-SSID";
        s.Stored.Password = "old-pass";
        s.Stored.HasBtTarget = false;
    } else {
        EmptyValues(s);
    }
    auto w = ReadWindowOnMemoryBoard(board, IniPath());
    QCOMPARE(ConfigGroupNames(WindowTestAccess::Board(*w).NotRead()), QString());  // the save's precondition
    w->Memo()->Clear();
    switch (saveCase) {
    case WifiGetsSsid:
        Select(*w, 2);
        Text(*w, "CBSSID", QStringLiteral("Lab-5G"));
        Text(*w, "EdPass", QStringLiteral("pw-5G"));
        break;
    case WifiSsidEmptied:
        Select(*w, 2);
        Text(*w, "CBSSID", QString());
        Text(*w, "EdPass", QString());
        break;
    case BtMasterGetsTarget:
        Select(*w, 1);
        Child<QCheckBox>(w.get(), QStringLiteral("CBBTMasterMode"))->setChecked(true);
        for (int k = 0; k < 6; ++k)
            Child<NumberEdit>(w.get(), QStringLiteral("EdAddr%1").arg(k))->setValue(0x11 * (k + 1));
        break;
    case BtWithoutTarget: Select(*w, 1); break;
    }

    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();

    const QStringList lines = MemoLines(*w);
    QVERIFY2(m_prompt.boxes.isEmpty(), qPrintable(m_prompt.boxes.value(0).text));
    QVERIFY2(lines.value(lines.size() - 1) == Confirmed, qPrintable(lines.join(QLatin1Char('\n'))));
    QList<QByteArray> sent;
    for (const QByteArray& f : board.receivedRequests())
        sent << DataOf(f);
    QVERIFY(sent.contains(QByteArray::fromHex("0A")));  // restarted
    switch (saveCase) {
    case WifiGetsSsid:
        QCOMPARE(s.Stored.Ssid, QByteArray("Lab-5G"));
        QCOMPARE(s.Stored.Password, QByteArray("pw-5G"));
        break;
    case WifiSsidEmptied:
        QCOMPARE(s.Stored.Ssid, QByteArray());
        QCOMPARE(s.Stored.Password, QByteArray());
        break;
    case BtMasterGetsTarget:
        QVERIFY(s.Stored.HasBtTarget);
        QCOMPARE(s.Stored.BtTargetMac, (sim::MacAddress{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
        break;
    case BtWithoutTarget: QVERIFY(!s.Stored.HasBtTarget); break;
    }
    QCOMPARE(s.Stored.ModeWord & 0x07, saveCase <= WifiSsidEmptied ? 3 : 1);
}

// ---------------------------------------------------------------------------
// The "ESP32" menu's editors: each reads its group, the dialog edits it, OK writes it.

void TestReplyForms::editorWrites_data()
{
    QTest::addColumn<sim::ReplyForms>("forms");
    QTest::addColumn<QString>("action");
    QTest::addColumn<DialogAction>("edit");
    QTest::addColumn<QByteArray>("write");    // DATA of the last request: the write
    QTest::addColumn<QStringList>("lines");   // the memo's last lines afterwards
    QTest::addColumn<BoardCheck>("check");
    const DialogAction unchanged = [](QDialog&) { return int(QDialog::Accepted); };
    auto rows = [](const QList<sim::ReplyForms>& forms, const char* name, const char* action, const DialogAction& edit,
                   const QByteArray& write, const QStringList& lines, const BoardCheck& check) {
        for (const sim::ReplyForms& f : forms)
            QTest::addRow("%s, %s", name, qPrintable(FormsName(f, forms.size() > 3)))
                << f << QString::fromLatin1(action) << edit << write << lines << check;
    };
    rows(EchoForms(), "UART", "UART1", DialogAction([](QDialog& d) {
             dynamic_cast<UartDialog&>(d).ComSpeed()->setItemIndex(5);
             return int(QDialog::Accepted);
         }),
         Hex("04 01 05 00"), {"OK", PanelsAreOld}, [](const sim::BoardState& s) { QCOMPARE(s.Stored.Uart[0], uint8_t(0x05)); });
    // The station read meets the empty texts in both forms.
    rows(AllForms(), "WiFi", "WiFi1", DialogAction([](QDialog& d) {
             auto& dialog = dynamic_cast<WifiDialog&>(d);
             dialog.Ssid()->setText(QStringLiteral("Lab"));
             dialog.Password()->setText(QStringLiteral("pw"));
             return int(QDialog::Accepted);
         }),
         Hex("04 03") + "pw", {QString(), "OK", "OK", PanelsAreOld}, [](const sim::BoardState& s) {
             QCOMPARE(s.Stored.Ssid, QByteArray("Lab"));
             QCOMPARE(s.Stored.Password, QByteArray("pw"));
         });
    // A board without a target: the dialog starts from no address.
    rows(AllForms(), "Bluetooth target", "BlueTooth1", DialogAction([](QDialog& d) {
             auto& dialog = dynamic_cast<BluetoothDialog&>(d);
             for (int k = 0; k < 6; ++k) {
                 if (dialog.Addr(k)->value() != 0)
                     return int(QDialog::Rejected);
                 dialog.Addr(k)->setValue(0x11 * (k + 1));
             }
             return int(QDialog::Accepted);
         }),
         Hex("04 06 11 22 33 44 55 66"), {"OK", PanelsAreOld}, [](const sim::BoardState& s) {
             QVERIFY(s.Stored.HasBtTarget);
             QCOMPARE(s.Stored.BtTargetMac, (sim::MacAddress{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
         });
    rows(EchoForms(), "TCP/IP", "CPIPWiFi1", unchanged, Hex("04 04") + sim::TcpIpBlock{}.Encode(), {"OK", PanelsAreOld},
         [](const sim::BoardState&) {});
    rows(EchoForms(), "mode word", "ESP32_WRMODE", unchanged, Hex("01 00 00"), {"OK", PanelsAreOld},
         [](const sim::BoardState& s) { QCOMPARE(s.PendingModeWord, std::optional<uint16_t>(0)); });
    rows(EchoForms(), "program parameter", "Progparam1", unchanged, Hex("04 05 00 00"), {"OK"},
         [](const sim::BoardState&) {});
    rows(EchoForms(), "command-through ON", "MnUartThroughON", unchanged, Hex("04 08 01"), {"OK: data -> 0", "OK"},
         [](const sim::BoardState& s) { QCOMPARE(s.Stored.ThroughFlag, uint8_t(1)); });
}

void TestReplyForms::editorWrites()
{
    QFETCH(sim::ReplyForms, forms);
    QFETCH(QString, action);
    QFETCH(DialogAction, edit);
    QFETCH(QByteArray, write);
    QFETCH(QStringList, lines);
    QFETCH(BoardCheck, check);
    MemoryBoard board;
    board.SetReplyForms(forms);
    EmptyValues(board.state());
    auto w = ServiceWindowOn(board, IniPath());
    int shown = 0;
    WindowTestAccess::RunEditorDialog(*w) = [&](QDialog& d) {
        ++shown;
        return edit(d);
    };
    Child<QAction>(w.get(), action)->trigger();
    const QList<QByteArray> frames = board.receivedRequests();
    QVERIFY(!frames.isEmpty());
    QCOMPARE(DataOf(frames.last()).toHex(' '), write.toHex(' '));
    QCOMPARE(shown, action.startsWith(QLatin1String("MnUartThrough")) ? 0 : 1);
    const QStringList memo = MemoLines(*w);
    QVERIFY2(!memo.contains(QStringLiteral("NG")), qPrintable(memo.join(QLatin1Char('\n'))));
    QCOMPARE(memo.mid(memo.size() - lines.size()), lines);
    if (action == QLatin1String("BlueTooth1"))  // the one editor that keeps its group in the window's copy
        QCOMPARE(WindowTestAccess::Board(*w).BtMac, (BtTargetMac{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    check(board.state());
}

// ---------------------------------------------------------------------------
// The maintenance items: EEPROM initialisation, restart, system mode, LED, clock, LCD,
// touch. With the debug display on each writes "OK" for an acknowledged command.

void TestReplyForms::maintenanceWrites_data()
{
    QTest::addColumn<sim::ReplyForms>("forms");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("lines");  // the item's own lines, debug display on
    QTest::addColumn<BoardCheck>("check");
    const QString notice = BoardChangedNotice();
    auto rows = [](const char* action, const QStringList& lines, const BoardCheck& check) {
        for (const sim::ReplyForms& f : EchoForms())
            QTest::addRow("%s, %s", action, qPrintable(FormsName(f, false))) << f << QString::fromLatin1(action) << lines << check;
    };
    const BoardCheck factory = [](const sim::BoardState& s) { QCOMPARE(s.Stored.Ssid, QByteArray("KB05-Office")); };
    rows("MnInit", {"EEPROM_INIT_CMD: ", "02 00 45 01 06 03 51 0D ", "OK", notice}, factory);
    rows("ESP32_InitEEPROM", {"EEPROM_INIT_CMD: ", "02 00 45 01 06 03 51 0D ", "OK", notice}, factory);
    rows("ESP32_Restart", {"RESTART_CMD: ", "02 00 45 01 0A 03 55 0D ", "OK", notice},
         [](const sim::BoardState& s) { QCOMPARE(s.Stored.ModeWord, uint16_t(0x0003)); });
    rows("ESP32_TESTMode", {"02 00 45 02 0B F0 03 47 0D ", "OK", notice},
         [](const sim::BoardState& s) { QCOMPARE(s.SystemMode, uint8_t(0xF0)); });
    rows("MnESP32LEDTest", {"02 00 45 04 04 55 0F 00 03 B6 0D ", "OK"},
         [](const sim::BoardState& s) { QCOMPARE(s.LedState, uint8_t(0x00)); });
    rows("MnRTC1",
         {"02 00 45 01 81 03 CC 0D ", "2020年1月1日(Wed)  0時0分0秒", "OK", "02 00 45 08 80 09 05 0E 03 05 15 01 03 0C 0D ", "OK"},
         [](const sim::BoardState& s) { QCOMPARE(s.RtcBase, QDateTime(QDate(2021, 5, 3), QTime(14, 5, 9))); });
    rows("MnLCDInit", {"02 00 45 01 83 03 CE 0D ", "OK"}, [](const sim::BoardState& s) { QCOMPARE(s.LcdText, QByteArray()); });
    rows("LCDPrint1", {"02 00 45 06 84 48 45 4C 4C 4F 03 48 0D ", "OK"},
         [](const sim::BoardState& s) { QCOMPARE(s.LcdText, QByteArray("OLDHELLO")); });
    rows("MnTouchCalibrate1", {"02 00 45 01 85 03 D0 0D ", "OK"},
         [](const sim::BoardState& s) { QVERIFY(s.TouchCalibrated); });
}

void TestReplyForms::maintenanceWrites()
{
    QFETCH(sim::ReplyForms, forms);
    QFETCH(QString, action);
    QFETCH(QStringList, lines);
    QFETCH(BoardCheck, check);
    MemoryBoard board;
    board.SetReplyForms(forms);
    PrepareForMaintenance(board);
    auto w = ServiceWindowOn(board, IniPath());
    WindowTestAccess::Session(*w).Options().Times.Clock = [] { return PcNow; };
    WindowTestAccess::RunLedDialog(*w) = [](LedTestDialog&) { return int(QDialog::Accepted); };
    m_prompt.inputAnswers = QStringList{QStringLiteral("HELLO")};
    w->SwitchDebugOn();
    Child<QAction>(w.get(), action)->trigger();
    // The link's trace of the received bytes runs alongside; the item's lines are the rest.
    QStringList own;
    for (const QString& l : MemoLines(*w))
        if (!l.startsWith(QLatin1String("RX:")))
            own << l;
    QCOMPARE(own, lines);
    QVERIFY(m_prompt.boxes.isEmpty());
    check(board.state());
}

QTEST_MAIN(TestReplyForms)
#include "tst_replyforms.moc"
