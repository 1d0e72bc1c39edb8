// The editing items of the "ESP32" menu run from the main window against the
// simulated board's model on an in-memory link: each item reads its group, fills its dialog,
// and on OK writes the edited group back (the frames the board received and what it
// keeps), on Cancel sends nothing more. The dialogs are answered through the window's
// dialog seam; replies of unexpected length come from the board's "ack" fault.
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "board/serviceeditors.h"
#include "dialogs/modeworddialog.h"
#include "dialogs/tcpipdialog.h"
#include "dialogs/uartdialog.h"
#include "dialogs/wifidialog.h"
#include "dialogs/numberinputdialog.h"
#include "dialogs/bluetoothdialog.h"
#include "frame/frame.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"
#include "servicewindow.h"
#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
using DialogAction = std::function<int(QDialog&)>;

// Reads back what the menu handlers logged, so a test compares the whole log at once, the order of
// its lines included.
QStringList MemoLines(MainWindow& w)
{
    const QString text = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText();
    // Splitting an empty string gives one empty entry, which would not equal the empty list that
    // the silent cases expect. A blank line followed by "OK" still comes back as two entries, ""
    // and "OK".
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// A board request with ADR 0, as hex text: "03 01" → "02 00 45 02 03 01 03 4E 0D".
QString Req(const char* data)
{
    // LEN and SUM come from BuildFrame, so a test row states only the DATA bytes. In the frames
    // spelled out below, SUM adds the bytes from 02 through the closing 03: for DATA 00 that is
    // 02+00+45+01+00+03 = 4B.
    return QString::fromLatin1(BuildFrame(0x00, 0x45, Hex(data))->toHex(' ').toUpper());
}

// Uses the same spelling as Req(), upper case with one blank between bytes. Comparing such lists
// checks the number and order of the frames as well as their content, and a mismatch prints as
// readable hex.
QStringList Hexes(const QList<QByteArray>& frames)
{
    QStringList out;
    for (const QByteArray& f : frames)
        out << QString::fromLatin1(f.toHex(' ').toUpper());
    return out;
}

// The values of the dialog's named controls, one "name=value" each, sorted.
QStringList Controls(QDialog& d)
{
    QStringList out;
    for (auto* g : d.findChildren<RadioGroup*>())
        out << QStringLiteral("%1=%2").arg(g->objectName()).arg(g->itemIndex());
    for (auto* e : d.findChildren<NumberEdit*>())
        out << QStringLiteral("%1=%2").arg(e->objectName(), e->text());
    // The checked state goes in as a number, so a box reads 0 or 1.
    for (auto* c : d.findChildren<QCheckBox*>())
        out << QStringLiteral("%1=%2").arg(c->objectName()).arg(c->isChecked());
    for (auto* c : d.findChildren<QComboBox*>())
        out << QStringLiteral("%1=%2").arg(c->objectName(), c->currentText());
    // A spin box and an editable combo box each own an inner line edit. Those are skipped, because
    // the loops above have already listed the owner and the inner edit would add a second entry
    // for the same value.
    for (auto* e : d.findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(e->parent()) && !qobject_cast<QComboBox*>(e->parent()))
            out << QStringLiteral("%1=%2").arg(e->objectName(), e->text());
    // Sorting makes the expected lists independent of the order in which a dialog creates its
    // widgets. The order goes by character code, so "RGDHCP2=1" comes before "RGDHCP=0": the digit
    // 2 sorts below the equals sign.
    out.sort();
    return out;
}

// The line after a write the board acknowledged (UART, station, Bluetooth target,
// TCP/IP, mode word): the panels still show the values read before.
const QString PanelsAreOld = QStringLiteral("ボードの設定が画面の表示と異なります。"
                                            "「ファイル」→「ボードから再読込」で読み直してください。");

// Gives the bytes in which the simulated board holds a Japanese text. Tests use it both to preset
// the board and to state the expected write, so the two sides agree on the encoding.
QByteArray Cp932(const QString& text)
{
    // The encoder is only valid if the Qt build in use knows this name; the tests with Japanese
    // text depend on that.
    QStringEncoder encoder("windows-31j");
    return encoder.encode(text);
}
}  // namespace

// The menu tests share one pattern: preset the board's stored values or faults, build a window
// with Window(), trigger an action, then compare the frames received, the log lines, the board's
// state and the window's copy. The forms test and the range test build dialogs directly and need
// no board.
class TestEditorWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot by its name before each test function, and again before each data
    // row, so rows do not inherit settings or message boxes from one another.
    void init();
    // A slot ending in _data fills the table for the test of the same name and must keep that
    // name; Qt Test then runs the test once per row.
    void formsHaveTheirNamesAndCaptions_data();
    void formsHaveTheirNamesAndCaptions();
    void uartEditor();
    void wifiEditor();
    void wifiEditorWritesThePasswordAfterARefusedSsid();
    void wifiEditorKeepsTheBytesOfAnUnchangedField();
    void wifiEditorReadEdges_data();
    void wifiEditorReadEdges();
    void wifiEditorRefusesTextsTheBoardCannotKeep_data();
    void wifiEditorRefusesTextsTheBoardCannotKeep();
    void macAddressEditor();
    void refusedBluetoothTargetKeepsTheCopyAsRead();
    void tcpIpEditor();
    void modeWordEditorStatusLines_data();
    void modeWordEditorStatusLines();
    void modeWordEditorWritesEveryBit();
    void progParamRoundTrip();
    void progParamEditStopsAtFFFF();
    void throughSwitch_data();
    void throughSwitch();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void writtenGroupSaysThePanelsAreOld_data();
    void writtenGroupSaysThePanelsAreOld();
    void readRefusals_data();
    void readRefusals();
    void bluetoothReplyWithoutAddress_data();
    void bluetoothReplyWithoutAddress();
    void passwordStaysOutOfTheLog();
    void requestTracesAreAlwaysWritten_data();
    void requestTracesAreAlwaysWritten();
    void okRefusesANumberOutOfRange();

private:
    // A window with a link to the simulated board and the "ESP32" menu shown; the
    // editors' dialogs are answered by `answer` (default: OK unchanged).
    std::unique_ptr<MainWindow> Window(MemoryBoard& board, DialogAction answer = {})
    {
        // The settings path is the file that init() has just written, so a window must not be
        // built before init() has run.
        auto w = ServiceWindowOn(board, m_dir.filePath(QStringLiteral("q.ini")));
        // The window keeps the answer and runs it at a later Trigger(). Whatever an answer
        // captures by reference must therefore still exist then, which is why tests declare their
        // locals before the window. OK unchanged is a useful default because the editors write the
        // group even when nothing was edited.
        WindowTestAccess::RunEditorDialog(*w) = answer ? answer : [](QDialog&) { return int(QDialog::Accepted); };
        return w;
    }
    // The handler runs to its end inside this call, dialog answer and writes included, so callers
    // can check the board and the log on the next line.
    static void Trigger(MainWindow& w, const char* action)
    {
        // QAction::trigger() does nothing on a disabled action. A test would then see no frames
        // and no log lines, which matters when a row expects silence.
        Child<QAction>(&w, QString::fromLatin1(action))->trigger();
    }

    // Holds the settings file for the whole run and is removed together with the test object.
    QTemporaryDir m_dir;
    // Collects the message boxes raised during a test, so that a test can check their kind and
    // text without anyone having to close them.
    RecordingPrompt m_prompt;
};

void TestEditorWindow::init()
{
    // The windows share this one path, so the file is written anew each time and a test does not
    // start from what an earlier window left there.
    QVERIFY(WriteQuickSettings(m_dir.filePath(QStringLiteral("q.ini"))));
    m_prompt.boxes.clear();
}

// ---------------------------------------------------------------------------
// The forms

void TestEditorWindow::formsHaveTheirNamesAndCaptions_data()
{
    // Picks the dialog class in the test's switch and means nothing else; a new form needs a row
    // here and a case there.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("texts");  // "control: title [items]" or "control: text"
    QTest::newRow("UART") << 0 << "ESP32SetUartDlg" << "ESP32IFの通信設定"
                          << QStringList{"RGComSpeed: Speed [Auto/9600bps/19.2kbps/38.4kbps/57.6kbps/115.2kbps]",
                                         "RGParity: Parity [なし/奇数/偶数]",
                                         "RGFirstSpeed: First Speed [Auto/9600bps/19.2kbps/38.4kbps/57.6kbps/115.2kbps]"};
    QTest::newRow("WiFi") << 1 << "ESP32_SetWiFiDlg" << "ESP32IF WiFi設定"
                          << QStringList{"LbSSID: SSID", "LbPassword: Password", "CBSSID: normal", "EdPass: masked"};
    QTest::newRow("MAC") << 2 << "SetMacAddrDlg" << "MAC Address"
                         << QStringList{"LbTitle: BlueTooth　MAC Addtress", "EdAddr0: hex 0..255 FF",
                                        "EdAddr1: hex 0..255 FF", "EdAddr2: hex 0..255 FF", "EdAddr3: hex 0..255 FF",
                                        "EdAddr4: hex 0..255 FF", "EdAddr5: hex 0..255 FF", "LbDash0: -"};
    QTest::newRow("TCP/IP")
        << 3 << "ESP32SetTCPIP" << "ESP32IF TCP/IPの設定"
        << QStringList{"GBTcpIp: TCP/IP", "TBTCPIP: 動作モード（ESP32 I/Fボード） [クライアント/サーバー]",
                       "RGDHCP: DHCP [手動（IP指定）/自動（DHCP）]", "GBWiFi: WiFi",
                       "TBTCPIP2: 動作モード（ESP32 I/Fボード） [クライアント/サーバー]",
                       "RGDHCP2: DHCP [手動（IP指定）/自動（DHCP）]", "CBAPMode: APモード",
                       "CBBTMasterMode: BlueTooth Master Mode", "GBServerMode: サーバモード", "LbBoardIP: IPアドレス",
                       "EdTCIP1: dec 0..255", "EdTCIP4: dec 0..255", "LbBoardPort: ポート番号",
                       "EdTCPPort: dec 0..65535", "LbMask: ネットマスク", "EdMask1: dec 0..255",
                       "GBPeer: 接続先（サーバーモード）", "LbServerIP: サーバのアドレス", "EdSTCPIP1: dec 0..255",
                       "EdTCPServPort: dec 0..65535", "GBGateway: ゲートウェイ", "LbGateway: ゲートウェイのIPアドレス",
                       "EdGTCIP1: dec 0..255", "GBDns: DNS", "LbDns: DNSのIPアドレス", "EdDNSTCIP4: dec 0..255"};
    QTest::newRow("mode word") << 4 << "ESP32_DousaSetDlg" << "システム動作モードの設定"
                               << QStringList{"LbMode: 動作モード", "RGBit03: RW Through [0/1]", "RGBit04: BT Through [0/1]",
                                              "RGBit05: BLE Through [0/1]", "RGBit06: WiFi Through [0/1]",
                                              "RGBit07: LAN Through [0/1]", "RGBit08: bit8 [0/1]", "RGBit15: bit15 [0/1]"};
    // These texts are the bare form's own. The "Prog param" item replaces both the caption and the
    // label before it shows the dialog, as progParamRoundTrip checks.
    QTest::newRow("integer") << 5 << "InputIntDlg" << "ダイアログ"
                             << QStringList{"STTitle: STTitle", "IntEd: dec 0..255"};
}

void TestEditorWindow::formsHaveTheirNamesAndCaptions()
{
    QFETCH(int, form);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(QStringList, texts);
    std::unique_ptr<QDialog> d;
    switch (form) {
    case 0: d = std::make_unique<UartDialog>(); break;
    case 1: d = std::make_unique<WifiDialog>(); break;
    case 2: d = std::make_unique<BluetoothDialog>(); break;
    case 3: d = std::make_unique<TcpIpDialog>(); break;
    case 4: d = std::make_unique<ModeWordDialog>(); break;
    default: d = std::make_unique<NumberInputDialog>(); break;
    }
    QCOMPARE(d->objectName(), objectName);
    QCOMPARE(d->windowTitle(), caption);
    // With this constraint the layout holds the dialog at its size hint, so the user cannot resize
    // it.
    QCOMPARE(d->layout()->sizeConstraint(), QLayout::SetFixedSize);
    auto* ok = Child<QPushButton>(d.get(), QStringLiteral("OKBtn"));
    auto* cancel = Child<QPushButton>(d.get(), QStringLiteral("CancelBtn"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // The default button is the one that Enter presses.
    QVERIFY(ok->isDefault());
    QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
    // Only the listed controls are checked; in longer forms a few fields stand for their whole
    // row, such as EdTCIP1 and EdTCIP4 for the four address fields.
    for (const QString& expected : texts) {
        // The name is what stands before the first ": ". The loop then rebuilds the whole entry
        // from the live widget, so one comparison covers name and text.
        const QString name = expected.section(QStringLiteral(": "), 0, 0);
        auto* w = Child<QWidget>(d.get(), name);
        // Stays empty for a widget of a class the chain below does not handle, so such an entry
        // fails the comparison instead of passing unnoticed.
        QString seen;
        // Asked before the plain group box, so that a radio group is reported with its choices and
        // not by its title alone.
        if (auto* g = qobject_cast<RadioGroup*>(w))
            seen = g->title() + QStringLiteral(" [") + g->items().join(QLatin1Char('/')) + QLatin1Char(']');
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            seen = box->title();
        else if (auto* e = qobject_cast<NumberEdit*>(w))
            seen = QStringLiteral("%1 %2..%3").arg(e->hexMode() ? "hex" : "dec").arg(e->minimum()).arg(e->maximum())
                   + (e->hexMode() ? QStringLiteral(" ") + e->text() : QString());
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            seen = line->echoMode() == QLineEdit::Password ? QStringLiteral("masked") : QStringLiteral("normal");
        else if (auto* c = qobject_cast<QCheckBox*>(w))
            seen = c->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            seen = l->text();
        QCOMPARE(name + QStringLiteral(": ") + seen, expected);
    }
    // Accept and reject are the buttons' work, nothing else.
    QSignalSpy accepted(d.get(), &QDialog::accepted);
    // OK has to come before Cancel. A new dialog's result is already Rejected, so clicking Cancel
    // proves something only once the result has been Accepted.
    ok->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    cancel->click();
    QCOMPARE(d->result(), int(QDialog::Rejected));
}

// ---------------------------------------------------------------------------
// UART

void TestEditorWindow::uartEditor()
{
    MemoryBoard board;
    // Speed 5, parity 0 and first speed 3, with bits the dialog does not own set.
    board.state().Stored.Uart[0] = 0xC5;
    // C5 is 1100 0101: speed 5 in the low bits, parity 0 in bits 4-5, and C0 above them. The
    // answer's speed 2 and parity 2 then give C0 + 20 + 02 = E2. In the second byte A3 keeps its
    // A0 and trades first speed 3 for 1, giving A1.
    board.state().Stored.Uart[1] = 0xA3;
    QStringList shown;
    auto w = Window(board, [&](QDialog& d) {
        auto& dialog = dynamic_cast<UartDialog&>(d);
        shown = Controls(d);
        dialog.ComSpeed()->setItemIndex(2);
        dialog.Parity()->setItemIndex(2);
        dialog.FirstSpeed()->setItemIndex(1);
        return int(QDialog::Accepted);
    });
    // Taken before the run so the test can show that neither the read nor the write changes the
    // window's own UART values, which the panels were filled from.
    const BoardConfig before = WindowTestAccess::Board(*w);
    Trigger(*w, "UART1");
    QCOMPARE(shown, (QStringList{"RGComSpeed=5", "RGFirstSpeed=3", "RGParity=0"}));
    // Byte 0: speed 2, parity 2 in bits 4-5, bits 6-7 as read; byte 1: first speed 1,
    // bits 4-7 as read.
    QCOMPARE(Hexes(board.receivedRequests()), (QStringList{Req("03 01"), Req("04 01 E2 A1")}));
    QCOMPARE(board.state().Stored.Uart[0], uint8_t(0xE2));
    QCOMPARE(board.state().Stored.Uart[1], uint8_t(0xA1));
    QCOMPARE(MemoLines(*w), (QStringList{"OK", PanelsAreOld}));
    QCOMPARE(WindowTestAccess::Board(*w).Uart.Byte0, before.Uart.Byte0);  // the window's copy stays

    // A refused write says so.
    w->Memo()->Clear();
    // The fault covers sub-command 04 item 01, the write. The read with 03 01 is still answered,
    // so the dialog opens and OK gets as far as the refusal.
    board.faults().forSub(0x04, 0x01).nack(0x44);
    Trigger(*w, "UART1");
    QCOMPARE(MemoLines(*w), QStringList{"NG"});
}

// ---------------------------------------------------------------------------
// WiFi

void TestEditorWindow::wifiEditor()
{
    MemoryBoard board;
    // A Japanese SSID as the board keeps it, in code-page bytes.
    const QString ssid = QStringLiteral("ラボ-2G");
    board.state().Stored.Ssid = Cp932(ssid);
    board.state().Stored.Password = "pa55word";
    QStringList shown;
    auto w = Window(board, [&](QDialog& d) {
        shown = Controls(d);
        auto& dialog = dynamic_cast<WifiDialog&>(d);
        // Only the password is edited. The SSID stays as shown, yet OK sends both texts, each in
        // its own frame, SSID first.
        dialog.Password()->setText(QStringLiteral("new-pass"));
        return int(QDialog::Accepted);
    });
    Trigger(*w, "WiFi1");
    QCOMPARE(shown, (QStringList{"CBSSID=" + ssid, "EdPass=pa55word"}));
    const QByteArray ssidBytes = Cp932(ssid);
    QCOMPARE(Hexes(board.receivedRequests()),
             (QStringList{Req("03 02"), Req("03 03"),
                          QString::fromLatin1(BuildFrame(0, 0x45, Hex("04 02") + ssidBytes)->toHex(' ').toUpper()),
                          QString::fromLatin1(BuildFrame(0, 0x45, Hex("04 03") + "new-pass")->toHex(' ').toUpper())}));
    QCOMPARE(board.state().Stored.Ssid, ssidBytes);  // survives read-edit-write
    QCOMPARE(board.state().Stored.Password, QByteArray("new-pass"));
    QCOMPARE(MemoLines(*w), (QStringList{ssid, "OK", "OK", PanelsAreOld}));
    QVERIFY(WindowTestAccess::Board(*w).StationPassword.isEmpty());  // the window's copies stay
}

void TestEditorWindow::wifiEditorWritesThePasswordAfterARefusedSsid()
{
    MemoryBoard board;
    // Refuses the SSID write only; the SSID read is sub-command 03 and still succeeds.
    board.faults().forSub(0x04, 0x02).nack(0x44);
    auto w = Window(board, [](QDialog& d) {
        dynamic_cast<WifiDialog&>(d).Password()->setText(QStringLiteral("other"));
        return int(QDialog::Accepted);
    });
    Trigger(*w, "WiFi1");
    // Two reads and two writes: the refusal of the first write does not end the item.
    QCOMPARE(board.receivedRequests().size(), 4);
    QCOMPARE(board.state().Stored.Password, QByteArray("other"));
    QCOMPARE(board.state().Stored.Ssid, QByteArray("KB05-Office"));
    // Only the password's "OK"; a refusal writes no "NG".
    QCOMPARE(MemoLines(*w), (QStringList{"KB05-Office", "OK", PanelsAreOld}));

    // Both refused: no line at all.
    board.faults().forSub(0x04, 0x03).nack(0x44);
    // The SSID fault set at the top is still in force, so this run has both writes refused. The
    // one line expected afterwards comes from the SSID read.
    w->Memo()->Clear();
    Trigger(*w, "WiFi1");
    QCOMPARE(MemoLines(*w), (QStringList{"KB05-Office"}));
}

void TestEditorWindow::wifiEditorKeepsTheBytesOfAnUnchangedField()
{
    // The board's password holds FF, a byte code page 932 has no character for: the
    // dialog shows a marker, and leaving the field as shown writes the bytes back.
    MemoryBoard board;
    board.state().Stored.Password = Hex("41 FF 42");
    QString shownPassword;
    auto w = Window(board, [&](QDialog& d) {
        auto& dialog = dynamic_cast<WifiDialog&>(d);
        shownPassword = dialog.Password()->text();
        // Editing the SSID alone shows that the choice is made per field. The edited text is
        // encoded anew, "Lab" becoming 4C 61 62, while the untouched password goes back as the
        // bytes that were read. Encoding the shown marker could not bring FF back.
        dialog.Ssid()->setText(QStringLiteral("Lab"));
        return int(QDialog::Accepted);
    });
    Trigger(*w, "WiFi1");
    QCOMPARE(shownPassword, QStringLiteral("A\uFFFDB"));
    // mid(2) passes over the two read requests and leaves the two writes.
    QCOMPARE(Hexes(board.receivedRequests()).mid(2), (QStringList{Req("04 02 4C 61 62"), Req("04 03 41 FF 42")}));
    QCOMPARE(board.state().Stored.Password, Hex("41 FF 42"));
}

void TestEditorWindow::wifiEditorReadEdges_data()
{
    QTest::addColumn<int>("item");       // the read that is changed
    QTest::addColumn<QString>("fault");  // "nack" or the DATA of the ACK
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("ssidWrite");  // DATA of the SSID write after OK unchanged
    // LEN 1, the sub-command alone, is the board's short form of an empty text.
    QTest::newRow("SSID of LEN 1") << 2 << "03" << true << QStringList{"", "OK", "OK", PanelsAreOld} << "04 02";
    QTest::newRow("SSID of LEN 2") << 2 << "03 02" << true << QStringList{"", "OK", "OK", PanelsAreOld} << "04 02";
    // A refused SSID read logs nothing, not even the blank line that an empty SSID gives. The
    // dialog still opens, with an empty field.
    QTest::newRow("SSID read refused") << 2 << "nack" << true << QStringList{"OK", "OK", PanelsAreOld} << "04 02";
    // The password read is treated more strictly than the SSID read: without an answer to it no
    // dialog opens and nothing is written.
    QTest::newRow("password read refused") << 3 << "nack" << false << QStringList{"KB05-Office"} << "";
}

void TestEditorWindow::wifiEditorReadEdges()
{
    QFETCH(int, item);
    QFETCH(QString, fault);
    QFETCH(bool, dialog);
    QFETCH(QStringList, lines);
    QFETCH(QString, ssidWrite);
    MemoryBoard board;
    // The fault is tied to the read, sub-command 03, so the writes after OK are answered normally
    // and log their "OK".
    sim::Fault& f = board.faults().forSub(0x03, item);
    if (fault == QLatin1String("nack"))
        f.nack(0x44);
    else
        f.ack(Hex(fault.toLatin1().constData()));
    int shown = 0;
    // The start value differs from an empty text, so finding it empty later proves that the dialog
    // was opened with an empty field.
    QString shownSsid = QStringLiteral("?");
    auto w = Window(board, [&](QDialog& d) {
        ++shown;
        shownSsid = dynamic_cast<WifiDialog&>(d).Ssid()->text();
        return int(QDialog::Accepted);
    });
    // Must be set before the trigger. A refused read is given up only when the wait for an answer
    // ends, and the short time keeps those rows quick.
    WindowTestAccess::Session(*w).Options().Times.AnswerMs = QuickAnswerMs;
    Trigger(*w, "WiFi1");
    QCOMPARE(shown, dialog ? 1 : 0);
    if (dialog)
        QCOMPARE(shownSsid, QString());
    QCOMPARE(MemoLines(*w), lines);
    const QStringList sent = Hexes(board.receivedRequests());
    // The password is requested in each row, even after the SSID read was refused: both reads are
    // sent before it is decided whether the dialog opens.
    QCOMPARE(sent.mid(0, 2), (QStringList{Req("03 02"), Req("03 03")}));
    if (dialog)
        QCOMPARE(sent.value(2), Req(ssidWrite.toLatin1().constData()));
    else
        QCOMPARE(sent.size(), 2);
}

void TestEditorWindow::wifiEditorRefusesTextsTheBoardCannotKeep_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("box");
    // The SSID limit counts encoded bytes, not characters. The next row has just 17 characters,
    // but each takes two bytes in code page 932, which makes 34.
    QTest::newRow("SSID of 33 bytes") << QString(33, QLatin1Char('s')) << "ok" << "SSIDが長すぎます";
    QTest::newRow("SSID of 17 kanji (34 bytes)") << QString(17, QChar(0x6F22)) << "ok" << "SSIDが長すぎます";
    QTest::newRow("password of 65 bytes") << "Lab" << QString(65, QLatin1Char('p')) << "パスワードが長すぎます";
    // Neither é nor € exists in code page 932. The text is refused with a message rather than sent
    // with substitute characters.
    QTest::newRow("SSID without code-page form") << "café€" << "ok" << "SSIDにコードページ932";
}

void TestEditorWindow::wifiEditorRefusesTextsTheBoardCannotKeep()
{
    QFETCH(QString, ssid);
    QFETCH(QString, password);
    QFETCH(QString, box);
    MemoryBoard board;
    auto w = Window(board, [&](QDialog& d) {
        auto& dialog = dynamic_cast<WifiDialog&>(d);
        dialog.Ssid()->setText(ssid);
        dialog.Password()->setText(password);
        return int(QDialog::Accepted);
    });
    Trigger(*w, "WiFi1");
    // Both texts are checked before the first write. In the password row the SSID "Lab" is
    // acceptable on its own, and still it is not sent, so the board cannot end up with half of the
    // edit.
    QCOMPARE(board.receivedRequests().size(), 2);  // the reads only
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    // Only the start of the message is compared, which is enough to tell which field was refused
    // and for what reason.
    QVERIFY2(m_prompt.boxes[0].text.startsWith(box), qPrintable(m_prompt.boxes[0].text));
    // The line comes from the read; a refused text adds neither "OK" nor the notice about old
    // panels.
    QCOMPARE(MemoLines(*w), QStringList{"KB05-Office"});
    QCOMPARE(board.state().Stored.Ssid, QByteArray("KB05-Office"));
}

// ---------------------------------------------------------------------------
// Bluetooth target

void TestEditorWindow::macAddressEditor()
{
    MemoryBoard board;
    // Six different bytes, so a reversed or shifted address would show up in both the dialog
    // fields and the log line.
    board.state().Stored.BtTargetMac = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    QStringList shown;
    auto w = Window(board, [&](QDialog& d) {
        shown = Controls(d);
        auto& dialog = dynamic_cast<BluetoothDialog&>(d);
        for (int k = 0; k < 6; ++k)
            dialog.Addr(k)->setValue(0x11 * (k + 1));
        return int(QDialog::Accepted);
    });
    Trigger(*w, "BlueTooth1");
    QCOMPARE(shown, (QStringList{"EdAddr0=0A", "EdAddr1=1B", "EdAddr2=2C", "EdAddr3=3D", "EdAddr4=4E", "EdAddr5=5F"}));
    // The answer sets 0x11 * (k + 1), that is 11, 22 up to 66, and the bytes travel in field order
    // right after the item number.
    QCOMPARE(Hexes(board.receivedRequests()), (QStringList{Req("03 06"), Req("04 06 11 22 33 44 55 66")}));
    QCOMPARE(board.state().Stored.BtTargetMac, (sim::MacAddress{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    // The one editor that goes through the window's copy.
    QCOMPARE(WindowTestAccess::Board(*w).BtMac, (BtTargetMac{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    QCOMPARE(MemoLines(*w), (QStringList{"Mac address(BT): 0A-1B-2C-3D-4E-5F", "OK", PanelsAreOld}));

    w->Memo()->Clear();
    board.faults().forSub(0x04, 0x06).nack(0x44);
    // This run reads the address that the first run stored, so the log shows 11-22-33-44-55-66
    // before the refusal.
    Trigger(*w, "BlueTooth1");
    QCOMPARE(MemoLines(*w), (QStringList{"Mac address(BT): 11-22-33-44-55-66", "NG"}));
}

void TestEditorWindow::refusedBluetoothTargetKeepsTheCopyAsRead()
{
    // The copy is what the board holds: a typed address the board refused is not it,
    // and a later backup or save must not take it for the board's.
    MemoryBoard board;
    board.state().Stored.BtTargetMac = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    board.faults().forSub(0x04, 0x06).nack(0x44);
    auto w = Window(board, [&](QDialog& d) {
        auto& dialog = dynamic_cast<BluetoothDialog&>(d);
        for (int k = 0; k < 6; ++k)
            dialog.Addr(k)->setValue(0x11 * (k + 1));
        return int(QDialog::Accepted);
    });
    // The read puts the board's address into the window's copy and the dialog then offers 11 to
    // 66. Since the write is refused, the copy must end up with the address that was read.
    Trigger(*w, "BlueTooth1");
    QCOMPARE(MemoLines(*w).last(), QStringLiteral("NG"));
    QCOMPARE(WindowTestAccess::Board(*w).BtMac, (BtTargetMac{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
}

// ---------------------------------------------------------------------------
// TCP/IP

void TestEditorWindow::tcpIpEditor()
{
    MemoryBoard board;
    // A reference into the live board state, not a copy. The write replaces these values, and the
    // reference n further down looks at the same block afterwards.
    sim::TcpIpBlock& t = board.state().Stored.TcpIp;
    // Makes A9. In the dialog this reads as LAN server without DHCP and WiFi client with DHCP; the
    // two reserved bits have no control and must come back in the write.
    t.ModeFlags = 0x88 | 0x01 | 0x20;  // bits 3 and 7 reserved, LAN server, WiFi DHCP
    t.SubnetMask = sim::Ipv4(255, 255, 0, 0);
    t.BoardPort = 3335;
    t.BoardIP = sim::Ipv4(192, 168, 10, 5);
    t.ServerPort = 10777;
    t.ServerIP = sim::Ipv4(192, 168, 10, 20);
    t.Gateway = sim::Ipv4(192, 168, 10, 1);
    t.DNSServer = sim::Ipv4(8, 8, 4, 4);
    QStringList shown;
    auto w = Window(board, [&](QDialog& d) {
        shown = Controls(d);
        auto& dialog = dynamic_cast<TcpIpDialog&>(d);
        // Flips LAN role, LAN DHCP, WiFi role, AP mode and BT master, and leaves WiFi DHCP as
        // read. The final flags thus prove both that edits arrive and that an untouched choice is
        // kept.
        dialog.LanRole()->setItemIndex(0);
        dialog.LanDhcp()->setItemIndex(1);
        dialog.WifiRole()->setItemIndex(1);
        dialog.ApMode()->setChecked(true);
        dialog.BtMaster()->setChecked(true);
        // Index 0 is the first number of the printed address: 192 becomes 10 and the last 5
        // becomes 77, while the two in the middle stay.
        dialog.BoardIP()[0]->setValue(10);
        dialog.BoardIP()[3]->setValue(77);
        dialog.BoardPort()->setValue(5000);
        // The highest port has to pass through the field and its two bytes without being cut.
        dialog.ServerPort()->setValue(65535);
        dialog.Dns()[3]->setValue(8);
        return int(QDialog::Accepted);
    });
    Trigger(*w, "CPIPWiFi1");
    QCOMPARE(shown, (QStringList{"CBAPMode=0",        "CBBTMasterMode=0", "EdDNSTCIP1=8",      "EdDNSTCIP2=8",
                                 "EdDNSTCIP3=4",      "EdDNSTCIP4=4",     "EdGTCIP1=192",      "EdGTCIP2=168",
                                 "EdGTCIP3=10",       "EdGTCIP4=1",       "EdMask1=255",       "EdMask2=255",
                                 "EdMask3=0",         "EdMask4=0",        "EdSTCPIP1=192",     "EdSTCPIP2=168",
                                 "EdSTCPIP3=10",      "EdSTCPIP4=20",     "EdTCIP1=192",       "EdTCIP2=168",
                                 "EdTCIP3=10",        "EdTCIP4=5",        "EdTCPPort=3335",    "EdTCPServPort=10777",
                                 "RGDHCP2=1",         "RGDHCP=0",         "TBTCPIP2=0",        "TBTCPIP=1"}));
    const QList<QByteArray> sent = board.receivedRequests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(Hexes(sent).first(), Req("03 04"));
    // A frame has seven bytes around its DATA, which leaves 27: sub-command, item and a block of
    // 25. The block is one flags byte, five addresses of four bytes and two ports of two bytes.
    QCOMPARE(sent[1].size(), 34);
    // Flags: LAN client with DHCP, BT master, WiFi server with DHCP, AP mode, and the
    // reserved bits 3 and 7 as read.
    const sim::TcpIpBlock& n = board.state().Stored.TcpIp;
    // The bits add up to FE; only bit 0, the LAN server role, has gone.
    QCOMPARE(n.ModeFlags, uint8_t(0x88 | 0x02 | 0x04 | 0x10 | 0x20 | 0x40));
    QCOMPARE(sim::Ipv4Text(n.BoardIP), QStringLiteral("10.168.10.77"));
    QCOMPARE(n.BoardPort, uint16_t(5000));
    QCOMPARE(n.ServerPort, uint16_t(65535));
    // Mask, server address and gateway were not touched in the dialog. Checking them shows that a
    // whole-block write does not disturb its neighbours.
    QCOMPARE(sim::Ipv4Text(n.SubnetMask), QStringLiteral("255.255.0.0"));
    QCOMPARE(sim::Ipv4Text(n.ServerIP), QStringLiteral("192.168.10.20"));
    QCOMPARE(sim::Ipv4Text(n.Gateway), QStringLiteral("192.168.10.1"));
    QCOMPARE(sim::Ipv4Text(n.DNSServer), QStringLiteral("8.8.4.8"));
    QCOMPARE(MemoLines(*w), (QStringList{"OK", PanelsAreOld}));
    QCOMPARE(WindowTestAccess::Board(*w).TcpIp.BoardIP, uint32_t(0));  // the window's copy stays

    w->Memo()->Clear();
    // Only the write, sub-command 04, is refused; the read still opens the dialog, so the "NG"
    // belongs to the write.
    board.faults().forSub(0x04, 0x04).nack(0x44);
    Trigger(*w, "CPIPWiFi1");
    QCOMPARE(MemoLines(*w), QStringList{"NG"});
}

// ---------------------------------------------------------------------------
// Operation-mode word

void TestEditorWindow::modeWordEditorStatusLines_data()
{
    QTest::addColumn<QString>("reply");  // DATA of the read's ACK
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("mode");   // CBMode's text
    QTest::addColumn<QString>("bits");   // RGBit03 .. RGBit15
    QTest::addColumn<QString>("write");  // DATA of the write after OK unchanged
    // After the sub-command 00 come 03 01, the mode word 0103 low byte first: interface 3 and bit
    // 8. Then 01 means connected, 30 sets bits 4 and 5 for server and DHCP, 07 0D is port 0D07 =
    // 3335, and 0A 01 A8 C0 is the address with its last number first.
    QTest::newRow("WiFi long form") << "00 03 01 01 30 07 0D 0A 01 A8 C0"
                                    << QStringList{"接続中", "サーバーモード", "自動接続", "Port: 3335", "アドレス: 192:168:1:10"}
                                    << "WiFi" << "0000010000000" << "01 03 01";
    // The same layout for LAN: state 00 and mode byte 00 give not connected, client and manual; 50
    // 00 is port 80.
    QTest::newRow("LAN long form, client, manual") << "00 04 00 00 00 50 00 05 0A A8 C0"
                                                   << QStringList{"未接続", "クライアントモード", "マニュアル接続", "Port: 80",
                                                                  "アドレス: 192:168:10:5"}
                                                   << "LAN" << "0000000000000" << "01 04 00";
    // LAN reads bits 0 and 1 of the mode byte, not the WiFi bits 4 and 5.
    QTest::newRow("LAN long form, server, DHCP") << "00 04 00 01 03 50 00 05 0A A8 C0"
                                                 << QStringList{"接続中", "サーバーモード", "自動接続", "Port: 80",
                                                                "アドレス: 192:168:10:5"}
                                                 << "LAN" << "0000000000000" << "01 04 00";
    QTest::newRow("WiFi, mode byte with the LAN bits only") << "00 03 00 01 03 50 00 05 0A A8 C0"
                                                             << QStringList{"接続中", "クライアントモード", "マニュアル接続",
                                                                            "Port: 80", "アドレス: 192:168:10:5"}
                                                             << "WiFi" << "0000000000000" << "01 03 00";
    // The status lines need both a WiFi or LAN interface and the full length of 11. This row has
    // the length with the wrong interface, the next one the right interface with one byte too few;
    // both still open the dialog.
    QTest::newRow("Bluetooth with LEN 11") << "00 01 00 01 30 07 0D 0A 01 A8 C0" << QStringList() << "BlueTooth SPP Mode"
                                           << "0000000000000" << "01 01 00";
    QTest::newRow("WiFi long form of LEN 10") << "00 03 00 01 30 07 0D 0A 01 A8" << QStringList() << "WiFi"
                                              << "0000000000000" << "01 03 00";
    // F8 FF is the word FFF8: bits 0-2 are zero, which selects UART, and the 13 switches above
    // them are on.
    QTest::newRow("short form, every bit set") << "00 F8 FF" << QStringList() << "UART" << "1111111111111"
                                               << "01 F8 FF";
    // InterfaceMode 7 has no item: no choice shown, and bits 0-2 go back as read.
    QTest::newRow("InterfaceMode 7") << "00 A7 01" << QStringList() << "" << "0010110000000" << "01 A7 01";
}

void TestEditorWindow::modeWordEditorStatusLines()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, lines);
    QFETCH(QString, mode);
    QFETCH(QString, bits);
    QFETCH(QString, write);
    MemoryBoard board;
    // The fault replaces the answer to the read and leaves the write alone. No item is given
    // because the mode-word request is the bare sub-command 00.
    board.faults().forSub(0x00).ack(Hex(reply.toLatin1().constData()));
    QString shownMode;
    QString shownBits;
    QStringList items;
    auto w = Window(board, [&](QDialog& d) {
        auto& dialog = dynamic_cast<ModeWordDialog&>(d);
        shownMode = dialog.Mode()->currentText();
        for (int k = 0; k < dialog.Mode()->count(); ++k)
            items << dialog.Mode()->itemText(k);
        // The string runs from bit 3 on the left to bit 15 on the right, so a lone 1 in sixth
        // place means bit 8.
        for (int bit = 3; bit <= 15; ++bit)
            shownBits += QString::number(dialog.Bit(bit)->itemIndex());
        return int(QDialog::Accepted);
    });
    const ModeWordBits before = WindowTestAccess::Board(*w).ModeWord;
    Trigger(*w, "ESP32_WRMODE");
    // The position in this list is the value kept in bits 0-2 of the word: 0 gives UART, 1
    // BlueTooth, 3 WiFi and 4 LAN in the rows above. Reordering the items would change what is
    // written.
    QCOMPARE(items, (QStringList{"UART", "BlueTooth SPP Mode", "BLE", "WiFi", "LAN"}));
    QCOMPARE(shownMode, mode);
    QCOMPARE(shownBits, bits);
    QCOMPARE(MemoLines(*w), lines + QStringList({"OK", PanelsAreOld}));
    // Only the two bytes of the word go back; the connection state, port and address of a long
    // reply are for display.
    QCOMPARE(Hexes(board.receivedRequests()), (QStringList{Req("00"), Req(write.toLatin1().constData())}));
    QCOMPARE(WindowTestAccess::Board(*w).ModeWord, before);  // the window's copy stays

    // Built anew each time: the combo box still holds five items the second time.
    items.clear();
    // The fault is still set, so the second run gets the same reply and opens the dialog again.
    Trigger(*w, "ESP32_WRMODE");
    QCOMPARE(items.size(), 5);
}

void TestEditorWindow::modeWordEditorWritesEveryBit()
{
    MemoryBoard board;
    board.state().Stored.ModeWord = 0x0000;
    auto w = Window(board, [](QDialog& d) {
        auto& dialog = dynamic_cast<ModeWordDialog&>(d);
        dialog.Bit(7)->setItemIndex(1);   // "LAN Through"
        dialog.Bit(15)->setItemIndex(1);  // "bit15"
        return int(QDialog::Accepted);
    });
    // This selector belongs to the main window and not to the editor. It is remembered here so the
    // end of the test can show that writing a mode word does not move it.
    const int selector = Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"))->currentIndex();
    Trigger(*w, "ESP32_WRMODE");
    QCOMPARE(Hexes(board.receivedRequests()), (QStringList{"02 00 45 01 00 03 4B 0D", Req("01 80 80")}));
    // Bit 7 is 0080 and bit 15 is 8000, together 8080, sent as 80 80. The simulated board holds a
    // written mode word as pending; value_or(0) turns an absent one into a plain mismatch.
    QCOMPARE(board.state().PendingModeWord.value_or(0), uint16_t(0x8080));
    QCOMPARE(MemoLines(*w), (QStringList{"OK", PanelsAreOld}));
    QCOMPARE(Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"))->currentIndex(), selector);

    // A refused write writes nothing of its own.
    w->Memo()->Clear();
    // The write is sub-command 01, so the read still succeeds. It logs nothing either, since the
    // short reply has no status lines, and the memo stays empty.
    board.faults().forSub(0x01).nack(0x44);
    Trigger(*w, "ESP32_WRMODE");
    QVERIFY(MemoLines(*w).isEmpty());
}

// ---------------------------------------------------------------------------
// Program parameter and command-through switch

void TestEditorWindow::progParamRoundTrip()
{
    MemoryBoard board;
    // Two different bytes, so the frame shows their order: 1234 leaves as 34 12, low byte first,
    // while the dialog shows 1234.
    board.state().Stored.ProgParam = 0x1234;
    QStringList shown;
    auto w = Window(board, [&](QDialog& d) {
        auto& dialog = dynamic_cast<NumberInputDialog&>(d);
        shown << d.windowTitle() << dialog.Title()->text() << dialog.Value()->text()
              << QStringLiteral("%1 %2..%3").arg(dialog.Value()->hexMode()).arg(dialog.Value()->minimum()).arg(dialog.Value()->maximum());
        return int(QDialog::Accepted);
    });
    Trigger(*w, "Progparam1");
    // The "1" in the last entry is hexMode(); the limits that follow are decimal numbers.
    QCOMPARE(shown, (QStringList{"Prog parame", "設定値を入力してください(HEX, 2byte)", "1234", "1 0..65535"}));
    QCOMPARE(Hexes(board.receivedRequests()),
             (QStringList{"02 00 45 02 03 05 03 54 0D", "02 00 45 04 04 05 34 12 03 9D 0D"}));
    QCOMPARE(MemoLines(*w), QStringList{"OK"});

    // A new value, and a refused write.
    WindowTestAccess::RunEditorDialog(*w) = [](QDialog& d) {
        // This answer stays in place for the next trigger too, so the refused write also comes
        // from a dialog that was accepted.
        dynamic_cast<NumberInputDialog&>(d).Value()->setValue(0xBEEF);
        return int(QDialog::Accepted);
    };
    Trigger(*w, "Progparam1");
    QCOMPARE(board.state().Stored.ProgParam, uint16_t(0xBEEF));
    board.faults().forSub(0x04, 0x05).nack(0x44);
    Trigger(*w, "Progparam1");
    // The memo is not cleared between the runs, so the three results add up: unchanged value, new
    // value, refused value.
    QCOMPARE(MemoLines(*w), (QStringList{"OK", "OK", "NG"}));
}

void TestEditorWindow::progParamEditStopsAtFFFF()
{
    MemoryBoard board;
    // One below the top of the two-byte range, so a step of two would lead past it; the field must
    // stop at FFFF and not wrap around to zero.
    board.state().Stored.ProgParam = 0xFFFE;
    QStringList seen;
    auto w = Window(board, [&](QDialog& d) {
        NumberEdit* e = dynamic_cast<NumberInputDialog&>(d).Value();
        e->stepBy(2);
        seen << e->text();
        e->selectAll();
        // Hex 10000 is 65536, one more than the field's maximum of 65535.
        QTest::keyClicks(e, QStringLiteral("10000"));
        seen << e->text();
        d.accept();  // OK with a fifth digit: the dialog stays
        // A dialog's result starts as Rejected, so finding that value after accept() means that
        // accept() was refused.
        seen << QString::number(d.result());
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("1000"));
        d.accept();
        // Hands the real result to the handler. It is Accepted by now, because the second attempt
        // had the four digits 1000 in the field.
        return d.result();
    });
    Trigger(*w, "Progparam1");
    // The fifth digit is kept (marked), not dropped, and OK does not take the field.
    QCOMPARE(seen, (QStringList{"FFFF", "10000", QString::number(QDialog::Rejected)}));
    QCOMPARE(board.state().Stored.ProgParam, uint16_t(0x1000));
}

void TestEditorWindow::throughSwitch_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("flag");  // as the board reports it before
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("ON") << "MnUartThroughON" << 0 << "02 00 45 03 04 08 01 03 5A 0D"
                        << QStringList{"OK: data -> 0", "OK"};
    QTest::newRow("OFF") << "MnUartThroughOFF" << 1 << "02 00 45 03 04 08 00 03 59 0D"
                         << QStringList{"OK: data -> 1", "OK"};
    // The value read is only logged, in decimal. Whatever it was, the write sends the wanted
    // state, 01 for ON and 00 for OFF.
    QTest::newRow("ON over an odd byte") << "MnUartThroughON" << 200 << "02 00 45 03 04 08 01 03 5A 0D"
                                         << QStringList{"OK: data -> 200", "OK"};
}

void TestEditorWindow::throughSwitch()
{
    QFETCH(QString, action);
    QFETCH(int, flag);
    QFETCH(QString, write);
    QFETCH(QStringList, lines);
    MemoryBoard board;
    // The preset must come before the trigger, since the action reads the flag before it writes.
    board.state().Stored.ThroughFlag = uint8_t(flag);
    auto w = Window(board);
    Child<QAction>(w.get(), action)->trigger();
    // One read and one write, in that order. The flag is read even though its value does not
    // decide what is sent.
    QCOMPARE(Hexes(board.receivedRequests()), (QStringList{"02 00 45 02 03 08 03 57 0D", write}));
    QCOMPARE(MemoLines(*w), lines);
    // The wanted state follows from the end of the action's name, so a new row has to keep that
    // ending.
    QCOMPARE(int(board.state().Stored.ThroughFlag), action.endsWith(QLatin1String("ON")) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Cancel and failed reads

void TestEditorWindow::cancelSendsNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("lines");  // those of the reads
    QTest::newRow("UART") << "UART1" << QStringList{Req("03 01")} << QStringList();
    // WiFi is the one editor here with two reads, and both take place before the dialog, so Cancel
    // does not save the second.
    QTest::newRow("WiFi") << "WiFi1" << QStringList{Req("03 02"), Req("03 03")} << QStringList{"KB05-Office"};
    QTest::newRow("BlueTooth") << "BlueTooth1" << QStringList{Req("03 06")}
                               << QStringList{"Mac address(BT): 00-00-00-00-00-00"};
    QTest::newRow("TCP/IP") << "CPIPWiFi1" << QStringList{Req("03 04")} << QStringList();
    QTest::newRow("mode word") << "ESP32_WRMODE" << QStringList{Req("00")} << QStringList();
    QTest::newRow("Prog param") << "Progparam1" << QStringList{Req("03 05")} << QStringList();
}

void TestEditorWindow::cancelSendsNothing()
{
    QFETCH(QString, action);
    QFETCH(QStringList, reads);
    QFETCH(QStringList, lines);
    MemoryBoard board;
    // A QPointer turns null when the dialog is destroyed. A plain pointer would keep the old
    // address and could not show that the dialog is gone.
    QPointer<QDialog> seen;
    QObject* owner = nullptr;
    auto w = Window(board, [&](QDialog& d) {
        seen = &d;
        // The parent has to be noted while the dialog exists; after the handler there is no dialog
        // left to ask.
        owner = d.parent();
        return int(QDialog::Rejected);
    });
    const BoardConfig before = WindowTestAccess::Board(*w);
    Child<QAction>(w.get(), action)->trigger();
    // Lets the event loop run for a moment, so that a frame sent late, after the handler returned,
    // would be counted too.
    QTest::qWait(100);
    QCOMPARE(Hexes(board.receivedRequests()), reads);
    QCOMPARE(MemoLines(*w), lines);
    QCOMPARE(owner, w.get());  // owned by the main window while it is shown
    QVERIFY(seen.isNull());    // and destroyed when the handler ended
    QCOMPARE(WindowTestAccess::Board(*w).BtMac, before.BtMac);
}

// ---------------------------------------------------------------------------
// After a write: the panels still show the start-up read, and a save would write
// those values back over the edit. A frame the board took, or may have taken (its
// answer lost), gets the line that points to the reload; refusals get none.

void TestEditorWindow::writtenGroupSaysThePanelsAreOld_data()
{
    QTest::addColumn<QString>("action");
    // A fault list names only writes, so each dialog still opens. The item -1 belongs to requests
    // that carry no item number, such as the mode word's.
    QTest::addColumn<QStringList>("faults");  // "SUB ITEM nack|drop" for the writes
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("notice");      // "changed", "may" or "none"
    QTest::newRow("UART taken") << "UART1" << QStringList() << QStringList{"OK"} << "changed";
    QTest::newRow("UART refused") << "UART1" << QStringList{"04 01 nack"} << QStringList{"NG"} << "none";
    // The log says "NG" for a refusal and for silence alike; only the notice after it tells the
    // two apart.
    QTest::newRow("UART unanswered") << "UART1" << QStringList{"04 01 drop"} << QStringList{"NG"} << "may";
    const QString ssid = QStringLiteral("KB05-Office");
    // WiFi sends two writes and gives one notice for both. Here the taken password is enough for
    // "changed" despite the refused SSID; in the next row the unanswered SSID is enough for "may"
    // despite the refused password.
    QTest::newRow("WiFi, SSID refused, password taken")
        << "WiFi1" << QStringList{"04 02 nack"} << QStringList{ssid, "OK"} << "changed";
    QTest::newRow("WiFi, SSID unanswered, password refused")
        << "WiFi1" << QStringList{"04 02 drop", "04 03 nack"} << QStringList{ssid} << "may";
    QTest::newRow("WiFi, both refused") << "WiFi1" << QStringList{"04 02 nack", "04 03 nack"} << QStringList{ssid}
                                        << "none";
    const QString mac = QStringLiteral("Mac address(BT): 00-00-00-00-00-00");
    QTest::newRow("BlueTooth taken") << "BlueTooth1" << QStringList() << QStringList{mac, "OK"} << "changed";
    QTest::newRow("BlueTooth refused") << "BlueTooth1" << QStringList{"04 06 nack"} << QStringList{mac, "NG"}
                                       << "none";
    QTest::newRow("TCP/IP taken") << "CPIPWiFi1" << QStringList() << QStringList{"OK"} << "changed";
    QTest::newRow("TCP/IP unanswered") << "CPIPWiFi1" << QStringList{"04 04 drop"} << QStringList{"NG"} << "may";
    QTest::newRow("mode word taken") << "ESP32_WRMODE" << QStringList() << QStringList{"OK"} << "changed";
    QTest::newRow("mode word refused") << "ESP32_WRMODE" << QStringList{"01 -1 nack"} << QStringList() << "none";
    // Neither is shown in the panels.
    QTest::newRow("Prog param taken") << "Progparam1" << QStringList() << QStringList{"OK"} << "none";
    QTest::newRow("through ON taken") << "MnUartThroughON" << QStringList() << QStringList{"OK: data -> 0", "OK"}
                                      << "none";
}

void TestEditorWindow::writtenGroupSaysThePanelsAreOld()
{
    QFETCH(QString, action);
    QFETCH(QStringList, faults);
    QFETCH(QStringList, lines);
    QFETCH(QString, notice);
    MemoryBoard board;
    for (const QString& fault : faults) {
        const QStringList f = fault.split(QLatin1Char(' '));
        // Both numbers are read as hexadecimal, and "-1" stays -1. The reference is used at once
        // to choose how the board treats that write.
        sim::Fault& at = board.faults().forSub(uint8_t(f[0].toInt(nullptr, 16)), f[1].toInt(nullptr, 16));
        if (f[2] == QLatin1String("nack"))
            at.nack(0x44);
        else
            at.drop();
    }
    // The default answer is OK without edits, so the dialogs send their write although no value
    // differs from what was read.
    auto w = Window(board);
    WindowTestAccess::Session(*w).Options().Times.AnswerMs = QuickAnswerMs;
    // A reference to the window's live copies, not a snapshot, so the check after the trigger sees
    // what the handler did to the set of groups marked as read.
    BoardConfig& copies = WindowTestAccess::Session(*w).Config();
    copies.Read = AllConfigGroups;  // as if read
    Trigger(*w, action.toLatin1().constData());
    // A group the board took, or may have taken without an answer, is no longer what the
    // copies hold: a backup or a save refuses it until the board is read again, as after
    // a save. The Bluetooth target's copy takes the address the board took.
    const bool bluetoothTaken = action == QLatin1String("BlueTooth1") && notice == QLatin1String("changed");
    // The mark must be intact exactly when no notice is due, or when the Bluetooth copy already
    // matches the board. "UART unanswered" expects a lost mark, "UART refused" an intact one.
    QCOMPARE(copies.Read == AllConfigGroups, notice == QLatin1String("none") || bluetoothTaken);
    const QString may = QStringLiteral("書き込みに応答がありませんでした。ボードの設定が画面の表示と異なる可能性があります。"
                                       "「ファイル」→「ボードから再読込」で読み直してください。");
    if (notice == QLatin1String("changed"))
        lines << PanelsAreOld;
    else if (notice == QLatin1String("may"))
        lines << may;
    QCOMPARE(MemoLines(*w), lines);
}

void TestEditorWindow::readRefusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("reply");  // DATA of the ACK, or "nack"
    QTest::addColumn<QStringList>("lines");
    // The UART reply needs LEN 4: sub-command, item and two bytes. This row is one short, the next
    // one long; a longer reply is refused as well, not cut down.
    QTest::newRow("UART LEN 3") << "UART1" << 3 << 1 << "03 01 05" << QStringList{"NG"};
    QTest::newRow("UART LEN 5") << "UART1" << 3 << 1 << "03 01 05 00 00" << QStringList{"NG"};
    QTest::newRow("UART NACK") << "UART1" << 3 << 1 << "nack" << QStringList{"NG"};
    // The TCP/IP block makes a reply of LEN 27, so 24 and 26 filler bytes behind the two echoed
    // ones give 26 and 28, just below and just above.
    QTest::newRow("TCP/IP LEN 26") << "CPIPWiFi1" << 3 << 4 << "03 04" + QString(" 00").repeated(24) << QStringList{"NG"};
    QTest::newRow("TCP/IP LEN 28") << "CPIPWiFi1" << 3 << 4 << "03 04" + QString(" 00").repeated(26) << QStringList{"NG"};
    QTest::newRow("TCP/IP NACK") << "CPIPWiFi1" << 3 << 4 << "nack" << QStringList{"NG"};
    // The parameter needs two bytes after the echo. A reply with one of them is refused as well,
    // so half a value is not shown.
    QTest::newRow("prog LEN 2") << "Progparam1" << 3 << 5 << "03 05" << QStringList{"NG"};
    QTest::newRow("prog LEN 3") << "Progparam1" << 3 << 5 << "03 05 34" << QStringList{"NG"};
    // The flag byte is absent here. Without it the switch is not written, although the write would
    // not depend on it.
    QTest::newRow("through ON, LEN 2") << "MnUartThroughON" << 3 << 8 << "03 08" << QStringList{"NG"};
    QTest::newRow("through OFF, NACK") << "MnUartThroughOFF" << 3 << 8 << "nack" << QStringList{"NG"};
    QTest::newRow("BlueTooth NACK") << "BlueTooth1" << 3 << 6 << "nack" << QStringList{"NG"};
    // The mode word's failures are silent.
    QTest::newRow("mode word NACK") << "ESP32_WRMODE" << 0 << -1 << "nack" << QStringList();
    // A mode word needs LEN 3. These two replies carry one byte of it or none.
    QTest::newRow("mode word LEN 2") << "ESP32_WRMODE" << 0 << -1 << "00 03" << QStringList();
    QTest::newRow("mode word LEN 1") << "ESP32_WRMODE" << 0 << -1 << "00" << QStringList();
}

void TestEditorWindow::readRefusals()
{
    QFETCH(QString, action);
    QFETCH(int, sub);
    QFETCH(int, item);
    QFETCH(QString, reply);
    QFETCH(QStringList, lines);
    MemoryBoard board;
    sim::Fault& f = board.faults().forSub(uint8_t(sub), item);
    if (reply == QLatin1String("nack"))
        f.nack(0x44);
    else
        f.ack(Hex(reply.toLatin1().constData()));
    // Counts dialogs. It has to stay 0: OK on a dialog filled from a failed read would write
    // made-up values to the board.
    int shown = 0;
    auto w = Window(board, [&](QDialog&) {
        ++shown;
        return int(QDialog::Accepted);
    });
    WindowTestAccess::Session(*w).Options().Times.AnswerMs = QuickAnswerMs;  // a NACK's wait runs out
    Child<QAction>(w.get(), action)->trigger();
    // Gives a late dialog or write the chance to appear before the counts are checked.
    QTest::qWait(50);
    QCOMPARE(shown, 0);
    QCOMPARE(board.receivedRequests().size(), 1);  // the read only
    QCOMPARE(MemoLines(*w), lines);
}

void TestEditorWindow::bluetoothReplyWithoutAddress_data()
{
    // DATA of the Bluetooth-target reply, what the dialog then shows, the log line.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");  // EdAddr0..5, two hex digits each
    QTest::addColumn<QStringList>("lines");
    // It echoes its item but carries no address (LEN 2): still an answer; the dialog
    // opens with what the window held before. R[7] of a LEN 2 reply is the frame's own
    // SUM byte, shown all the same.
    QTest::newRow("LEN 2: kept") << Hex("03 06") << "01 02 03 A4 B5 C6" << QStringList{"Mac address(BT): 40"};
    // The sub-command alone (LEN 1): the board holds no target; no line, all zero.
    QTest::newRow("LEN 1: no target") << Hex("03") << "00 00 00 00 00 00" << QStringList{};
}

void TestEditorWindow::bluetoothReplyWithoutAddress()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    QFETCH(QStringList, lines);
    MemoryBoard board;
    // Only the read is answered in this special way; the answer below is Cancel, so no write
    // follows.
    board.faults().forSub(0x03, 0x06).ack(reply);
    QStringList controls;
    auto w = Window(board, [&](QDialog& d) {
        controls = Controls(d);
        return int(QDialog::Rejected);
    });
    // Bytes that are neither zero nor in the reply, so a kept address and a cleared one can be
    // told apart.
    WindowTestAccess::Board(*w).BtMac = {0x01, 0x02, 0x03, 0xA4, 0xB5, 0xC6};
    Trigger(*w, "BlueTooth1");
    QStringList expected;
    const QStringList bytes = shown.split(QLatin1Char(' '));
    for (int k = 0; k < bytes.size(); ++k)
        expected << QStringLiteral("EdAddr%1=%2").arg(k).arg(bytes[k]);
    QCOMPARE(controls, expected);
    QCOMPARE(MemoLines(*w), lines);
    BtTargetMac copy{};
    for (int k = 0; k < bytes.size(); ++k)
        copy[size_t(k)] = uint8_t(bytes[k].toUInt(nullptr, 16));
    // The copy changes at the read and not at OK. After Cancel it still equals what the dialog
    // showed, which in the LEN 1 row means that it was cleared.
    QCOMPARE(WindowTestAccess::Board(*w).BtMac, copy);
    QCOMPARE(board.receivedRequests().size(), 1);
}

void TestEditorWindow::passwordStaysOutOfTheLog()
{
    MemoryBoard board;
    // One password comes in with the board's reply and the other goes out with the write, so both
    // directions are covered. They share no text, which shows which one leaked if the test fails.
    board.state().Stored.Password = "Zq-secret-77";
    auto w = Window(board, [](QDialog& d) {
        dynamic_cast<WifiDialog&>(d).Password()->setText(QStringLiteral("Xy-newpass-99"));
        return int(QDialog::Accepted);
    });
    // The debug display makes the log as detailed as it gets here, so the check covers the fullest
    // output.
    w->SwitchDebugOn();
    Trigger(*w, "WiFi1");
    QCOMPARE(board.state().Stored.Password, QByteArray("Xy-newpass-99"));
    const QString memo = MemoLines(*w).join(QLatin1Char('\n'));
    for (const QByteArray& secret : {QByteArray("Zq-secret-77"), QByteArray("Xy-newpass-99")}) {
        QVERIFY2(!memo.contains(QString::fromLatin1(secret)), qPrintable(memo));
        QVERIFY2(!memo.contains(QString::fromLatin1(secret.toHex(' ').toUpper())), qPrintable(memo));
        // The first six bytes alone are looked for as well, because a hex dump broken into short
        // lines would escape the search for the whole password.
        QVERIFY2(!memo.contains(QString::fromLatin1(secret.left(6).toHex(' ').toUpper())), qPrintable(memo));
    }
    // The SSID frames are traced, the password write is not.
    QVERIFY(memo.contains(Req("03 02") + QLatin1Char(' ')));
    int ssidWrites = 0;
    for (const QString& line : MemoLines(*w)) {
        if (!line.startsWith(QLatin1String("02 00 45 ")))
            continue;
        // The start "02 00 45 " takes nine characters and LEN with its blank three more, so DATA
        // begins at position 12. Five characters there are its first two bytes, sub-command and
        // item.
        QVERIFY2(line.mid(12, 5) != QLatin1String("04 03"), qPrintable(line));
        ssidWrites += line.mid(12, 5) == QLatin1String("04 02");
    }
    // Counting the SSID write guards the check above: were no writes traced, the absence of the
    // password frame would prove nothing.
    QCOMPARE(ssidWrites, 1);
}

void TestEditorWindow::requestTracesAreAlwaysWritten_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("lines");  // with the frame trace on and the debug display off
    // A traced request ends with a blank after its last byte, so the expected lines carry one too.
    const QString sp = QStringLiteral(" ");
    QTest::newRow("UART") << "UART1" << QStringList{Req("03 01") + sp, Req("04 01 02 00") + sp, "OK", PanelsAreOld};
    // The lines follow the run: the SSID appears before the password is requested. The password
    // write leaves no trace, but its "OK" is there, so two "OK" lines follow a single traced
    // write.
    QTest::newRow("WiFi") << "WiFi1"
                          << QStringList{Req("03 02") + sp, "KB05-Office", Req("03 03") + sp,
                                         QString::fromLatin1(BuildFrame(0, 0x45, Hex("04 02") + "KB05-Office")->toHex(' ').toUpper()) + sp,
                                         "OK", "OK", PanelsAreOld};
    QTest::newRow("BlueTooth") << "BlueTooth1"
                               << QStringList{Req("03 06") + sp, "Mac address(BT): 00-00-00-00-00-00",
                                              Req("04 06 00 00 00 00 00 00") + sp, "OK", PanelsAreOld};
    QTest::newRow("mode word") << "ESP32_WRMODE" << QStringList{Req("00") + sp, Req("01 00 00") + sp, "OK", PanelsAreOld};
    QTest::newRow("Prog param") << "Progparam1" << QStringList{Req("03 05") + sp, Req("04 05 00 00") + sp, "OK"};
    QTest::newRow("through ON") << "MnUartThroughON"
                                << QStringList{Req("03 08") + sp, "OK: data -> 0", Req("04 08 01") + sp, "OK"};
}

void TestEditorWindow::requestTracesAreAlwaysWritten()
{
    QFETCH(QString, action);
    QFETCH(QStringList, lines);
    MemoryBoard board;
    auto w = Window(board);
    // Set once the window exists and before the action runs. The first value turns the frame trace
    // on, the second leaves the debug display off.
    WindowTestAccess::Link(*w)->SetTraces(1, 0);
    Child<QAction>(w.get(), action)->trigger();
    QCOMPARE(MemoLines(*w), lines);
}

// A number out of its range stays in the dialog's field, marked, and OK keeps the
// dialog open on it: the write must not take the field's last value in range instead.
// The TCP/IP dialog's address rows take a pasted address as the window's do.
void TestEditorWindow::okRefusesANumberOutOfRange()
{
    // Enters text key by key, as a user would, because setValue() would force the number into the
    // range and could not produce the state under test. An empty text leaves the field empty.
    auto typeInto = [](NumberEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    };
    TcpIpDialog tcpip;
    typeInto(tcpip.BoardPort(), QStringLiteral("70000"));
    QGuiApplication::clipboard()->setText(QStringLiteral("192.168.1.20"));
    // The paste goes into the second field on purpose. The four numbers are still spread from the
    // first field on, giving 192, 168, 1, 20.
    tcpip.ServerIP()[1]->selectAll();
    QTest::keySequence(tcpip.ServerIP()[1], QKeySequence::Paste);
    tcpip.accept();
    // Rejected is also the result of a new dialog, so this shows that accept() left it unchanged.
    // The bad port alone is enough to refuse a dialog whose other fields are in order.
    QCOMPARE(tcpip.result(), int(QDialog::Rejected));
    QCOMPARE(tcpip.BoardPort()->text(), QStringLiteral("70000"));
    QStringList server;
    for (NumberEdit* e : tcpip.ServerIP())
        server << e->text();
    QCOMPARE(server, (QStringList{"192", "168", "1", "20"}));
    // The same dialog is corrected and accepted, so a refusal does not block it for good.
    typeInto(tcpip.BoardPort(), QStringLiteral("7000"));
    tcpip.accept();
    QCOMPARE(tcpip.result(), int(QDialog::Accepted));

    BluetoothDialog bt;
    // Hex 1FF is 511, above the FF that an address byte can hold.
    typeInto(bt.Addr(2), QStringLiteral("1FF"));
    bt.accept();
    QCOMPARE(bt.result(), int(QDialog::Rejected));

    NumberInputDialog number;
    // The range is whatever the caller sets on the field, and the check in accept() has to follow
    // it.
    number.Value()->setMaximum(255);
    // An empty field is refused like a number out of range, so OK does not send a value that the
    // user cannot see.
    typeInto(number.Value(), QString());
    number.accept();
    QCOMPARE(number.result(), int(QDialog::Rejected));
    typeInto(number.Value(), QStringLiteral("25"));
    number.accept();
    QCOMPARE(number.result(), int(QDialog::Accepted));
}

// Supplies main() with the application object that the widgets need. The include after it pulls in
// the moc output, which a class with Q_OBJECT defined in a source file requires.
QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
