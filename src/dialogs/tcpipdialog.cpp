/*
 * Wraps a generated form of network settings. The constructor builds the widgets and joins the
 * four edits of each address row, callers fill and read them through the accessors, and accept
 * lets the dialog close only when no number is marked as wrong.
 */
#include "dialogs/tcpipdialog.h"
#include "ui_tcpipdialog.h"

#include "widgets/addressrow.h"
#include "widgets/numberedit.h"

#include <QLayout>

TcpIpDialog::TcpIpDialog(QWidget* parent) : QDialog(parent), ui(new Ui::TcpIpDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
    // A dotted address typed or pasted into a row fills its four edits.
    for (const Address& row : {BoardIP(), Mask(), ServerIP(), Gateway(), Dns()})
        JoinAddressRow(row);
}

void TcpIpDialog::accept()
{
    // While an edit is marked the base accept is not called, so the dialog stays open and returns
    // no result.
    if (!FocusMarkedNumber(this))
        QDialog::accept();
}

TcpIpDialog::~TcpIpDialog()
{
    delete ui;
}

RadioGroup* TcpIpDialog::LanRole() const { return ui->TBTCPIP; }
RadioGroup* TcpIpDialog::LanDhcp() const { return ui->RGDHCP; }
RadioGroup* TcpIpDialog::WifiRole() const { return ui->TBTCPIP2; }
RadioGroup* TcpIpDialog::WifiDhcp() const { return ui->RGDHCP2; }
QCheckBox* TcpIpDialog::ApMode() const { return ui->CBAPMode; }
QCheckBox* TcpIpDialog::BtMaster() const { return ui->CBBTMasterMode; }
TcpIpDialog::Address TcpIpDialog::BoardIP() const { return {ui->EdTCIP1, ui->EdTCIP2, ui->EdTCIP3, ui->EdTCIP4}; }
NumberEdit* TcpIpDialog::BoardPort() const { return ui->EdTCPPort; }
TcpIpDialog::Address TcpIpDialog::Mask() const { return {ui->EdMask1, ui->EdMask2, ui->EdMask3, ui->EdMask4}; }
// These names differ from the board's own edits only by the S after Ed.
TcpIpDialog::Address TcpIpDialog::ServerIP() const
{
    return {ui->EdSTCPIP1, ui->EdSTCPIP2, ui->EdSTCPIP3, ui->EdSTCPIP4};
}
NumberEdit* TcpIpDialog::ServerPort() const { return ui->EdTCPServPort; }
TcpIpDialog::Address TcpIpDialog::Gateway() const
{
    return {ui->EdGTCIP1, ui->EdGTCIP2, ui->EdGTCIP3, ui->EdGTCIP4};
}
TcpIpDialog::Address TcpIpDialog::Dns() const
{
    return {ui->EdDNSTCIP1, ui->EdDNSTCIP2, ui->EdDNSTCIP3, ui->EdDNSTCIP4};
}
