#pragma once
// "ESP32IF TCP/IPの設定": the board's TCP/IP record. Client or server and DHCP for
// the LAN and the WiFi side, access-point and Bluetooth master mode, the board's own
// address, port and net mask, the server it connects to as a client, gateway and
// DNS. Address rows hold the first octet in the edit numbered 1.
#include <QDialog>

#include <array>

class NumberEdit;
class QCheckBox;
class RadioGroup;

namespace Ui {
class TcpIpDialog;
}

class TcpIpDialog : public QDialog {
    Q_OBJECT
public:
    explicit TcpIpDialog(QWidget* parent = nullptr);
    ~TcpIpDialog() override;

    using Address = std::array<NumberEdit*, 4>;
    RadioGroup* LanRole() const;   // TBTCPIP: 0 client, 1 server
    RadioGroup* LanDhcp() const;   // RGDHCP: 0 fixed address, 1 DHCP
    RadioGroup* WifiRole() const;  // TBTCPIP2
    RadioGroup* WifiDhcp() const;  // RGDHCP2
    QCheckBox* ApMode() const;     // CBAPMode
    QCheckBox* BtMaster() const;   // CBBTMasterMode
    Address BoardIP() const;       // EdTCIP1..4
    NumberEdit* BoardPort() const; // EdTCPPort
    Address Mask() const;          // EdMask1..4
    Address ServerIP() const;      // EdSTCPIP1..4
    NumberEdit* ServerPort() const;  // EdTCPServPort
    Address Gateway() const;       // EdGTCIP1..4
    Address Dns() const;           // EdDNSTCIP1..4

    // OK keeps the dialog open on a field whose number is out of its range.
    void accept() override;

    Ui::TcpIpDialog* ui;
};
