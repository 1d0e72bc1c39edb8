/*
 * Moves the board's settings between plain structures and the window's widgets: the Show methods
 * fill the fields and Values reads them back. The widgets themselves hold the state; nothing is
 * cached here. The row methods fix which edits form an address and in what order, and showing,
 * reading and checking all go through them, so an octet keeps its place both ways. A new saved
 * field needs an entry in Values and SavedFields, and a number field one in NumberFields as well.
 */
#include "app/configpanel.h"
#include "ui_mainwindow.h"

#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

OctetEdits ConfigPanel::MaskRow() const { return {m_ui.EdMask1, m_ui.EdMask2, m_ui.EdMask3, m_ui.EdMask4}; }
OctetEdits ConfigPanel::BoardAddressRow() const { return {m_ui.EdTCIP1, m_ui.EdTCIP2, m_ui.EdTCIP3, m_ui.EdTCIP4}; }
OctetEdits ConfigPanel::ServerAddressRow() const
{
    return {m_ui.EdSTCPIP1, m_ui.EdSTCPIP2, m_ui.EdSTCPIP3, m_ui.EdSTCPIP4};
}
OctetEdits ConfigPanel::GatewayRow() const { return {m_ui.EdGTCIP1, m_ui.EdGTCIP2, m_ui.EdGTCIP3, m_ui.EdGTCIP4}; }
OctetEdits ConfigPanel::DnsRow() const { return {m_ui.EdDNSTCIP1, m_ui.EdDNSTCIP2, m_ui.EdDNSTCIP3, m_ui.EdDNSTCIP4}; }
// The position is the index into the MAC: EdAddr0 belongs to byte 0 in both ShowBtTarget and
// Values. Both loop over the length of this list, so it must not grow beyond the arrays they
// index.
std::vector<NumberEdit*> ConfigPanel::BtTargetEdits() const
{
    return {m_ui.EdAddr0, m_ui.EdAddr1, m_ui.EdAddr2, m_ui.EdAddr3, m_ui.EdAddr4, m_ui.EdAddr5};
}

void ConfigPanel::ShowUart(const UartParam& p)
{
    m_ui.RGComSpeed->setItemIndex(p.SpeedCode());
    m_ui.RGParity->setItemIndex(p.ParityCode());
    m_ui.RGFirstSpeed->setItemIndex(p.FirstSpeedCode());
}

void ConfigPanel::ShowStation(const QString& ssid, const QString& password)
{
    m_ui.CBSSID->setText(ssid);
    m_ui.EdPass->setText(password);  // masked edit; never logged
}

void ConfigPanel::ShowTcpIp(const TcpIpParam& r)
{
    // Index 1 stands for server and 1 in the DHCP group for DHCP on. Values hands the same indices
    // back as LanRole and LanDhcp, so the order of the entries in the form carries meaning. The
    // Wi-Fi pair below works alike.
    m_ui.TBTCPIP->setItemIndex(r.LanServer() ? 1 : 0);
    m_ui.RGDHCP->setItemIndex(r.LanDhcp() ? 1 : 0);
    m_ui.CBBTMasterMode->setChecked(r.BtMaster());
    m_ui.TBTCPIP2->setItemIndex(r.WiFiServer() ? 1 : 0);
    m_ui.RGDHCP2->setItemIndex(r.WiFiDhcp() ? 1 : 0);
    m_ui.CBAPMode->setChecked(r.ApMode());
    ShowAddress(MaskRow(), r.SubnetMask);
    m_ui.EdTCPPort->setValue(r.BoardPort);
    ShowAddress(BoardAddressRow(), r.BoardIP);
    m_ui.EdTCPServPort->setValue(r.ServerPort);
    ShowAddress(ServerAddressRow(), r.ServerIP);
    ShowAddress(GatewayRow(), r.Gateway);
    ShowAddress(DnsRow(), r.DNSServer);
}

void ConfigPanel::ShowBtTarget(const BtTargetMac& mac)
{
    const std::vector<NumberEdit*> edits = BtTargetEdits();
    for (size_t k = 0; k < edits.size(); ++k)
        edits[k]->setValue(mac[k]);
}

// Copies the widgets' state without judging it: selections stay indices, and a marked number is
// read like any other. Complaints come from MarkedFields, which has to be asked separately.
SavePanelValues ConfigPanel::Values() const
{
    SavePanelValues p;
    p.Interface = m_ui.CBIBSel->currentIndex();
    p.ComSpeed = m_ui.RGComSpeed->itemIndex();
    p.Parity = m_ui.RGParity->itemIndex();
    p.FirstSpeed = m_ui.RGFirstSpeed->itemIndex();
    p.ApMode = m_ui.CBAPMode->isChecked();
    p.Ssid = m_ui.CBSSID->text();
    p.Password = m_ui.EdPass->text();
    p.LanRole = m_ui.TBTCPIP->itemIndex();
    p.LanDhcp = m_ui.RGDHCP->itemIndex();
    p.WifiRole = m_ui.TBTCPIP2->itemIndex();
    p.WifiDhcp = m_ui.RGDHCP2->itemIndex();
    p.Mask = OctetsOf(MaskRow());
    p.BoardPort = m_ui.EdTCPPort->value();
    p.BoardIP = OctetsOf(BoardAddressRow());
    p.ServerPort = m_ui.EdTCPServPort->value();
    p.ServerIP = OctetsOf(ServerAddressRow());
    p.Gateway = OctetsOf(GatewayRow());
    p.Dns = OctetsOf(DnsRow());
    p.BtMaster = m_ui.CBBTMasterMode->isChecked();
    const std::vector<NumberEdit*> mac = BtTargetEdits();
    for (size_t k = 0; k < mac.size(); ++k)
        p.BtMac[k] = mac[k]->value();
    return p;
}

// The names end up in the messages of MarkedFields. All edits of a row share one name, and a port
// is a list of one edit, so the caller needs a single loop for every field.
std::vector<ConfigPanel::NamedField> ConfigPanel::NumberFields() const
{
    const auto row = [](const OctetEdits& edits) { return std::vector<NumberEdit*>(edits.begin(), edits.end()); };
    return {
        {QStringLiteral("ボード IPアドレス"), row(BoardAddressRow())},
        {QStringLiteral("ボード ポート番号"), {m_ui.EdTCPPort}},
        {QStringLiteral("ボード ネットマスク"), row(MaskRow())},
        {QStringLiteral("接続先 IPアドレス"), row(ServerAddressRow())},
        {QStringLiteral("接続先 ポート番号"), {m_ui.EdTCPServPort}},
        {QStringLiteral("ゲートウェイ IPアドレス"), row(GatewayRow())},
        {QStringLiteral("DNS IPアドレス"), row(DnsRow())},
        {QStringLiteral("BlueTooth MAC Address"), BtTargetEdits()},
    };
}

// Gives one line per marked edit, not per field: two marked octets of the gateway give two lines
// with the same name. An empty list means that no number edit is marked.
QStringList ConfigPanel::MarkedFields() const
{
    QStringList lines;
    for (const NamedField& field : NumberFields())
        for (NumberEdit* edit : field.Edits) {
            if (!edit->IsMarked())
                continue;
            const QString typed = edit->text().trimmed();
            // Text of blanks alone counts as empty after the trim. With 300 typed in a marked
            // gateway octet, the second wording shows the gateway's name, 300 and the edit's
            // range. The texts go into one arg() call, so a "%3" within the typed text would not
            // be taken for a place marker.
            lines << (typed.isEmpty() ? QStringLiteral("「%1」が空です（%2）").arg(field.Name, edit->RangeText())
                                      : QStringLiteral("「%1」の %2 は範囲外です（%3）")
                                            .arg(field.Name, typed, edit->RangeText()));
        }
    return lines;
}

// Lists the widgets that Values reads, one for one; a widget added to one of the two belongs in
// the other.
QList<QWidget*> ConfigPanel::SavedFields() const
{
    QList<QWidget*> fields{m_ui.CBIBSel, m_ui.RGComSpeed, m_ui.RGParity, m_ui.RGFirstSpeed, m_ui.CBAPMode,
                           m_ui.CBSSID,  m_ui.EdPass,     m_ui.TBTCPIP,  m_ui.RGDHCP,       m_ui.TBTCPIP2,
                           m_ui.RGDHCP2};
    const auto add = [&fields](const OctetEdits& row) {
        for (NumberEdit* edit : row)
            fields << edit;
    };
    add(MaskRow());
    fields << m_ui.EdTCPPort;
    add(BoardAddressRow());
    fields << m_ui.EdTCPServPort;
    add(ServerAddressRow());
    add(GatewayRow());
    add(DnsRow());
    fields << m_ui.CBBTMasterMode;
    for (NumberEdit* edit : BtTargetEdits())
        fields << edit;
    return fields;
}

// Holds the IPv4 rows only, without the ports and the MAC edits, in the same relative order as
// NumberFields.
std::vector<OctetEdits> ConfigPanel::AddressRows() const
{
    return {BoardAddressRow(), MaskRow(), ServerAddressRow(), GatewayRow(), DnsRow()};
}
