/*
 * Builds the WiFi settings form from its generated UI class and lends callers the two edits, which
 * live only as long as the dialog.
 */
#include "dialogs/wifidialog.h"
#include "ui_wifidialog.h"

#include <QLayout>

WifiDialog::WifiDialog(QWidget* parent) : QDialog(parent), ui(new Ui::WifiDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

WifiDialog::~WifiDialog()
{
    delete ui;
}

QLineEdit* WifiDialog::Ssid() const { return ui->CBSSID; }
QLineEdit* WifiDialog::Password() const { return ui->EdPass; }
