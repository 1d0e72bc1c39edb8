/*
 * Shows a message with a line of seconds, a progress bar and a cancel button, all fed by one
 * repeating timer. CountUp and CountDown set the mode, restart the elapsed clock and draw once
 * before the timer starts; each timeout then runs ShowSeconds, which picks its text by that mode.
 * StopCounting ends the ticking. Cancelling only emits a signal, so the dialog stays on screen
 * until its owner hides or destroys it.
 */
#include "dialogs/waitdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

WaitDialog::WaitDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Guage1Dlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumWidth(300);
    layout->addWidget(Label1);

    TimeLabel = new QLabel(this);
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    TimeLabel->setAlignment(Qt::AlignCenter);
    TimeLabel->hide();
    layout->addWidget(TimeLabel);

    ProgressPanel = new QWidget(this);
    ProgressPanel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(ProgressPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(ProgressPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    panelLayout->addWidget(ProgressBar1);
    layout->addWidget(ProgressPanel);

    CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(CancelBtn, 0, Qt::AlignCenter);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The seconds are whole seconds on screen: a coarse timer would let one be skipped.
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &WaitDialog::ShowSeconds);
}

void WaitDialog::PrepareForProbe(int secondMs)
{
    setWindowTitle(QStringLiteral("しばらくお待ちください"));
    CancelBtn->hide();
    ProgressBar1->hide();
    ProgressPanel->hide();
    CountUp(secondMs);
    adjustSize();
}

void WaitDialog::CountUp(int secondMs)
{
    // ShowSeconds divides by this value, so it must not be zero.
    m_secondMs = std::max(1, secondMs);
    m_countingDown = false;
    m_since.start();
    TimeLabel->show();
    ShowSeconds();
    m_tick.start(m_secondMs);
}

void WaitDialog::CountDown(QDeadlineTimer deadline, int secondMs)
{
    m_secondMs = std::max(1, secondMs);
    m_countingDown = true;
    m_deadline = deadline;
    m_since.start();
    // At least 1, because a range of 0 to 0 would turn the bar into Qt's busy indicator.
    const qint64 total = std::max<qint64>(1, deadline.remainingTime());
    ProgressBar1->setRange(0, int(std::min<qint64>(total, std::numeric_limits<int>::max())));
    TimeLabel->show();
    ShowSeconds();
    m_tick.start(std::min(m_secondMs, 100));  // the bar moves more smoothly than the seconds
}

void WaitDialog::StopCounting()
{
    m_tick.stop();
    TimeLabel->hide();
    ProgressBar1->setRange(0, 0);
}

void WaitDialog::ShowSeconds()
{
    if (!m_countingDown) {
        TimeLabel->setText(QStringLiteral("経過 %1 秒").arg(m_since.elapsed() / m_secondMs));
        return;
    }
    // An expired deadline counts as 0. With 1000 ms a second, 2001 ms left gives (2001 + 999) /
    // 1000 = 3, and 1000 ms left gives 1.
    const qint64 left = std::max<qint64>(0, m_deadline.remainingTime());
    // Rounded up: "残り 0 秒" only once the wait is over.
    TimeLabel->setText(QStringLiteral("残り %1 秒").arg((left + m_secondMs - 1) / m_secondMs));
    // QProgressBar ignores a value outside its range, so a late tick is capped to let the bar
    // reach its end.
    ProgressBar1->setValue(int(std::min<qint64>(m_since.elapsed(), ProgressBar1->maximum())));
}

void WaitDialog::reject()
{
    // isVisibleTo asks whether the button itself was hidden, as PrepareForProbe does, and not
    // whether the dialog is on screen. QDialog::reject is not called, so nothing closes here.
    if (!CancelBtn->isVisibleTo(this) || !CancelBtn->isEnabled())
        return;
    emit cancelRequested();
}
