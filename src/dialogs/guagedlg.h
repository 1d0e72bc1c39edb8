#pragma once
// The small "please wait" window shown while the board is probed. Modeless: the
// waits keep pumping messages, so it stays painted. The cancel button, the progress
// bar and its panel exist for other uses and are hidden by the detection.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class TGuage1Dlg : public QDialog {
    Q_OBJECT
public:
    explicit TGuage1Dlg(QWidget* parent = nullptr);

    QLabel* Label1;
    QWidget* ProgressPanel;
    QProgressBar* ProgressBar1;
    QPushButton* CancelBtn;

    // Caption "しばらくお待ちください", cancel button and progress bar hidden.
    void PrepareForProbe();
};
