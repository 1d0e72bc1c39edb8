// The main window against the simulated board (the first show on a pseudo-terminal,
// the rest on the board's model in memory): the first show
// reads the board's identity and configuration into the controls, the read stops
// at the first record the board refuses or leaves unanswered (nothing more is asked
// and the controls keep their values), every query item of the "ESP32" menu logs its answer,
// and the station password stays out of the memo and stdout even with every trace on.
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "board/ansitext.h"
#include "dialogs/portdialog.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"
#include "sim/simboard.h"
#include "support/memoryboard.h"
#include "widgets/numberedit.h"
#include "support/testsupport.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>

namespace {
QString Text(QObject* w, const char* name) { return Child<QLabel>(w, QString::fromLatin1(name))->text(); }
int Value(QObject* w, const char* name) { return Child<NumberEdit>(w, QString::fromLatin1(name))->value(); }
int Index(QObject* w, const char* name) { return Child<RadioGroup>(w, QString::fromLatin1(name))->itemIndex(); }

QStringList MemoLines(MainWindow& w)
{
    const QString text = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Values of the controls the start-up read may fill, to see what it left alone.
QStringList ParameterControls(MainWindow& w)
{
    QStringList v;
    for (const char* n : {"RGComSpeed", "RGParity", "RGFirstSpeed", "TBTCPIP", "RGDHCP", "TBTCPIP2", "RGDHCP2"})
        v << QString::number(Index(&w, n));
    for (const char* n : {"CBSSID", "EdPass"})
        v << Child<QLineEdit>(&w, QString::fromLatin1(n))->text();
    for (const char* n : {"EdMask1", "EdTCPPort", "EdTCIP1", "EdTCIP4", "EdTCPServPort", "EdSTCPIP1", "EdGTCIP1",
                          "EdDNSTCIP1", "EdAPPort", "EDAPIP_0", "EDAPIP_3", "EdAddr0", "EdAddr5"})
        v << QString::number(Value(&w, n));
    for (const char* n : {"LBIPAddr", "LBPort", "Label14"})
        v << Text(&w, n);
    v << QString::number(Child<QCheckBox>(&w, QStringLiteral("CBAPMode"))->isChecked());
    return v;
}

const QByteArray StationPassword = "Pw-7xQ!secret";

// A WiFi board with settings that differ from every control's design-time value.
template <class Board>
void ConfigureBoard(Board& board)
{
    sim::BoardState& s = board.state();
    s.Stored.ModeWord = 0x0103;  // WiFi, bit 8 carried
    s.Stored.Uart[0] = 0x25;     // speed code 5, parity code 2
    s.Stored.Uart[1] = 0x03;
    s.Stored.Ssid = *EncodeAnsiText(QStringLiteral("ラボNet"));
    s.Stored.Password = StationPassword;
    s.Stored.TcpIp.ModeFlags = 0x41;  // LAN server, access-point mode
    s.Stored.TcpIp.SubnetMask = sim::Ipv4(255, 255, 0, 0);
    s.Stored.TcpIp.BoardPort = 3336;
    s.Stored.TcpIp.BoardIP = sim::Ipv4(192, 168, 10, 5);
    s.Stored.TcpIp.ServerPort = 10778;
    s.Stored.TcpIp.ServerIP = sim::Ipv4(10, 0, 0, 20);
    s.Stored.TcpIp.Gateway = sim::Ipv4(192, 168, 10, 1);
    s.Stored.TcpIp.DNSServer = sim::Ipv4(8, 8, 4, 4);
    s.Stored.BtTargetMac = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    s.Ap.Address = sim::Ipv4(192, 168, 4, 1);
    s.Ap.Port = 8080;
    s.Ap.Name = "KB05-AP";
}

}  // namespace

class TestStartupWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstShowFillsEveryControl();
    void failedUartReadStopsTheChain_data();
    void failedUartReadStopsTheChain();
    void silentModeWordLeavesUsb();
    void passwordNeverLoggedWithEveryTraceOn();
    void menuItemsLogTheirAnswers_data();
    void menuItemsLogTheirAnswers();
    void ssidListMenuIsDebugOnly();
    void readRecordsTheGroupsItGotInFull_data();
    void readRecordsTheGroupsItGotInFull();
    void readTellsWhichBoardAnswers_data();
    void readTellsWhichBoardAnswers();

private:
    StartOptions Options() const
    {
        StartOptions o;
        o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
        return o;
    }
    // A window with a link to the simulated board already made (no first show).
    std::unique_ptr<MainWindow> AttachedWindow(MemoryBoard& board)
    {
        auto w = std::make_unique<MainWindow>(Options());
        WindowTestAccess::AttachLink(*w, board.OpenLink(w->Memo()));
        WindowTestAccess::Session(*w).Options().Times.AnswerMs = QuickAnswerMs;
        WindowTestAccess::TickTimer(*w)->start();
        return w;
    }

    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
};

void TestStartupWindow::init()
{
    // Short probe, no pause after it: the test waits for the board, not for a clock.
    QFile ini(m_dir.filePath(QStringLiteral("q.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QByteArray("[Option]\n") + LoopbackTcpKeys + "CHK_IFB_TIME=1500\nWaitResetTime1=0\n");
}

void TestStartupWindow::firstShowFillsEveryControl()
{
    sim::SimBoard board;
    QUENBO_REQUIRE_PTY();
    QVERIFY(board.startPty());
    ConfigureBoard(board);
    StartOptions o = Options();
    o.PortName = board.ptySlavePath();
    MainWindow w(o);
    WindowTestAccess::RunPortDialog(w) = [](PortDialog&) { return int(QDialog::Accepted); };
    w.setAttribute(Qt::WA_DontShowOnScreen);
    QSignalSpy finished(&w, &MainWindow::startupFinished);
    w.show();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().toBool(), true);

    QCOMPARE(Text(&w, "ST_ROM"), QStringLiteral("Version: 1.0.3"));
    QCOMPARE(Text(&w, "ST_Model"), QStringLiteral("Model  : ZN-KB05"));
    QCOMPARE(Text(&w, "ST_Text1"), QStringLiteral("STA : 24-0A-C4-12-34-56"));
    QCOMPARE(Text(&w, "ST_ID"), QStringLiteral("ID  : 5634"));
    QCOMPARE(Text(&w, "ST_AP_MAC"), QStringLiteral("AP  : 24-0A-C4-12-34-57"));
    QCOMPARE(Text(&w, "ST_Text2"), QStringLiteral("BT  : 24-0A-C4-12-34-58"));
    QCOMPARE(Text(&w, "ST_Text3"), QStringLiteral("LAN : 24-0A-C4-12-34-59"));

    // The connection probe writes the word 0, but a board applies a written word only
    // when it restarts: the board still reports WiFi.
    QCOMPARE(WindowTestAccess::Board(w).ModeWord, ModeWordBits(0x0103));
    QCOMPARE(Child<QComboBox>(&w, QStringLiteral("CBIBSel"))->currentIndex(), 2);
    QCOMPARE(Index(&w, "RGComSpeed"), 5);
    QCOMPARE(Index(&w, "RGParity"), 2);
    QCOMPARE(Index(&w, "RGFirstSpeed"), 3);
    QVERIFY(!Child<RadioGroup>(&w, QStringLiteral("RGFirstSpeed"))->isEnabled());  // not "Auto"

    QCOMPARE(Child<QLineEdit>(&w, QStringLiteral("CBSSID"))->text(), QStringLiteral("ラボNet"));
    QLineEdit* pass = Child<QLineEdit>(&w, QStringLiteral("EdPass"));
    QCOMPARE(pass->text(), QString::fromLatin1(StationPassword));
    QCOMPARE(pass->echoMode(), QLineEdit::Password);

    QCOMPARE(Index(&w, "TBTCPIP"), 1);  // "サーバー"
    QCOMPARE(Index(&w, "RGDHCP"), 0);
    QCOMPARE(Index(&w, "TBTCPIP2"), 0);  // "クライアント"
    QCOMPARE(Index(&w, "RGDHCP2"), 0);
    QVERIFY(Child<QCheckBox>(&w, QStringLiteral("CBAPMode"))->isChecked());
    QVERIFY(!Child<QCheckBox>(&w, QStringLiteral("CBBTMasterMode"))->isChecked());
    const QList<QPair<const char*, QList<int>>> rows{
        {"EdMask", {255, 255, 0, 0}},   {"EdTCIP", {192, 168, 10, 5}}, {"EdSTCPIP", {10, 0, 0, 20}},
        {"EdGTCIP", {192, 168, 10, 1}}, {"EdDNSTCIP", {8, 8, 4, 4}},
    };
    for (const auto& row : rows)
        for (int k = 0; k < 4; ++k)
            QCOMPARE(Value(&w, qPrintable(QStringLiteral("%1%2").arg(row.first).arg(k + 1))), row.second[k]);
    QCOMPARE(Value(&w, "EdTCPPort"), 3336);
    QCOMPARE(Value(&w, "EdTCPServPort"), 10778);

    QCOMPARE(Text(&w, "LBIPAddr"), QStringLiteral("IPアドレス： 192:168:4:1"));
    QCOMPARE(Text(&w, "LBPort"), QStringLiteral("ポート番号： 8080"));
    QCOMPARE(Value(&w, "EdAPPort"), 8080);
    QCOMPARE((QList<int>{Value(&w, "EDAPIP_3"), Value(&w, "EDAPIP_2"), Value(&w, "EDAPIP_1"), Value(&w, "EDAPIP_0")}),
             (QList<int>{192, 168, 4, 1}));
    QCOMPARE(Text(&w, "Label14"), QStringLiteral("AP  : KB05-AP"));
    for (int k = 0; k < 6; ++k)
        QCOMPARE(Value(&w, qPrintable(QStringLiteral("EdAddr%1").arg(k))), 0x11 * (k + 1));
    QVERIFY(!Child<NumberEdit>(&w, QStringLiteral("EdAddr0"))->isEnabled());  // master mode off

    QCOMPARE(WindowTestAccess::SettingsLoaded(w), 1);
    QCOMPARE(Child<QTabWidget>(&w, QStringLiteral("PageControl1"))->currentWidget()->objectName(),
             QStringLiteral("WiFiTabSheet"));
    QCOMPARE(Child<QTabWidget>(&w, QStringLiteral("PageControl3"))->currentWidget()->objectName(),
             QStringLiteral("AP_Sheet"));  // access-point mode flag

    // Debug display off: the log holds exactly the lines written unconditionally.
    const QStringList expected{
        "Find KX7 R/W",          "Version: 1.0.3",         "Model  : ZN-KB05",       "STA : 24-0A-C4-12-34-56",
        "AP  : 24-0A-C4-12-34-57", "BT  : 24-0A-C4-12-34-58", "LAN : 24-0A-C4-12-34-59",
    };
    QCOMPARE(MemoLines(w), expected);
    w.close();
}

void TestStartupWindow::failedUartReadStopsTheChain_data()
{
    QTest::addColumn<bool>("nack");
    QTest::newRow("NACK") << true;
    QTest::newRow("no answer") << false;
}

void TestStartupWindow::failedUartReadStopsTheChain()
{
    QFETCH(bool, nack);
    MemoryBoard board;
    ConfigureBoard(board);
    board.state().Stored.ModeWord = 0x0004;  // LAN
    if (nack)
        board.faults().forSub(0x03, 0x01).nack(0x44);
    else
        board.faults().forSub(0x03, 0x01).drop();
    auto w = AttachedWindow(board);
    const QStringList before = ParameterControls(*w);
    w->StartupRead();

    QCOMPARE(Text(w.get(), "ST_ROM"), QStringLiteral("Version: 1.0.3"));
    QCOMPARE(Text(w.get(), "ST_ID"), QStringLiteral("ID  : 5634"));
    QCOMPARE(Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"))->currentIndex(), 3);
    QCOMPARE(Child<QTabWidget>(w.get(), QStringLiteral("PageControl1"))->currentWidget()->objectName(),
             QStringLiteral("TCP_IPTabheet"));
    QCOMPARE(ParameterControls(*w), before);
    const QByteArray last = board.receivedRequests().last();
    QCOMPARE(last.mid(2, 4), QByteArray::fromHex("45020301"));  // nothing asked after the UART read
}

void TestStartupWindow::silentModeWordLeavesUsb()
{
    MemoryBoard board;
    ConfigureBoard(board);
    board.faults().forSub(0x00).drop();
    auto w = AttachedWindow(board);
    auto* selector = Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"));
    QCOMPARE(selector->currentText(), QStringLiteral("USB"));
    const QStringList before = ParameterControls(*w);
    w->StartupRead();

    QCOMPARE(Text(w.get(), "ST_Model"), QStringLiteral("Model  : ZN-KB05"));
    QCOMPARE(selector->currentText(), QStringLiteral("USB"));
    QCOMPARE(WindowTestAccess::Board(*w).ModeWord, ModeWordBits(0));
    QCOMPARE(ParameterControls(*w), before);
    const QByteArray last = board.receivedRequests().last();
    QCOMPARE(last.mid(2, 3), QByteArray::fromHex("450100"));  // the mode-word read was the last request
}

void TestStartupWindow::passwordNeverLoggedWithEveryTraceOn()
{
    MemoryBoard board;
    ConfigureBoard(board);
    auto w = AttachedWindow(board);
    w->SwitchDebugOn();  // debug display, frame and RX traces
    w->Memo()->SetEchoToStdout(true);
    StdoutCapture capture;
    w->StartupRead();
    const QByteArray out = capture.Finish();
    w->Memo()->SetEchoToStdout(false);

    QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("EdPass"))->text(), QString::fromLatin1(StationPassword));
    // A WiFi board with the access-point flag: the WiFi page on its access-point sheet
    // (the second run of the change handler saw the flags).
    QCOMPARE(Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"))->currentIndex(), 2);
    QCOMPARE(Child<QTabWidget>(w.get(), QStringLiteral("PageControl1"))->currentWidget()->objectName(),
             QStringLiteral("WiFiTabSheet"));
    QCOMPARE(Child<QTabWidget>(w.get(), QStringLiteral("PageControl3"))->currentWidget()->objectName(),
             QStringLiteral("AP_Sheet"));
    const QString memo = MemoLines(*w).join(QLatin1Char('\n'));
    QVERIFY(memo.contains(QStringLiteral("RX:")));  // the traces were on
    QVERIFY(memo.contains(QStringLiteral("ラボNet")));  // the SSID is a debug line
    const QString hex = QString::fromLatin1(StationPassword.left(5).toHex(' ').toUpper());
    for (const QString& needle : {QString::fromLatin1(StationPassword), hex}) {
        QVERIFY2(!memo.contains(needle), qPrintable(needle));
        QVERIFY2(!QString::fromUtf8(out).contains(needle), qPrintable(needle));
    }
    QVERIFY(out.contains("Version: 1.0.3"));  // stdout did get the log
}

void TestStartupWindow::menuItemsLogTheirAnswers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("lastLine");
    auto row = [](const char* a, const QString& line) { QTest::newRow(a) << QString::fromLatin1(a) << line; };
    row("RD_VERSION2", "OK: 1.0.3");
    row("RD_MODELNAME2", "OK: ZN-KB05");
    row("MnGetRomVer", "OK: V1.02");
    row("MnGetModelName", "OK: KX7-R100");
    row("MACAddress1", "MAC Address: 24-0A-C4-12-34-56");
    row("ESPMACWIFISTA1", "ESP_MAC_WIFI_STA : 24-0A-C4-12-34-56");
    row("ESPMACWIFISOFTAP1", "ESP_MAC_WIFI_SOFTAP : 24-0A-C4-12-34-57");
    row("ESPMACBT1", "ESP_MAC_BT : 24-0A-C4-12-34-58");
    row("ESPMACETH1", "ESP_MAC_ETH : 24-0A-C4-12-34-59");
    row("ESP32ChipRevision1", "ESP32_ChipRevision : 1");
    row("ESP32CPUFrequency1", "ESP32_CPUFrequency : 240MHz");
    row("ESP32FlashChipSize1", "ESP32_FlashChipSize : 4194304byte");
    row("ESP32FlashFrequency1", "ESP32_FlashFrequency : 40MHz");
    row("ChipID1", "Chip ID: C3A5");
    row("WiFiApName1", "AP  : KB05-AP");
    row("APRITITLE1", "Name: KB05 Config");
    row("IPAddress1", QStringLiteral("アドレス: 192:168:10:5"));
    row("WiFiAPPassword1", "AP Password: kb05ap-pass");
    row("MnModeInfo", "WiFi STA connected");
}

void TestStartupWindow::menuItemsLogTheirAnswers()
{
    QFETCH(QString, action);
    QFETCH(QString, lastLine);
    MemoryBoard board;
    ConfigureBoard(board);
    board.state().Stored.ModeWord = 0x0003;  // the mode report exists only for WiFi
    board.state().ApplyStoredNetwork();
    auto w = AttachedWindow(board);
    w->ShowServiceMenu();
    Child<QAction>(w.get(), action)->trigger();
    const QStringList lines = MemoLines(*w);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), lastLine);
    QVERIFY(!lines.contains(QStringLiteral("NG")));
    if (action == QLatin1String("WiFiApName1"))
        QCOMPARE(WindowTestAccess::Board(*w).Ap.APPort, uint16_t(8080));  // into the window's record
    if (action == QLatin1String("MnModeInfo"))
        QCOMPARE(lines.size(), 15);
}

void TestStartupWindow::ssidListMenuIsDebugOnly()
{
    MemoryBoard board;
    auto w = AttachedWindow(board);
    QAction* item = Child<QAction>(w.get(), QStringLiteral("WiFiSSID1"));
    item->trigger();
    QCOMPARE(MemoLines(*w), QStringList());
    QCOMPARE(board.receivedRequests().size(), 1);  // it did ask

    w->SwitchDebugOn();
    item->trigger();
    const QStringList lines = MemoLines(*w);
    QVERIFY(lines.contains(QStringLiteral("SSID List: KB05-Office,Guest-AP,Lab-2G")));
    QCOMPARE(lines.last(), QStringLiteral("OK"));
}

void TestStartupWindow::readRecordsTheGroupsItGotInFull_data()
{
    // The query the board answers otherwise (its sub-command 03 and item), how (NACK, or
    // the DATA of the ACK), and the groups the always-visible line names afterwards.
    QTest::addColumn<int>("item");
    QTest::addColumn<QByteArray>("answer");  // empty: NACK
    QTest::addColumn<QString>("notRead");
    QTest::addColumn<bool>("targetZero");    // the Bluetooth target reads as none
    QTest::newRow("password refused") << 0x03 << QByteArray()
                                      << "SSID/password, TCP/IP, access point, Bluetooth target" << false;
    // One byte short of the block: the read goes on, the record is not taken.
    QTest::newRow("TCP/IP reply of LEN 26") << 0x04 << QByteArray::fromHex("0304") + QByteArray(24, '\x11') << "TCP/IP"
                                            << false;
    // LEN 1, the sub-command alone: the board holds no target. The group is read, the
    // address all zero.
    QTest::newRow("Bluetooth reply of LEN 1") << 0x06 << QByteArray::fromHex("03") << "" << true;
    QTest::newRow("Bluetooth reply of LEN 5") << 0x06 << QByteArray::fromHex("0306001122") << "Bluetooth target" << false;
}

void TestStartupWindow::readRecordsTheGroupsItGotInFull()
{
    // The first read gets everything; "ボードから再読込" then meets the changed answer. A
    // group it did not get in full is named once and no longer counts as read, even
    // though the earlier read had it.
    QFETCH(int, item);
    QFETCH(QByteArray, answer);
    QFETCH(QString, notRead);
    QFETCH(bool, targetZero);
    MemoryBoard board;
    ConfigureBoard(board);
    auto w = AttachedWindow(board);
    w->StartupRead();
    QCOMPARE(WindowTestAccess::Board(*w).Read, AllConfigGroups);
    QCOMPARE(WindowTestAccess::Board(*w).BtMac, (BtTargetMac{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));

    sim::Fault& f = board.faults().forSub(0x03, item);
    if (answer.isEmpty())
        f.nack(0x44);
    else
        f.ack(answer);
    w->Memo()->Clear();
    WindowTestAccess::Session(*w).Options().Times.AnswerMs = QuickAnswerMs;
    WindowTestAccess::ReloadAction(*w)->trigger();
    QCOMPARE(ConfigGroupNames(WindowTestAccess::Board(*w).NotRead()), notRead);
    const QStringList line = notRead.isEmpty() ? QStringList()
                                               : QStringList{"NG: ボードから読み出せなかった設定: "
                                                             + ConfigGroupWindowNames(WindowTestAccess::Board(*w).NotRead())};
    QCOMPARE(MemoLines(*w).filter(QStringLiteral("読み出せなかった")), line);
    QCOMPARE(WindowTestAccess::Board(*w).BtMac == BtTargetMac{}, targetZero);
    QCOMPARE(Value(w.get(), "EdAddr0"), targetZero ? 0 : 0x11);
}

void TestStartupWindow::readTellsWhichBoardAnswers_data()
{
    // What answers the second read: the same or another board (by its station MAC),
    // one that gives no identity at all, each with the whole configuration or with the
    // read stopped at the UART group. Then the one line the memo gets (empty: none),
    // and whether "設定の保存" is offered before the board is read once more.
    QTest::addColumn<bool>("otherBoard");
    QTest::addColumn<bool>("identified");
    QTest::addColumn<bool>("uartRefused");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("saveOffered");
    const QString other = QStringLiteral("前とは別のボードです（MAC 24-0A-C4-12-34-56 → 24-0A-C4-65-43-21）。");
    const QString unidentified = QStringLiteral("ボードのMACアドレスを読み出せないため、前のボード（MAC 24-0A-C4-12-34-56）"
                                                "と同じか分かりません。「ファイル」→「ボードから再読込」で読み直すまで"
                                                "「設定の保存」はできません。");
    QTest::newRow("same board") << false << true << false << QString() << true;
    // Whatever the read did not get still is this board's (the save refuses it alone).
    QTest::newRow("same board, read stopped") << false << true << true << QString() << true;
    QTest::newRow("another board, read whole")
        << true << true << false << other + QStringLiteral("表示はこのボードから読み出した値です。") << true;
    QTest::newRow("another board, read stopped")
        << true << true << true
        << other + QStringLiteral("このボードの設定をすべて読み出すまで「設定の保存」はできません。"
                                  "「ファイル」→「ボードから再読込」で読み直してください。")
        << false;
    QTest::newRow("no identity, read whole") << false << false << false << unidentified << false;
    QTest::newRow("another board without identity") << true << false << false << unidentified << false;
}

void TestStartupWindow::readTellsWhichBoardAnswers()
{
    // Another board behind the same port or address (a board swapped on a TCP server,
    // an adapter moved to the next board): the identity shown is only what this read
    // got, another board is said once, and the save waits until the panels hold only
    // that board's values. A read that gets everything gives the save back.
    QFETCH(bool, otherBoard);
    QFETCH(bool, identified);
    QFETCH(bool, uartRefused);
    QFETCH(QString, line);
    QFETCH(bool, saveOffered);
    MemoryBoard board;
    ConfigureBoard(board);
    auto w = AttachedWindow(board);
    w->StartupRead();
    QCOMPARE(Text(w.get(), "ST_ID"), QStringLiteral("ID  : 5634"));
    auto* save = Child<QAction>(w.get(), QStringLiteral("MnConfSave"));
    QVERIFY(save->isEnabled());

    if (otherBoard)
        board.state().Identity.StationMac = {0x24, 0x0A, 0xC4, 0x65, 0x43, 0x21};
    if (!identified) {
        for (uint8_t sub : {ROM_VERSION_CMD, MODEL_NAME_CMD, MAC_ADDRESS_CMD})
            board.faults().forSub(sub).drop();
    }
    if (uartRefused)
        board.faults().forSub(GET_PARAM_CMD, PARAM_UART).nack(0x44);
    w->Memo()->Clear();
    WindowTestAccess::ReloadAction(*w)->trigger();
    const QStringList said = MemoLines(*w).filter(QRegularExpression(QStringLiteral("ボードです|ボード（MAC")));
    QCOMPARE(said, line.isEmpty() ? QStringList() : QStringList{line});
    const QString id = !identified ? QString() : otherBoard ? QStringLiteral("ID  : 2143") : QStringLiteral("ID  : 5634");
    QCOMPARE(Text(w.get(), "ST_ID"), id);
    QCOMPARE(Text(w.get(), "ST_Text1").isEmpty(), !identified);
    QCOMPARE(Text(w.get(), "ST_ROM").isEmpty(), !identified);
    QCOMPARE(Text(w.get(), "ST_Model").isEmpty(), !identified);
    QCOMPARE(save->isEnabled(), saveOffered);
    QCOMPARE(save->toolTip().endsWith(QStringLiteral("「設定の保存」はできません。")), !saveOffered);
    if (!saveOffered) {
        // Its shortcut path says why and sends nothing.
        const qsizetype sent = board.Requests().size();
        w->Memo()->Clear();
        WindowTestAccess::SaveConfiguration(*w);
        QCOMPARE(board.Requests().size(), sent);
        QCOMPARE(MemoLines(*w).size(), 1);
        QVERIFY2(MemoLines(*w).first().endsWith(QStringLiteral("「設定の保存」はできません。")),
                 qPrintable(MemoLines(*w).first()));
    }

    board.faults() = sim::FaultPlan();
    w->Memo()->Clear();
    WindowTestAccess::ReloadAction(*w)->trigger();
    QVERIFY(save->isEnabled());
    QCOMPARE(save->toolTip(), QStringLiteral("設定値を保存します"));
    // The board the unidentified read met is compared with the one known before it.
    const QStringList later{QStringLiteral("前とは別のボードです（MAC 24-0A-C4-12-34-56 → 24-0A-C4-65-43-21）。"
                                           "表示はこのボードから読み出した値です。")};
    QCOMPARE(MemoLines(*w).filter(QRegularExpression(QStringLiteral("ボードです|ボード（MAC"))),
             otherBoard && !identified ? later : QStringList());
    QCOMPARE(Text(w.get(), "ST_ID"), otherBoard ? QStringLiteral("ID  : 2143") : QStringLiteral("ID  : 5634"));
    QCOMPARE(m_prompt.boxes.size(), 0);
}

QTEST_MAIN(TestStartupWindow)
#include "tst_startupwindow.moc"
