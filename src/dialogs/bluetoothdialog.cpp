/*
 * Wraps a generated form of six byte edits. Addr hands them out by index for the caller to fill
 * and read, and accept closes the dialog only when FocusMarkedNumber reports no edit to correct.
 */
#include "dialogs/bluetoothdialog.h"
#include "ui_bluetoothdialog.h"

#include "widgets/numberedit.h"

#include <QLayout>
#include <array>

BluetoothDialog::BluetoothDialog(QWidget* parent) : QDialog(parent), ui(new Ui::BluetoothDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

void BluetoothDialog::accept()
{
    if (!FocusMarkedNumber(this))
        QDialog::accept();
}

BluetoothDialog::~BluetoothDialog()
{
    delete ui;
}

NumberEdit* BluetoothDialog::Addr(int n) const
{
    const std::array<NumberEdit*, Bytes> edits{ui->EdAddr0, ui->EdAddr1, ui->EdAddr2,
                                               ui->EdAddr3, ui->EdAddr4, ui->EdAddr5};
    // at() throws for n outside 0..5; a negative n turns into a huge size_t and is caught too.
    return edits.at(size_t(n));
}
