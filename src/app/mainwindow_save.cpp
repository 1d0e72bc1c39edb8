// The configuration save of the main window ("設定の保存", tool button MnConfSave and
// menu item MnSetConfig): gathers what the panels show and hands it to the board
// layer's save (src/board/configsave.h), which writes, restarts and confirms. The
// window keeps its commands off for the whole save, shows the save's phase in a small
// wait window (where the user may stop waiting for the restarted board) and lets a
// close wait until the board acknowledged every write and the restart: only the wait
// for the restarted board and its confirmation are cut short by a close.
#include "app/mainwindow.h"
#include "app/configpanel.h"
#include "app/octetedits.h"
#include "app/paneledits.h"
#include "ui_mainwindow.h"

#include "board/boardsession.h"
#include "board/configsave.h"
#include "dialogs/waitdialog.h"
#include "link/userprompt.h"
#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace {
QString PhaseText(SavePhase phase)
{
    switch (phase) {
    case SavePhase::Writing: return QStringLiteral("設定を書き込んでいます");
    case SavePhase::Restarting: return QStringLiteral("ボードを再起動しています");
    case SavePhase::WaitingForBoard: return QStringLiteral("ボードの再起動を待っています");
    case SavePhase::Confirming: return QStringLiteral("設定を確認しています");
    }
    return QString();
}

// The status bar's word on a finished save.
QString SaveOutcomeText(const SaveResult& result)
{
    switch (result.Outcome) {
    case SaveOutcome::Confirmed: return QStringLiteral("OK: ボードを再起動しました。設定を確認しました");
    case SaveOutcome::Saved:
        return result.Report.RestartState == SaveReport::Restart::Acknowledged
                   ? QStringLiteral("OK: ボードを再起動しました（設定の確認はしていません）")
                   : QStringLiteral("OK: 設定を書き込みました（ボードは再起動していません）");
    case SaveOutcome::Differs:
    case SaveOutcome::OtherBoard:
    case SaveOutcome::BoardUnknown:
    case SaveOutcome::NotBack:
    case SaveOutcome::ReadStopped: return QStringLiteral("NG: ボードを再起動しましたが、設定を確認できませんでした");
    case SaveOutcome::WaitStopped: return QStringLiteral("ボードを再起動しました。確認を中止したため、状態は不明です");
    case SaveOutcome::Cancelled: return QString();
    case SaveOutcome::NotRead:
    case SaveOutcome::Invalid:
    case SaveOutcome::Failed:
    case SaveOutcome::RestartFailed: return QStringLiteral("NG: 設定の保存に失敗しました");
    }
    return QString();
}

// The status bar's word on a finished save, and the groups of a restored file it left
// as the board had them: a confirmation covers only what was written.
QString SaveStatusText(const SaveResult& result)
{
    const QString text = SaveOutcomeText(result);
    if (text.isEmpty() || !result.Report.LeftAsTheyWere)
        return text;
    return text + QStringLiteral("（ファイルのうち %1 は書き込んでいません）")
                      .arg(ConfigGroupWindowNames(result.Report.LeftAsTheyWere));
}

// The window's side of the save: the panels, the boxes, pauses that keep the window
// live, and the wait window that shows the phase and, while the board restarts, the
// seconds left. Its cancel button is offered only once every write and the restart
// were acknowledged: it stops the wait for the board, never a write.
class WindowSaveView : public QObject, public SaveView {
public:
    // writing is kept true while the writes and the restart run (the window's close
    // waits for them); closing is the window's close request.
    WindowSaveView(QWidget* owner, std::unique_ptr<StartupView> panels, const bool& closing, bool& writing,
                   int secondMs, std::function<void()> abortWaits)
        : m_panels(std::move(panels)), m_closing(closing), m_writing(writing), m_secondMs(secondMs),
          m_abortWaits(std::move(abortWaits)), m_wait(owner)
    {
        m_wait.setWindowTitle(QStringLiteral("設定の保存"));
        m_wait.CancelBtn->setEnabled(false);
        connect(&m_wait, &WaitDialog::cancelRequested, this, &WindowSaveView::StopWaiting);
    }

    void ShowSaveError(const QString& text) override
    {
        m_wait.hide();  // the box says how the save ended; the wait is over
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"), text);
    }
    void Pause(int ms) override
    {
        // The window stays live; a close request or the cancel button ends the pause
        // within a tick.
        QEventLoop loop;
        QTimer end;
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (m_closing || m_stopped)
                loop.quit();
        });
        end.start(ms);
        watch.start(50);
        if (!m_closing && !m_stopped)
            loop.exec();
    }
    ~WindowSaveView() override { m_writing = false; }
    StartupView& Panels() override { return *m_panels; }
    // A close never stops a write or the restart: it ends the save once they are done.
    bool Cancelled() const override { return m_closing && !m_writing; }
    void ShowPhase(SavePhase phase, QDeadlineTimer deadline) override
    {
        m_writing = phase == SavePhase::Writing || phase == SavePhase::Restarting;
        m_wait.Label1->setText(PhaseText(phase));
        const bool waitingForBoard = phase == SavePhase::WaitingForBoard || phase == SavePhase::Confirming;
        m_wait.CancelBtn->setEnabled(waitingForBoard && !m_stopped);
        if (phase == SavePhase::WaitingForBoard)
            m_wait.CountDown(deadline, m_secondMs);
        else
            m_wait.StopCounting();
        if (!m_wait.isVisible()) {
            m_wait.adjustSize();
            m_wait.show();
            m_wait.raise();
        }
    }
    bool WaitStopped() const override { return m_stopped; }

private:
    void StopWaiting()
    {
        m_stopped = true;
        m_wait.CancelBtn->setEnabled(false);
        m_abortWaits();  // the poll or read under way ends now, not at its time-out
    }

    std::unique_ptr<StartupView> m_panels;
    const bool& m_closing;
    bool& m_writing;
    const int m_secondMs;
    std::function<void()> m_abortWaits;
    bool m_stopped = false;
    WaitDialog m_wait;
};
}  // namespace

void MainWindow::SetupSave()
{
    connect(ui->MnConfSave, &QAction::triggered, this, &MainWindow::SaveConfiguration);
    connect(ui->MnSetConfig, &QAction::triggered, this, &MainWindow::SaveConfiguration);
}

void MainWindow::SaveConfiguration()
{
    // One save at a time, never inside the start-up read or another command's wait.
    if (!CommandFree())
        return;
    if (const QString held = SaveHeldReason(); !held.isEmpty()) {
        WriteLogAlways(held);
        return;
    }
    if (const QStringList marked = ConfigPanel(*ui).MarkedFields(); !marked.isEmpty()) {
        for (const QString& line : marked)
            WriteLogAlways(QStringLiteral("NG: 設定の保存: ") + line);
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("設定の保存"),
                                      QStringLiteral("次の値は保存できません。直してから保存してください。\n")
                                          + marked.join(QLatin1Char('\n')));
        SetStatusText(QStringLiteral("NG: 範囲外の値があるため、設定を保存しませんでした"));
        return;
    }
    m_inSave = true;
    SetBusy(true);

    SessionOptions& options = m_session.Options();
    WindowSaveView view(this, MakeStartupView(), m_closePending, m_saveWriting, options.Times.WaitSecondMs, [this] {
        m_session.AbortWaits();
    });
    options.Verify = m_option.VerifyAfterSave != 0;
    // At least one poll after the settling pause, whatever the settings file says.
    SessionTimes& times = options.Times;
    times.RestartWaitMs = std::max(m_option.VerifyWaitTime, times.RestartSettleMs + times.RestartPollMs);
    const SaveResult result = SavePanels(ConfigPanel(*ui).Values(), view);
    m_saveWriting = false;
    // The board took every write: the panels' values are the board's now (or, after a
    // confirmation, what it reported).
    if (result.Report.NotWritten.isEmpty() && result.Report.Unknown.isEmpty() && !result.Report.Written.isEmpty())
        m_panelEdits->TakeAsShown();
    if (!m_closePending)
        SetStatusText(SaveStatusText(result));
    if (result.Report.LeftAsTheyWere && result.Outcome != SaveOutcome::NotRead && result.Outcome != SaveOutcome::Invalid)
        WriteLogAlways(QStringLiteral("ファイルの次の設定は書き込んでいません（ボードの値のままです）: %1。"
                                      "すべて書き込むには「開く」で「ファイルのすべての設定を書き込む」を選んでください")
                           .arg(ConfigGroupWindowNames(result.Report.LeftAsTheyWere)));

    m_inSave = false;
    SetBusy(m_session.IsWaiting());
    ReadAgainIfBackDuringSave();
    if (m_closePending)
        QTimer::singleShot(0, this, &QWidget::close);
}
