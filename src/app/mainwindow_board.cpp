// Board queries of the main window: the start-up read of the board's settings and
// the query items of the "ESP32" menu. The board layer (src/board) talks to the
// board, judges the answers and writes the log; these handlers only move values
// between the board session and the controls.
#include "app/mainwindow.h"
#include "app/configpanel.h"
#include "app/paneledits.h"
#include "app/octetedits.h"
#include "ui_mainwindow.h"

#include "board/boardcommands.h"
#include "board/boardqueries.h"
#include "board/boardrecords.h"
#include "board/boardreplies.h"
#include "board/boardsession.h"
#include "board/configsave.h"
#include "board/startupread.h"
#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QDir>
#include <QSignalBlocker>
#include <array>

namespace {
// Fills the main window's controls as the start-up read goes along.
class WindowStartupView : public StartupView {
public:
    WindowStartupView(MainWindow& w, Ui::MainWindow& ui, const bool& closing)
        : m_w(w), m_ui(ui), m_closing(closing)
    {
    }

    void ShowRomVersion(const QString& caption) override { m_ui.ST_ROM->setText(caption); }
    void ShowModelName(const QString& caption) override { m_ui.ST_Model->setText(caption); }
    void ShowStationMac(const QString& line, const QString& id) override
    {
        m_ui.ST_Text1->setText(line);
        m_ui.ST_ID->setText(id);
    }
    void ShowMacKind(int item, const QString& line) override
    {
        switch (item) {
        case ESP_MAC_WIFI_SOFTAP: m_ui.ST_AP_MAC->setText(line); break;
        case ESP_MAC_BT: m_ui.ST_Text2->setText(line); break;
        case ESP_MAC_ETH: m_ui.ST_Text3->setText(line); break;
        default: break;
        }
    }
    void SelectInterface(int selectorIndex) override
    {
        // The change handler runs when the read says so, not on every index change.
        const QSignalBlocker quiet(m_ui.CBIBSel);
        m_ui.CBIBSel->setCurrentIndex(selectorIndex);
    }
    void ApplyInterfaceChoice() override { m_w.InterfaceChosen(); }
    void ShowUartParam(const UartParam& p) override
    {
        ConfigPanel(m_ui).ShowUart(p);
        m_w.EnableFirstSpeed();  // "First Speed" is usable only with "Auto"
    }
    void ShowStation(const QString& ssid, const QString& password) override
    {
        ConfigPanel(m_ui).ShowStation(ssid, password);
    }
    void ShowTcpIpParam(const TcpIpParam& r) override
    {
        ConfigPanel(m_ui).ShowTcpIp(r);
        m_w.EnableBtTargetEdits();  // the address edits follow the master-mode box
    }
    void ShowWifiAp(const WiFi_AP& r) override
    {
        m_ui.LBIPAddr->setText(ApAddressCaption(r.APAddress));
        m_ui.LBPort->setText(ApPortCaption(r.APPort));
        m_ui.EdAPPort->setValue(r.APPort);
        // EDAPIP_3 holds the first octet, EDAPIP_0 the least significant byte.
        ShowAddress({m_ui.EDAPIP_3, m_ui.EDAPIP_2, m_ui.EDAPIP_1, m_ui.EDAPIP_0}, r.APAddress);
        m_ui.Label14->setText(r.APName);
    }
    void ShowBtTargetMac(const BtTargetMac& mac) override { ConfigPanel(m_ui).ShowBtTarget(mac); }
    bool Cancelled() const override { return m_closing; }

private:
    MainWindow& m_w;
    Ui::MainWindow& m_ui;
    const bool& m_closing;
};
}  // namespace

void MainWindow::StartupRead()
{
    // The panels show the board again. A file "開く" loaded goes with what they showed,
    // and is said to go: a reconnect reads the board without anyone asking for it.
    if (m_loadedFile)
        WriteLogAlways((LinkLost() ? QStringLiteral("再接続したため、") : QStringLiteral("ボードから再読込したため、"))
                       + QStringLiteral("「開く」で読み込んだ設定ファイル %1 はパネルから外しました。"
                                        "ファイルの設定はボードに書き込んでいません。")
                             .arg(QDir::toNativeSeparators(m_loadedFilePath)));
    ForgetLoadedFile();
    WindowStartupView view(*this, *ui, m_closePending);
    const BoardReadResult read = m_session.ReadAll(view);
    // What the panels show now is the board's (or, where the read stopped, what they
    // showed before): nothing is the user's any more.
    m_panelEdits->TakeAsShown();
    // Only what this read got: an ID the board did not give now is not shown.
    m_boardId = read.Identity.BoardId.value_or(QString());
    if (read.Outcome == StartupOutcome::Cancelled)
        return;
    // Said once, always: the save will refuse these groups until a read gives them.
    if (read.NotRead())
        WriteLogAlways(NotReadWindowLine(read.NotRead()));
    NoteWhichBoard(read);
    SetBusy(m_inSave || m_session.IsWaiting());
}

void MainWindow::NoteWhichBoard(const BoardReadResult& read)
{
    // The panels may still show groups of the board before, where this read stopped:
    // another board gets no save until its own configuration was read in full, and a
    // board the read could not identify none until a read identifies it.
    const bool whole = !read.NotRead();
    switch (read.Match) {
    case BoardMatch::Other:
        m_boardUnconfirmed = false;
        m_otherBoardNotWhole = !whole;
        WriteLogAlways(QStringLiteral("前とは別のボードです（MAC %1 → %2）。")
                           .arg(read.StationMacBefore.value_or(QString()), read.Identity.StationMac.value_or(QString()))
                       + (whole ? QStringLiteral("表示はこのボードから読み出した値です。")
                                : QStringLiteral("このボードの設定をすべて読み出すまで「設定の保存」はできません。"
                                                 "「ファイル」→「ボードから再読込」で読み直してください。")));
        return;
    case BoardMatch::Unconfirmed:
        m_boardUnconfirmed = true;
        WriteLogAlways(SaveHeldReason());
        return;
    case BoardMatch::Same:
    case BoardMatch::FirstKnown:
        m_boardUnconfirmed = false;
        if (whole)
            m_otherBoardNotWhole = false;
        return;
    }
}

QString MainWindow::SaveHeldReason() const
{
    if (m_boardUnconfirmed)
        return QStringLiteral("ボードのMACアドレスを読み出せないため、前のボード（MAC %1）と同じか分かりません。"
                              "「ファイル」→「ボードから再読込」で読み直すまで「設定の保存」はできません。")
            .arg(m_session.KnownStationMac().value_or(QString()));
    if (m_otherBoardNotWhole)
        return QStringLiteral("別のボード（MAC %1）の設定をまだすべて読み出していません。"
                              "「ファイル」→「ボードから再読込」で読み直すまで「設定の保存」はできません。")
            .arg(m_session.KnownStationMac().value_or(QString()));
    return QString();
}

std::unique_ptr<StartupView> MainWindow::MakeStartupView()
{
    return std::make_unique<WindowStartupView>(*this, *ui, m_closePending);
}

void MainWindow::ShowChipInfoItem()
{
    // One handler for the eight ESP32 items; the item is the clicked entry's.
    const QObject* item = sender();
    m_session.QueryEspInfo(EspInfoItemForMenu(item ? item->objectName() : QString()));
}

void MainWindow::SetupBoardQueryMenus()
{
    const QList<QPair<QAction*, ServiceQuery>> items{
        {ui->RD_VERSION2, ServiceQuery::RomVersion},    {ui->RD_MODELNAME2, ServiceQuery::ModelName},
        {ui->MnGetRomVer, ServiceQuery::RwRomVersion},  {ui->MnGetModelName, ServiceQuery::RwModelName},
        {ui->MACAddress1, ServiceQuery::MacAddress},    {ui->ChipID1, ServiceQuery::ChipId},
        {ui->APRITITLE1, ServiceQuery::ApriTitle},      {ui->IPAddress1, ServiceQuery::IpAddress},
        {ui->WiFiAPPassword1, ServiceQuery::ApPassword}, {ui->WiFiSSID1, ServiceQuery::SsidList},
        {ui->MnModeInfo, ServiceQuery::ModeInfo},       {ui->WiFiApName1, ServiceQuery::WifiApInfo},
    };
    for (const auto& [action, query] : items)
        connect(action, &QAction::triggered, this, [this, query = query] { m_session.Query(query); });
    for (QAction* a : {ui->ESPMACWIFISTA1, ui->ESPMACWIFISOFTAP1, ui->ESPMACBT1, ui->ESPMACETH1, ui->ESP32ChipRevision1,
                       ui->ESP32CPUFrequency1, ui->ESP32FlashChipSize1, ui->ESP32FlashFrequency1})
        connect(a, &QAction::triggered, this, &MainWindow::ShowChipInfoItem);
}
