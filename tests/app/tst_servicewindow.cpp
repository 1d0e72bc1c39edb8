// The maintenance and hardware-test items of the "設定" and "ESP32" menus, run from
// the main window against the simulated board's model on an in-memory link (the reset
// pulse on a pseudo-terminal, and over TCP where there is none): the frames each
// item sends and what the board did with them, which lines each item writes with the
// debug display off and on, the clock item's read-then-set, the LCD text input, the
// reset pulse, and "ボードから再読込" refreshing the window.
#include "support/windowtestaccess.h"
#include "dialogs/ledtestdialog.h"
#include "app/mainwindow.h"
#include "board/maintenance.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "sim/simboard.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"
#include "servicewindow.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The half second shows that the clock item drops milliseconds: 14:05:09.500 goes to the board as
// second 09, not rounded up to 10.
const QDateTime PcNow(QDate(2021, 5, 3), QTime(14, 5, 9, 500));  // a Monday

QStringList MemoLines(MainWindow& w)
{
    const QString text = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText();
    // Splitting an empty string yields one empty entry, so without this case an untouched memo
    // would compare as one line instead of none.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Bytes are joined by single blanks with none at the end, while the memo's own frame lines end in
// a blank. The two forms of expected text are therefore not interchangeable.
QStringList Hexes(const QList<QByteArray>& frames)
{
    QStringList out;
    for (const QByteArray& f : frames)
        out << QString::fromLatin1(f.toHex(' ').toUpper());
    return out;
}

// What the LED dialog's user does before pressing OK (or Cancel).
enum LedChoice { LedUnchanged, LedGreenOnly, LedCancel };

// The board's state after an item, as "key=value" for the one key a row checks.
QString Effect(MemoryBoard& board, const QString& key)
{
    // A reference into the live model: Effect() shows the state at the moment of the call, so it
    // has to run after the item's request has been handled.
    const sim::BoardState& s = board.state();
    if (key == QLatin1String("ssid"))
        return QString::fromLatin1(s.Stored.Ssid);
    if (key == QLatin1String("modeword"))
        return QString::number(s.Stored.ModeWord, 16);
    if (key == QLatin1String("sysmode"))
        return QString::number(s.SystemMode, 16);
    // Both bytes are padded to two lower-case hex digits, selection first: selection 5 with state
    // 15 reads "05/0f".
    if (key == QLatin1String("led"))
        return QStringLiteral("%1/%2").arg(s.LedSelect, 2, 16, QLatin1Char('0')).arg(s.LedState, 2, 16, QLatin1Char('0'));
    if (key == QLatin1String("buzzer"))
        return QString::number(s.Rw.BuzzerCount);
    // The weekday is taken from the model separately from the date, because the set frame carries
    // it as a byte of its own; a wrong weekday would not show in the date text.
    if (key == QLatin1String("rtc"))
        return board.model().rtcNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" w")
               + QString::number(board.model().rtcWeekday());
    if (key == QLatin1String("lcd"))
        return QString::fromLatin1(s.LcdText);
    if (key == QLatin1String("touch"))
        return QString::number(s.TouchCalibrated);
    // An unknown key must not come back empty: the LCDInit row expects an empty text, and a
    // mistyped key there would otherwise pass.
    return QStringLiteral("?");
}
}  // namespace

// The settings directory and the prompt live as long as the test object and are shared by all
// tests, so init() puts both back before each one. Boards and windows are local to each test; the
// board is declared before its window and so outlives it.
class TestServiceWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void itemsSendTheirFrames_data();
    void itemsSendTheirFrames();
    void logVisibility_data();
    void logVisibility();
    void ledDialogStartsAllSelectedAllOff();
    void clockReadFailureStillSetsTheClock();
    void clockOutsideTheYearRangeIsNotSet();
    void lcdInputThatSendsNothing_data();
    void lcdInputThatSendsNothing();
    void failedCommandsSayNg_data();
    void failedCommandsSayNg();
    void resetItemsPulseTheSerialLines();
    void resetItemsAreSilentOverTcp();
    void reloadItemRefreshesTheWindow();

private:
    // Used only by the TCP test, which builds its window by hand; the other tests get theirs from
    // Window(), on the same settings file.
    StartOptions Options() const
    {
        StartOptions o;
        o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
        return o;
    }
    // A window with a link to the simulated board, the "ESP32" menu shown, the PC
    // clock fixed and the LED dialog answered by `led`.
    template <class Board>
    std::unique_ptr<MainWindow> Window(Board& board, LedChoice led = LedUnchanged)
    {
        // The function is a template because it serves both the in-memory board and the simulated
        // board on a pseudo-terminal.
        auto w = ServiceWindowOn(board, m_dir.filePath(QStringLiteral("q.ini")));
        // The clock item takes the PC time from this hook, so the set frame and its check byte are
        // the same on every run.
        WindowTestAccess::Session(*w).Options().Times.Clock = [] { return PcNow; };
        // The choice is captured by value: the handler is called when the item is triggered, long
        // after this function and its parameter are gone.
        WindowTestAccess::RunLedDialog(*w) = [led](LedTestDialog& d) {
            if (led == LedCancel)
                return int(QDialog::Rejected);
            if (led == LedGreenOnly) {
                // Boxes 1 and 3 are the red LEDs and are taken out of the selection; groups 0 and
                // 2 are the green ones, and index 1 is "点灯". Selection and state both become
                // binary 0101, the "05 05" in the frame.
                Child<QCheckBox>(&d, QStringLiteral("CBBit1"))->setChecked(false);
                Child<QCheckBox>(&d, QStringLiteral("CBBit3"))->setChecked(false);
                Child<RadioGroup>(&d, QStringLiteral("RGBit0"))->setItemIndex(1);
                Child<RadioGroup>(&d, QStringLiteral("RGBit2"))->setItemIndex(1);
            }
            return int(QDialog::Accepted);
        };
        return w;
    }

    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
};

// Qt Test calls this before every test function and again before every data row, so a row never
// sees boxes or unused answers left by the row before.
void TestServiceWindow::init()
{
    QVERIFY(WriteQuickSettings(m_dir.filePath(QStringLiteral("q.ini"))));
    m_prompt.boxes.clear();
    m_prompt.inputAnswers.clear();
    m_prompt.inputPrompts.clear();
}

// In these frames the byte before the closing 0D is the low byte of the sum of all bytes before
// it, and the fourth byte counts the data up to the 03. For "02 00 45 01 06 03" the sum is 51; for
// the TEST mode frame it is 147 hex, of which 47 is sent. A changed data byte needs a new check
// byte here.
void TestServiceWindow::itemsSendTheirFrames_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("led");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("effect");
    // Only the LED and LCD rows need the last two parameters; the others take an unchanged dialog
    // and no input text.
    auto row = [](const char* name, const char* action, QStringList frames, const char* key, const QString& effect,
                  int led = LedUnchanged, const QString& input = {}) {
        QTest::newRow(name) << QString::fromLatin1(action) << led << input << frames << QString::fromLatin1(key)
                            << effect;
    };
    // The "設定" and "ESP32" menus each have an item for this command. Both rows expect the same
    // frame and effect; what differs is the lines they write, which logVisibility() checks.
    row("設定の初期化", "MnInit", {"02 00 45 01 06 03 51 0D"}, "ssid", "KB05-Office");
    row("EEPROM の初期化", "ESP32_InitEEPROM", {"02 00 45 01 06 03 51 0D"}, "ssid", "KB05-Office");
    row("リセット (設定)", "MnResetCmd", {"02 00 45 01 0A 03 55 0D"}, "modeword", "3");
    row("リスタート", "ESP32_Restart", {"02 00 45 01 0A 03 55 0D"}, "modeword", "3");
    row("I/Fモード", "MnESP32_IFMode", {"02 00 45 02 0B 00 03 57 0D"}, "sysmode", "0");
    row("マイコン書換モード", "MnESP32_ProgMode", {"02 00 45 02 0B 01 03 58 0D"}, "sysmode", "1");
    row("OTA（WiFi)モード", "MnESP32_OTAWiFi", {"02 00 45 02 0B 02 03 59 0D"}, "sysmode", "2");
    row("OTA（WebServer)モード", "MnESP32_OTAWebServer", {"02 00 45 02 0B 03 03 5A 0D"}, "sysmode", "3");
    row("FTPモード", "MnFTPMode", {"02 00 45 02 0B 04 03 5B 0D"}, "sysmode", "4");
    row("TESTモード", "ESP32_TESTMode", {"02 00 45 02 0B F0 03 47 0D"}, "sysmode", "f0");
    row("TESTモード（LCDテスト）", "MnTESTLCD1", {"02 00 45 02 0B F1 03 48 0D"}, "sysmode", "f1");
    // The dialog starts with all four LEDs selected and off, so pressing OK at once sends
    // selection 0F and state 00 and turns off the two that were on (0a).
    row("LEDテスト unchanged", "MnESP32LEDTest", {"02 00 45 04 04 55 0F 00 03 B6 0D"}, "led", "0f/00");
    // Only the green LEDs change; the red ones keep the state they had (on).
    row("LEDテスト greens on", "MnESP32LEDTest", {"02 00 45 04 04 55 05 05 03 B1 0D"}, "led", "05/0f",
        LedGreenOnly);
    // The empty list means no request at all, and 00/0a is the state the prepared board starts
    // with. The greens row follows from it: 0a with bits 0 and 2 set gives 0f.
    row("LEDテスト cancelled", "MnESP32LEDTest", {}, "led", "00/0a", LedCancel);
    // The switch test shares item byte 55 with the LED test but has its own sub-command 03; the
    // unchanged LED state shows the board did not take it for an LED command.
    row("SWテスト", "MnESP32SW1", {"02 00 45 02 03 55 03 A4 0D"}, "led", "00/0a");
    // The one row with command byte 42 instead of 45.
    row("BUZテスト", "MnBUZTest", {"02 00 42 02 01 00 03 4A 0D"}, "buzzer", "1");
    // The read (81) goes first, then the set (80) with second 09, minute 05, hour 0E = 14, day 03,
    // month 05, year 15 hex = 21 after 2000, and weekday 01 for Monday.
    row("RTC..", "MnRTC1", {"02 00 45 01 81 03 CC 0D", "02 00 45 08 80 09 05 0E 03 05 15 01 03 0C 0D"}, "rtc",
        "2021-05-03 14:05:09 w1");
    row("LCDInit", "MnLCDInit", {"02 00 45 01 83 03 CE 0D"}, "lcd", "");
    // The length 06 is the sub-command plus the five letters. The prepared display already holds
    // "OLD", so the result shows that printing appends; only LCDInit empties it.
    row("LCD Print", "LCDPrint1", {"02 00 45 06 84 48 45 4C 4C 4F 03 48 0D"}, "lcd", "OLDHELLO", LedUnchanged,
        "HELLO");
    row("Touch Calibrate", "MnTouchCalibrate1", {"02 00 45 01 85 03 D0 0D"}, "touch", "1");
}

void TestServiceWindow::itemsSendTheirFrames()
{
    QFETCH(QString, action);
    QFETCH(int, led);
    QFETCH(QString, input);
    QFETCH(QStringList, frames);
    QFETCH(QString, key);
    QFETCH(QString, effect);
    MemoryBoard board;
    // Gives the board the starting state that the effects are measured against, such as the LED
    // state 0a and the LCD text "OLD". It has to come before the item is triggered.
    PrepareForMaintenance(board);
    auto w = Window(board, LedChoice(led));
    // Only rows with a text queue an answer; an item that asks for input without one gets a
    // cancelled box.
    if (!input.isEmpty())
        m_prompt.inputAnswers << input;
    Child<QAction>(w.get(), action)->trigger();
    if (action == QLatin1String("MnBUZTest"))
        QVERIFY(board.waitForRequests(1, 2000));  // nothing waits for the buzzer's answer
    QCOMPARE(Hexes(board.receivedRequests()), frames);
    QCOMPARE(Effect(board, key), effect);
    // None of these items may open a message box when it succeeds.
    QVERIFY(m_prompt.boxes.isEmpty());
}

// Twin items differ only in their closing lines. With the debug display off, the "ESP32" items
// write "OK" where the "設定" ones stay silent. The notice appears in both states, and only for
// items that restart, reinitialise or switch the mode of the board, not for the LED, switch,
// buzzer, clock or LCD items.
void TestServiceWindow::logVisibility_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("debugOff");
    QTest::addColumn<QStringList>("debugOn");  // the lines the item writes itself
    const QString notice = BoardChangedNotice();
    auto row = [](const char* action, const QStringList& off, const QStringList& on) {
        QTest::newRow(action) << QString::fromLatin1(action) << off << on;
    };
    row("MnInit", {notice}, {"EEPROM_INIT_CMD: ", "02 00 45 01 06 03 51 0D ", "OK", notice});
    row("ESP32_InitEEPROM", {"OK", notice}, {"EEPROM_INIT_CMD: ", "02 00 45 01 06 03 51 0D ", "OK", notice});
    row("MnResetCmd", {notice}, {"RESTART_CMD: ", "02 00 45 01 0A 03 55 0D ", notice});
    row("ESP32_Restart", {"OK", notice}, {"RESTART_CMD: ", "02 00 45 01 0A 03 55 0D ", "OK", notice});
    row("ESP32_TESTMode", {"OK", notice}, {"02 00 45 02 0B F0 03 47 0D ", "OK", notice});
    row("MnESP32LEDTest", {"OK"}, {"02 00 45 04 04 55 0F 00 03 B6 0D ", "OK"});
    row("MnESP32SW1", {"OK"}, {"02 00 45 02 03 55 03 A4 0D ", "OK"});
    row("MnBUZTest", {}, {"Buzzer Command: ", "02 00 42 02 01 00 03 4A 0D "});
    // The date line shows the board's clock as it was before the set, so it depends on a board
    // whose clock has not been set yet.
    row("MnRTC1", {},
        {"02 00 45 01 81 03 CC 0D ", "2020年1月1日(Wed)  0時0分0秒", "OK",
         "02 00 45 08 80 09 05 0E 03 05 15 01 03 0C 0D ", "OK"});
    row("MnLCDInit", {}, {"02 00 45 01 83 03 CE 0D ", "OK"});
    row("LCDPrint1", {}, {"02 00 45 06 84 48 45 4C 4C 4F 03 48 0D ", "OK"});
    row("MnTouchCalibrate1", {}, {"02 00 45 01 85 03 D0 0D ", "OK"});
}

void TestServiceWindow::logVisibility()
{
    QFETCH(QString, action);
    QFETCH(QStringList, debugOff);
    QFETCH(QStringList, debugOn);
    // Each pass gets its own board and window. With a shared board the clock row would fail in the
    // second pass: the first has already set the clock to 2021, and the date line expected is that
    // of 2020.
    for (const bool debug : {false, true}) {
        MemoryBoard board;
        PrepareForMaintenance(board);
        auto w = Window(board);
        if (debug)
            w->SwitchDebugOn();
        // Every row gets the answer though only the LCD item asks for one. Assigning instead of
        // appending keeps the queue at one entry when the pass before did not use its own.
        m_prompt.inputAnswers = QStringList{QStringLiteral("HELLO")};
        Child<QAction>(w.get(), action)->trigger();
        if (action == QLatin1String("MnBUZTest"))
            QVERIFY(board.waitForRequests(1, 2000));
        QStringList lines = MemoLines(*w);
        // Only the debug pass is filtered. With the debug display off, a stray "RX:" line stays in
        // the list and fails the comparison.
        if (debug) {
            // The link's trace of the received bytes runs alongside; the item's
            // lines are the rest, in order.
            QStringList own;
            for (const QString& l : lines)
                if (!l.startsWith(QLatin1String("RX:")))
                    own << l;
            lines = own;
        }
        QCOMPARE(lines, debug ? debugOn : debugOff);
    }
}

void TestServiceWindow::ledDialogStartsAllSelectedAllOff()
{
    MemoryBoard board;
    auto w = Window(board);
    QStringList seen;
    // Replaces the handler that Window() installed, so the dialog can be inspected as the item set
    // it up, before any user input.
    WindowTestAccess::RunLedDialog(*w) = [&](LedTestDialog& d) {
        seen << d.windowTitle() << d.objectName();
        for (int n = 0; n < 4; ++n) {
            auto* box = Child<QCheckBox>(&d, QStringLiteral("CBBit%1").arg(n));
            auto* group = Child<RadioGroup>(&d, QStringLiteral("RGBit%1").arg(n));
            // One entry per LED: label, checked flag, the choices and the current choice. "LED1(緑）
            // 1 消灯/点灯 消灯" is a selected LED whose group stands on off.
            seen << QStringLiteral("%1 %2 %3").arg(box->text()).arg(box->isChecked()).arg(group->items().join('/'))
                        + QStringLiteral(" ") + group->items().value(group->itemIndex());
        }
        return int(QDialog::Rejected);
    };
    Child<QAction>(w.get(), QStringLiteral("MnESP32LEDTest"))->trigger();
    QCOMPARE(seen, (QStringList{"ZN-KB05 LED制御", "ESP32_LEDCont1", "LED1(緑） 1 消灯/点灯 消灯", "LED1(赤） 1 消灯/点灯 消灯",
                                "LED2(緑） 1 消灯/点灯 消灯", "LED2(赤） 1 消灯/点灯 消灯"}));
    QVERIFY(board.receivedRequests().isEmpty());  // cancelled: nothing sent
    QVERIFY(MemoLines(*w).isEmpty());
}

void TestServiceWindow::clockReadFailureStillSetsTheClock()
{
    MemoryBoard board;
    PrepareForMaintenance(board);
    // Only the read is refused. The set uses sub-command 80 and still gets through, which is what
    // the two requests and the changed clock below show.
    board.faults().forSub(0x81).nack(0x44);
    auto w = Window(board);
    w->SwitchDebugOn();
    // Leaves the trace of sent frames as it is and turns the other one off. The checks below count
    // lines from the end, and an "RX:" line after the set frame would shift them.
    WindowTestAccess::Link(*w)->SetTraces(WindowTestAccess::Link(*w)->TxTrace(), 0);
    Child<QAction>(w.get(), QStringLiteral("MnRTC1"))->trigger();
    QCOMPARE(Hexes(board.receivedRequests()).size(), 2);
    QCOMPARE(Effect(board, QStringLiteral("rtc")), QStringLiteral("2021-05-03 14:05:09 w1"));
    const QStringList lines = MemoLines(*w);
    // Searches for the refused read's "NG" rather than fixing its position; the end of the memo
    // belongs to the set that follows.
    const int ng = int(lines.indexOf(QStringLiteral("NG")));
    QVERIFY2(ng >= 0, qPrintable(lines.join('|')));
    QVERIFY(!lines.join('|').contains(QStringLiteral("年")));  // no date line from a refused read
    QCOMPARE(lines.last(), QStringLiteral("OK"));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("02 00 45 08 80 09 05 0E 03 05 15 01 03 0C 0D "));
}

void TestServiceWindow::clockOutsideTheYearRangeIsNotSet()
{
    MemoryBoard board;
    PrepareForMaintenance(board);
    auto w = Window(board);
    w->SwitchDebugOn();
    WindowTestAccess::Link(*w)->SetTraces(WindowTestAccess::Link(*w)->TxTrace(), 0);
    // Replaces the fixed clock from Window(). The year goes out as one byte counted from 2000, and
    // 2256 - 2000 = 256 is the first value that no longer fits; cut to a byte it would read as
    // 2000.
    WindowTestAccess::Session(*w).Options().Times.Clock = [] { return QDateTime(QDate(2256, 1, 1), QTime(0, 0, 1)); };
    Child<QAction>(w.get(), QStringLiteral("MnRTC1"))->trigger();
    QCOMPARE(Hexes(board.receivedRequests()), QStringList{"02 00 45 01 81 03 CC 0D"});  // the read only
    const QStringList lines = MemoLines(*w);
    // The read succeeds with its date line and "OK"; the "NG" after them belongs to the set, which
    // ends before a frame is sent.
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{"2020年1月1日(Wed)  0時0分0秒", "OK", "NG"}));
    // The clock keeps its starting value, 1 January 2020, a Wednesday (w3).
    QCOMPARE(Effect(board, QStringLiteral("rtc")), QStringLiteral("2020-01-01 00:00:00 w3"));
}

void TestServiceWindow::lcdInputThatSendsNothing_data()
{
    QTest::addColumn<QStringList>("answers");  // empty: the box is cancelled
    QTest::addColumn<int>("boxes");
    // An accepted box without text is dropped silently like a cancelled one; only text that cannot
    // be sent brings up a message box.
    QTest::newRow("empty text") << QStringList{QString()} << 0;
    QTest::newRow("cancelled") << QStringList() << 0;
    QTest::newRow("29 characters") << QStringList{QString(29, QLatin1Char('x'))} << 1;
    // The limit applies to encoded bytes: 15 characters are far fewer than the 29 refused above,
    // but each of these takes two bytes.
    QTest::newRow("15 kanji (30 bytes)") << QStringList{QString(15, QChar(0x6F22))} << 1;
    QTest::newRow("no code-page form") << QStringList{QStringLiteral("temp 20€")} << 1;
}

void TestServiceWindow::lcdInputThatSendsNothing()
{
    QFETCH(QStringList, answers);
    QFETCH(int, boxes);
    MemoryBoard board;
    auto w = Window(board);
    w->SwitchDebugOn();
    m_prompt.inputAnswers = answers;
    Child<QAction>(w.get(), QStringLiteral("LCDPrint1"))->trigger();
    // Shows that the item did ask, exactly once; otherwise the empty request list below would also
    // fit an item that does nothing.
    QCOMPARE(m_prompt.inputPrompts, QStringList{QStringLiteral("ASCII文字を入力してください")});
    QCOMPARE(int(m_prompt.boxes.size()), boxes);
    // Gives a frame sent by mistake time to reach the board before the request list is checked.
    QTest::qWait(100);
    QVERIFY(board.receivedRequests().isEmpty());
    QVERIFY(MemoLines(*w).isEmpty());
}

// A refused command still brings the notice for the items that have one, so the notice says
// nothing about success. The twins differ as in logVisibility(): the "ESP32" item writes "NG", the
// "設定" item does not.
void TestServiceWindow::failedCommandsSayNg_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("lines");  // debug display off
    const QString notice = BoardChangedNotice();
    QTest::newRow("EEPROM の初期化") << "ESP32_InitEEPROM" << 0x06 << -1 << QStringList{"NG", notice};
    QTest::newRow("設定の初期化") << "MnInit" << 0x06 << -1 << QStringList{notice};
    QTest::newRow("リスタート") << "ESP32_Restart" << 0x0A << -1 << QStringList{"NG", notice};
    QTest::newRow("リセット (設定)") << "MnResetCmd" << 0x0A << -1 << QStringList{notice};
    // The mode switch writes nothing of its own on failure.
    QTest::newRow("TESTモード") << "ESP32_TESTMode" << 0x0B << -1 << QStringList{notice};
    // The LED and switch faults are narrowed to item 55. The rows with -1 match on the sub-command
    // alone, even the mode switch, whose frame carries a further byte.
    QTest::newRow("LEDテスト") << "MnESP32LEDTest" << 0x04 << 0x55 << QStringList{"NG"};
    QTest::newRow("SWテスト") << "MnESP32SW1" << 0x03 << 0x55 << QStringList{"NG"};
}

void TestServiceWindow::failedCommandsSayNg()
{
    QFETCH(QString, action);
    QFETCH(int, sub);
    QFETCH(int, item);
    QFETCH(QStringList, lines);
    MemoryBoard board;
    board.faults().forSub(uint8_t(sub), item).nack(0x44);
    auto w = Window(board);
    Child<QAction>(w.get(), action)->trigger();
    QCOMPARE(MemoLines(*w), lines);
}

void TestServiceWindow::resetItemsPulseTheSerialLines()
{
    QUENBO_REQUIRE_PTY();
    sim::SimBoard board;
    QVERIFY(board.startPty());
    auto w = Window(board);
    QStringList calls;
    // The link's own function is kept so that the last part of the test can put it back and meet
    // the real port's refusal.
    const auto portLines = WindowTestAccess::Link(*w)->SetControlLine;
    // Records each call and reports success, so the item runs its whole pulse although a
    // pseudo-terminal has no such lines.
    WindowTestAccess::Link(*w)->SetControlLine = [&](ControlLine line, bool on) {
        calls << QStringLiteral("%1 %2").arg(line == ControlLine::Rts ? "RTS" : "DTR", on ? "on" : "off");
        return true;
    };
    const QStringList pulse{"RTS on", "DTR on", "DTR off", "DTR on"};
    // The pulse's 100 ms run on a timer: the second half comes from the event loop.
    Child<QAction>(w.get(), QStringLiteral("MnIFBReset"))->trigger();
    // Waits for the whole first pulse before the second item is triggered, so the calls of the two
    // cannot mix in the list.
    QTRY_COMPARE(calls, pulse);
    Child<QAction>(w.get(), QStringLiteral("MnESP32Rest"))->trigger();
    QTRY_COMPARE(calls, pulse + pulse);
    QCOMPARE(MemoLines(*w), (QStringList{BoardChangedNotice(), BoardChangedNotice()}));
    QTest::qWait(100);
    QVERIFY(board.receivedRequests().isEmpty());  // a pulse is no frame

    // On the pseudo-terminal's own lines the refusal shows, and no notice.
    w->Memo()->Clear();
    WindowTestAccess::Link(*w)->SetControlLine = portLines;
    Child<QAction>(w.get(), QStringLiteral("MnESP32Rest"))->trigger();
    // Comparing the whole memo also proves that no notice follows a refused pulse; the memo was
    // cleared above to make that possible.
    QTRY_COMPARE(MemoLines(*w), QStringList{QStringLiteral("NG: Reset: the port refused the DTR/RTS control lines")});
}

void TestServiceWindow::resetItemsAreSilentOverTcp()
{
    sim::SimBoard board;
    // Port 0 lets the system choose a free port, which is read back below for the link's
    // configuration. The window is the client here and the board listens.
    QVERIFY(board.listenTcp(0));
    auto w = std::make_unique<MainWindow>(Options());
    LinkConfig c;
    c.TransportKind = TransportTcp;
    c.ServerMode = 0;
    c.RemoteAddress = QStringLiteral("127.0.0.1");
    c.RemotePort = board.tcpPort();
    WindowTestAccess::AttachLink(*w, std::make_unique<BoardLink>(c, w->Memo()));
    QVERIFY(WindowTestAccess::Link(*w)->IsLinkOpen());
    w->ShowServiceMenu();
    // Removes whatever opening the link has written, so the memo check below sees only the two
    // reset items.
    w->Memo()->Clear();
    QStringList calls;
    // Any attempt to move a line would be recorded here, so an empty list means the items stopped
    // before the pulse, not that a port refused it.
    WindowTestAccess::Link(*w)->SetControlLine = [&](ControlLine, bool) {
        calls << QStringLiteral("call");
        return true;
    };
    Child<QAction>(w.get(), QStringLiteral("MnIFBReset"))->trigger();
    Child<QAction>(w.get(), QStringLiteral("MnESP32Rest"))->trigger();
    // Long enough for a pulse's first half, which would come at once, to show up if one had been
    // started.
    QTest::qWait(100);
    QVERIFY(calls.isEmpty());
    QVERIFY(MemoLines(*w).isEmpty());
    QVERIFY(board.receivedRequests().isEmpty());
    QVERIFY(WindowTestAccess::Link(*w)->IsLinkOpen());
}

void TestServiceWindow::reloadItemRefreshesTheWindow()
{
    MemoryBoard board;
    auto w = Window(board);
    // Fills the window with the board's first values; the reload below has to replace them, not
    // fill empty fields.
    w->StartupRead();
    auto* selector = Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"));
    QCOMPARE(selector->currentText(), QStringLiteral("USB"));
    QCOMPARE(Child<QLabel>(w.get(), QStringLiteral("ST_ROM"))->text(), QStringLiteral("Version: 1.0.3"));

    // The board changes behind the window's back (a restart applies a new mode word).
    board.state().Stored.ModeWord = 0x0004;  // LAN
    board.state().Identity.RomVersion = "1.0.4";
    // Drops the requests of the start-up read, so the first one in the list afterwards is the
    // reload's own.
    board.clearReceived();
    QAction* reload = Child<QAction>(w.get(), QStringLiteral("MnReloadBoard"));
    QCOMPARE(reload->text(), QStringLiteral("ボードから再読込"));
    QVERIFY(Child<QMenu>(w.get(), QStringLiteral("File1"))->actions().contains(reload));
    w->Memo()->Clear();
    reload->trigger();
    QCOMPARE(selector->currentText(), QStringLiteral("LAN"));
    QCOMPARE(Child<QLabel>(w.get(), QStringLiteral("ST_ROM"))->text(), QStringLiteral("Version: 1.0.4"));
    QCOMPARE(WindowTestAccess::Board(*w).ModeWord, ModeWordBits(0x0004));
    // No connection probe: the first request is the ROM version, none is a set-mode.
    const QList<QByteArray> sent = board.receivedRequests();
    QVERIFY(!sent.isEmpty());
    // Skips the two leading bytes and compares command 45, length 01 and sub-command 90.
    QCOMPARE(sent.first().mid(2, 3), QByteArray::fromHex("450190"));
    for (const QByteArray& f : sent)
        QVERIFY2(!(f.size() > 4 && uint8_t(f[2]) == 0x45 && uint8_t(f[4]) == 0x01), f.toHex(' ').constData());
    QCOMPARE(MemoLines(*w).first(), QStringLiteral("Version: 1.0.4"));

    // The busy guard covers it: while a command waits, the item is disabled.
    bool disabledWhileWaiting = false;
    board.faults().forSub(0x90).delay(300);
    // The answer is held back for 300 ms, so a check after 100 ms falls inside the wait. It can
    // run only because trigger() keeps processing events until the read is over; the flag is
    // therefore already set when trigger() returns.
    QTimer::singleShot(100, w.get(), [&] { disabledWhileWaiting = !reload->isEnabled(); });
    reload->trigger();
    QVERIFY(disabledWhileWaiting);
    QVERIFY(reload->isEnabled());
}

QTEST_MAIN(TestServiceWindow)
#include "tst_servicewindow.moc"
