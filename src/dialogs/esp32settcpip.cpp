/*
 * Wraps a generated form of network settings and gives callers its widgets through named
 * accessors. It neither loads nor checks values: whoever shows the dialog fills the widgets and
 * reads them back.
 */
#include "dialogs/esp32settcpip.h"
#include "ui_esp32settcpip.h"

#include <QLayout>

TESP32SetTCPIP::TESP32SetTCPIP(QWidget* parent) : QDialog(parent), ui(new Ui::TESP32SetTCPIP)
{
    // Has to come first: it creates the widgets the accessors return and the layout that layout()
    // needs below.
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

TESP32SetTCPIP::~TESP32SetTCPIP()
{
    delete ui;
}

RadioGroup* TESP32SetTCPIP::LanRole() const { return ui->TBTCPIP; }
RadioGroup* TESP32SetTCPIP::LanDhcp() const { return ui->RGDHCP; }
// The edits and groups ending in 2 belong to the WiFi side; the same names without it are the LAN
// side.
RadioGroup* TESP32SetTCPIP::WifiRole() const { return ui->TBTCPIP2; }
RadioGroup* TESP32SetTCPIP::WifiDhcp() const { return ui->RGDHCP2; }
QCheckBox* TESP32SetTCPIP::ApMode() const { return ui->CBAPMode; }
QCheckBox* TESP32SetTCPIP::BtMaster() const { return ui->CBBTMasterMode; }
// The edits go in by their number, so the first element is the one numbered 1.
TESP32SetTCPIP::Address TESP32SetTCPIP::BoardIP() const { return {ui->EdTCIP1, ui->EdTCIP2, ui->EdTCIP3, ui->EdTCIP4}; }
NumberEdit* TESP32SetTCPIP::BoardPort() const { return ui->EdTCPPort; }
TESP32SetTCPIP::Address TESP32SetTCPIP::Mask() const { return {ui->EdMask1, ui->EdMask2, ui->EdMask3, ui->EdMask4}; }
TESP32SetTCPIP::Address TESP32SetTCPIP::ServerIP() const
{
    return {ui->EdSTCPIP1, ui->EdSTCPIP2, ui->EdSTCPIP3, ui->EdSTCPIP4};
}
NumberEdit* TESP32SetTCPIP::ServerPort() const { return ui->EdTCPServPort; }
TESP32SetTCPIP::Address TESP32SetTCPIP::Gateway() const
{
    return {ui->EdGTCIP1, ui->EdGTCIP2, ui->EdGTCIP3, ui->EdGTCIP4};
}
TESP32SetTCPIP::Address TESP32SetTCPIP::Dns() const
{
    return {ui->EdDNSTCIP1, ui->EdDNSTCIP2, ui->EdDNSTCIP3, ui->EdDNSTCIP4};
}
