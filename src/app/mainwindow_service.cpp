// Maintenance and hardware-test items of the "設定" and "ESP32" menus, and the
// "ボードから再読込" item of the "ファイル" menu. The board layer (src/board) builds
// the frames, judges the answers and writes the log; these handlers gather what the
// user chose and pass it to the board session.
#include "dialogs/ledtestdialog.h"
#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "board/hardwaretests.h"
#include "board/maintenance.h"
#include "link/userprompt.h"
#include "widgets/radiogroup.h"

#include <QAction>
#include <QCheckBox>

namespace {
const QString LcdInputCaption = QStringLiteral("文字列の入力");
const QString LcdInputPrompt = QStringLiteral("ASCII文字を入力してください");
}  // namespace

// Run this before SetupConnectionStatus, which inserts the reconnect and port items in front of
// m_reloadAction. With that pointer still null, Qt would append them at the end of the menu, below
// the exit item.
void MainWindow::SetupServiceMenus()
{
    // ShowConnection later overwrites this text and status tip from its own ReloadText and
    // ReloadTip, so a change of wording has to be made in both places.
    m_reloadAction = new QAction(QStringLiteral("ボードから再読込"), this);
    m_reloadAction->setObjectName(QStringLiteral("MnReloadBoard"));
    m_reloadAction->setStatusTip(QStringLiteral("ボードの設定を読み直して画面に表示します"));
    // Both inserts go directly in front of the exit item, so their order counts: the menu ends
    // with reload, separator, exit.
    ui->File1->insertAction(ui->FileExit1, m_reloadAction);
    ui->File1->insertSeparator(ui->FileExit1);
    connect(m_reloadAction, &QAction::triggered, this, &MainWindow::ReloadBoard);

    // RunLedTest opens its dialog through this callable and looks only at the returned code; a
    // replacement must return QDialog::Accepted for the test to be sent.
    m_runLedDialog = [](LedTestDialog& dialog) { return dialog.exec(); };

    const QList<QPair<QAction*, void (MainWindow::*)()>> items{
        {ui->MnInit, &MainWindow::InitEepromQuietly},
        {ui->ESP32_InitEEPROM, &MainWindow::InitBoardEeprom},
        {ui->MnResetCmd, &MainWindow::RestartQuietly},
        {ui->ESP32_Restart, &MainWindow::RestartBoard},
        {ui->MnIFBReset, &MainWindow::PulseBoardReset},  // the same pulse from both menus
        {ui->MnESP32Rest, &MainWindow::PulseBoardReset},
        {ui->MnESP32LEDTest, &MainWindow::RunLedTest},
        {ui->MnESP32SW1, &MainWindow::RunSwitchTest},
        {ui->MnBUZTest, &MainWindow::RunBuzzerTest},
        {ui->MnRTC1, &MainWindow::RunClockTest},
        {ui->MnLCDInit, &MainWindow::InitLcd},
        {ui->LCDPrint1, &MainWindow::PrintOnLcd},
        {ui->MnTouchCalibrate1, &MainWindow::CalibrateTouch},
    };
    for (const auto& item : items)
        connect(item.first, &QAction::triggered, this, item.second);
    // These items share one slot, which tells them apart by object name. Renaming one in the form
    // changes what SystemModeForMenu is given.
    for (QAction* a : {ui->MnESP32_IFMode, ui->MnESP32_ProgMode, ui->MnESP32_OTAWiFi, ui->MnESP32_OTAWebServer,
                       ui->MnFTPMode, ui->ESP32_TESTMode, ui->MnTESTLCD1})
        connect(a, &QAction::triggered, this, &MainWindow::SwitchSystemModeItem);
}

// ---------------------------------------------------------------------------
// Maintenance and system modes

void MainWindow::InitEepromQuietly()
{
    if (!m_session.HasLink())
        return;
    // Sends the same command as InitBoardEeprom, with a different log level only. The note that
    // the board changed follows without looking at how the command ended.
    m_session.InitEeprom(LogForce::Debug);
    m_session.NoteBoardChanged();
}

void MainWindow::InitBoardEeprom()
{
    if (!m_session.HasLink())
        return;
    m_session.InitEeprom(LogForce::Always);
    m_session.NoteBoardChanged();
}

void MainWindow::RestartQuietly()
{
    if (!m_session.HasLink())
        return;
    m_session.Restart(false);
    m_session.NoteBoardChanged();
}

void MainWindow::RestartBoard()
{
    if (!m_session.HasLink())
        return;
    m_session.Restart(true);
    m_session.NoteBoardChanged();
}

void MainWindow::SwitchSystemModeItem()
{
    if (!m_session.HasLink())
        return;
    // sender() is null unless a signal invoked this slot; a direct call therefore passes an empty
    // name to SystemModeForMenu.
    const QObject* item = sender();
    m_session.SwitchSystemMode(SystemModeForMenu(item ? item->objectName() : QString()));
    m_session.NoteBoardChanged();
}

// Unlike the neighbouring commands this one returns before the reply arrives. A null reply from
// PulseReset leaves nothing to wait for, and having the window as context drops the handler if the
// window is destroyed first.
void MainWindow::PulseBoardReset()
{
    // The board is out of reset when the pulse's reply comes; the window lives meanwhile.
    if (LinkReply* pulse = m_session.PulseReset())
        connect(pulse, &LinkReply::finished, this, [this](LinkReply::Result result) {
            // A pulse that ended in any other result leaves the board's state unmarked.
            if (result == LinkReply::Result::Answer)
                m_session.NoteBoardChanged();
        });
}

void MainWindow::ReloadBoard()
{
    // LinkLost is also true while reconnecting. This case is tested first so that the user finds
    // the reason in the log; the check below returns silently.
    if (LinkLost()) {
        WriteLogAlways(LinkLostRefusal());
        return;
    }
    // A reload must not start inside another command's wait, since the window stays live during
    // waits and the menu can still be triggered.
    if (!m_session.HasLink() || m_session.IsWaiting())
        return;
    StartupRead();
    m_settingsLoaded = 1;
    UpdateTcpFields();
}

// ---------------------------------------------------------------------------
// Hardware tests

void MainWindow::RunLedTest()
{
    if (!m_session.HasLink())
        return;
    LedTestDialog dialog(this);
    std::array<QCheckBox*, LedRows> boxes{};
    std::array<RadioGroup*, LedRows> groups{};
    // The dialog owns these widgets, so the pointers are good only while it is in scope; they are
    // read again after it closes, before the function returns.
    for (int n = 0; n < LedRows; ++n) {
        boxes[size_t(n)] = dialog.SelectBox(n);
        groups[size_t(n)] = dialog.StateGroup(n);
    }
    // Every row starts ticked and off, so pressing OK at once asks for all LEDs to be switched
    // off.
    for (int n = 0; n < LedRows; ++n) {
        boxes[size_t(n)]->setChecked(true);
        groups[size_t(n)]->setItemIndex(0);  // "消灯"
    }
    if (m_runLedDialog(dialog) != QDialog::Accepted)
        return;
    std::array<bool, LedRows> selected{};
    std::array<bool, LedRows> on{};
    for (int n = 0; n < LedRows; ++n) {
        selected[size_t(n)] = boxes[size_t(n)]->isChecked();
        // Any index but 1 counts as off. The state is taken even for an unticked row: a row
        // unticked but set to on gives selected false and on true, and LedBytes receives both
        // arrays.
        on[size_t(n)] = groups[size_t(n)]->itemIndex() == 1;  // "点灯"
    }
    m_session.LedTest(LedBytes(selected, on));
}

void MainWindow::RunSwitchTest()
{
    if (m_session.HasLink())
        m_session.SwitchTest();
}

void MainWindow::RunBuzzerTest()
{
    if (m_session.HasLink())
        m_session.BuzzerTest();
}

void MainWindow::RunClockTest()
{
    if (m_session.HasLink())
        m_session.RtcTest();
}

void MainWindow::InitLcd()
{
    if (m_session.HasLink())
        m_session.LcdInit();
}

void MainWindow::PrintOnLcd()
{
    if (!m_session.HasLink())
        return;
    const QString text = UserPrompt::Current().InputText(LcdInputCaption, LcdInputPrompt, QString());
    if (text.isEmpty())
        return;  // nothing entered, or cancelled
    // The text is converted before anything is sent: a non-empty refusal is shown to the user and
    // the board receives no part of the text.
    const LcdText lcd = LcdPrintBytes(text);
    if (!lcd.refusal.isEmpty()) {
        UserPrompt::Current().Message(UserPrompt::Kind::Information, UserPrompt::Buttons::Ok,
                                      QStringLiteral("Quenbo"), lcd.refusal);
        return;
    }
    m_session.LcdPrint(lcd.bytes);
}

void MainWindow::CalibrateTouch()
{
    if (m_session.HasLink())
        m_session.TouchCalibrate();
}
