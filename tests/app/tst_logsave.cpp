// "ログを保存..." in the log's context menu: the memo's lines into a UTF-8 file,
// the file name from the window's seam, a failed write told in a box.
#include "app/mainwindow.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

class TestLogSave : public QObject {
    Q_OBJECT
private slots:
    void savesTheMemoLinesAsUtf8();
    void cancelWritesNothingAndFailureSaysSo();

private:
    StartOptions Options() const
    {
        StartOptions o;
        o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
        return o;
    }
    QTemporaryDir m_dir;
};

void TestLogSave::savesTheMemoLinesAsUtf8()
{
    RecordingPrompt prompt;
    TQuenboAppForm w(Options());
    w.WriteLogAlways(QStringLiteral("ACK 受信 [02 41]"));
    w.WriteLogAlways(QStringLiteral("NG: COM Port closed"));
    const QString path = m_dir.filePath(QStringLiteral("log.txt"));
    QFile old(path);  // an older file is replaced, not appended to
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents that are longer than the new log ........................................\n");
    old.close();
    int asked = 0;
    w.AskLogFile = [&] {
        ++asked;
        return path;
    };
    QAction* save = Child<QAction>(&w, QStringLiteral("MnMemoSave"));
    QCOMPARE(save->text(), QStringLiteral("ログを保存..."));
    QVERIFY(w.PopupMenu1->actions().contains(save));
    save->trigger();
    QCOMPARE(asked, 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r')),
             QStringLiteral("ACK 受信 [02 41]\nNG: COM Port closed\n"));
    QVERIFY(prompt.boxes.isEmpty());
}

void TestLogSave::cancelWritesNothingAndFailureSaysSo()
{
    RecordingPrompt prompt;
    TQuenboAppForm w(Options());
    w.WriteLogAlways(QStringLiteral("line"));
    QTemporaryDir out;
    w.AskLogFile = [] { return QString(); };
    Child<QAction>(&w, QStringLiteral("MnMemoSave"))->trigger();
    QVERIFY(prompt.boxes.isEmpty());
    QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());

    const QString bad = out.filePath(QStringLiteral("no-such-folder/log.txt"));
    w.AskLogFile = [&] { return bad; };
    Child<QAction>(&w, QStringLiteral("MnMemoSave"))->trigger();
    QCOMPARE(prompt.boxes.size(), 1);
    QVERIFY(prompt.boxes[0].text.startsWith(QStringLiteral("ログを保存できません: ")));
    QVERIFY(!QFile::exists(bad));
}

QTEST_MAIN(TestLogSave)
#include "tst_logsave.moc"
