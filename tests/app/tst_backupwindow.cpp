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
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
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
};

void TestBackupWindow::init()
{
    m_prompt.boxes.clear();
    m_prompt.askAnswers.clear();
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
    QTest::newRow("before any read") << false << "mode word, UART, SSID/password, TCP/IP, access point, Bluetooth target";
    QTest::newRow("TCP/IP not answered") << true << "TCP/IP, access point, Bluetooth target";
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
        << true << "mode word, UART, SSID/password, TCP/IP, access point, Bluetooth target";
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
    m_prompt.askAnswers = {false};

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_fileDialogs, QStringList{"open"});
    QCOMPARE(m_prompt.boxes.size(), 1);
    const RecordingPrompt::Box& question = m_prompt.boxes[0];
    QCOMPARE(question.buttons, UserPrompt::Buttons::YesNo);
    // Field by field, the password only as changed.
    for (const char* line : {"modeWord: 0x00F4 -> 0x0A03", "interface: lan -> wifi", "tcpip.boardPort: 3335 -> 4001",
                             "station.ssid: \"Old-SSID\" -> \"New-SSID\"", "tcpip.flagsRaw: 0x88 -> 0x28",
                             "station.password: changes (not shown)"})
        QVERIFY2(question.text.contains(QString::fromLatin1(line)), qPrintable(line + QStringLiteral("\n") + question.text));
    QVERIFY(!question.text.contains(QString::fromLatin1(FilePassword)));
    QVERIFY(!question.text.contains(QString::fromLatin1(BoardPassword)));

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
    m_prompt.askAnswers = {true};

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].text.contains(QStringLiteral("station.password")), withPassword);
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
    QVERIFY2(m_prompt.boxes.size() == 1, qPrintable(m_prompt.Texts().join('\n')));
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
    m_prompt.askAnswers = {false};
    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QVERIFY2(m_prompt.boxes[0].text.contains(QStringLiteral("\n違いはありません")), qPrintable(m_prompt.boxes[0].text));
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
    m_prompt.askAnswers = {true};

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    QVERIFY2(m_prompt.boxes[0].text.contains(QDir::toNativeSeparators(m_path) + QStringLiteral(": ")),
             qPrintable(m_prompt.boxes[0].text));
    QCOMPARE(m_prompt.askAnswers.size(), 1);  // never asked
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
    WindowTestAccess::MnReloadBoard(*w)->trigger();
    board.clearReceived();
    w->Memo()->Clear();
    m_prompt.askAnswers = {true};

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    QVERIFY2(m_prompt.boxes[0].text.contains(QStringLiteral("SSID/password")), qPrintable(m_prompt.boxes[0].text));
    QCOMPARE(m_prompt.askAnswers.size(), 1);  // never asked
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
    m_prompt.askAnswers = {true};
    Action(*w, "FileOpen1")->trigger();

    // "ボードから再読込" shows the board again: a save then writes the board's own bits.
    WindowTestAccess::MnReloadBoard(*w)->trigger();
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
    const QString irregular = QStringLiteral("not a regular file");
    QTest::newRow("FIFO: the window froze") << "fifo" << irregular;
    QTest::newRow("link to /dev/zero") << "zero" << irregular;
    QTest::newRow("folder") << "folder" << irregular;
    QTest::newRow("1 MiB + 1 byte") << "big" << "larger than 1 MiB (1048577 bytes)";
    QTest::newRow("a key twice") << "duplicate" << "tcpip.boardPort: duplicate field";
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
    m_prompt.askAnswers = {true};

    Action(*w, "FileOpen1")->trigger();
    QCOMPARE(m_prompt.boxes.size(), 1);
    QCOMPARE(m_prompt.boxes[0].kind, UserPrompt::Kind::Error);
    const QString named = QDir::toNativeSeparators(m_path) + QStringLiteral(": ") + reason;
    QVERIFY2(m_prompt.boxes[0].text.endsWith(named), qPrintable(m_prompt.boxes[0].text));
    QCOMPARE(m_prompt.askAnswers.size(), 1);  // never asked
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
    const QString named = QDir::toNativeSeparators(m_path) + QStringLiteral(": not a regular file");
    QVERIFY2(m_prompt.boxes[0].text.endsWith(named), qPrintable(m_prompt.boxes[0].text));
    QVERIFY2(MemoText(*w).startsWith(QStringLiteral("NG: ")) && MemoText(*w).contains(named), qPrintable(MemoText(*w)));
    const QFileInfo after(m_path);
    QVERIFY(after.exists() && !after.isFile());
}

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
