/*
 * Wraps a generated form with three radio groups and hands them out as they are; turning a chosen
 * item into a speed or parity is left to the caller.
 */
#include "dialogs/esp32setuartdlg.h"
#include "ui_esp32setuartdlg.h"

#include <QLayout>

TESP32SetUartDlg::TESP32SetUartDlg(QWidget* parent) : QDialog(parent), ui(new Ui::TESP32SetUartDlg)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The window follows the layout's size hint and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

TESP32SetUartDlg::~TESP32SetUartDlg()
{
    delete ui;
}

RadioGroup* TESP32SetUartDlg::ComSpeed() const { return ui->RGComSpeed; }
RadioGroup* TESP32SetUartDlg::Parity() const { return ui->RGParity; }
RadioGroup* TESP32SetUartDlg::FirstSpeed() const { return ui->RGFirstSpeed; }
