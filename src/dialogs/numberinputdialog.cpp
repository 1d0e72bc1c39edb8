/*
 * Wraps a generated form with a title and one number edit that the caller configures. Its accept
 * holds the dialog open while the number is marked as wrong.
 */
#include "dialogs/numberinputdialog.h"
#include "ui_numberinputdialog.h"

#include "widgets/numberedit.h"

#include <QLayout>

NumberInputDialog::NumberInputDialog(QWidget* parent) : QDialog(parent), ui(new Ui::NumberInputDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

void NumberInputDialog::accept()
{
    // A true result means an edit still needs correcting, so the base accept is skipped.
    if (!FocusMarkedNumber(this))
        QDialog::accept();
}

NumberInputDialog::~NumberInputDialog()
{
    delete ui;
}

QLabel* NumberInputDialog::Title() const { return ui->STTitle; }
NumberEdit* NumberInputDialog::Value() const { return ui->IntEd; }
