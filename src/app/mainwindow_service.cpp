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

void MainWindow::SetupServiceMenus()
{
    MnReloadBoard = new QAction(QStringLiteral("ボードから再読込"), this);
    MnReloadBoard->setObjectName(QStringLiteral("MnReloadBoard"));
    MnReloadBoard->setStatusTip(QStringLiteral("ボードの設定を読み直して画面に表示します"));
    ui->File1->insertAction(ui->FileExit1, MnReloadBoard);
    ui->File1->insertSeparator(ui->FileExit1);
    connect(MnReloadBoard, &QAction::triggered, this, &MainWindow::ReloadBoard);

    RunLedDialog = [](LedTestDialog& dialog) { return dialog.exec(); };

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
    for (QAction* a : {ui->MnESP32_IFMode, ui->MnESP32_ProgMode, ui->MnESP32_OTAWiFi, ui->MnESP32_OTAWebServer,
                       ui->MnFTPMode, ui->ESP32_TESTMode, ui->MnTESTLCD1})
        connect(a, &QAction::triggered, this, &MainWindow::SwitchSystemModeItem);
}

// ---------------------------------------------------------------------------
// Maintenance and system modes

void MainWindow::InitEepromQuietly()
{
    if (!Session.HasLink())
        return;
    Session.InitEeprom(LogForce::Debug);
    Session.NoteBoardChanged();
}

void MainWindow::InitBoardEeprom()
{
    if (!Session.HasLink())
        return;
    Session.InitEeprom(LogForce::Always);
    Session.NoteBoardChanged();
}

void MainWindow::RestartQuietly()
{
    if (!Session.HasLink())
        return;
    Session.Restart(false);
    Session.NoteBoardChanged();
}

void MainWindow::RestartBoard()
{
    if (!Session.HasLink())
        return;
    Session.Restart(true);
    Session.NoteBoardChanged();
}

void MainWindow::SwitchSystemModeItem()
{
    if (!Session.HasLink())
        return;
    const QObject* item = sender();
    Session.SwitchSystemMode(SystemModeForMenu(item ? item->objectName() : QString()));
    Session.NoteBoardChanged();
}

void MainWindow::PulseBoardReset()
{
    if (Session.PulseReset())
        Session.NoteBoardChanged();
}

void MainWindow::ReloadBoard()
{
    if (LinkLost()) {
        WriteLogAlways(LinkLostRefusal());
        return;
    }
    if (!Session.HasLink() || Session.IsWaiting())
        return;
    StartupRead();
    SettingsLoaded = 1;
    UpdateTcpFields();
}

// ---------------------------------------------------------------------------
// Hardware tests

void MainWindow::RunLedTest()
{
    if (!Session.HasLink())
        return;
    LedTestDialog dialog(this);
    std::array<QCheckBox*, LedRows> boxes{};
    std::array<RadioGroup*, LedRows> groups{};
    for (int n = 0; n < LedRows; ++n) {
        boxes[size_t(n)] = dialog.SelectBox(n);
        groups[size_t(n)] = dialog.StateGroup(n);
    }
    for (int n = 0; n < LedRows; ++n) {
        boxes[size_t(n)]->setChecked(true);
        groups[size_t(n)]->setItemIndex(0);  // "消灯"
    }
    if (RunLedDialog(dialog) != QDialog::Accepted)
        return;
    std::array<bool, LedRows> selected{};
    std::array<bool, LedRows> on{};
    for (int n = 0; n < LedRows; ++n) {
        selected[size_t(n)] = boxes[size_t(n)]->isChecked();
        on[size_t(n)] = groups[size_t(n)]->itemIndex() == 1;  // "点灯"
    }
    Session.LedTest(LedBytes(selected, on));
}

void MainWindow::RunSwitchTest()
{
    if (Session.HasLink())
        Session.SwitchTest();
}

void MainWindow::RunBuzzerTest()
{
    if (Session.HasLink())
        Session.BuzzerTest();
}

void MainWindow::RunClockTest()
{
    if (Session.HasLink())
        Session.RtcTest();
}

void MainWindow::InitLcd()
{
    if (Session.HasLink())
        Session.LcdInit();
}

void MainWindow::PrintOnLcd()
{
    if (!Session.HasLink())
        return;
    const QString text = UserPrompt::Current().InputText(LcdInputCaption, LcdInputPrompt, QString());
    if (text.isEmpty())
        return;  // nothing entered, or cancelled
    const LcdText lcd = LcdPrintBytes(text);
    if (!lcd.refusal.isEmpty()) {
        UserPrompt::Current().Message(UserPrompt::Kind::Information, UserPrompt::Buttons::Ok,
                                      QStringLiteral("Quenbo"), lcd.refusal);
        return;
    }
    Session.LcdPrint(lcd.bytes);
}

void MainWindow::CalibrateTouch()
{
    if (Session.HasLink())
        Session.TouchCalibrate();
}
