/*
 * Wraps a generated form with two text edits, which callers fill and read directly through Ssid
 * and Password.
 */
#include "dialogs/esp32setwifidlg.h"
#include "ui_esp32setwifidlg.h"

#include <QLayout>

TESP32_SetWiFiDlg::TESP32_SetWiFiDlg(QWidget* parent) : QDialog(parent), ui(new Ui::TESP32_SetWiFiDlg)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

TESP32_SetWiFiDlg::~TESP32_SetWiFiDlg()
{
    delete ui;
}

// Despite its CB prefix this widget is a plain line edit.
QLineEdit* TESP32_SetWiFiDlg::Ssid() const { return ui->CBSSID; }
QLineEdit* TESP32_SetWiFiDlg::Password() const { return ui->EdPass; }
