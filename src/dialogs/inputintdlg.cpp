/*
 * Wraps a generated form with a title label and one number edit; callers set both up and read the
 * number through Value.
 */
#include "dialogs/inputintdlg.h"
#include "ui_inputintdlg.h"

#include <QLayout>

TInputIntDlg::TInputIntDlg(QWidget* parent) : QDialog(parent), ui(new Ui::TInputIntDlg)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

TInputIntDlg::~TInputIntDlg()
{
    // Frees only the struct of pointers; the widgets are the dialog's children and go with it.
    delete ui;
}

QLabel* TInputIntDlg::Title() const { return ui->STTitle; }
NumberEdit* TInputIntDlg::Value() const { return ui->IntEd; }
