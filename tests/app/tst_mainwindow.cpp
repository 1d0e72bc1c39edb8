// The main window without a board: its form (the names other parts and outside
// scripts rely on), the interface panel rules, the log writers, the busy guard and
// closing, including closing while a board exchange waits.
#include "support/windowtestaccess.h"
#include "app/aboutbox.h"
#include "app/mainwindow.h"
#include "app/qtlanguage.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"
#include "widgets/numberedit.h"
#include "support/testsupport.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

namespace {

// Splits the memo's text into lines. An empty text can mean no line or one empty line, and only
// LineCount() tells them apart: 0 gives an empty list, 1 gives a list holding one empty string.
QStringList MemoLines(MainWindow& w)
{
    const QString text = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText();
    return text.isEmpty() && w.Memo()->LineCount() == 0 ? QStringList() : text.split(QLatin1Char('\n'));
}
}  // namespace

// Checks the main window with no board attached. Each test that needs a window builds a fresh one
// from Options(), finds controls by object name and reaches inner state through WindowTestAccess.
// The panel tests set the board's mode flags or the radio groups, choose an interface and call
// InterfaceChosen, then look at pages and enabled fields. The two wait tests attach a BoardLink
// that gets no answer and act from a timer while WaitResponse runs. A test that shows the window
// clears ConnectOnFirstShow before show().
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void formControls_data();
    void formControls();
    void creationState();
    void panelPages_data();
    void panelPages();
    void apModeClickAlignsWithCheckBox();
    void tcpFieldEnabling_data();
    void tcpFieldEnabling();
    void checkBoxAndSpeedEnabling();
    void writeLog_data();
    void writeLog();
    void memoEmptiedAtTwoThousandLines();
    void debugSwitchShowsOnlyLaterLines();
    void memoClearAndOpenShortcut();
    void busyGuardDisablesCommandsDuringWait();
    void closeDuringWaitEndsWaitThenCloses();
    void closeWithoutLinkWritesOptions();
    void logGrowsWithTheWindow();
    void fitsALaptopScreen();
    void addressRowTakesADottedAddress_data();
    void addressRowTakesADottedAddress();
    void fileDialogsSpeakJapaneseWithQtsCatalogue();
    void qtFileDialogsOnlyWhereThePlatformsWouldNotFollow_data();
    void qtFileDialogsOnlyWhereThePlatformsWouldNotFollow();

private:
    // Gives each window the same ini path inside the temporary directory. The file is not created
    // here, so a window normally starts without one.
    StartOptions Options() const
    {
        StartOptions o;
        o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
        return o;
    }
    QTemporaryDir m_dir;
};

// QtTest runs this slot before each test function and each data row. Closing a window writes the
// shared ini file, so without the removal the options of one test would be read by the next. A
// file that does not exist is no error here.
void TestMainWindow::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("q.ini")));
}

// One row per object: the name findChild looks for, a class it must be or derive from, and its
// caption. Renaming an object in the form breaks its row.
void TestMainWindow::formControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");  // text, title or window title; "*" = not checked
    // The name is also the row's tag, so a failure says which control it was. Names and classes
    // are plain ASCII; the captions become QString from the source's UTF-8.
    auto row = [](const char* name, const char* kind, const QString& caption) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << caption;
    };
    row("QuenboAppForm", "QMainWindow", "Quenbo");
    row("ToolBar1", "QToolBar", "*");
    row("StatusBar", "QStatusBar", "*");
    row("Memo1", "QPlainTextEdit", "*");
    row("PopupMenu1", "QMenu", "*");
    row("MnMemoClear", "QAction", "クリア");
    row("MnConfSave", "QAction", "*");
    row("FileNew1", "QAction", "新規作成(&N)");
    row("FileOpen1", "QAction", "開く(&O)");
    row("FileSave1", "QAction", "保存(&S)");
    row("FileSaveAs1", "QAction", "*");
    row("FileExit1", "QAction", "終了(&X)");
    row("HelpAbout1", "QAction", "バージョン情報(&A)...");
    row("File1", "QMenu", "ファイル(&F)");
    row("MnSetting", "QMenu", "設定");
    row("Help1", "QMenu", "ヘルプ(&H)");
    row("MnSetConfig", "QAction", "設定の保存");
    row("MnInit", "QAction", "設定の初期化");
    row("MnResetCmd", "QAction", "リセット");
    row("MnIFBReset", "QAction", "I/Fボードのリセット");
    row("ESP321", "QMenu", "ESP32");
    row("RD_VERSION2", "QAction", "ROMバージョン(E)");
    row("RD_MODELNAME2", "QAction", "モデル名取得(E)");
    row("MnGetRomVer", "QAction", "ＲＯＭバージョンの取得(O)");
    // Captions are compared character for character: the full-width opening and ASCII closing
    // parenthesis here count, as do the trailing blanks of rows such as ESP32_WRMODE.
    row("MnGetModelName", "QAction", "機種名の取得（O)");
    row("ESP32_WRMODE", "QAction", "動作モードの設定 ");
    row("ESP322", "QMenu", "ESP32の情報取得");
    row("MACAddress1", "QAction", "MAC Address");
    row("ESPMACWIFISTA1", "QAction", "ESP_MAC_WIFI_STA");
    row("ESPMACWIFISOFTAP1", "QAction", "ESP_MAC_WIFI_SOFTAP");
    row("ESPMACBT1", "QAction", "ESP_MAC_BT");
    row("ESPMACETH1", "QAction", "ESP_MAC_ETH");
    row("ESP32ChipRevision1", "QAction", "ESP32_ChipRevision");
    row("ESP32CPUFrequency1", "QAction", "ESP32_CPUFrequency");
    row("ESP32FlashChipSize1", "QAction", "ESP32_FlashChipSize");
    row("ESP32FlashFrequency1", "QAction", "ESP32_FlashFrequency");
    row("ChipID1", "QAction", "ChipID");
    row("WiFiApName1", "QAction", "WiFi Ap Info");
    row("APRITITLE1", "QAction", "APRI TITLE");
    row("IPAddress1", "QAction", "IP Address");
    row("WiFiAPPassword1", "QAction", "WiFi AP Password");
    row("WiFiSSID1", "QAction", "WiFi SSID");
    row("ESP32_WRSYSParam", "QMenu", "システムのパラメータ情報の設定 ");
    row("UART1", "QAction", "UART...");
    row("WiFi1", "QAction", "WiFi...");
    row("BlueTooth1", "QAction", "BlueTooth...");
    row("CPIPWiFi1", "QAction", "TCP/IP,  WiFi...");
    row("Progparam1", "QAction", "Prog param...");
    row("MnUartThrough", "QMenu", "コマンドスルーモード");
    row("MnUartThroughON", "QAction", "ON");
    row("MnUartThroughOFF", "QAction", "OFF");
    row("MnModeInfo", "QAction", "各モード情報の取得");
    row("ESP32_InitEEPROM", "QAction", "EEPROM の初期化 ");
    row("ESP32_Restart", "QAction", "リスタート ");
    row("N9", "QMenu", "システムモード");
    row("MnESP32_IFMode", "QAction", "I/Fモード");
    row("MnESP32_ProgMode", "QAction", "マイコン書換モード");
    row("MnESP32_OTAWiFi", "QAction", "OTA（WiFi)モード");
    row("MnESP32_OTAWebServer", "QAction", "OTA（WebServer)モード");
    row("MnFTPMode", "QAction", "FTPモード");
    row("ESP32_TESTMode", "QAction", "TESTモード");
    row("MnTESTLCD1", "QAction", "TESTモード（LCDテスト）");
    row("MnESP32LEDTest", "QAction", "LEDテスト");
    row("MnESP32SW1", "QAction", "SWテスト");
    row("MnBUZTest", "QAction", "BUZテスト");
    row("MnRTC1", "QAction", "RTC..");
    row("MnLCDInit", "QAction", "LCDInit");
    row("LCDPrint1", "QAction", "LCD Print");
    row("MnTouchCalibrate1", "QAction", "Touch Calibrate");
    row("MnESP32Rest", "QAction", "リセット");
    row("ST_Model", "QLabel", "*");
    row("ST_ROM", "QLabel", "*");
    row("ST_ID", "QLabel", "*");
    row("ST_Text1", "QLabel", "*");
    row("ST_AP_MAC", "QLabel", "*");
    row("ST_Text2", "QLabel", "*");
    row("ST_Text3", "QLabel", "*");
    row("CBIBSel", "QComboBox", "*");
    row("PageControl1", "QTabWidget", "*");
    row("USBTabSheet", "QWidget", "*");
    row("RGComSpeed", "RadioGroup", "Speed");
    row("RGParity", "RadioGroup", "Parity");
    row("RGFirstSpeed", "RadioGroup", "First Speed");
    row("WiFiTabSheet", "QWidget", "*");
    row("CBAPMode", "QCheckBox", "APモード");
    row("PageControl3", "QTabWidget", "*");
    row("STA_Sheet", "QWidget", "*");
    row("CBSSID", "QLineEdit", "*");
    row("EdPass", "QLineEdit", "*");
    row("AP_Sheet", "QWidget", "*");
    row("LBIPAddr", "QLabel", "*");
    row("LBPort", "QLabel", "*");
    row("Label14", "QLabel", "*");
    row("EdAPPort", "NumberEdit", "*");
    // Some rows of number edits are represented by their first and last member only, as with
    // EDAPIP_0 and EDAPIP_3.
    row("EDAPIP_0", "NumberEdit", "*");
    row("EDAPIP_3", "NumberEdit", "*");
    row("TCP_IPTabheet", "QWidget", "*");
    row("PageControl2", "QTabWidget", "*");
    row("LAN_Sheet", "QWidget", "*");
    row("WiFi_Sheet", "QWidget", "*");
    row("TBTCPIP", "RadioGroup", "動作モード（ESP32 I/Fボード）");
    row("RGDHCP", "RadioGroup", "DHCP");
    // Same captions as TBTCPIP and RGDHCP above, so only the object name tells the groups apart.
    // tcpFieldEnabling shows that the names ending in 2 rule when WiFi is chosen, the others when
    // LAN is.
    row("TBTCPIP2", "RadioGroup", "動作モード（ESP32 I/Fボード）");
    row("RGDHCP2", "RadioGroup", "DHCP");
    row("EdTCIP1", "NumberEdit", "*");
    row("EdTCPPort", "NumberEdit", "*");
    row("EdMask4", "NumberEdit", "*");
    row("EdSTCPIP4", "NumberEdit", "*");
    row("EdTCPServPort", "NumberEdit", "*");
    row("EdGTCIP1", "NumberEdit", "*");
    row("EdDNSTCIP4", "NumberEdit", "*");
    row("BTSheet", "QWidget", "*");
    row("CBBTMasterMode", "QCheckBox", "BlueTooth Master Mode");
    row("EdAddr0", "NumberEdit", "*");
    row("EdAddr5", "NumberEdit", "*");
}

// Looks one control up, checks its class and, unless the row says "*", compares the text that its
// kind of control shows.
void TestMainWindow::formControls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    MainWindow w(Options());
    // findChild searches the children and not the object it is called on, so the window's own name
    // needs a case of its own.
    QObject* o = name == w.objectName() ? &w : w.findChild<QObject*>(name);
    QVERIFY2(o, qPrintable(name));
    // inherits() goes up the class chain by name, so a derived class passes too. The failure
    // message gives the real class.
    QVERIFY2(o->inherits(kind.toLatin1().constData()), o->metaObject()->className());
    if (caption == QLatin1String("*"))
        return;
    QString shown;
    // The order matters: menus, group boxes and check boxes are QWidgets as well, so the general
    // window title case must come last or it would catch them first.
    if (auto* a = qobject_cast<QAction*>(o))
        shown = a->text();
    else if (auto* m = qobject_cast<QMenu*>(o))
        shown = m->title();
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        shown = g->title();
    else if (auto* c = qobject_cast<QCheckBox*>(o))
        shown = c->text();
    else if (auto* win = qobject_cast<QWidget*>(o))
        shown = win->windowTitle();
    QCOMPARE(shown, caption);
}

// Pins what a window looks like straight after construction, before it is shown, has a link or has
// read any settings.
void TestMainWindow::creationState()
{
    MainWindow w(Options());
    QCOMPARE(WindowTestAccess::Link(w), nullptr);
    QCOMPARE(WindowTestAccess::SettingsLoaded(w), 0);
    QCOMPARE(WindowTestAccess::Log(w).DebugDisplay, 0);
    QVERIFY(!WindowTestAccess::TickTimer(w)->isActive());
    QCOMPARE(WindowTestAccess::TickTimer(w)->interval(), 50);
    QCOMPARE(WindowTestAccess::TickTimer(w)->timerType(), Qt::PreciseTimer);
    for (const char* name : {"ST_Model", "ST_ROM", "ST_ID", "ST_Text1", "ST_AP_MAC", "ST_Text2", "ST_Text3"})
        QVERIFY2(Child<QLabel>(&w, QString::fromLatin1(name))->text().isEmpty(), name);
    // Service menus hidden; the tool bar keeps only the settings button.
    QVERIFY(!Child<QMenu>(&w, QStringLiteral("ESP321"))->menuAction()->isVisible());
    // A menu's entry is shown or hidden through its menuAction(); the QMenu widget itself is
    // invisible until it pops up, so asking it would prove nothing.
    QVERIFY(!Child<QMenu>(&w, QStringLiteral("MnSetting"))->menuAction()->isVisible());
    QVERIFY(!Child<QAction>(&w, QStringLiteral("MnIFBReset"))->isVisible());
    auto* bar = Child<QToolBar>(&w, QStringLiteral("ToolBar1"));
    // The three actions exist, or Child could not hand them over for the check; they just have no
    // button in the bar.
    for (const char* name : {"FileNew1", "FileOpen1", "FileSave1"})
        QVERIFY2(!bar->actions().contains(Child<QAction>(&w, QString::fromLatin1(name))), name);
    QVERIFY(bar->actions().contains(Child<QAction>(&w, QStringLiteral("MnConfSave"))));
    QCOMPARE(Child<QAction>(&w, QStringLiteral("MnConfSave"))->statusTip(), QStringLiteral("設定値を保存します"));
    QCOMPARE(Child<QAction>(&w, QStringLiteral("FileOpen1"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    // No page header shows; the USB page is active.
    for (const char* name : {"PageControl1", "PageControl2", "PageControl3"}) {
        auto* pc = Child<QTabWidget>(&w, QString::fromLatin1(name));
        // The window is not shown here, so isVisible() would be false for everything.
        // isVisibleTo(&w) asks whether the widget would appear once the window does.
        QVERIFY2(!pc->tabBar()->isVisibleTo(&w), name);
        for (int i = 0; i < pc->count(); ++i)
            QVERIFY(!pc->isTabVisible(i));
    }
    QCOMPARE(Child<QTabWidget>(&w, QStringLiteral("PageControl1"))->currentWidget()->objectName(),
             QStringLiteral("USBTabSheet"));
    QVERIFY(Child<QWidget>(&w, QStringLiteral("USBTabSheet"))->isVisibleTo(&w));
    // The order fixes the index that the other tests pass to setCurrentIndex: 0 USB, 1 Bluetooth,
    // 2 WiFi, 3 LAN.
    const QStringList items{"USB", "BlueTooth（SPP Mode)", "WiFi", "LAN"};
    auto* sel = Child<QComboBox>(&w, QStringLiteral("CBIBSel"));
    QCOMPARE(sel->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(sel->itemText(i), items.at(i));
    auto* pass = Child<QLineEdit>(&w, QStringLiteral("EdPass"));
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    pass->setText(QStringLiteral("s3cret"));
    // displayText() is what the edit paints: six typed characters give six mask characters, while
    // text() would still return the password.
    QCOMPARE(pass->displayText(), QStringLiteral("******"));
    QVERIFY(Child<NumberEdit>(&w, QStringLiteral("EdAddr3"))->hexMode());
    // A port goes up to 65535, the part of a dotted address or mask up to 255.
    QCOMPARE(Child<NumberEdit>(&w, QStringLiteral("EdTCPPort"))->maximum(), 65535);
    QCOMPARE(Child<NumberEdit>(&w, QStringLiteral("EdMask1"))->maximum(), 255);
    // The Bluetooth check box starts clear, so its address edits start disabled.
    QVERIFY(!Child<NumberEdit>(&w, QStringLiteral("EdAddr0"))->isEnabled());
}

// Rows pair an interface and the board's mode flags with the pages that must be current
// afterwards. An empty page name means that the choice must leave that inner page control alone.
void TestMainWindow::panelPages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("modeFlags");
    QTest::addColumn<bool>("tabsShown");  // WiFi and TCP/IP headers (the only ones that ever show)
    QTest::addColumn<QString>("page1");
    QTest::addColumn<QString>("page2");  // "" = unchanged from the LAN sheet the test starts on
    QTest::addColumn<QString>("page3");  // "" = unchanged from the station sheet
    QTest::newRow("USB") << 0 << 0 << false << "USBTabSheet" << "" << "";
    // Bit 6 is set here, and again in the LAN row, although the interface is not WiFi: the inner
    // WiFi page must not react to it.
    QTest::newRow("Bluetooth") << 1 << 0x40 << false << "BTSheet" << "" << "";
    QTest::newRow("WiFi station") << 2 << 0x00 << true << "WiFiTabSheet" << "WiFi_Sheet" << "STA_Sheet";
    QTest::newRow("WiFi access point (bit 6)") << 2 << 0x40 << true << "WiFiTabSheet" << "WiFi_Sheet" << "AP_Sheet";
    // 0xBF is 0xFF without 0x40, so every flag but bit 6 is set. The station page must still come
    // up, which shows that no other bit counts as access point.
    QTest::newRow("WiFi, other bits only") << 2 << 0xBF << true << "WiFiTabSheet" << "WiFi_Sheet" << "STA_Sheet";
    QTest::newRow("LAN") << 3 << 0x40 << false << "TCP_IPTabheet" << "LAN_Sheet" << "";
    // -1 is QComboBox's index for no selection.
    QTest::newRow("nothing selected behaves as USB") << -1 << 0 << false << "USBTabSheet" << "" << "";
}

// Puts the window into a known state that differs from most rows, applies the row's flags and
// interface, then checks current pages, their visibility and the tab headers.
void TestMainWindow::panelPages()
{
    QFETCH(int, index);
    QFETCH(int, modeFlags);
    QFETCH(bool, tabsShown);
    QFETCH(QString, page1);
    QFETCH(QString, page2);
    QFETCH(QString, page3);
    MainWindow w(Options());
    auto* pc1 = Child<QTabWidget>(&w, QStringLiteral("PageControl1"));
    auto* pc2 = Child<QTabWidget>(&w, QStringLiteral("PageControl2"));
    auto* pc3 = Child<QTabWidget>(&w, QStringLiteral("PageControl3"));
    auto* sel = Child<QComboBox>(&w, QStringLiteral("CBIBSel"));
    // Start from the opposite state: WiFi with its headers shown, AP page, WiFi sheet.
    WindowTestAccess::Board(w).TcpIp.ModeFlags = 0x40;
    sel->setCurrentIndex(2);
    // setCurrentIndex is a change made by code, for which QComboBox sends no activated(), so the
    // handler is called directly after each change of index.
    w.InterfaceChosen();
    // Choosing WiFi moved both inner controls. Setting them back to the LAN and station sheets
    // gives the empty page names of the data a fixed meaning: still on these two.
    pc2->setCurrentWidget(Child<QWidget>(&w, QStringLiteral("LAN_Sheet")));
    pc3->setCurrentWidget(Child<QWidget>(&w, QStringLiteral("STA_Sheet")));

    // The flags must be in place before InterfaceChosen runs, since it picks the WiFi page from
    // them.
    WindowTestAccess::Board(w).TcpIp.ModeFlags = uint8_t(modeFlags);
    sel->setCurrentIndex(index);
    w.InterfaceChosen();

    QCOMPARE(pc1->currentWidget()->objectName(), page1);
    QCOMPARE(pc2->currentWidget()->objectName(), page2.isEmpty() ? QStringLiteral("LAN_Sheet") : page2);
    QCOMPARE(pc3->currentWidget()->objectName(), page3.isEmpty() ? QStringLiteral("STA_Sheet") : page3);
    // The active pages are shown, not only current (hiding a header hides its page).
    QVERIFY(pc1->currentWidget()->isVisibleTo(&w));
    // The inner page can only be visible while the page around it is current, so each inner
    // control is checked only for the interface that shows it.
    if (page1 == QLatin1String("WiFiTabSheet"))
        QVERIFY(pc3->currentWidget()->isVisibleTo(&w));
    if (page1 == QLatin1String("TCP_IPTabheet"))
        QVERIFY(pc2->currentWidget()->isVisibleTo(&w));
    QCOMPARE(pc1->tabBar()->isVisibleTo(&w), tabsShown);
    // The WiFi and TCP/IP headers appear and vanish together. With WiFi chosen both show, so the
    // user can go from the radio settings to the address settings.
    QCOMPARE(pc1->isTabVisible(pc1->indexOf(Child<QWidget>(&w, QStringLiteral("WiFiTabSheet")))), tabsShown);
    QCOMPARE(pc1->isTabVisible(pc1->indexOf(Child<QWidget>(&w, QStringLiteral("TCP_IPTabheet")))), tabsShown);
    // The USB and Bluetooth headers stay hidden in each row, even when their own page is the
    // current one.
    QVERIFY(!pc1->isTabVisible(pc1->indexOf(Child<QWidget>(&w, QStringLiteral("USBTabSheet")))));
    QVERIFY(!pc1->isTabVisible(pc1->indexOf(Child<QWidget>(&w, QStringLiteral("BTSheet")))));
    QVERIFY(!pc2->tabBar()->isVisibleTo(&w));
    QVERIFY(!pc3->tabBar()->isVisibleTo(&w));
}

// The access point page can be chosen by the board's flag or by the check box. InterfaceChosen
// follows the flag and leaves the box alone; a click on the box follows the box, whatever the flag
// says.
void TestMainWindow::apModeClickAlignsWithCheckBox()
{
    MainWindow w(Options());
    auto* pc1 = Child<QTabWidget>(&w, QStringLiteral("PageControl1"));
    auto* pc3 = Child<QTabWidget>(&w, QStringLiteral("PageControl3"));
    auto* ap = Child<QCheckBox>(&w, QStringLiteral("CBAPMode"));
    // The board says access point (bit 6) although the check box is clear.
    WindowTestAccess::Board(w).TcpIp.ModeFlags = 0x40;
    Child<QComboBox>(&w, QStringLiteral("CBIBSel"))->setCurrentIndex(2);
    w.InterfaceChosen();
    QCOMPARE(pc3->currentWidget()->objectName(), QStringLiteral("AP_Sheet"));
    QVERIFY(!ap->isChecked());

    // click() toggles the box and sends clicked() as a user's click does; setChecked() would not
    // send that signal. The flag stays 0x40 through both clicks, so the second one shows the box
    // winning over it.
    ap->click();  // checked: access point, headers hidden
    QCOMPARE(pc3->currentWidget()->objectName(), QStringLiteral("AP_Sheet"));
    QCOMPARE(pc1->currentWidget()->objectName(), QStringLiteral("WiFiTabSheet"));
    QVERIFY(!pc1->tabBar()->isVisibleTo(&w));
    QVERIFY(pc3->currentWidget()->isVisibleTo(&w));
    ap->click();  // clear: station, both headers shown
    QCOMPARE(pc3->currentWidget()->objectName(), QStringLiteral("STA_Sheet"));
    QVERIFY(pc3->currentWidget()->isVisibleTo(&w));
    QCOMPARE(pc1->currentWidget()->objectName(), QStringLiteral("WiFiTabSheet"));
    QVERIFY(pc1->tabBar()->isVisibleTo(&w));
    QVERIFY(pc1->isTabVisible(pc1->indexOf(Child<QWidget>(&w, QStringLiteral("TCP_IPTabheet")))));
    QVERIFY(!pc1->isTabVisible(pc1->indexOf(Child<QWidget>(&w, QStringLiteral("USBTabSheet")))));
}

// In the role groups index 0 is client and 1 server; in the DHCP groups 0 is a fixed address and 1
// DHCP. A fixed address enables the board's own address, the client role enables the remote
// address and port, and the two do not depend on each other.
void TestMainWindow::tcpFieldEnabling_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("lanRole");
    QTest::addColumn<int>("lanDhcp");
    QTest::addColumn<int>("wifiRole");
    QTest::addColumn<int>("wifiDhcp");
    QTest::addColumn<bool>("boardAddress");  // EdTCIP1..4
    QTest::addColumn<bool>("remote");        // EdSTCPIP1..4, EdTCPServPort
    // Every field starts disabled (board port included) so "unchanged" stays visible.
    QTest::newRow("LAN client fixed") << 3 << 1 << 0 << 0 << 1 << 1 << true << true;
    QTest::newRow("LAN server DHCP") << 3 << 1 << 1 << 1 << 0 << 0 << false << false;
    QTest::newRow("LAN client DHCP") << 3 << 1 << 0 << 1 << 1 << 0 << false << true;
    // The LAN groups say client and fixed (0, 0), the WiFi groups server and DHCP (1, 1). Reading
    // the wrong sheet would turn both expected values from false to true.
    QTest::newRow("WiFi uses its own sheet") << 2 << 1 << 0 << 0 << 1 << 1 << false << false;
    QTest::newRow("WiFi server fixed") << 2 << 1 << 1 << 1 << 1 << 0 << true << false;
    // Same choices as "LAN client fixed" except that nothing was loaded, so the disabled fields
    // here come from that condition alone.
    QTest::newRow("before the settings were loaded") << 3 << 0 << 0 << 0 << 0 << 0 << false << false;
    QTest::newRow("USB changes nothing") << 0 << 1 << 0 << 0 << 0 << 0 << false << false;
    QTest::newRow("Bluetooth changes nothing") << 1 << 1 << 0 << 0 << 0 << 0 << false << false;
}

// Disables the fields, sets both sheets' groups, chooses the interface and compares which fields
// came back. Where the rule applies, it then clicks the groups and expects the fields to follow
// without another InterfaceChosen.
void TestMainWindow::tcpFieldEnabling()
{
    QFETCH(int, index);
    QFETCH(int, loaded);
    QFETCH(int, lanRole);
    QFETCH(int, lanDhcp);
    QFETCH(int, wifiRole);
    QFETCH(int, wifiDhcp);
    QFETCH(bool, boardAddress);
    QFETCH(bool, remote);
    MainWindow w(Options());
    const QStringList all{"EdTCIP1", "EdTCIP2", "EdTCIP3", "EdTCIP4", "EdTCPPort", "EdSTCPIP1", "EdSTCPIP2",
                          "EdSTCPIP3", "EdSTCPIP4", "EdTCPServPort", "EdMask1", "EdGTCIP1", "EdDNSTCIP1"};
    // Starting from disabled makes an untouched field distinguishable from one the rule has
    // enabled.
    for (const QString& n : all)
        Child<NumberEdit>(&w, n)->setEnabled(false);
    Child<RadioGroup>(&w, QStringLiteral("TBTCPIP"))->setItemIndex(lanRole);
    Child<RadioGroup>(&w, QStringLiteral("RGDHCP"))->setItemIndex(lanDhcp);
    Child<RadioGroup>(&w, QStringLiteral("TBTCPIP2"))->setItemIndex(wifiRole);
    Child<RadioGroup>(&w, QStringLiteral("RGDHCP2"))->setItemIndex(wifiDhcp);
    Child<QComboBox>(&w, QStringLiteral("CBIBSel"))->setCurrentIndex(index);
    // SettingsLoaded hands out a reference, so this assignment changes the window's own state. It
    // must come before InterfaceChosen, which applies the field rule only when it is set.
    WindowTestAccess::SettingsLoaded(w) = loaded;
    w.InterfaceChosen();

    // The board's port is enabled whenever the rule runs, whatever role or DHCP choice is set: LAN
    // server with DHCP leaves both address groups disabled but still enables EdTCPPort.
    const bool applied = loaded && (index == 2 || index == 3);
    for (const char* n : {"EdTCIP1", "EdTCIP4"})
        QCOMPARE(Child<NumberEdit>(&w, QString::fromLatin1(n))->isEnabled(), boardAddress);
    QCOMPARE(Child<NumberEdit>(&w, QStringLiteral("EdTCPPort"))->isEnabled(), applied);
    for (const char* n : {"EdSTCPIP1", "EdSTCPIP4", "EdTCPServPort"})
        QCOMPARE(Child<NumberEdit>(&w, QString::fromLatin1(n))->isEnabled(), remote);
    for (const char* n : {"EdMask1", "EdGTCIP1", "EdDNSTCIP1"})  // never touched by this rule
        QVERIFY(!Child<NumberEdit>(&w, QString::fromLatin1(n))->isEnabled());

    // In the remaining rows no TCP/IP rule is in force, so there is no sheet whose clicks could be
    // tried.
    if (!applied)
        return;
    // Clicking the role of the shown sheet re-applies the rule at once.
    auto* role = Child<RadioGroup>(&w, index == 3 ? QStringLiteral("TBTCPIP") : QStringLiteral("TBTCPIP2"));
    // Server first, then client: the remote port has to go off and come on again, so the check
    // cannot pass on a state left over from the choice above.
    role->button(1)->click();
    QVERIFY(!Child<NumberEdit>(&w, QStringLiteral("EdTCPServPort"))->isEnabled());
    role->button(0)->click();
    QVERIFY(Child<NumberEdit>(&w, QStringLiteral("EdTCPServPort"))->isEnabled());
    auto* dhcp = Child<RadioGroup>(&w, index == 3 ? QStringLiteral("RGDHCP") : QStringLiteral("RGDHCP2"));
    // With DHCP the board's address is not entered by hand. EdTCIP2 is tested here because the
    // checks above looked only at the ends of the row.
    dhcp->button(1)->click();
    QVERIFY(!Child<NumberEdit>(&w, QStringLiteral("EdTCIP2"))->isEnabled());
}

// Two small enabling rules: the master mode box governs the six Bluetooth address edits, and the
// first speed can be chosen only while the speed is "Auto".
void TestMainWindow::checkBoxAndSpeedEnabling()
{
    MainWindow w(Options());
    auto* master = Child<QCheckBox>(&w, QStringLiteral("CBBTMasterMode"));
    master->click();
    for (int i = 0; i < 6; ++i)
        QVERIFY(Child<NumberEdit>(&w, QStringLiteral("EdAddr%1").arg(i))->isEnabled());
    master->click();
    QVERIFY(!Child<NumberEdit>(&w, QStringLiteral("EdAddr5"))->isEnabled());

    auto* speed = Child<RadioGroup>(&w, QStringLiteral("RGComSpeed"));
    auto* first = Child<RadioGroup>(&w, QStringLiteral("RGFirstSpeed"));
    // The order 3, 0, 5 makes the first speed go off, on and off again, so both directions are
    // seen and two different fixed speeds behave alike.
    speed->button(3)->click();
    QVERIFY(!first->isEnabled());
    speed->button(0)->click();  // "Auto"
    QVERIFY(first->isEnabled());
    speed->button(5)->click();
    QVERIFY(!first->isEnabled());
}

// The level travels as an int column and is cast back in the test, which spares registering
// LogForce as a test data type.
void TestMainWindow::writeLog_data()
{
    QTest::addColumn<int>("debug");
    QTest::addColumn<int>("force");
    QTest::addColumn<bool>("shown");
    QTest::newRow("debug off, debug line: nothing") << 0 << int(LogForce::Debug) << false;
    QTest::newRow("debug off, LogAlways") << 0 << int(LogForce::Always) << true;
    QTest::newRow("debug on, debug line") << 1 << int(LogForce::Debug) << true;
    QTest::newRow("debug on, LogAlways") << 1 << int(LogForce::Always) << true;
}

// Writes one line at the row's level and then one that must appear in any case. The memo therefore
// holds 2 lines when the first was shown and 1 when it was dropped.
void TestMainWindow::writeLog()
{
    QFETCH(int, debug);
    QFETCH(int, force);
    QFETCH(bool, shown);
    MainWindow w(Options());
    WindowTestAccess::Log(w).DebugDisplay = debug;
    w.WriteLog(QStringLiteral("OK: Set Mode"), LogForce(force));
    QCOMPARE(MemoLines(w), shown ? QStringList{"OK: Set Mode"} : QStringList());
    w.WriteLogAlways(QStringLiteral("  exact text, no prefix  "));
    // Blanks at both ends must survive, and no time or level may be put in front.
    QCOMPARE(MemoLines(w).last(), QStringLiteral("  exact text, no prefix  "));
    QCOMPARE(w.Memo()->LineCount(), shown ? 2 : 1);
}

void TestMainWindow::memoEmptiedAtTwoThousandLines()
{
    MainWindow w(Options());
    w.WriteLogAlways(QString());  // an empty first line counts as a line
    for (int i = 2; i <= 2000; ++i)
        w.WriteLogAlways(QStringLiteral("line %1").arg(i));
    QStringList lines = MemoLines(w);
    QCOMPARE(lines.size(), 2000);
    QCOMPARE(lines.first(), QString());
    QCOMPARE(lines.last(), QStringLiteral("line 2000"));

    w.WriteLog(QStringLiteral("line 2001"), LogForce::Always);
    QCOMPARE(MemoLines(w), QStringList{"line 2001"});
    QCOMPARE(w.Memo()->LineCount(), 1);
}

// A debug line written while the switch is off is dropped, not kept for later: turning the switch
// on must not bring the early line back.
void TestMainWindow::debugSwitchShowsOnlyLaterLines()
{
    MainWindow w(Options());
    w.WriteLog(QStringLiteral("COM Port : early"), LogForce::Debug);
    w.SwitchDebugOn();
    w.WriteLog(QStringLiteral("COM Speed: later"), LogForce::Debug);
    QCOMPARE(MemoLines(w), QStringList{"COM Speed: later"});
}

void TestMainWindow::memoClearAndOpenShortcut()
{
    MainWindow w(Options());
    w.WriteLogAlways(QStringLiteral("a"));
    Child<QAction>(&w, QStringLiteral("MnMemoClear"))->trigger();
    QCOMPARE(MemoLines(w), QStringList());
    // MemoLines and LineCount are both checked, because a cleared text with a stale count would
    // make the 2000-line limit act too early.
    QCOMPARE(w.Memo()->LineCount(), 0);
    QVERIFY(WindowTestAccess::MemoMenu(w)->actions().contains(Child<QAction>(&w, QStringLiteral("MnMemoClear"))));

    // Ctrl+O and Ctrl+S reach their actions although their buttons are not in the
    // tool bar. Before the board was read there is no configuration to back up or to
    // compare a file with: each is a box, and no file dialog opens.
    RecordingPrompt prompt;
    QStringList asked;
    // Stands in for the file dialog and notes each call. The returned name would matter only if a
    // command got that far, and the empty list below shows that neither did.
    WindowTestAccess::RunFileDialog(w) = [&](bool save) {
        asked.append(save ? QStringLiteral("save") : QStringLiteral("open"));
        return QStringLiteral("/tmp/whatever.txt");
    };
    const QString iniBefore = WindowTestAccess::IniPath(w);
    // Has to be cleared before show(), since it governs what the first show does.
    WindowTestAccess::ConnectOnFirstShow(w) = false;
    w.show();
    // Shortcuts are matched against the active window, so key presses sent before activation could
    // be lost.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(asked, QStringList());
    // One box per key press and in the same order: the first belongs to Ctrl+O, the second to
    // Ctrl+S.
    QCOMPARE(prompt.boxes.size(), 2);
    QVERIFY(prompt.boxes[0].text.startsWith(QStringLiteral("ボードの設定をまだ読み出していません")));
    QVERIFY(prompt.boxes[1].text.startsWith(QStringLiteral("ボードから読み出していない設定はファイルに保存できません")));
    // A refused open or save must not change which ini file the window works with.
    QCOMPARE(WindowTestAccess::IniPath(w), iniBefore);
}

// While WaitResponse runs, events are still handled, so a user could start a second command in the
// middle of an exchange. The test looks at the actions from inside the wait and again after it.
void TestMainWindow::busyGuardDisablesCommandsDuringWait()
{
    MainWindow w(Options());
    LinkConfig none;
    none.TransportKind = TransportNone;
    // The window takes ownership through the unique_ptr below. This raw pointer is only for
    // calling the link and stays valid while the window holds it.
    auto* link = new BoardLink(none, w.Memo());
    WindowTestAccess::AttachLink(w, std::unique_ptr<BoardLink>(link));
    // The service menu starts hidden; showing it makes its action part of the check.
    w.ShowServiceMenu();
    const QStringList guarded{"MnConfSave", "FileNew1"};
    QAction* esp = Child<QMenu>(&w, QStringLiteral("ESP321"))->menuAction();

    bool sawDisabled = false, memoUsable = false;
    // Fires about 20 ms into the 150 ms wait, and can do so only because the wait handles events.
    // sawDisabled starts false, so a timer that did not run would fail the test rather than pass
    // it unnoticed.
    QTimer::singleShot(20, &w, [&] {
        sawDisabled = !esp->isEnabled();
        for (const QString& n : guarded)
            sawDisabled = sawDisabled && !Child<QAction>(&w, n)->isEnabled();
        // Clearing the memo, the log itself and the about box do not talk to the board, so they
        // stay usable, and the window as a whole must not be disabled.
        memoUsable = Child<QAction>(&w, QStringLiteral("MnMemoClear"))->isEnabled()
                     && Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->isEnabled() && w.isEnabled()
                     && Child<QAction>(&w, QStringLiteral("HelpAbout1"))->isEnabled();
    });
    QVERIFY(!link->WaitResponse(2, 150));  // nothing answers over kind "none"
    QVERIFY(sawDisabled);
    QVERIFY(memoUsable);
    // The guard has to let go after a wait that failed too, or one silent board would lock the
    // commands for good.
    QVERIFY(esp->isEnabled());
    for (const QString& n : guarded)
        QVERIFY2(Child<QAction>(&w, n)->isEnabled(), qPrintable(n));
}

// Closing in the middle of a wait has to happen in two steps: the wait is cut short first, and the
// link is destroyed only after WaitResponse has returned. Destroying it at once would pull the
// object from under the function still running in it.
void TestMainWindow::closeDuringWaitEndsWaitThenCloses()
{
    auto* w = new MainWindow(Options());
    LinkConfig none;
    none.TransportKind = TransportNone;
    // The QPointer only watches: the window owns the link through the unique_ptr, and the pointer
    // turns null when the link is destroyed.
    QPointer<BoardLink> link = new BoardLink(none, w->Memo());
    WindowTestAccess::AttachLink(*w, std::unique_ptr<BoardLink>(link.data()));
    w->setAttribute(Qt::WA_DontShowOnScreen);
    // Answers the port dialog with a rejection, so no modal dialog can hold the test up.
    WindowTestAccess::RunPortDialog(*w) = [](PortDialog&) { return int(QDialog::Rejected); };

    // Starts as true so that the test fails if the timer's function does not run.
    bool closedInside = true;
    QTimer::singleShot(30, w, [&] {
        w->close();
        closedInside = WindowTestAccess::Link(*w) == nullptr;  // the link must outlive the wait
    });
    QElapsedTimer t;
    t.start();
    // The limit is 5000 ms and the close comes at about 30 ms. Returning in under 2000 ms
    // therefore means that the close ended the wait, with room for a slow machine.
    const bool result = link->WaitResponse(2, 5000);
    QVERIFY(!result);
    QVERIFY(t.elapsed() < 2000);  // the wait was cut short, not timed out
    QVERIFY(!closedInside);
    QVERIFY(link);  // still alive right after the wait returned
    // The rest of the closing needs the event loop, which QTRY_VERIFY keeps running until the link
    // is gone or its time is up.
    QTRY_VERIFY(WindowTestAccess::Link(*w) == nullptr);
    QVERIFY(!link);
    // init() removed the file, so its presence shows that the interrupted close still saved the
    // options.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("q.ini"))));
    delete w;
}

// Follows the options from file to window and back: values are read at construction, one is
// changed as a board would change it, and close() must write the new state without losing what
// else was in the file.
void TestMainWindow::closeWithoutLinkWritesOptions()
{
    const QString ini = m_dir.filePath(QStringLiteral("q.ini"));
    {
        // The inner block closes the file before the window reads it; otherwise the text might
        // still sit in the buffer.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Option]\n") + LoopbackTcpKeys + "ComPort=4\nfTCPServer=1\n[Mine]\nkeep=1\n");
    }
    MainWindow w(Options());
    QCOMPARE(WindowTestAccess::Option(w).ComPort, 4);
    // fTCPServer=1 in the file becomes bit 0 of the mode flags. Clearing the flags below must
    // therefore come back as fTCPServer=0.
    QCOMPARE(WindowTestAccess::Board(w).TcpIp.ModeFlags & 1, 1);
    WindowTestAccess::Board(w).TcpIp.ModeFlags = 0;  // the board said LAN client
    QVERIFY(w.close());
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral("ComPort = 4")) || text.contains(QStringLiteral("ComPort=4")));
    // Blanks around "=" are allowed, as in the ComPort check, so the test depends on the value and
    // not on the spacing.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("fTCPServer\\s*=\\s*0"))));
    // A section that the program does not use must survive, which it would not if the file were
    // built anew from the known options.
    QVERIFY(text.contains(QStringLiteral("[Mine]")));
    QVERIFY(text.contains(QStringLiteral("TCPServAddr=127.0.0.1")));  // a client of this machine only
}

// The log below the panels takes the height the window gains; the panels keep theirs,
// and the splitter between them lets the user give the log more.
void TestMainWindow::logGrowsWithTheWindow()
{
    MainWindow w(Options());
    WindowTestAccess::ConnectOnFirstShow(w) = false;
    w.resize(700, 820);
    w.show();
    // The heights are read only once the window is exposed, because the layout has not settled
    // before that.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* splitter = Child<QSplitter>(&w, QStringLiteral("LogSplitter"));
    auto* panels = Child<QWidget>(&w, QStringLiteral("PanelTop"));
    auto* memo = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"));
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    QCOMPARE(splitter->widget(0), panels);
    QCOMPARE(splitter->widget(1), memo);
    QVERIFY(memo->height() >= 177);
    const int panelHeight = panels->height();
    const int memoHeight = memo->height();

    w.resize(700, 1020);
    // The window grows from 820 to 1020, and all 200 pixels must go to the log. The resize can
    // reach the widgets later, so the comparison is repeated until it holds or times out.
    QTRY_COMPARE(memo->height(), memoHeight + 200);
    QCOMPARE(panels->height(), panelHeight);

    // Neither side can be dragged away: the panels keep their least height, the log
    // its 177 pixels.
    splitter->setSizes({0, splitter->height()});
    QVERIFY(panels->height() >= panels->minimumSizeHint().height() && panels->height() > 0);
    splitter->setSizes({splitter->height(), 0});
    QCOMPARE(memo->height(), 177);
}

// The window fits a 1024 x 768 laptop screen (700 pixels of it left by the desktop's
// bars), on every interface's page (WiFi shows two tab headers) and with the "タグ"
// dock open; the dock starts hidden.
void TestMainWindow::fitsALaptopScreen()
{
    MainWindow w(Options());
    WindowTestAccess::ConnectOnFirstShow(w) = false;
    // With settings loaded, choosing WiFi or LAN also runs the field rule, as it does after a
    // board was read.
    WindowTestAccess::SettingsLoaded(w) = 1;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* dock = Child<QDockWidget>(&w, QStringLiteral("TagDock"));
    QVERIFY(!dock->isVisible());
    auto* sel = Child<QComboBox>(&w, QStringLiteral("CBIBSel"));
    for (const bool docked : {false, true}) {
        dock->setVisible(docked);
        for (int page = 0; page < sel->count(); ++page) {
            sel->setCurrentIndex(page);
            w.InterfaceChosen();
            // Changing the page or the dock posts layout requests; they must be handled before the
            // minimum size is read, or the size could belong to the page before.
            QCoreApplication::processEvents();
            // Takes the larger value in each direction: a hint of 900 x 600 and a set minimum of
            // 800 x 650 give 900 x 650. Either one alone could be smaller than what the window
            // really enforces.
            const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize());
            const QString where = QStringLiteral("%1, dock %2: %3 x %4")
                                      .arg(sel->currentText(), docked ? "open" : "hidden")
                                      .arg(least.width())
                                      .arg(least.height());
            QVERIFY2(least.width() <= 1024 && least.height() <= 700, qPrintable(where));
        }
    }
}

void TestMainWindow::addressRowTakesADottedAddress_data()
{
    QTest::addColumn<int>("start");     // the edit of the row that has the focus, 0 to 3
    QTest::addColumn<bool>("paste");    // pasted at the end of its number, else typed over it
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("row");  // it held 11.12.13.14
    QTest::addColumn<int>("marked");       // the edit left marked, -1: none
    QTest::newRow("typed into the first edit") << 0 << false << "10.0.0.5" << QStringList{"10", "0", "0", "5"} << -1;
    // "172" replaces 11, the dot moves on and "16" replaces 12; the last two edits keep 13 and 14.
    QTest::newRow("typed, two parts") << 0 << false << "172.16" << QStringList{"172", "16", "13", "14"} << -1;
    QTest::newRow("typed from the second edit on") << 1 << false << "99.98" << QStringList{"11", "99", "98", "14"} << -1;
    QTest::newRow("a dot typed in the last edit goes nowhere")
        << 3 << false << "7." << QStringList{"11", "12", "13", "7"} << -1;
    // A complete pasted address fills the row from its first edit, although the focus is in the
    // third. Typed text, by contrast, starts where the focus is.
    QTest::newRow("pasted into the third edit: the whole row")
        << 2 << true << "192.168.1.20" << QStringList{"192", "168", "1", "20"} << -1;
    QTest::newRow("pasted with blanks around it")
        << 0 << true << " 10.1.2.3\n" << QStringList{"10", "1", "2", "3"} << -1;
    // 300 is above an octet's 255. It stays visible in edit 1 with a mark instead of being cut to
    // a valid but wrong number, and the later parts still go to their edits.
    QTest::newRow("an octet out of range is kept, marked")
        << 0 << false << "10.300.0.1" << QStringList{"10", "300", "0", "1"} << 1;
    // The text is inserted at the end of 11, so "11" and "1.2.3.4.5" make "111.2.3.4.5". Nothing
    // is shared out among the other edits, and the first one is marked.
    QTest::newRow("five parts are no address: kept as pasted, marked")
        << 0 << true << "1.2.3.4.5" << QStringList{"111.2.3.4.5", "12", "13", "14"} << 0;
}

// A dotted address typed or pasted into a row of the panel fills its four edits: the
// "." moves on to the next edit instead of being refused (which turned "10.0.0.5"
// typed into the first edit into 100).
void TestMainWindow::addressRowTakesADottedAddress()
{
    QFETCH(int, start);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QStringList, row);
    QFETCH(int, marked);
    MainWindow w(Options());
    WindowTestAccess::ConnectOnFirstShow(w) = false;
    WindowTestAccess::SettingsLoaded(w) = 1;
    Child<RadioGroup>(&w, QStringLiteral("RGDHCP"))->setItemIndex(0);  // a fixed address: the row is enabled
    Child<QComboBox>(&w, QStringLiteral("CBIBSel"))->setCurrentIndex(3);
    w.InterfaceChosen();
    const QList<NumberEdit*> edits{Child<NumberEdit>(&w, QStringLiteral("EdTCIP1")), Child<NumberEdit>(&w, QStringLiteral("EdTCIP2")),
                                   Child<NumberEdit>(&w, QStringLiteral("EdTCIP3")), Child<NumberEdit>(&w, QStringLiteral("EdTCIP4"))};
    for (int k = 0; k < 4; ++k)
        edits[k]->setValue(11 + k);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    edits[start]->setFocus();
    // The focus may arrive later than the call, and the keys below go to whichever widget has it.
    QTRY_VERIFY(edits[start]->hasFocus());
    if (paste) {
        QGuiApplication::clipboard()->setText(input);
        // Moves the cursor behind the number, so the paste adds to the text instead of replacing
        // it; the five-part row depends on that.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
    } else {
        // Selecting the old number lets the first key replace it: "10" typed over 11 gives 10 and
        // not 1110.
        edits[start]->selectAll();
        // The focus widget is asked for anew at each character, because a dot may have moved the
        // focus to the next edit. Sending all keys to the starting edit would miss that.
        for (const QChar c : input)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    QStringList shown;
    for (NumberEdit* e : edits)
        shown << e->text();
    QCOMPARE(shown, row);
    // With marked at -1 the comparison is false for each k, so no edit may be marked.
    for (int k = 0; k < 4; ++k)
        QCOMPARE(edits[k]->IsMarked(), k == marked);
    // value() is compared only for rows without a mark, where the text is a valid number.
    if (marked < 0)
        QCOMPARE(edits[3]->value(), row[3].toInt());
}

// Loads Qt's own Japanese texts and checks one string of the file dialog before and after. No
// dialog is opened, since tr() looks the text up at the time of the call.
void TestMainWindow::fileDialogsSpeakJapaneseWithQtsCatalogue()
{
    const QString catalogue = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
    if (!QFile::exists(catalogue)) {
        // Without the catalogue the installation must report failure; only then is the rest
        // skipped.
        QVERIFY(!InstallQtJapanese(*QCoreApplication::instance()));
        QSKIP("Qt's Japanese catalogue is not installed (Debian: qt6-translations-l10n)");
    }
    // Read before the translator is installed, so that there is a text to compare the later one
    // with.
    const QString english = QFileDialog::tr("File &name:");
    QVERIFY(InstallQtJapanese(*QCoreApplication::instance()));
    const QString japanese = QFileDialog::tr("File &name:");
    QVERIFY2(japanese != english && japanese.contains(QStringLiteral("ファイル")), qPrintable(japanese));
    // The application object outlives this test, so translators left installed would change Qt's
    // texts in the tests that follow.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(t);
}

// Qt's own dialogs are wanted only when both conditions hold: the system's language is not
// Japanese and the catalogue is there. With en_US that gives true with the catalogue and false
// without it.
void TestMainWindow::qtFileDialogsOnlyWhereThePlatformsWouldNotFollow_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<bool>("qtDialogs");
    QTest::newRow("Japanese system: its own dialogs are Japanese") << "ja_JP" << true << false;
    QTest::newRow("English system with the catalogue") << "en_US" << true << true;
    QTest::newRow("German system with the catalogue") << "de_DE" << true << true;
    QTest::newRow("no catalogue: Qt's would be English too") << "en_US" << false << false;
}

// The decision depends on nothing but the two arguments, so no window is needed and the machine's
// own locale plays no part.
void TestMainWindow::qtFileDialogsOnlyWhereThePlatformsWouldNotFollow()
{
    QFETCH(QString, system);
    QFETCH(bool, catalogue);
    QFETCH(bool, qtDialogs);
    QCOMPARE(UseQtFileDialogs(QLocale(system), catalogue), qtDialogs);
}

// QTEST_MAIN supplies main() and the application object. The class with Q_OBJECT is defined in
// this .cpp file, so moc's output has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
