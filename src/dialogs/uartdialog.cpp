/*
 * Wraps a generated form of three radio groups and returns them unchanged; the caller sets the
 * selected items and interprets them afterwards.
 */
#include "dialogs/uartdialog.h"
#include "ui_uartdialog.h"

#include <QLayout>

UartDialog::UartDialog(QWidget* parent) : QDialog(parent), ui(new Ui::UartDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Needs the layout made by setupUi, so it cannot move above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

UartDialog::~UartDialog()
{
    delete ui;
}

RadioGroup* UartDialog::ComSpeed() const { return ui->RGComSpeed; }
RadioGroup* UartDialog::Parity() const { return ui->RGParity; }
RadioGroup* UartDialog::FirstSpeed() const { return ui->RGFirstSpeed; }
