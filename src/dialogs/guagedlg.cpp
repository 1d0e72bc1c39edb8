/*
 * Builds a small progress window in code, without a generated form: a label, a panel with a
 * progress bar and a cancel button, stacked vertically. PrepareForProbe then reduces it to the
 * label alone.
 */
#include "dialogs/guagedlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TGuage1Dlg::TGuage1Dlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Guage1Dlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    // Every widget has a parent, so Qt deletes them with the dialog and no destructor is needed.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setMinimumWidth(300);
    layout->addWidget(Label1);

    ProgressPanel = new QWidget(this);
    ProgressPanel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(ProgressPanel);
    // Without margins of its own the panel lines the bar up with the label above.
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(ProgressPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    panelLayout->addWidget(ProgressBar1);
    layout->addWidget(ProgressPanel);

    CancelBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(CancelBtn, 0, Qt::AlignCenter);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TGuage1Dlg::PrepareForProbe()
{
    setWindowTitle(QStringLiteral("しばらくお待ちください"));
    CancelBtn->hide();
    ProgressBar1->hide();
    ProgressPanel->hide();
    // Must follow the hiding: hidden widgets take no room in the layout, so the window shrinks to
    // the label.
    adjustSize();
}
