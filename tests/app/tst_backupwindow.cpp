// "保存" and "開く" of the main window against the simulated board's model on an
// in-memory link: a backup holds the board as last read (the password only when
// ticked, and then in a file only its owner reads); a file loaded back shows what it
// changes, fills the panels on Yes, sends nothing, and the next "設定の保存" writes it
// with the bits no control owns as the file gives them.
#include "support/windowfixture.h"
#include "app/mainwindow.h"
#include "board/boardcommands.h"
#include "board/configfile.h"
#include "link/logmemo.h"
#include "sim/boardstate.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"
#include "widgets/numberedit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const QByteArray BoardPassword = "Pw-7xQ!secret";
const QByteArray FilePassword = "Nw-9kR!hidden";

QString MemoText(MainWindow& w) { return Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText(); }
QAction* Action(MainWindow& w, const char* name) { return Child<QAction>(&w, QString::fromLatin1(name)); }
NumberEdit* Number(MainWindow& w, const char* name) { return Child<NumberEdit>(&w, QString::fromLatin1(name)); }
QByteArray DataOf(const QByteArray& frame) { return frame.mid(4, uint8_t(frame[3])); }

// Every bit no control owns is set on the board, so a file that clears some shows
// where the save took them from.
void BaseBoard(MemoryBoard& board)
{
    sim::StoredSettings& s = board.state().Stored;
    s.ModeWord = 0x00F4;  // LAN, pass-through bits 4-7
    s.Uart[0] = 0xC5;
    s.Uart[1] = 0xF3;
    s.Ssid = "Old-SSID";
    s.Password = BoardPassword;
    s.TcpIp = sim::TcpIpBlock{};
    s.TcpIp.ModeFlags = 0x88;  // the reserved bits 3 and 7
    board.setRestartSilenceMs(30);
}

// A backup of another board: WiFi station, spare bits of its own.
BoardConfig OtherBoard(BoardConfig c)
{
    c.ModeWord = 0x0A03;          // WiFi; bits 9 and 11 instead of 4-7
    c.TcpIp.ModeFlags = 0x28;     // WiFi DHCP; bit 3 set, bit 7 clear
    c.TcpIp.BoardPort = 4001;
    c.StationSsid = "New-SSID";
    c.StationPassword = FilePassword;
    return c;
}

int Answered(QDialog& dialog, bool withPassword)
{
    dialog.findChild<QCheckBox*>(QStringLiteral("CBWithPassword"))->setChecked(withPassword);
    return QDialog::Accepted;
}
}  // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void backupHoldsTheBoardAsRead_data();
    void backupHoldsTheBoardAsRead();
    void backupRefusedWithoutTheBoardsValues_data();
    void backupRefusedWithoutTheBoardsValues();
    void backupRefusedWhereTheSaveLeftTheBoardUnknown_data();
    void backupRefusedWhereTheSaveLeftTheBoardUnknown();
    void backupWriteFailureNamesTheFile();
    void openAnsweredNoChangesNothing();
    void openThenSaveWritesTheFile_data();
    void openThenSaveWritesTheFile();
    void fileWithoutDifferences();
    void badFileIsABoxWithItsReason();
    void fileWithoutPasswordNeedsTheBoardsStation();
    void readOfTheBoardEndsTheLoadedFile();
    void openRefusesWhatIsNoBackup_data();
    void openRefusesWhatIsNoBackup();
    void backupReplacesOnlyARegularFile_data();
    void backupReplacesOnlyARegularFile();
    void restoreWritesEveryGroupWhenTicked_data();
    void restoreWritesEveryGroupWhenTicked();
    void backupCarriesItsOrigin();

private:
    // A window on the simulated board, filled by the start-up read, memo emptied.
    std::unique_ptr<MainWindow> ReadWindow(MemoryBoard& board)
    {
        auto w = ReadWindowOnMemoryBoard(board, m_dir.filePath(QStringLiteral("q.ini")));
        w->Memo()->Clear();
        Seams(*w);
        return w;
    }
    // Dialogs answered by the test: the file is m_path, the password box as given.
    void Seams(MainWindow& w, bool withPassword = false)
    {
        m_fileDialogs.clear();
        WindowTestAccess::RunFileDialog(w) = [this](bool save) {
            m_fileDialogs << (save ? QStringLiteral("save") : QStringLiteral("open"));
            return m_path;
        };
        WindowTestAccess::RunBackupDialog(w) = [withPassword](QDialog& d) { return Answered(d, withPassword); };
        WindowTestAccess::RunLoadDialog(w) = [this](QDialog& d) {
            m_questions << d.findChild<QLabel*>(QStringLiteral("LoadQuestion"))->text();
            auto* everyGroup = d.findChild<QCheckBox*>(QStringLiteral("CBWriteEveryGroup"));
            m_everyGroupOffered = everyGroup->isEnabled();
            everyGroup->setChecked(m_tickEveryGroup);
            return m_loadAnswer ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }
    // A backup of the window's board, changed by edit, at m_path.
    void WriteFile(MainWindow& w, BoardConfig (*edit)(BoardConfig), bool withPassword)
    {
        const BoardConfig c = edit(WindowTestAccess::Session(w).Config());
        QCOMPARE(WriteConfigFile(m_path, c, withPassword), QString());
    }

    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_fileDialogs;
    RecordingPrompt m_prompt;
    // The question before a file is loaded: its texts, the answer, the tick.
    QStringList m_questions;
    bool m_loadAnswer = false;
    bool m_tickEveryGroup = false;
    bool m_everyGroupOffered = false;
};

void TestBackupWindow::init()
{
    m_prompt.boxes.clear();
    m_prompt.askAnswers.clear();
    m_questions.clear();
    m_loadAnswer = m_tickEveryGroup = m_everyGroupOffered = false;
    m_path = m_dir.filePath(QStringLiteral("%1.json").arg(QString::fromLatin1(QTest::currentTestFunction())));
    QFile::remove(m_path);
}

void TestBackupWindow::backupHoldsTheBoardAsRead_data()
{
    QTest::addColumn<bool>("withPassword");
    QTest::newRow("password left out") << false;
    QTest::newRow("password ticked") << true;
}

void TestBackupWindow::backupHoldsTheBoardAsRead()
{
    QFETCH(bool, withPassword);
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    Seams(*w, withPassword);
    // An edit not yet written to the board is not the board's configuration.
    Number(*w, "EdTCPPort")->setValue(4999);

    // "ファイル" offers both beside their shortcuts.
    const QList<QAction*> fileMenu = Child<QMenu>(w.get(), QStringLiteral("File1"))->actions();
    QVERIFY(fileMenu.contains(Action(*w, "FileSave1")) && fileMenu.contains(Action(*w, "FileOpen1")));
    Action(*w, "FileSave1")->trigger();
    QCOMPARE(m_fileDialogs, QStringList{"save"});
    QVERIFY2(m_prompt.boxes.isEmpty(), qPrintable(m_prompt.Texts().join('\n')));
    const ConfigFileResult read = ReadConfigFile(m_path);
    QVERIFY2(read.File, qPrintable(read.Error));
    const BoardConfig& c = read.File->Config;
    QCOMPARE(c.ModeWord, ModeWordBits(0x00F4));
    QCOMPARE(c.Uart.Byte0, uint8_t(0xC5));
    QCOMPARE(c.Uart.Byte1, uint8_t(0xF3));
    QCOMPARE(c.TcpIp.ModeFlags, uint8_t(0x88));
    QCOMPARE(c.TcpIp.BoardPort, uint16_t(3335));
    QCOMPARE(c.StationSsid, QByteArray("Old-SSID"));
    QCOMPARE(read.File->HasPassword, withPassword);
    QCOMPARE(c.StationPassword, withPassword ? BoardPassword : QByteArray());
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().contains(BoardPassword), withPassword);
    if (withPassword)
        QCOMPARE(f.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    // One line with the path; the password never in the log.
    const QString memo = MemoText(*w);
    QVERIFY2(memo.startsWith(QStringLiteral("OK: 設定をファイルに保存しました: ") + QDir::toNativeSeparators(m_path)),
             qPrintable(memo));
    QVERIFY(!memo.contains(QString::fromLatin1(BoardPassword)));
    QVERIFY(board.Requests().isEmpty());
}

void TestBackupWindow::backupRefusedWithoutTheBoardsValues_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("groups");
    QTest::newRow("before any read") << false << "動作モード、UART、SSID/パスワード、TCP/IP、アクセスポイント、BlueTooth 接続先";
    QTest::newRow("TCP/IP not answered") << true << "TCP/IP、アクセスポイント、BlueTooth 接続先";
}

void TestBackupWindow::backupRefusedWithoutTheBoardsValues()
{
    QFETCH(bool, read);
    QFETCH(QString, groups);
    MemoryBoard board;
    BaseBoard(board);
    std::unique_ptr<MainWindow> w;
    if (read) {
        board.faults().forSub(GET_PARAM_CMD, PARAM_TCPIP).drop();
        w = ReadWindow(board);
    } else {
        w = std::make_unique<MainWindow>(StartOptions{});
        Seams(*w);
    }
    w->Memo()->Clear();

    Action(*w, "FileSave1")->trigger();
    QVERIFY(m_fileDialogs.isEmpty());
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    QVERIFY2(m_prompt.boxes[0].text.contains(groups), qPrintable(m_prompt.boxes[0].text));
    QVERIFY(MemoText(*w).startsWith(QStringLiteral("NG: ")));
}

void TestBackupWindow::backupRefusedWhereTheSaveLeftTheBoardUnknown_data()
{
    QTest::addColumn<bool>("otherBoard");
    QTest::addColumn<QString>("groups");
    // The board took the TCP/IP record with the new port, but its answer was lost:
    // the copies' old port may no longer be the board's.
    QTest::newRow("TCP/IP write unanswered") << false << "TCP/IP";
    // After the restart another board answered: nothing of it has been read.
    QTest::newRow("another board after the restart")
        << true << "動作モード、UART、SSID/パスワード、TCP/IP、アクセスポイント、BlueTooth 接続先";
}

void TestBackupWindow::backupRefusedWhereTheSaveLeftTheBoardUnknown()
{
    QFETCH(bool, otherBoard);
    QFETCH(QString, groups);
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    if (otherBoard)
        board.state().StationMacAtRestart = sim::MacAddress{0x24, 0x0A, 0xC4, 0x12, 0x34, 0x57};
    else
        board.faults().forSub(SET_PARAM_CMD, PARAM_TCPIP).drop();
    Number(*w, "EdTCPPort")->setValue(4001);
    Action(*w, "MnConfSave")->trigger();
    QCOMPARE(board.state().Stored.TcpIp.BoardPort, uint16_t(4001));
    QCOMPARE(m_prompt.boxes.size(), 1);  // the save's failure
    m_prompt.boxes.clear();
    w->Memo()->Clear();

    Action(*w, "FileSave1")->trigger();
    QVERIFY(m_fileDialogs.isEmpty());
    QVERIFY(!QFile::exists(m_path));
    QCOMPARE(m_prompt.boxes.size(), 1);
    QVERIFY2(m_prompt.boxes[0].text.contains(QStringLiteral("ファイルに保存できません: ") + groups + QLatin1Char('\n')),
             qPrintable(m_prompt.boxes[0].text));
}

void TestBackupWindow::backupWriteFailureNamesTheFile()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    m_path = m_dir.filePath(QStringLiteral("no-such-folder/backup.json"));
    Action(*w, "FileSave1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    const QString shown = QDir::toNativeSeparators(m_path);
    QVERIFY2(m_prompt.boxes[0].text.contains(shown + QStringLiteral(": ")), qPrintable(m_prompt.boxes[0].text));
    QVERIFY2(MemoText(*w).startsWith(QStringLiteral("NG: ")) && MemoText(*w).contains(shown), qPrintable(MemoText(*w)));
}

void TestBackupWindow::openAnsweredNoChangesNothing()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    WriteFile(*w, OtherBoard, true);
    m_loadAnswer = false;

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_fileDialogs, QStringList{"open"});
    QCOMPARE(m_prompt.boxes.size(), 0);
    QCOMPARE(m_questions.size(), 1);
    const QString question = m_questions[0];
    // Field by field in the window's words with the file's names, the password only as changed.
    for (const char* line : {"動作モード (modeWord): 0x00F4 → 0x0A03", "インターフェース (interface): lan → wifi",
                             "ボードのポート (tcpip.boardPort): 3335 → 4001",
                             "SSID (station.ssid): \"Old-SSID\" → \"New-SSID\"", "TCP/IP 動作フラグ (tcpip.flagsRaw): 0x88 → 0x28",
                             "パスワード (station.password): 変更します（表示しません）"})
        QVERIFY2(question.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + QStringLiteral("\n") + question));
    QVERIFY2(!question.contains(QLatin1String("->")) && !question.contains(QLatin1String("changes")), qPrintable(question));
    QVERIFY(!question.contains(QString::fromLatin1(FilePassword)));
    QVERIFY(!question.contains(QString::fromLatin1(BoardPassword)));

    QCOMPARE(Number(*w, "EdTCPPort")->value(), 3335);
    QCOMPARE(Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"))->currentIndex(), 3);
    QCOMPARE(MemoText(*w), QString());
    // The save writes the panels as before: the board's LAN, its own flags.
    Action(*w, "MnConfSave")->trigger();
    QVERIFY(board.Requests().size() >= 3);
    QCOMPARE(DataOf(board.Requests()[0]), QByteArray(1, '\x05'));  // the board's MAC, before the writes
    QCOMPARE(DataOf(board.Requests()[1]).mid(2, 1), QByteArray("\x88", 1));
    QCOMPARE(board.state().Stored.ModeWord, uint16_t(0x00F4));
}

void TestBackupWindow::openThenSaveWritesTheFile_data()
{
    QTest::addColumn<bool>("withPassword");
    QTest::addColumn<QByteArray>("password");  // what the board holds afterwards
    QTest::newRow("with password") << true << FilePassword;
    QTest::newRow("without password: the board keeps its own") << false << BoardPassword;
}

void TestBackupWindow::openThenSaveWritesTheFile()
{
    QFETCH(bool, withPassword);
    QFETCH(QByteArray, password);
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    WriteFile(*w, OtherBoard, withPassword);
    m_loadAnswer = true;

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 0);
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions[0].contains(QStringLiteral("station.password")), withPassword);
    // The panels hold the file's values; nothing has left for the board.
    QCOMPARE(Child<QComboBox>(w.get(), QStringLiteral("CBIBSel"))->currentIndex(), 2);
    QCOMPARE(Number(*w, "EdTCPPort")->value(), 4001);
    QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("CBSSID"))->text(), QStringLiteral("New-SSID"));
    QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("EdPass"))->text(), QString::fromLatin1(password));
    QVERIFY(board.Requests().isEmpty());
    const QString memo = MemoText(*w);
    QVERIFY2(memo.contains(QStringLiteral("OK: 設定ファイルをパネルに読み込みました: ") + QDir::toNativeSeparators(m_path)),
             qPrintable(memo));
    QVERIFY(memo.contains(QStringLiteral("「設定の保存」でボードに書き込みます")));
    QVERIFY(!memo.contains(QString::fromLatin1(FilePassword)) && !memo.contains(QString::fromLatin1(BoardPassword)));

    // An edit after loading counts: the panels' controls win for their bits.
    Number(*w, "EdTCIP4")->setValue(99);
    Action(*w, "MnConfSave")->trigger();
    QVERIFY2(m_prompt.boxes.isEmpty(), qPrintable(m_prompt.Texts().join('\n')));
    const sim::StoredSettings& s = board.state().Stored;
    QCOMPARE(s.ModeWord, uint16_t(0x0A03));        // bits 9 and 11 from the file
    QCOMPARE(s.TcpIp.ModeFlags, uint8_t(0x28));    // bit 7 cleared as in the file
    QCOMPARE(s.TcpIp.BoardPort, uint16_t(4001));
    QCOMPARE(s.TcpIp.BoardIP, sim::Ipv4(192, 168, 1, 99));
    QCOMPARE(s.Ssid, QByteArray("New-SSID"));
    QCOMPARE(s.Password, password);
    QCOMPARE(s.Uart[0], uint8_t(0xC5));  // not this interface's group: untouched
    QVERIFY(MemoText(*w).contains(QStringLiteral("OK: 設定を確認しました")));
}

void TestBackupWindow::fileWithoutDifferences()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    WriteFile(*w, [](BoardConfig c) { return c; }, false);
    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_questions.size(), 1);
    QVERIFY2(m_questions[0].contains(QStringLiteral("\n違いはありません")), qPrintable(m_questions[0]));
    // Nothing the interface's save would leave: nothing to write beside it.
    QVERIFY(!m_everyGroupOffered);
}

void TestBackupWindow::badFileIsABoxWithItsReason()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"format\": \"quenbo-board-config\", \"version\": 1, \"interface\": \"ble\"}");
    f.close();
    m_loadAnswer = true;

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    QVERIFY2(m_prompt.boxes[0].text.contains(QDir::toNativeSeparators(m_path) + QStringLiteral(": ")),
             qPrintable(m_prompt.boxes[0].text));
    QVERIFY(m_questions.isEmpty());  // never asked
    QCOMPARE(Number(*w, "EdTCPPort")->value(), 3335);
    QVERIFY(board.Requests().isEmpty());
}

void TestBackupWindow::fileWithoutPasswordNeedsTheBoardsStation()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    WriteFile(*w, OtherBoard, false);
    // The board's SSID went unanswered this time: its password is not known, and a
    // file without one cannot give it.
    board.faults().forSub(GET_PARAM_CMD, PARAM_SSID).drop();
    WindowTestAccess::ReloadAction(*w)->trigger();
    board.clearReceived();
    w->Memo()->Clear();
    m_loadAnswer = true;

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    QVERIFY2(m_prompt.boxes[0].text.contains(QStringLiteral("SSID/パスワード")), qPrintable(m_prompt.boxes[0].text));
    QVERIFY(m_questions.isEmpty());  // never asked
    QVERIFY(MemoText(*w).startsWith(QStringLiteral("NG: ")));
    QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("CBSSID"))->text(), QStringLiteral("Old-SSID"));
    QVERIFY(board.Requests().isEmpty());
}

void TestBackupWindow::readOfTheBoardEndsTheLoadedFile()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    WriteFile(*w, OtherBoard, true);
    m_loadAnswer = true;
    Action(*w, "FileOpen1")->trigger();

    // "ボードから再読込" shows the board again: a save then writes the board's own bits.
    WindowTestAccess::ReloadAction(*w)->trigger();
    QCOMPARE(Number(*w, "EdTCPPort")->value(), 3335);
    board.clearReceived();
    Action(*w, "MnConfSave")->trigger();
    QCOMPARE(board.state().Stored.ModeWord, uint16_t(0x00F4));
    QCOMPARE(board.state().Stored.TcpIp.ModeFlags, uint8_t(0x88));
    QCOMPARE(board.state().Stored.Password, BoardPassword);
}

void TestBackupWindow::openRefusesWhatIsNoBackup_data()
{
    QTest::addColumn<QString>("kind");    // what the chosen path is
    QTest::addColumn<QString>("reason");  // after "PATH: " in the box
    const QString irregular = QStringLiteral("通常のファイルではありません");
    QTest::newRow("FIFO: the window froze") << "fifo" << irregular;
    QTest::newRow("link to /dev/zero") << "zero" << irregular;
    QTest::newRow("folder") << "folder" << irregular;
    QTest::newRow("1 MiB + 1 byte") << "big" << "1 MiB を超えています（1048577 バイト）";
    QTest::newRow("a key twice") << "duplicate" << "tcpip.boardPort: 同じ項目が二度あります";
}

void TestBackupWindow::openRefusesWhatIsNoBackup()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    QTemporaryDir dir;
    m_path = dir.filePath(QStringLiteral("board.json"));
    if (kind == QLatin1String("duplicate")) {
        WriteFile(*w, OtherBoard, false);
        QByteArray text = ReadBytes(m_path);
        const QByteArray port = "\"boardPort\": 4001";
        QCOMPARE(text.count(port), 1);
        WriteAll(m_path, text.replace(port, "\"boardPort\": 3335, " + port));
    } else if (!MakeOddPath(kind, m_path, 1024 * 1024 + 1)) {
        QSKIP("no such path on this platform");
    }
    m_loadAnswer = true;

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    const QString named = QDir::toNativeSeparators(m_path) + QStringLiteral(": ") + reason;
    QVERIFY2(m_prompt.boxes[0].text.endsWith(named), qPrintable(m_prompt.boxes[0].text));
    QVERIFY(m_questions.isEmpty());  // never asked
    QVERIFY2(MemoText(*w).startsWith(QStringLiteral("NG: ")) && MemoText(*w).contains(named), qPrintable(MemoText(*w)));
    QCOMPARE(Number(*w, "EdTCPPort")->value(), 3335);
    QVERIFY(board.Requests().isEmpty());
}

void TestBackupWindow::backupReplacesOnlyARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withPassword");
    for (const char* kind : {"fifo", "zero", "folder"})
        for (bool withPassword : {false, true})
            QTest::addRow("%s, %s", kind, withPassword ? "with password" : "without password")
                << QString::fromLatin1(kind) << withPassword;
}

void TestBackupWindow::backupReplacesOnlyARegularFile()
{
    // Without the password the window opened a FIFO for writing and froze until a
    // reader came; with it, a FIFO or a device link was replaced by the backup.
    QFETCH(QString, kind);
    QFETCH(bool, withPassword);
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    Seams(*w, withPassword);
    QTemporaryDir dir;
    m_path = dir.filePath(QStringLiteral("board.json"));
    if (!MakeOddPath(kind, m_path))
        QSKIP("no such path on this platform");

    Action(*w, "FileSave1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    const QString named = QDir::toNativeSeparators(m_path) + QStringLiteral(": 通常のファイルではありません");
    QVERIFY2(m_prompt.boxes[0].text.endsWith(named), qPrintable(m_prompt.boxes[0].text));
    QVERIFY2(MemoText(*w).startsWith(QStringLiteral("NG: ")) && MemoText(*w).contains(named), qPrintable(MemoText(*w)));
    const QFileInfo after(m_path);
    QVERIFY(after.exists() && !after.isFile());
}

void TestBackupWindow::restoreWritesEveryGroupWhenTicked_data()
{
    QTest::addColumn<bool>("everyGroup");
    QTest::newRow("the interface's groups, the rest named") << false;
    QTest::newRow("every group of the file") << true;
}

void TestBackupWindow::restoreWritesEveryGroupWhenTicked()
{
    // The file is the board's LAN configuration with another port, SSID, UART bytes and
    // Bluetooth target. LAN's save writes only the TCP/IP block and the mode word: the
    // status once said "設定を確認しました" while the SSID stayed the board's old one.
    QFETCH(bool, everyGroup);
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    WriteFile(*w, [](BoardConfig c) {
        c.TcpIp.BoardPort = 4001;
        c.StationSsid = "New-SSID";
        c.Uart = UartParam{0x62, 0x71};
        c.BtMac = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
        return c;
    }, false);
    m_loadAnswer = true;
    m_tickEveryGroup = everyGroup;
    Action(*w, "FileOpen1")->trigger();
    QVERIFY(m_everyGroupOffered);
    QVERIFY2(m_questions.value(0).contains(QStringLiteral("このインターフェースの保存では書き込まない値")),
             qPrintable(m_questions.value(0)));
    w->Memo()->Clear();

    Action(*w, "MnConfSave")->trigger();
    QVERIFY2(m_prompt.boxes.isEmpty(), qPrintable(m_prompt.Texts().join('\n')));
    const sim::StoredSettings& s = board.state().Stored;
    QCOMPARE(s.TcpIp.BoardPort, uint16_t(4001));
    QCOMPARE(s.Ssid == "New-SSID", everyGroup);
    QCOMPARE(s.Uart[0] == 0x62, everyGroup);
    QCOMPARE(s.BtTargetMac[0] == 0xA1, everyGroup);
    QCOMPARE(s.Password, BoardPassword);  // the file has none: the board keeps its own
    const QString memo = MemoText(*w);
    QVERIFY2(memo.contains(QStringLiteral("OK: 設定を確認しました")), qPrintable(memo));
    const QString status = w->statusBar()->currentMessage();
    const QString left = QStringLiteral("UART、SSID/パスワード、BlueTooth 接続先");
    if (everyGroup) {
        QCOMPARE(status, QStringLiteral("OK: ボードを再起動しました。設定を確認しました"));
        QVERIFY(!memo.contains(QStringLiteral("書き込んでいません")));
        // Every group written was read back after the restart.
        int btReads = 0;
        for (const QByteArray& f : board.receivedRequests())
            btReads += DataOf(f) == QByteArray::fromHex("0306") ? 1 : 0;
        QVERIFY(btReads >= 1);
    } else {
        QCOMPARE(status, QStringLiteral("OK: ボードを再起動しました。設定を確認しました（ファイルのうち %1 は書き込んでいません）")
                             .arg(left));
        QVERIFY2(memo.contains(QStringLiteral("ファイルの次の設定は書き込んでいません（ボードの値のままです）: ") + left),
                 qPrintable(memo));
    }
}

void TestBackupWindow::backupCarriesItsOrigin()
{
    MemoryBoard board;
    BaseBoard(board);
    auto w = ReadWindow(board);
    const QDateTime savedAt(QDate(2026, 12, 18), QTime(8, 45), Qt::UTC);
    WindowTestAccess::Session(*w).Options().Times.Clock = [savedAt] { return savedAt.toLocalTime(); };
    Action(*w, "FileSave1")->trigger();
    const ConfigFileResult read = ReadConfigFile(m_path);
    QVERIFY2(read.File && read.File->Origin, qPrintable(read.Error));
    QCOMPARE(read.File->Origin->BoardId, QStringLiteral("5634"));
    QCOMPARE(read.File->Origin->StationMac, QStringLiteral("24-0A-C4-12-34-56"));
    QVERIFY(read.File->Origin->Tool.startsWith(QStringLiteral("Quenbo ")));
    QCOMPARE(read.File->Origin->SavedAt, savedAt);

    // The question before loading it says where it came from.
    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_questions.size(), 1);
    const QString from = QStringLiteral("ID 5634 のボード（24-0A-C4-12-34-56）から %1 に %2 で保存")
                             .arg(savedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), read.File->Origin->Tool);
    QVERIFY2(m_questions[0].contains(from), qPrintable(m_questions[0]));
}

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
