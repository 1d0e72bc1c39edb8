#pragma once
// The small "please wait" window of the long waits: the board probe, and the save's
// wait for the restarted board. Modeless: the waits keep pumping messages, so it
// stays painted and counts its seconds. The probe hides the cancel button and the
// progress bar; the save shows both.
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class WaitDialog : public QDialog {
    Q_OBJECT
public:
    explicit WaitDialog(QWidget* parent = nullptr);

    QLabel* Label1;
    // The seconds under the text: elapsed ("経過 N 秒") or left ("残り N 秒").
    QLabel* TimeLabel;
    QWidget* ProgressPanel;
    QProgressBar* ProgressBar1;
    QPushButton* CancelBtn;

    // Caption "しばらくお待ちください", cancel button and progress bar hidden, the
    // seconds elapsed counted from now.
    void PrepareForProbe(int secondMs = 1000);

    // The seconds since now in TimeLabel, updated each secondMs (tests count faster).
    void CountUp(int secondMs = 1000);
    // The seconds left until deadline in TimeLabel, and the progress bar running from
    // now to the deadline.
    void CountDown(QDeadlineTimer deadline, int secondMs = 1000);
    // No seconds: TimeLabel hidden, the progress bar busy.
    void StopCounting();

    // Escape and the window's close button do what the cancel button does, and only
    // while it is offered; otherwise the window stays until its owner closes it.
    void reject() override;

signals:
    void cancelRequested();

private:
    void ShowSeconds();

    QTimer m_tick;
    QElapsedTimer m_since;
    QDeadlineTimer m_deadline;
    int m_secondMs = 1000;
    bool m_countingDown = false;
};
