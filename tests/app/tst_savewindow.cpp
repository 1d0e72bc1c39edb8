// The configuration save of the main window against the simulated board's model on an
// in-memory link (and once against quenbo-sim on a pseudo-terminal): the window is filled by the start-up read, the test changes the
// panels as a user would and presses the save button. Checked: the frames the board
// received (every write, the mode word last, the restart only after a complete
// success, then only reads), the log, the error boxes, the confirmation after the
// restart and what the board and the panels hold afterwards.
#include "support/windowfixture.h"
#include "app/mainwindow.h"
#include "app/paneledits.h"
#include "dialogs/waitdialog.h"
#include "dialogs/portdialog.h"
#include "board/ansitext.h"
#include "link/logmemo.h"
#include "link/boardlink.h"
#include "link/userprompt.h"
#include "sim/boardstate.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"
#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <memory>

namespace {
using BoardSetup = std::function<void(MemoryBoard&)>;
using PanelEdit = std::function<void(MainWindow&)>;

QStringList MemoLines(MainWindow& w)
{
    const QString text = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Select(MainWindow& w, int index) { Child<QComboBox>(&w, QStringLiteral("CBIBSel"))->setCurrentIndex(index); }
void Radio(MainWindow& w, const char* name, int index)
{
    Child<RadioGroup>(&w, QString::fromLatin1(name))->setItemIndex(index);
}
void Check(MainWindow& w, const char* name, bool on) { Child<QCheckBox>(&w, QString::fromLatin1(name))->setChecked(on); }
void Text(MainWindow& w, const char* name, const QString& t) { Child<QLineEdit>(&w, QString::fromLatin1(name))->setText(t); }
void Number(MainWindow& w, const char* name, int v) { Child<NumberEdit>(&w, QString::fromLatin1(name))->setValue(v); }
int Number(MainWindow& w, const char* name) { return Child<NumberEdit>(&w, QString::fromLatin1(name))->value(); }

const QByteArray OldPassword = "Pw-7xQ!secret";
const QByteArray NewPassword = "Nw-9kR!hidden";

// The board before each save: every bit that no control owns is set, so a save that
// loses one shows in its frames.
void BaseBoard(MemoryBoard& board)
{
    sim::StoredSettings& s = board.state().Stored;
    s.ModeWord = 0x00F4;  // LAN, pass-through bits 4-7
    s.Uart[0] = 0xC5;     // 115.2 kbit/s, no parity, bits 6-7 set
    s.Uart[1] = 0xF3;     // first speed 3, bits 4-7 set
    s.Ssid = "Old-SSID";
    s.Password = OldPassword;
    s.TcpIp = sim::TcpIpBlock{};
    s.TcpIp.ModeFlags = 0x88;  // the reserved bits 3 and 7
    s.TcpIp.ServerPort = 3335;
    s.BtTargetMac = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    board.setRestartSilenceMs(30);
}

// The TCP/IP write the base board's panels give with these mode flags.
QByteArray TcpIpWrite(uint8_t flags, const std::function<void(sim::TcpIpBlock&)>& edit = {})
{
    sim::TcpIpBlock b;
    b.ModeFlags = flags;
    b.ServerPort = 3335;
    if (edit)
        edit(b);
    return QByteArray::fromHex("0404") + b.Encode();
}

QByteArray Data(const char* hex) { return QByteArray::fromHex(hex); }

// DATA of a request frame.
QByteArray DataOf(const QByteArray& frame) { return frame.mid(4, uint8_t(frame[3])); }

// DATA of every request the board received but the station-MAC reads, with which the
// save tells the board it wrote from another one answering after the restart.
QList<QByteArray> SaveData(MemoryBoard& board)
{
    QList<QByteArray> sent;
    for (const QByteArray& f : board.receivedRequests())
        if (DataOf(f) != QByteArray(1, '\x05'))
            sent << DataOf(f);
    return sent;
}

// Everything on fd 1 while it lives goes to a temporary file.
const QString SaveFailed = QStringLiteral("設定の保存に失敗しました");
const QString Confirmed = QStringLiteral("OK: 設定を確認しました");
const QString Restarted = QStringLiteral("OK: ボードを再起動しました");
const QString ConfirmFailed = QStringLiteral("設定の確認に失敗しました");
const QString MayHaveBeenWritten = QStringLiteral(
    "書き込みに応答がありませんでした。次の設定は書き込まれた可能性があります: %1。"
    "「ファイル」→「ボードから再読込」で読み直してください。");
const QString WaitStopped = QStringLiteral(
    "確認を中止しました。ボードの状態は不明です: 設定の書き込みと再起動は受け付けられましたが、"
    "新しい設定で起動したかは分かりません。ボードが応答するようになったら「ファイル」→「ボードから再読込」で"
    "読み直してください");

// What the save's wait window shows when a frame leaves: its text, its seconds (empty
// when hidden) and whether it offers the cancel button.
struct WaitShown {
    QString phase;
    QString seconds;
    bool cancel = false;
};
WaitShown ShownBy(const WaitDialog* wait)
{
    if (!wait || !wait->isVisible())
        return {};
    return {wait->Label1->text(), wait->TimeLabel->isVisible() ? wait->TimeLabel->text() : QString(),
            wait->CancelBtn->isEnabled()};
}
// "残り 37 秒" → 37.
int SecondsIn(const QString& text) { return text.section(QLatin1Char(' '), 1, 1).toInt(); }
}  // namespace

Q_DECLARE_METATYPE(BoardSetup)
Q_DECLARE_METATYPE(PanelEdit)

class TestSaveWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_prompt.boxes.clear();
        m_prompt.askAnswers.clear();
    }
    void saveCases_data();
    void saveCases();
    void confirmationRefreshesPanelsAndCopies();
    void passwordNeverLoggedWithEveryTraceOn();
    void debugLinesOfTheSave();
    void commandsStayOffDuringTheSave();
    void closingDuringTheConfirmation();
    void firstShowThenSaveWithQuenboSim();
    void lostAnswerKeepsItsGroupsFromTheSave();
    void groupsNotReadInFull_data();
    void groupsNotReadInFull();
    void stationBytesSurviveASaveThatChangedAPort_data();
    void stationBytesSurviveASaveThatChangedAPort();
    void undecodableBytesShownMarkedAndReplacedByTyping();
    void waitWindowShowsThePhaseAndTheSecondsLeft();
    void failedConfirmationShowsItsLinesInABox_data();
    void failedConfirmationShowsItsLinesInABox();
    void stoppingTheWaitSendsNothingMore_data();
    void stoppingTheWaitSendsNothingMore();
    void closingWhileWritingWaitsForTheRestart();
    void closingAsksBeforeEditsAreLost_data();
    void closingAsksBeforeEditsAreLost();
    void markedFieldStopsTheSave();

private:
    // A window on the simulated board, filled by the start-up read, memo emptied.
    std::unique_ptr<MainWindow> ReadWindow(MemoryBoard& board, const QByteArray& ini = {})
    {
        auto w = ReadWindowKeepingLog(board, ini);
        w->Memo()->Clear();
        return w;
    }
    // The same with the start-up read's lines left in the memo.
    std::unique_ptr<MainWindow> ReadWindowKeepingLog(MemoryBoard& board, const QByteArray& ini = {})
    {
        return ReadWindowOnMemoryBoard(board, m_dir.filePath(QStringLiteral("q.ini")), ini);
    }

    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
};

void TestSaveWindow::saveCases_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<BoardSetup>("setup");
    QTest::addColumn<PanelEdit>("edit");
    QTest::addColumn<QList<QByteArray>>("writes");  // DATA of the frames up to the restart
    QTest::addColumn<QStringList>("lines");         // the memo afterwards, debug display off
    QTest::addColumn<QString>("box");               // part of the one error box; empty: none
    QTest::addColumn<bool>("reread");               // reads follow the restart

    const BoardSetup none = [](MemoryBoard&) {};
    const QByteArray restart = Data("0A");
    auto ok = [](const char* group) {
        return QStringList{"OK: Set Mode", QString::fromLatin1(group), Restarted, Confirmed};
    };

    // USB: the radio codes in bits 0-5 / 0-3, bits 6-7 and 4-7 as read (E2 F0); the
    // mode word 0x00F4 goes back as 0x00F0: only the interface bits change.
    QTest::newRow("USB") << QByteArray() << none << PanelEdit([](MainWindow& w) {
        Select(w, 0);
        Radio(w, "RGComSpeed", 2);
        Radio(w, "RGParity", 2);
        Radio(w, "RGFirstSpeed", 0);
    }) << QList<QByteArray>{Data("0401E2F0"), Data("01F000"), restart}
                         << ok("OK: Set UART Parameter") << QString() << true;
    QTest::newRow("mode word bits 3 and 8-15 carried")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.state().Stored.ModeWord = 0xA55C; })
        << PanelEdit([](MainWindow& w) { Select(w, 3); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("015CA5"), restart} << ok("OK: Set TCP/IP Parameter") << QString()
        << true;
    QTest::newRow("Bluetooth master") << QByteArray() << none << PanelEdit([](MainWindow& w) {
        Select(w, 1);
        Check(w, "CBBTMasterMode", true);
        const int mac[] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F};
        for (int k = 0; k < 6; ++k)
            Number(w, qPrintable(QStringLiteral("EdAddr%1").arg(k)), mac[k]);
    }) << QList<QByteArray>{TcpIpWrite(0x8C), Data("0406AABBCCDDEE0F"), Data("01F100"), restart}
                                      << ok("OK: Set BlueTooth Parameter") << QString() << true;
    QTest::newRow("Bluetooth, master off: no target write")
        << QByteArray() << none << PanelEdit([](MainWindow& w) {
               Select(w, 1);
               Number(w, "EdAddr0", 0xAA);
           })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("01F100"), restart} << ok("OK: Set BlueTooth Parameter")
        << QString() << true;
    QTest::newRow("WiFi station") << QByteArray() << none << PanelEdit([](MainWindow& w) {
        Select(w, 2);
        Radio(w, "TBTCPIP2", 1);  // server
        Radio(w, "RGDHCP2", 1);
        Text(w, "CBSSID", QStringLiteral("Lab-5G"));
        Text(w, "EdPass", QString::fromLatin1(NewPassword));
    }) << QList<QByteArray>{TcpIpWrite(0xB8), Data("0402") + "Lab-5G", Data("0403") + NewPassword, Data("01F300"), restart}
                                  << ok("OK: Set WiFi Parameter") << QString() << true;
    QTest::newRow("WiFi access point: station texts stay")
        << QByteArray() << none << PanelEdit([](MainWindow& w) {
               Select(w, 2);
               Check(w, "CBAPMode", true);
               Text(w, "CBSSID", QString(40, QLatin1Char('x')));  // not sent, so not checked
           })
        << QList<QByteArray>{TcpIpWrite(0xC8), Data("01F300"), restart} << ok("OK: Set WiFi Parameter") << QString()
        << true;
    QTest::newRow("WiFi, empty SSID and password: LEN 2")
        << QByteArray() << none << PanelEdit([](MainWindow& w) {
               Select(w, 2);
               Text(w, "CBSSID", QString());
               Text(w, "EdPass", QString());
           })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("0402"), Data("0403"), Data("01F300"), restart}
        << ok("OK: Set WiFi Parameter") << QString() << true;
    QTest::newRow("WiFi, Japanese SSID in code page 932")
        << QByteArray() << none << PanelEdit([](MainWindow& w) {
               Select(w, 2);
               Text(w, "CBSSID", QStringLiteral("ラボ"));
               Text(w, "EdPass", QStringLiteral("pw"));
           })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("04028389837B"), Data("04037077"), Data("01F300"), restart}
        << ok("OK: Set WiFi Parameter") << QString() << true;
    QTest::newRow("LAN: server, DHCP, addresses") << QByteArray() << none << PanelEdit([](MainWindow& w) {
        Select(w, 3);
        Radio(w, "TBTCPIP", 1);
        Radio(w, "RGDHCP", 1);
        Number(w, "EdTCIP4", 77);
        Number(w, "EdTCPPort", 4000);
        Number(w, "EdGTCIP3", 9);
    }) << QList<QByteArray>{TcpIpWrite(0x8B, [](sim::TcpIpBlock& b) {
                               b.BoardIP = sim::Ipv4(192, 168, 1, 77);
                               b.BoardPort = 4000;
                               b.Gateway = sim::Ipv4(192, 168, 9, 1);
                           }),
                           Data("01F400"), restart}
                                                  << ok("OK: Set TCP/IP Parameter") << QString() << true;

    // A refused or unanswered step ends the save: no later write, no mode word, no
    // restart. One line (and the box) says what was written and what was not.
    auto refused = [](const char* group, const char* report) {
        return QStringList{QString::fromLatin1(group), QStringLiteral("NG: ") + QString::fromUtf8(report)};
    };
    QTest::newRow("UART refused") << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x04, 0x01).nack(0x44); })
                                  << PanelEdit([](MainWindow& w) { Select(w, 0); })
                                  << QList<QByteArray>{Data("0401C5F3")}
                                  << refused("NG: Set UART Parameter",
                                             "書き込んだ設定: なし。書き込んでいない設定: UART、動作モード。ボードは再起動していません")
                                  << SaveFailed
                                  << false;
    QTest::newRow("TCP/IP refused (LAN)")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x04, 0x04).nack(0x44); })
        << PanelEdit([](MainWindow& w) { Select(w, 3); }) << QList<QByteArray>{TcpIpWrite(0x88)}
        << refused("NG: Set TCP/IP Parameter",
                   "書き込んだ設定: なし。書き込んでいない設定: TCP/IP、動作モード。ボードは再起動していません")
        << QStringLiteral("\n書き込んだ設定: なし。書き込んでいない設定: TCP/IP、動作モード。ボードは再起動していません") << false;
    QTest::newRow("TCP/IP unanswered (Bluetooth)")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x04, 0x04).drop(); })
        << PanelEdit([](MainWindow& w) {
               Select(w, 1);
               Check(w, "CBBTMasterMode", true);
           })
        << QList<QByteArray>{TcpIpWrite(0x8C)}
        << refused("NG: Set BlueTooth Parameter",
                   "書き込んだ設定: なし。書き込まれた可能性がある設定: TCP/IP。書き込んでいない設定: BlueTooth 接続先、"
                   "動作モード。ボードは再起動していません")
               + QStringList{MayHaveBeenWritten.arg(QStringLiteral("TCP/IP"))}
        << SaveFailed + QStringLiteral("\n書き込んだ設定: なし。書き込まれた可能性がある設定: TCP/IP。書き込んでいない設定: "
                                       "BlueTooth 接続先、動作モード。ボードは再起動していません\n")
               + MayHaveBeenWritten.arg(QStringLiteral("TCP/IP"))
        << false;
    // The board acknowledged the SSID, then its answer to the password was lost.
    QTest::newRow("password unanswered")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x04, 0x03).drop(); })
        << PanelEdit([](MainWindow& w) { Select(w, 2); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("0402") + "Old-SSID", Data("0403") + OldPassword}
        << refused("NG: Set WiFi Parameter",
                   "書き込んだ設定: TCP/IP、SSID。書き込まれた可能性がある設定: パスワード。書き込んでいない設定: 動作モード。"
                   "ボードは再起動していません")
               + QStringList{MayHaveBeenWritten.arg(QStringLiteral("パスワード"))}
        << MayHaveBeenWritten.arg(QStringLiteral("パスワード")) << false;
    QTest::newRow("Bluetooth target refused")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x04, 0x06).nack(0x44); })
        << PanelEdit([](MainWindow& w) {
               Select(w, 1);
               Check(w, "CBBTMasterMode", true);
           })
        << QList<QByteArray>{TcpIpWrite(0x8C), Data("0406112233445566")}
        << refused("NG: Set BlueTooth Parameter",
                   "書き込んだ設定: TCP/IP。書き込んでいない設定: BlueTooth 接続先、動作モード。ボードは再起動していません")
        << SaveFailed << false;
    QTest::newRow("SSID refused: no password frame")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x04, 0x02).nack(0x44); })
        << PanelEdit([](MainWindow& w) { Select(w, 2); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("0402") + "Old-SSID"}
        << refused("NG: Set WiFi Parameter",
                   "書き込んだ設定: TCP/IP。書き込んでいない設定: SSID/パスワード、動作モード。ボードは再起動していません")
        << SaveFailed << false;
    QTest::newRow("password refused")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x04, 0x03).nack(0x44); })
        << PanelEdit([](MainWindow& w) { Select(w, 2); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("0402") + "Old-SSID", Data("0403") + OldPassword}
        << refused("NG: Set WiFi Parameter",
                   "書き込んだ設定: TCP/IP、SSID。書き込んでいない設定: パスワード、動作モード。ボードは再起動していません")
        << QStringLiteral("書き込んだ設定: TCP/IP、SSID。書き込んでいない設定: パスワード、動作モード") << false;
    // The mode-word wait does not end on a NACK: the refusal shows after 2 s.
    QTest::newRow("mode word refused")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x01).nack(0x44); })
        << PanelEdit([](MainWindow& w) { Select(w, 0); })
        << QList<QByteArray>{Data("0401C5F3"), Data("01F000")}
        << QStringList{"NG: Set Mode", "NG: Set UART Parameter",
                       "NG: 書き込んだ設定: UART。書き込んでいない設定: 動作モード。ボードは再起動していません"}
        << SaveFailed << false;
    QTest::newRow("over-long SSID: nothing sent")
        << QByteArray() << none << PanelEdit([](MainWindow& w) {
               Select(w, 2);
               Text(w, "CBSSID", QString(33, QLatin1Char('s')));
           })
        << QList<QByteArray>{} << QStringList{} << QStringLiteral("SSIDが長すぎます。SSIDはコードページ932（Shift_JIS）で32バイトまで")
        << false;
    QTest::newRow("password the code page cannot hold: nothing sent")
        << QByteArray() << none << PanelEdit([](MainWindow& w) {
               Select(w, 2);
               Text(w, "EdPass", QStringLiteral("pass\u00E9"));  // é has no code-page 932 form
           })
        << QList<QByteArray>{} << QStringList{} << QStringLiteral("パスワードにコードページ932（Shift_JIS）で表せない文字があります")
        << false;

    // After the restart. A restart the board refused, left unanswered or cut off is a
    // failed save: the board runs on with its old mode word and nothing is confirmed.
    const QStringList restartNotAcknowledged{"OK: Set Mode", "OK: Set TCP/IP Parameter",
                                             "NG: 書き込んだ設定: TCP/IP、動作モード。再起動は受け付けられませんでした"};
    QTest::newRow("restart refused")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x0A).nack(0x44); })
        << PanelEdit([](MainWindow& w) { Select(w, 3); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("01F400"), restart} << restartNotAcknowledged
        << SaveFailed + QStringLiteral("\n書き込んだ設定: TCP/IP、動作モード。再起動は受け付けられませんでした") << false;
    QTest::newRow("restart unanswered")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x0A).drop(); })
        << PanelEdit([](MainWindow& w) { Select(w, 3); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("01F400"), restart} << restartNotAcknowledged << SaveFailed
        << false;
    // The answer stops after its ETX: no SUM, no CR.
    QTest::newRow("restart answer cut off, confirmation off")
        << QByteArray("VerifyAfterSave=0\n") << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x0A).truncate(); })
        << PanelEdit([](MainWindow& w) { Select(w, 3); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("01F400"), restart} << restartNotAcknowledged << SaveFailed
        << false;
    QTest::newRow("confirmation off: the plain save")
        << QByteArray("VerifyAfterSave=0\n") << none << PanelEdit([](MainWindow& w) { Select(w, 3); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("01F400"), restart}
        << QStringList{"OK: Set Mode", "OK: Set TCP/IP Parameter", "OK: ボードを再起動しました（設定の確認はしていません）"}
        << QString() << false;
    QTest::newRow("board not back in time")
        << QByteArray("VerifyWaitTime=1500\n") << BoardSetup([](MemoryBoard& b) { b.setRestartSilenceMs(4000); })
        << PanelEdit([](MainWindow& w) { Select(w, 3); })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("01F400"), restart}
        << QStringList{"OK: Set Mode", "OK: Set TCP/IP Parameter", Restarted,
                       QStringLiteral("NG: 再起動したボードが2秒以内に応答しません。保存したインターフェースと通信速度で接続し直してください")}
        << ConfirmFailed + QStringLiteral("\nNG: 再起動したボードが2秒以内に応答しません。") << true;
    // The board keeps other values than it acknowledged: bit 0 of the last byte of the
    // frame turned over (DNS's first octet, the mode word's high byte, the SSID's last
    // character).
    QTest::newRow("confirmation finds differences")
        << QByteArray() << BoardSetup([](MemoryBoard& b) {
               b.faults().forSub(0x04, 0x04).alter();
               b.faults().forSub(0x04, 0x02).alter();
               b.faults().forSub(0x01).alter();
           })
        << PanelEdit([](MainWindow& w) {
               Select(w, 2);
               Text(w, "CBSSID", QStringLiteral("Lab-5G"));
           })
        << QList<QByteArray>{TcpIpWrite(0x88), Data("0402") + "Lab-5G", Data("0403") + OldPassword, Data("01F300"), restart}
        << QStringList{"OK: Set Mode", "OK: Set WiFi Parameter", Restarted, "NG: ModeWord written 0x00F3, read 0x01F3",
                       "NG: DNSServer written 192.168.1.1, read 193.168.1.1", "NG: SSID written Lab-5G, read Lab-5F"}
        << ConfirmFailed + QStringLiteral("\nNG: ModeWord written 0x00F3, read 0x01F3\n"
                                          "NG: DNSServer written 192.168.1.1, read 193.168.1.1\n"
                                          "NG: SSID written Lab-5G, read Lab-5F")
        << true;
}

void TestSaveWindow::saveCases()
{
    QFETCH(QByteArray, ini);
    QFETCH(BoardSetup, setup);
    QFETCH(PanelEdit, edit);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, lines);
    QFETCH(QString, box);
    QFETCH(bool, reread);
    MemoryBoard board;
    BaseBoard(board);
    setup(board);  // faults of the save's writes only: the read does not meet them
    auto w = ReadWindow(board, ini);
    edit(*w);
    m_prompt.boxes.clear();

    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();

    const QList<QByteArray> sent = SaveData(board);
    QCOMPARE(sent.mid(0, writes.size()), writes);
    const QList<QByteArray> after = sent.mid(writes.size());
    QCOMPARE(!after.isEmpty(), reread);
    for (const QByteArray& d : after) {
        // Only reads after the restart: the mode-word read, parameter reads.
        QVERIFY2(d.startsWith('\x00') || d.startsWith('\x03'), d.toHex(' ').constData());
    }
    QCOMPARE(MemoLines(*w), lines);
    if (box.isEmpty()) {
        QCOMPARE(m_prompt.Texts(), QStringList());
    } else {
        QCOMPARE(m_prompt.boxes.size(), 1);
        QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
        QCOMPARE(m_prompt.boxes[0].buttons, UserPrompt::Buttons::Ok);
        QVERIFY2(m_prompt.boxes[0].text.contains(box), qPrintable(m_prompt.boxes[0].text));
    }
    QVERIFY(Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->isEnabled());
}

void TestSaveWindow::confirmationRefreshesPanelsAndCopies()
{
    // Saved as LAN; the board keeps the DNS address with its first octet changed: after
    // the confirmation the panels and the copies show what the board holds now.
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    board.faults().forSub(0x04, 0x04).alter();
    Select(*w, 3);
    Number(*w, "EdDNSTCIP1", 8);
    Child<QAction>(w.get(), QStringLiteral("MnSetConfig"))->trigger();  // the menu item does the same

    QCOMPARE(MemoLines(*w).last(), QStringLiteral("NG: DNSServer written 8.168.1.1, read 9.168.1.1"));
    QCOMPARE(m_prompt.Texts(), QStringList{ConfirmFailed + QStringLiteral("\nNG: DNSServer written 8.168.1.1, read 9.168.1.1")});
    QCOMPARE(Number(*w, "EdDNSTCIP1"), 9);
    QCOMPARE(WindowTestAccess::Board(*w).TcpIp.DNSServer, sim::Ipv4(9, 168, 1, 1));
    QCOMPARE(WindowTestAccess::Board(*w).ModeWord, ModeWordBits(0x00F4));
    QCOMPARE(board.state().Stored.TcpIp.DNSServer, sim::Ipv4(9, 168, 1, 1));
    QCOMPARE(Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"))->currentIndex(), 3);
}

void TestSaveWindow::passwordNeverLoggedWithEveryTraceOn()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    w->SwitchDebugOn();  // debug display, frame and RX traces
    Select(*w, 2);
    Text(*w, "EdPass", QString::fromLatin1(NewPassword));
    w->Memo()->SetEchoToStdout(true);
    StdoutCapture capture;
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    const QByteArray out = capture.Finish();
    w->Memo()->SetEchoToStdout(false);

    QCOMPARE(board.state().Stored.Password, NewPassword);  // it was written and read back
    const QStringList lines = MemoLines(*w);
    QCOMPARE(lines.last(), Confirmed);
    const QString memo = lines.join(QLatin1Char('\n'));
    QVERIFY(memo.contains(QStringLiteral("RESTART_CMD: ")));  // the traces were on
    QVERIFY(memo.contains(QStringLiteral("RX:")));
    for (const QByteArray& secret : {NewPassword, OldPassword}) {
        for (const QString& needle : {QString::fromLatin1(secret), QString::fromLatin1(secret.left(5).toHex(' ').toUpper())}) {
            QVERIFY2(!memo.contains(needle), qPrintable(needle));
            QVERIFY2(!QString::fromUtf8(out).contains(needle), qPrintable(needle));
        }
    }
    QVERIFY(out.contains("OK: Set WiFi Parameter"));  // stdout did get the log
}

void TestSaveWindow::debugLinesOfTheSave()
{
    // The single operations write "OK" debug-only, the group lines always; with the
    // frame trace on each request is dumped before it leaves, the restart after its
    // title line.
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board, "VerifyAfterSave=0\n");
    Select(*w, 0);
    WindowTestAccess::Log(*w).DebugDisplay = 1;
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    const QString notConfirmed = QStringLiteral("OK: ボードを再起動しました（設定の確認はしていません）");
    QCOMPARE(MemoLines(*w), (QStringList{"OK", "OK", "OK: Set Mode", "OK: Set UART Parameter", notConfirmed}));

    w->Memo()->Clear();
    w->SwitchDebugOn();
    QTest::qWait(400);  // the board's restart silence
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    QStringList lines = MemoLines(*w);
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("RX:")); }),
                lines.end());
    // The station-MAC read before the writes has no line of its own but its trace.
    const QStringList expected{
        "02 00 45 01 05 03 50 0D ", "02 00 45 04 04 01 C5 F3 03 0B 0D ", "OK", "02 00 45 03 01 F0 00 03 3E 0D ", "OK", "OK: Set Mode",
        "OK: Set UART Parameter", "RESTART_CMD: ", "02 00 45 01 0A 03 55 0D ", notConfirmed,
    };
    QCOMPARE(lines, expected);
}

void TestSaveWindow::commandsStayOffDuringTheSave()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    // The board's own settling pause: long enough to look at the commands many times.
    WindowTestAccess::Session(*w).Options().Times.RestartSettleMs = SaveOptions{}.SettleMs;
    w->ShowServiceMenu();
    Select(*w, 0);
    QAction* save = Child<QAction>(w.get(), QStringLiteral("MnConfSave"));
    QAction* menu = Child<QAction>(w.get(), QStringLiteral("MnSetConfig"));
    // Looked at between the exchanges too: in the pause after the restart.
    int samples = 0;
    bool everEnabled = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++samples;
        everEnabled |= save->isEnabled() || Child<QMenu>(w.get(), QStringLiteral("ESP321"))->menuAction()->isEnabled()
                       || Child<QMenu>(w.get(), QStringLiteral("MnSetting"))->menuAction()->isEnabled();
        menu->trigger();  // a second save must not start inside the first
    });
    probe.start(5);  // the board in memory answers at once: the settling pause is most of the save
    save->trigger();
    probe.stop();
    QVERIFY(samples > 20);
    QVERIFY(!everEnabled);
    QCOMPARE(MemoLines(*w), (QStringList{"OK: Set Mode", "OK: Set UART Parameter", Restarted, Confirmed}));
    int restarts = 0;
    for (const QByteArray& f : board.receivedRequests())
        restarts += DataOf(f) == Data("0A") ? 1 : 0;
    QCOMPARE(restarts, 1);
    QVERIFY(save->isEnabled());
}

void TestSaveWindow::closingDuringTheConfirmation()
{
    // The board stays silent after the restart; the window is closed while the save
    // waits for it. The close finishes once the save has stopped, without a box.
    MemoryBoard board;
    BaseBoard(board);
    board.setRestartSilenceMs(60000);
    auto w = ReadWindow(board, "VerifyWaitTime=60000\n");
    WindowTestAccess::ConnectOnFirstShow(*w) = false;  // the link is attached already
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    Select(*w, 3);
    bool closedInside = false;
    QObject::connect(&board, &MemoryBoard::requestReceived, w.get(), [&](const QByteArray& f) {
        if (DataOf(f) == Data("00") && !closedInside) {  // the first poll after the restart
            closedInside = true;
            QTimer::singleShot(100, w.get(), [&] { w->close(); });
        }
    });
    QElapsedTimer t;
    t.start();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    QVERIFY(closedInside);
    QVERIFY(t.elapsed() < 5000);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(WindowTestAccess::Link(*w), nullptr);  // the link went with the window
    QCOMPARE(m_prompt.Texts(), QStringList());
    QVERIFY(!MemoLines(*w).join('\n').contains(QStringLiteral("NG: 再起動したボード")));
}

void TestSaveWindow::firstShowThenSaveWithQuenboSim()
{
    // The whole road with the simulator program: connect (the probe writes the mode
    // word 0, which the board keeps pending), read, change the interface to WiFi,
    // save, restart, confirm. The state file shows what the board came up with.
    const QString simPath = qEnvironmentVariable("QUENBO_SIM");
    if (simPath.isEmpty())
        QSKIP("QUENBO_SIM is not set (run through ctest)");
    const QString state = m_dir.filePath(QStringLiteral("board.json"));
    QFile::remove(state);
    QProcess sim;
    sim.start(simPath, {"--pty", "-", "--state", state, "--restart-silence", "300"});
    QVERIFY(sim.waitForStarted(5000));
    QString ready;
    QVERIFY(WaitFor([&] {
        sim.waitForReadyRead(10);
        ready += QString::fromUtf8(sim.readAllStandardOutput());
        return ready.contains(QLatin1Char('\n'));
    }, 10000));
    const QString pty = ready.section(QStringLiteral("pty="), 1).section(QLatin1Char(' '), 0, 0).trimmed();
    QVERIFY2(!pty.isEmpty(), qPrintable(ready));

    const QString ini = m_dir.filePath(QStringLiteral("q.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("[Option]\n") + LoopbackTcpKeys + "CHK_IFB_TIME=1500\nWaitResetTime1=0\n");
    f.close();
    StartOptions o;
    o.IniPath = ini;
    o.PortName = pty;
    MainWindow w(o);
    WindowTestAccess::RunPortDialog(w) = [](PortDialog&) { return int(QDialog::Accepted); };
    w.setAttribute(Qt::WA_DontShowOnScreen);
    QSignalSpy finished(&w, &MainWindow::startupFinished);
    w.show();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(Child<QComboBox>(&w, QStringLiteral("CBIBSel"))->currentIndex(), 0);  // the factory setting: USB

    Select(w, 2);
    Text(w, "CBSSID", QStringLiteral("Lab-5G"));
    Text(w, "EdPass", QString::fromLatin1(NewPassword));
    Radio(w, "TBTCPIP2", 1);
    w.Memo()->Clear();
    Child<QAction>(&w, QStringLiteral("MnConfSave"))->trigger();
    QCOMPARE(MemoLines(w), (QStringList{"OK: Set Mode", "OK: Set WiFi Parameter", Restarted, Confirmed}));
    QCOMPARE(Child<QComboBox>(&w, QStringLiteral("CBIBSel"))->currentIndex(), 2);
    w.close();

    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    sim::BoardState board;
    QString error;
    QVERIFY2(sim::LoadStateFile(state, board, &error), qPrintable(error));
    QCOMPARE(board.Stored.ModeWord, uint16_t(0x0003));
    QCOMPARE(board.Stored.Ssid, QByteArray("Lab-5G"));
    QCOMPARE(board.Stored.Password, NewPassword);
    QCOMPARE(board.Stored.TcpIp.ModeFlags, uint8_t(0x10));  // WiFi server
}

void TestSaveWindow::lostAnswerKeepsItsGroupsFromTheSave()
{
    // The board's answer to the password read is lost once: the start-up read stops
    // there, and the station texts, the TCP/IP record, the access point and the
    // Bluetooth target keep the panels' design-time values. A WiFi save would write
    // those (an empty SSID and password, an all-zero TCP/IP block), so it is refused
    // before a frame leaves. "ボードから再読込" reads the board again; the save then
    // writes the board's own station texts back.
    MemoryBoard board;
    BaseBoard(board);
    board.faults().forSub(0x03, 0x03).drop(1);
    auto w = ReadWindowKeepingLog(board);
    QCOMPARE(MemoLines(*w).filter(QStringLiteral("読み出せなかった")),
             QStringList{"NG: ボードから読み出せなかった設定: SSID/パスワード、TCP/IP、アクセスポイント、BlueTooth 接続先"});

    Select(*w, 2);
    m_prompt.boxes.clear();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    QVERIFY2(board.receivedRequests().isEmpty(), board.receivedRequests().value(0).toHex(' ').constData());
    QCOMPARE(m_prompt.boxes.size(), 1);
    const QString box = m_prompt.boxes[0].text;
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    QVERIFY2(box.contains(QStringLiteral("SSID/パスワード、TCP/IP")) && box.contains(QStringLiteral("ボードから再読込")),
             qPrintable(box));
    QCOMPARE(board.state().Stored.Password, OldPassword);
    QCOMPARE(board.state().Stored.TcpIp.ModeFlags, uint8_t(0x88));

    w->Memo()->Clear();
    WindowTestAccess::ReloadAction(*w)->trigger();
    QCOMPARE(MemoLines(*w).filter(QStringLiteral("読み出せなかった")), QStringList());
    Select(*w, 2);  // the read showed the board's interface again
    board.clearReceived();
    m_prompt.boxes.clear();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    QCOMPARE(m_prompt.Texts(), QStringList());
    QCOMPARE(MemoLines(*w).last(), Confirmed);
    const QList<QByteArray> sent = SaveData(board);
    QCOMPARE(sent.mid(0, 3), (QList<QByteArray>{TcpIpWrite(0x88), Data("0402") + "Old-SSID", Data("0403") + OldPassword}));
    QCOMPARE(board.state().Stored.Password, OldPassword);
}

void TestSaveWindow::groupsNotReadInFull_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("box");  // the groups the box names; empty: the save goes ahead
    QTest::newRow("LAN save needs the TCP/IP record") << 3 << "TCP/IP";
    QTest::newRow("USB save writes only groups that were read") << 0 << "";
}

void TestSaveWindow::groupsNotReadInFull()
{
    // The board answers the TCP/IP read with LEN 26, one byte short of the block: the
    // read goes on (the answer was an ACK) but the record is not taken.
    QFETCH(int, selector);
    QFETCH(QString, box);
    MemoryBoard board;
    BaseBoard(board);
    board.faults().forSub(0x03, 0x04).ack(Data("0304") + QByteArray(24, '\x11'));
    auto w = ReadWindowKeepingLog(board);
    QCOMPARE(MemoLines(*w).filter(QStringLiteral("読み出せなかった")), QStringList{"NG: ボードから読み出せなかった設定: TCP/IP"});
    Select(*w, selector);
    m_prompt.boxes.clear();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    if (box.isEmpty()) {
        QCOMPARE(m_prompt.Texts(), QStringList());
        QCOMPARE(SaveData(board).value(0), Data("0401C5F3"));
        return;
    }
    QVERIFY(board.receivedRequests().isEmpty());
    QCOMPARE(m_prompt.boxes.size(), 1);
    QVERIFY2(m_prompt.boxes[0].text.contains(box), qPrintable(m_prompt.boxes[0].text));
}

void TestSaveWindow::stationBytesSurviveASaveThatChangedAPort_data()
{
    QTest::addColumn<QByteArray>("ssid");
    QTest::addColumn<QByteArray>("password");
    // FF has no meaning in code page 932 (a decoder gives a substitute for it); ラボ is
    // two double-byte characters.
    QTest::newRow("password 41 FF 42, double-byte SSID") << Data("8389837B") << Data("41FF42");
    // A lead byte without its second byte at the end.
    QTest::newRow("SSID 41 FF 42, password ending in half a character") << Data("41FF42") << Data("414281");
    // ED 40 is one of the NEC-selected characters that code page 932 also has at FA 5C:
    // decoded and encoded again it would come back as FA 5C.
    QTest::newRow("SSID with a character the code page has twice") << Data("41ED40") << OldPassword;
}

void TestSaveWindow::stationBytesSurviveASaveThatChangedAPort()
{
    // The board's texts are bytes; the window shows them decoded. A save that changed
    // only the board's port writes the station back byte for byte, and the confirmation
    // compares bytes.
    QFETCH(QByteArray, ssid);
    QFETCH(QByteArray, password);
    MemoryBoard board;
    BaseBoard(board);
    board.state().Stored.ModeWord = 0x00F3;  // WiFi
    board.state().Stored.Ssid = ssid;
    board.state().Stored.Password = password;
    auto w = ReadWindow(board);
    Number(*w, "EdTCPPort", 4001);
    m_prompt.boxes.clear();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();

    const QList<QByteArray> sent = SaveData(board);
    QCOMPARE(sent.value(1), Data("0402") + ssid);
    QCOMPARE(sent.value(2), Data("0403") + password);
    QCOMPARE(board.state().Stored.Ssid, ssid);
    QCOMPARE(board.state().Stored.Password, password);
    QCOMPARE(board.state().Stored.TcpIp.BoardPort, uint16_t(4001));
    QCOMPARE(MemoLines(*w).last(), Confirmed);
    QCOMPARE(m_prompt.Texts(), QStringList());
}

void TestSaveWindow::undecodableBytesShownMarkedAndReplacedByTyping()
{
    // SSID and password 41 FF 42: the fields show U+FFFD where the byte failed, one line
    // per field says so (without the password), and a field the user types into
    // replaces the board's bytes while the other keeps them.
    MemoryBoard board;
    BaseBoard(board);
    board.state().Stored.ModeWord = 0x00F3;  // WiFi
    board.state().Stored.Ssid = Data("41FF42");
    board.state().Stored.Password = Data("41FF42");
    auto w = ReadWindowKeepingLog(board);
    QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("CBSSID"))->text(), QStringLiteral("A\uFFFDB"));
    QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("EdPass"))->text(), QStringLiteral("A\uFFFDB"));
    const QStringList notice = MemoLines(*w).filter(QStringLiteral("表示できないバイト"));
    QCOMPARE(notice.size(), 2);
    QVERIFY(notice[0].startsWith(QStringLiteral("SSID")));
    QVERIFY(notice[1].startsWith(QStringLiteral("パスワード")));

    Text(*w, "CBSSID", QStringLiteral("Lab"));
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    QCOMPARE(board.state().Stored.Ssid, QByteArray("Lab"));
    QCOMPARE(board.state().Stored.Password, Data("41FF42"));
    QCOMPARE(MemoLines(*w).last(), Confirmed);
}

void TestSaveWindow::waitWindowShowsThePhaseAndTheSecondsLeft()
{
    // The board is deaf for 300 ms after its restart; the wait window counts in tenths
    // of the real second, so the 4000 ms wait starts at "残り 40 秒" and visibly counts
    // down while the board is polled. What the window shows is taken as each frame
    // leaves: the writes, the restart, the polls, the confirmation's reads.
    MemoryBoard board;
    BaseBoard(board);
    board.setRestartSilenceMs(300);
    auto w = ReadWindow(board);
    WindowTestAccess::Session(*w).Options().Times.WaitSecondMs = 100;
    Select(*w, 0);
    QList<WaitShown> shown;
    QObject::connect(&board, &MemoryBoard::requestReceived, w.get(),
                     [&](const QByteArray&) { shown << ShownBy(w->findChild<WaitDialog*>()); });
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();

    QCOMPARE(MemoLines(*w), (QStringList{"OK: Set Mode", "OK: Set UART Parameter", Restarted, Confirmed}));
    const QList<QByteArray> sent = board.receivedRequests();
    QCOMPARE(shown.size(), sent.size());
    QList<int> secondsLeft;
    for (int k = 0; k < sent.size(); ++k) {
        const QByteArray data = DataOf(sent[k]);
        const WaitShown& s = shown[k];
        const char* at = data.toHex(' ').constData();
        if (k < 3) {  // the board's MAC, the UART bytes and the mode word: no way to stop a write
            QVERIFY2(s.phase == QStringLiteral("設定を書き込んでいます") && s.seconds.isEmpty() && !s.cancel, at);
        } else if (data == Data("0A")) {
            QVERIFY2(s.phase == QStringLiteral("ボードを再起動しています") && !s.cancel, at);
        } else if (data == Data("00") && s.phase == QStringLiteral("ボードの再起動を待っています")) {
            QVERIFY2(s.cancel && s.seconds.startsWith(QStringLiteral("残り ")), qPrintable(s.seconds));
            secondsLeft << SecondsIn(s.seconds);
        } else {
            QVERIFY2(s.phase == QStringLiteral("設定を確認しています") && s.seconds.isEmpty() && s.cancel, at);
        }
    }
    QVERIFY(secondsLeft.size() > 2);
    QVERIFY2(secondsLeft.first() <= 40 && secondsLeft.first() >= 39, qPrintable(QString::number(secondsLeft.first())));
    QVERIFY2(secondsLeft.last() < secondsLeft.first(), qPrintable(QString::number(secondsLeft.last())));
    QVERIFY(std::is_sorted(secondsLeft.rbegin(), secondsLeft.rend()));
    QCOMPARE(w->findChild<WaitDialog*>(), nullptr);  // gone with the save
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("OK: ボードを再起動しました。設定を確認しました"));
}

void TestSaveWindow::failedConfirmationShowsItsLinesInABox_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<BoardSetup>("afterRead");  // faults of the save and its confirmation
    QTest::addColumn<QStringList>("lines");     // what the log says after the restart line
    QTest::newRow("board not back") << QByteArray("VerifyWaitTime=300\n")
                                    << BoardSetup([](MemoryBoard& b) { b.setRestartSilenceMs(60000); })
                                    << QStringList{QStringLiteral("NG: 再起動したボードが1秒以内に応答しません。"
                                                                  "保存したインターフェースと通信速度で接続し直してください")};
    // The board keeps the password with the last bit of its last byte turned over:
    // the difference is named, its values are not.
    QTest::newRow("password differs") << QByteArray()
                                      << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x04, 0x03).alter(); })
                                      << QStringList{"NG: Password differs from the one written (not shown)"};
    // The UART read after the restart goes unanswered: nothing after it is read.
    QTest::newRow("read stopped")
        << QByteArray() << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x03, 0x01).drop(); })
        << QStringList{"NG: ボードから読み出せなかった設定: UART、SSID/パスワード、TCP/IP、アクセスポイント、BlueTooth 接続先",
                       QStringLiteral("NG: 設定を確認できませんでした（読み出しに失敗しました）")};
}

void TestSaveWindow::failedConfirmationShowsItsLinesInABox()
{
    // Every write and the restart were acknowledged, but the board could not be shown
    // to hold them: the log's lines come in a box too, after the line that says the
    // board restarted, and never with the password.
    QFETCH(QByteArray, ini);
    QFETCH(BoardSetup, afterRead);
    QFETCH(QStringList, lines);
    MemoryBoard board;
    BaseBoard(board);
    board.state().Stored.ModeWord = 0x00F3;  // WiFi
    auto w = ReadWindow(board, ini);
    afterRead(board);
    Text(*w, "EdPass", QString::fromLatin1(NewPassword));
    m_prompt.boxes.clear();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();

    QCOMPARE(MemoLines(*w), QStringList({"OK: Set Mode", "OK: Set WiFi Parameter", Restarted}) + lines);
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    QCOMPARE(m_prompt.boxes[0].text, ConfirmFailed + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    for (const QByteArray& secret : {NewPassword, OldPassword})
        QVERIFY(!m_prompt.boxes[0].text.contains(QString::fromLatin1(secret)));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("NG: ボードを再起動しましたが、設定を確認できませんでした"));
    QVERIFY(Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->isEnabled());
}

void TestSaveWindow::stoppingTheWaitSendsNothingMore_data()
{
    QTest::addColumn<BoardSetup>("afterRead");
    QTest::addColumn<QByteArray>("stopAt");  // DATA of the request the user stops after
    // The groups the copies hold as read afterwards: the confirmation's read starts from
    // nothing, so a read that was stopped leaves its later groups unread.
    QTest::addColumn<int>("read");
    // The board stays deaf: the user gives up while it is polled.
    QTest::newRow("while the board restarts")
        << BoardSetup([](MemoryBoard& b) { b.setRestartSilenceMs(60000); }) << Data("00") << int(AllConfigGroups.toInt());
    // The board is back, but its UART answer is slow: the user stops the read there.
    QTest::newRow("during the confirmation's read")
        << BoardSetup([](MemoryBoard& b) { b.faults().forSub(0x03, 0x01).delay(2000); }) << Data("0301")
        << int(ConfigGroups(ConfigGroup::ModeWord).toInt());
}

void TestSaveWindow::stoppingTheWaitSendsNothingMore()
{
    // The cancel button of the wait window: the save stops waiting at once, sends
    // nothing more, and one line says that the board's state is not known and what to
    // do. Not a failure box (the user chose it), and the commands come back.
    QFETCH(BoardSetup, afterRead);
    QFETCH(QByteArray, stopAt);
    QFETCH(int, read);
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board, "VerifyWaitTime=60000\n");
    WindowTestAccess::Session(*w).Options().Times.AnswerMs = 5000;  // the slow answer is waited for
    afterRead(board);
    Select(*w, 0);
    qsizetype sentAtStop = -1;
    QObject::connect(&board, &MemoryBoard::requestReceived, w.get(), [&](const QByteArray& f) {
        if (DataOf(f).startsWith(stopAt) && sentAtStop < 0 && board.receivedRequests().size() > 3) {
            sentAtStop = 0;
            QTimer::singleShot(30, w.get(), [&] {
                sentAtStop = board.receivedRequests().size();
                w->findChild<WaitDialog*>()->CancelBtn->click();
            });
        }
    });
    m_prompt.boxes.clear();
    QElapsedTimer t;
    t.start();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();

    QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    QVERIFY(sentAtStop > 0);
    QCOMPARE(board.receivedRequests().size(), sentAtStop);
    QCOMPARE(MemoLines(*w), (QStringList{"OK: Set Mode", "OK: Set UART Parameter", Restarted, WaitStopped}));
    QCOMPARE(m_prompt.Texts(), QStringList());
    QCOMPARE(int(WindowTestAccess::Board(*w).Read.toInt()), read);
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("ボードを再起動しました。確認を中止したため、状態は不明です"));
    QVERIFY(Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->isEnabled());
    QVERIFY(!WindowTestAccess::Link(*w)->IsBusy());
    QCOMPARE(w->findChild<WaitDialog*>(), nullptr);
}

void TestSaveWindow::closingWhileWritingWaitsForTheRestart()
{
    // A close 0.7 s into a save once left the board with the TCP/IP block but no mode
    // word and no restart. Now the writes and the restart run to their end; only the
    // wait for the restarted board (silent for a minute here) is cut short.
    MemoryBoard board;
    BaseBoard(board);
    board.setRestartSilenceMs(60000);
    board.faults().forSub(SET_PARAM_CMD, PARAM_TCPIP).delay(80);  // inside the window tests' answer time
    auto w = ReadWindow(board, "VerifyWaitTime=60000\n");
    WindowTestAccess::ConnectOnFirstShow(*w) = false;  // the link is attached already
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    Number(*w, "EdTCPPort", 4001);
    QObject::connect(&board, &MemoryBoard::requestReceived, w.get(), [&](const QByteArray& f) {
        if (DataOf(f).startsWith(Data("0404")))  // the TCP/IP block, its answer 80 ms away
            QTimer::singleShot(0, w.get(), [&] { w->close(); });
    });
    QElapsedTimer t;
    t.start();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    QTRY_VERIFY2(!w->isVisible(), qPrintable(MemoLines(*w).join('\n') + m_prompt.Texts().join('\n')));
    QVERIFY(t.elapsed() < 5000);
    QCOMPARE(board.state().Stored.TcpIp.BoardPort, uint16_t(4001));
    const QList<QByteArray> sent = SaveData(board);
    QVERIFY2(sent.contains(Data("01F400")) && sent.contains(Data("0A")), qPrintable(QString::number(sent.size())));
    QCOMPARE(m_prompt.Texts(), QStringList());
    const QStringList lines = MemoLines(*w);
    QVERIFY2(lines.contains(QStringLiteral("設定の書き込みとボードの再起動が終わってから閉じます")), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains(Restarted));
}

void TestSaveWindow::closingAsksBeforeEditsAreLost_data()
{
    QTest::addColumn<QString>("before");  // what happens between the edit and the close
    QTest::addColumn<bool>("answer");     // to the question, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("no edit") << "nothing" << false << false << true;
    QTest::newRow("typed, kept") << "typed" << false << true << false;
    QTest::newRow("typed, discarded") << "typed" << true << true << true;
    QTest::newRow("typed back to the board's value") << "typed back" << false << false << true;
    QTest::newRow("typed, then saved") << "saved" << false << false << true;
    QTest::newRow("typed, then read again") << "reread" << false << false << true;
}

namespace {
const char* const PanelEditsStyle = PanelEdits::EditedStyle;
}

void TestSaveWindow::closingAsksBeforeEditsAreLost()
{
    QFETCH(QString, before);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    WindowTestAccess::ConnectOnFirstShow(*w) = false;
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    auto* port = Child<NumberEdit>(w.get(), QStringLiteral("EdTCPPort"));
    QVERIFY(!port->property("edited").toBool());
    if (before != QLatin1String("nothing")) {
        port->setValue(4001);  // as typing leaves it
        QVERIFY(port->property("edited").toBool());
        QVERIFY(port->styleSheet().contains(QLatin1String(PanelEditsStyle)));
    }
    if (before == QLatin1String("typed back"))
        port->setValue(3335);
    if (before == QLatin1String("saved"))
        Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    if (before == QLatin1String("reread"))
        WindowTestAccess::ReloadAction(*w)->trigger();
    QCOMPARE(port->property("edited").toBool(), asked);
    m_prompt.boxes.clear();
    m_prompt.askAnswers = {answer};

    w->close();
    QCOMPARE(m_prompt.boxes.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(m_prompt.boxes[0].buttons, UserPrompt::Buttons::YesNo);
        QVERIFY2(m_prompt.boxes[0].text.contains(QStringLiteral("1 項目")), qPrintable(m_prompt.boxes[0].text));
    }
    QCOMPARE(!w->isVisible(), closed);
    QCOMPARE(WindowTestAccess::Link(*w) == nullptr, closed);
    QCOMPARE(port->value(), before == QLatin1String("nothing") || before == QLatin1String("typed back")
                                    || before == QLatin1String("reread") ? 3335 : 4001);
}

// A number the board cannot take stays in its field, marked; the save does not write
// the field's last value in its place but sends nothing and names the field.
void TestSaveWindow::markedFieldStopsTheSave()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    auto type = [&w](const char* name, const QString& text) {
        auto* edit = Child<NumberEdit>(w.get(), QString::fromLatin1(name));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    };
    type("EdTCPPort", QStringLiteral("70000"));
    type("EdDNSTCIP2", QString());
    Child<QCheckBox>(w.get(), QStringLiteral("CBBTMasterMode"))->click();  // the address is typed only then
    type("EdAddr3", QStringLiteral("1FF"));
    m_prompt.boxes.clear();
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();

    QCOMPARE(SaveData(board), QList<QByteArray>());
    const QStringList named{QStringLiteral("「ボード ポート番号」の 70000 は範囲外です（0〜65535）"),
                            QStringLiteral("「DNS IPアドレス」が空です（0〜255）"),
                            QStringLiteral("「BlueTooth MAC Address」の 1FF は範囲外です（00〜FF）")};
    QStringList logged;
    for (const QString& line : named)
        logged << QStringLiteral("NG: 設定の保存: ") + line;
    QCOMPARE(MemoLines(*w), logged);
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    QCOMPARE(m_prompt.boxes[0].text.split(QLatin1Char('\n')).mid(1), named);
    QCOMPARE(Child<NumberEdit>(w.get(), QStringLiteral("EdTCPPort"))->text(), QStringLiteral("70000"));

    // Put right, the save runs.
    type("EdTCPPort", QStringLiteral("7000"));
    type("EdDNSTCIP2", QStringLiteral("168"));
    type("EdAddr3", QStringLiteral("44"));
    Child<QAction>(w.get(), QStringLiteral("MnConfSave"))->trigger();
    QCOMPARE(board.state().Stored.TcpIp.BoardPort, uint16_t(7000));
    QCOMPARE(MemoLines(*w).last(), Confirmed);
}

QTEST_MAIN(TestSaveWindow)
#include "tst_savewindow.moc"
