// The window against the simulated board on a pseudo-terminal that vanishes and comes
// back on the same path, as a board does whose USB cable is pulled and plugged in
// again: the window shows the loss, and gets the board back by itself (AutoReconnect)
// or by "再接続", probing and reading it again.
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "dialogs/opencomdlg.h"
#include "sim/simboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestSerialReconnect : public QObject {
    Q_OBJECT
private slots:
    void boardGoneAndBackOnTheSamePath_data();
    void boardGoneAndBackOnTheSamePath();

private:
    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
};

void TestSerialReconnect::boardGoneAndBackOnTheSamePath_data()
{
    QTest::addColumn<bool>("autoReconnect");
    QTest::newRow("by itself") << true;
    QTest::newRow("by the menu item") << false;
}

void TestSerialReconnect::boardGoneAndBackOnTheSamePath()
{
    QFETCH(bool, autoReconnect);
    QUENBO_REQUIRE_PTY();
    const QString path = m_dir.filePath(QStringLiteral("tty-board"));
    sim::SimBoard board;
    QVERIFY2(board.startPty(path), qPrintable(board.errorString()));

    StartOptions options;
    options.IniPath = m_dir.filePath(QStringLiteral("serial.ini"));
    options.PortName = path;
    QFile ini(options.IniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[Option]\nCHK_IFB_TIME=1500\nWaitResetTime1=0\nAutoReconnect=%1\n")
                  .arg(autoReconnect ? 1 : 0)
                  .toLatin1());
    ini.close();
    TQuenboAppForm w(options);
    w.setAttribute(Qt::WA_DontShowOnScreen);
    // No listed ports: the board is only ever at its path.
    WindowTestAccess::PortSource(w) = [] { return QList<COMPPORT_NMAE>{}; };
    WindowTestAccess::RunPortDialog(w) = [](TOpenCom1Dlg&) { return int(QDialog::Accepted); };
    SessionTimes& times = WindowTestAccess::Session(w).Options().Times;
    times.AnswerMs = QuickAnswerMs;
    times.ProbePauseMs = 0;
    times.ReconnectPollMs = 20;
    QSignalSpy finished(&w, &TQuenboAppForm::startupFinished);
    w.show();
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.first().first().toBool());
    auto* field = Child<QLabel>(&w, QStringLiteral("ConnectionStatus"));
    QVERIFY2(field->text().endsWith(QStringLiteral("接続済み")), qPrintable(field->text()));

    board.stop();  // the terminal closes and its path goes
    QTRY_VERIFY_WITH_TIMEOUT(field->text().endsWith(QStringLiteral("切断")), 5000);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!Child<QAction>(&w, QStringLiteral("MnConfSave"))->isEnabled());
    QTest::qWait(100);  // several polls with nothing there
    QVERIFY(field->text().endsWith(QStringLiteral("切断")));

    board.clearReceived();
    QVERIFY2(board.startPty(path), qPrintable(board.errorString()));
    if (autoReconnect) {
        QTRY_VERIFY_WITH_TIMEOUT(field->text().endsWith(QStringLiteral("接続済み")), 10000);
    } else {
        QTest::qWait(100);
        QVERIFY(field->text().endsWith(QStringLiteral("切断")));
        QCOMPARE(board.receivedRequests().size(), 0);
        Child<QAction>(&w, QStringLiteral("MnReconnect"))->trigger();
        QVERIFY2(field->text().endsWith(QStringLiteral("接続済み")), qPrintable(field->text()));
    }
    // Probed and read again on the new terminal: the commands are back.
    QVERIFY(board.receivedRequests().size() > 0);
    QVERIFY(Child<QAction>(&w, QStringLiteral("MnConfSave"))->isEnabled());
    QVERIFY(WindowTestAccess::MnReloadBoard(w)->isEnabled());
    QVERIFY(m_prompt.boxes.isEmpty());
    w.close();
}

QTEST_MAIN(TestSerialReconnect)
#include "tst_serialreconnect.moc"
