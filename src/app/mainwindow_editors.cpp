// The editing items of the "ESP32" menu: the four parameter dialogs of
// "システムのパラメータ情報の設定 ", the program parameter, the command-through switch
// and the mode word. Each handler reads its group through the board
// session, fills the dialog, shows it and, on OK, hands the edited values back to the
// session to write. Apart from the Bluetooth target (BtTargetMac), nothing read or
// edited here touches the window's panels or its copies of the board's settings: so
// once the board took a group the panels also show, the session's write says in the
// log that the panels are older than the board.
#include "app/mainwindow.h"
#include "app/octetedits.h"
#include "ui_mainwindow.h"

#include "board/ansitext.h"
#include "board/boardrecords.h"
#include "board/configsave.h"
#include "board/serviceeditors.h"
#include "dialogs/modeworddialog.h"
#include "dialogs/tcpipdialog.h"
#include "dialogs/uartdialog.h"
#include "dialogs/wifidialog.h"
#include "dialogs/numberinputdialog.h"
#include "dialogs/bluetoothdialog.h"
#include "link/userprompt.h"
#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
const QString ProgParamCaption = QStringLiteral("Prog parame");
const QString ProgParamTitle = QStringLiteral("設定値を入力してください(HEX, 2byte)");

}  // namespace

void MainWindow::SetupEditorMenus()
{
    m_runEditorDialog = [](QDialog& dialog) { return dialog.exec(); };
    const QList<QPair<QAction*, void (MainWindow::*)()>> items{
        {ui->UART1, &MainWindow::EditUart},
        {ui->WiFi1, &MainWindow::EditStation},
        {ui->BlueTooth1, &MainWindow::EditBtTarget},
        {ui->CPIPWiFi1, &MainWindow::EditTcpIp},
        {ui->ESP32_WRMODE, &MainWindow::EditModeWord},
        {ui->Progparam1, &MainWindow::EditProgParam},
        {ui->MnUartThroughON, &MainWindow::SwitchThroughModeItem},
        {ui->MnUartThroughOFF, &MainWindow::SwitchThroughModeItem},
    };
    for (const auto& item : items)
        connect(item.first, &QAction::triggered, this, item.second);
}

void MainWindow::EditUart()
{
    if (!m_session.HasLink())
        return;
    const std::optional<UartParam> read = m_session.ReadUart();
    if (!read)
        return;
    UartDialog dialog(this);
    dialog.ComSpeed()->setItemIndex(read->SpeedCode());
    dialog.Parity()->setItemIndex(read->ParityCode());
    dialog.FirstSpeed()->setItemIndex(read->FirstSpeedCode());
    if (m_runEditorDialog(dialog) != QDialog::Accepted)
        return;
    const UartParam edited = UartFromDialog(*read, dialog.ComSpeed()->itemIndex(), dialog.Parity()->itemIndex(),
                                            dialog.FirstSpeed()->itemIndex());
    m_session.WriteUart(edited);
}

void MainWindow::EditStation()
{
    if (!m_session.HasLink())
        return;
    const std::optional<StationRead> read = m_session.ReadStation();
    if (!read)
        return;
    WifiDialog dialog(this);
    dialog.Ssid()->setText(ShowAnsiBytes(read->Ssid).Text);
    dialog.Password()->setText(ShowAnsiBytes(read->Password).Text);
    if (m_runEditorDialog(dialog) != QDialog::Accepted)
        return;
    // The same rules as the save: a field left as shown writes the board's bytes back,
    // and texts the board cannot keep are refused with a box before either frame leaves.
    QString error;
    const std::optional<StationTextBytes> bytes
        = CheckStationTexts(dialog.Ssid()->text(), dialog.Password()->text(), {read->Ssid, read->Password}, error);
    if (!bytes) {
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                      error);
        return;
    }
    m_session.WriteStation({bytes->Ssid, bytes->Password});
}

void MainWindow::EditBtTarget()
{
    if (!m_session.HasLink())
        return;
    const std::optional<BtTargetMac> read = m_session.ReadBtTarget();
    if (!read)
        return;
    BluetoothDialog dialog(this);
    for (int k = 0; k < BluetoothDialog::Bytes; ++k)
        dialog.Addr(k)->setValue((*read)[size_t(k)]);
    if (m_runEditorDialog(dialog) != QDialog::Accepted)
        return;
    BtTargetMac edited = *read;
    for (int k = 0; k < BluetoothDialog::Bytes; ++k)
        edited[size_t(k)] = uint8_t(dialog.Addr(k)->value());
    m_session.WriteBtTarget(edited);
}

void MainWindow::EditTcpIp()
{
    if (!m_session.HasLink())
        return;
    const std::optional<TcpIpParam> read = m_session.ReadTcpIp();
    if (!read)
        return;
    TcpIpDialog dialog(this);
    dialog.LanRole()->setItemIndex(read->LanServer() ? 1 : 0);
    dialog.LanDhcp()->setItemIndex(read->LanDhcp() ? 1 : 0);
    dialog.BtMaster()->setChecked(read->BtMaster());
    dialog.WifiRole()->setItemIndex(read->WiFiServer() ? 1 : 0);
    dialog.WifiDhcp()->setItemIndex(read->WiFiDhcp() ? 1 : 0);
    dialog.ApMode()->setChecked(read->ApMode());
    ShowAddress(dialog.BoardIP(), read->BoardIP);
    dialog.BoardPort()->setValue(read->BoardPort);
    ShowAddress(dialog.Mask(), read->SubnetMask);
    ShowAddress(dialog.ServerIP(), read->ServerIP);
    dialog.ServerPort()->setValue(read->ServerPort);
    ShowAddress(dialog.Gateway(), read->Gateway);
    ShowAddress(dialog.Dns(), read->DNSServer);
    if (m_runEditorDialog(dialog) != QDialog::Accepted)
        return;
    SavePanelValues p;
    p.LanRole = dialog.LanRole()->itemIndex();
    p.LanDhcp = dialog.LanDhcp()->itemIndex();
    p.BtMaster = dialog.BtMaster()->isChecked();
    p.WifiRole = dialog.WifiRole()->itemIndex();
    p.WifiDhcp = dialog.WifiDhcp()->itemIndex();
    p.ApMode = dialog.ApMode()->isChecked();
    p.BoardIP = OctetsOf(dialog.BoardIP());
    p.BoardPort = dialog.BoardPort()->value();
    p.Mask = OctetsOf(dialog.Mask());
    p.ServerIP = OctetsOf(dialog.ServerIP());
    p.ServerPort = dialog.ServerPort()->value();
    p.Gateway = OctetsOf(dialog.Gateway());
    p.Dns = OctetsOf(dialog.Dns());
    m_session.WriteTcpIp(TcpIpFromPanel(*read, p));
}

void MainWindow::EditModeWord()
{
    if (!m_session.HasLink())
        return;
    const std::optional<ModeWordRead> read = m_session.ReadEditorModeWord();
    if (!read)
        return;
    ModeWordDialog dialog(this);
    dialog.Mode()->clear();
    dialog.Mode()->addItems(ModeEditorItems());
    // InterfaceMode 5-7 has no item: the combo box shows no choice.
    const int mode = InterfaceMode(read->Word);
    dialog.Mode()->setCurrentIndex(mode < dialog.Mode()->count() ? mode : -1);
    for (int bit = 3; bit <= 15; ++bit)
        dialog.Bit(bit)->setItemIndex((read->Word >> bit) & 1);
    if (m_runEditorDialog(dialog) != QDialog::Accepted)
        return;
    std::array<int, ModeWordBitGroups> bits{};
    for (int bit = 3; bit <= 15; ++bit)
        bits[size_t(bit - 3)] = dialog.Bit(bit)->itemIndex();
    m_session.WriteEditorModeWord(ModeWordFromEditor(read->Word, dialog.Mode()->currentIndex(), bits));
}

void MainWindow::EditProgParam()
{
    if (!m_session.HasLink())
        return;
    const std::optional<uint16_t> value = m_session.ReadProgParam();
    if (!value)
        return;
    NumberInputDialog dialog(this);
    dialog.setWindowTitle(ProgParamCaption);
    dialog.Title()->setText(ProgParamTitle);
    NumberEdit* edit = dialog.Value();
    edit->setRange(0, 0xFFFF);
    edit->setHexMode(true);
    edit->setValue(*value);
    if (m_runEditorDialog(dialog) != QDialog::Accepted)
        return;
    m_session.WriteProgParam(uint16_t(edit->value()));
}

void MainWindow::SwitchThroughModeItem()
{
    if (!m_session.HasLink())
        return;
    m_session.SwitchThroughMode(sender() == ui->MnUartThroughON);
}
