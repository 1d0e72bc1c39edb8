// "ログを保存..." in the log's context menu: the memo's lines into a UTF-8 file,
// the file name from the window's seam, a failed write told in a box. The file is
// its owner's alone and shows no password.
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "app/versioninfo.h"
#include "board/boardreplies.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

// Drives the log's save, copy and select-all actions from outside. Each test builds its own
// MainWindow, writes lines with WriteLogAlways, triggers an action found by object name and reads
// the result back from disk, clipboard or memo. The file name comes from a callback that has to be
// installed through AskLogFile before the save is triggered. The tests that save also set up a
// RecordingPrompt first and then check how many boxes it collected.
class TestLogSave : public QObject {
    Q_OBJECT
private slots:
    void savesTheMemoLinesAsUtf8();
    void cancelWritesNothingAndFailureSaysSo();
    void savedLogIsTheOwnersAndHidesPasswords_data();
    void savedLogIsTheOwnersAndHidesPasswords();
    void logWrapsAndOffersCopyAndSelectAll();

private:
    StartOptions Options() const
    {
        StartOptions o;
        o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
        return o;
    }
    // QTemporaryDir deletes the directory with its contents when the test object goes, so saved
    // logs need no clean-up.
    QTemporaryDir m_dir;
};

void TestLogSave::savesTheMemoLinesAsUtf8()
{
    RecordingPrompt prompt;
    MainWindow w(Options());
    // A fixed time with its own offset, 9 * 3600 s = +09:00, makes the header's date line the same
    // in whatever time zone the test runs.
    WindowTestAccess::Session(w).Options().Times.Clock = [] {
        return QDateTime(QDate(2026, 12, 16), QTime(14, 5, 9), Qt::OffsetFromUTC, 9 * 3600);
    };
    w.WriteLogAlways(QStringLiteral("ACK 受信 [02 41]"));
    w.WriteLogAlways(QStringLiteral("NG: COM Port closed"));
    const QString path = m_dir.filePath(QStringLiteral("log.txt"));
    QFile old(path);  // an older file is replaced, not appended to
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents that are longer than the new log ........................................\n");
    old.close();
    int asked = 0;
    // The callback holds asked and path by reference, so both must live until the trigger; the
    // counter shows that one trigger asks once.
    WindowTestAccess::AskLogFile(w) = [&] {
        ++asked;
        return path;
    };
    QAction* save = Child<QAction>(&w, QStringLiteral("MnMemoSave"));
    QCOMPARE(save->text(), QStringLiteral("ログを保存..."));
    QVERIFY(WindowTestAccess::MemoMenu(w)->actions().contains(save));
    save->trigger();
    QCOMPARE(asked, 1);
    // Opened without the Text flag, so line ends arrive as stored; dropping each \r below lets LF
    // and CRLF files compare equal.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The header first: when, which tool, which port and board (none read here).
    QCOMPARE(QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')),
             QStringLiteral("日時: 2026-12-16T14:05:09+09:00\nQuenbo %1\nポート: COM1  19200bps パリティなし\n"
                            "ボードID: 不明\n\nACK 受信 [02 41]\nNG: COM Port closed\n")
                 .arg(VersionText(2)));
    QVERIFY(prompt.boxes.isEmpty());
}

void TestLogSave::cancelWritesNothingAndFailureSaysSo()
{
    RecordingPrompt prompt;
    MainWindow w(Options());
    w.WriteLogAlways(QStringLiteral("line"));
    QTemporaryDir out;
    // An empty name stands for a cancelled dialog: the save has to end there without a box.
    WindowTestAccess::AskLogFile(w) = [] { return QString(); };
    Child<QAction>(&w, QStringLiteral("MnMemoSave"))->trigger();
    QVERIFY(prompt.boxes.isEmpty());
    QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());

    // The parent folder is missing, so opening the file fails whatever rights the test runs with.
    const QString bad = out.filePath(QStringLiteral("no-such-folder/log.txt"));
    WindowTestAccess::AskLogFile(w) = [&] { return bad; };
    Child<QAction>(&w, QStringLiteral("MnMemoSave"))->trigger();
    QCOMPARE(prompt.boxes.size(), 1);
    QVERIFY(prompt.boxes[0].text.startsWith(QStringLiteral("ログを保存できません: ")));
    QVERIFY(!QFile::exists(bad));
}

void TestLogSave::savedLogIsTheOwnersAndHidesPasswords_data()
{
    QTest::addColumn<bool>("replaces");  // an older file readable by everyone is there
    QTest::newRow("new file") << false;
    QTest::newRow("replaces a file everyone may read") << true;
}

void TestLogSave::savedLogIsTheOwnersAndHidesPasswords()
{
#ifdef Q_OS_WIN
    QSKIP("owner-only files are POSIX permissions here");
#endif
    QFETCH(bool, replaces);
    RecordingPrompt prompt;
    MainWindow w(Options());
    // The service menu's "WiFi AP Password" answer, as the board layer words it:
    // 02 00 30 LEN=07 | 03 FE (the item) "kb-ap" | 03 SUM 0D.
    const QByteArray reply = MakeFrame(0, 0x30, {0x03, 0xFE, 'k', 'b', '-', 'a', 'p'});
    const std::optional<QString> line = ApPasswordLine(reinterpret_cast<const uint8_t*>(reply.constData()));
    QVERIFY(line);
    // This line and the "OK" after the answer must reach the file unchanged: the value behind "AP
    // Password: " is masked, not each line that speaks of a password.
    w.WriteLogAlways(QStringLiteral("WiFi AP Password"));
    w.WriteLogAlways(*line);
    w.WriteLogAlways(QStringLiteral("OK"));
    const QString path = m_dir.filePath(QStringLiteral("secret-log.txt"));
    // Both data rows share the directory, so the "new file" row has to begin without a file of
    // this name.
    QFile::remove(path);
    if (replaces) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
        old.close();
        // Group and others may read the old file; a save that kept its mode would fail the mask
        // check below.
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    WindowTestAccess::AskLogFile(w) = [&] { return path; };
    Child<QAction>(&w, QStringLiteral("MnMemoSave"))->trigger();
    QVERIFY(prompt.boxes.isEmpty());

    // Only the group and other bits are compared, because QFile::permissions may also report the
    // separate User bits.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions mode = QFile::permissions(path);
    QVERIFY(mode.testFlag(QFile::ReadOwner) && mode.testFlag(QFile::WriteOwner));
    QCOMPARE(mode & others, QFile::Permissions());
    // section() from index 1 drops the header up to the first blank line. The mask is eight
    // asterisks for the five characters of "kb-ap", so it does not give away the length.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // After the header (up to its blank line), the memo's lines.
    QCOMPARE(QString::fromUtf8(f.readAll()).section(QStringLiteral("\n\n"), 1),
             QStringLiteral("WiFi AP Password\nAP Password: ********\nOK\n"));
    // The window keeps showing what the user asked to see.
    const QString memo = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"))->toPlainText();
    QVERIFY(memo.contains(QStringLiteral("AP Password: kb-ap")));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("secret-log")),
             QStringList{QStringLiteral("secret-log.txt")});  // no temporary file left behind
}

void TestLogSave::logWrapsAndOffersCopyAndSelectAll()
{
    MainWindow w(Options());
    w.WriteLogAlways(QStringLiteral("OK: Set Mode"));
    w.WriteLogAlways(QStringLiteral("NG: COM Port closed"));
    auto* memo = Child<QPlainTextEdit>(&w, QStringLiteral("Memo1"));
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QAction* selectAll = Child<QAction>(&w, QStringLiteral("MnMemoSelectAll"));
    QAction* copy = Child<QAction>(&w, QStringLiteral("MnMemoCopy"));
    QCOMPARE(selectAll->text(), QStringLiteral("すべて選択"));
    QCOMPARE(copy->text(), QStringLiteral("コピー"));
    for (QAction* a : {selectAll, copy})
        QVERIFY(WindowTestAccess::MemoMenu(w)->actions().contains(a));
    selectAll->trigger();
    // QTextCursor::selectedText() separates paragraphs with U+2029, while the copied text has a
    // plain \n there.
    QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("OK: Set Mode\u2029NG: COM Port closed"));
    copy->trigger();
    // Where the platform's clipboard kept nothing and has no selection mode, the comparison is
    // left out.
    if (QGuiApplication::clipboard()->supportsSelection() || !QGuiApplication::clipboard()->text().isEmpty())
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("OK: Set Mode\nNG: COM Port closed"));
}

QTEST_MAIN(TestLogSave)
#include "tst_logsave.moc"
