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
    connect(MnReloadBoard, &QAction::triggered, this, &MainWindow::MnReloadBoardClick);

    RunLedDialog = [](LedTestDialog& dialog) { return dialog.exec(); };

    const QList<QPair<QAction*, void (MainWindow::*)()>> items{
        {ui->MnInit, &MainWindow::MnInitClick},
        {ui->ESP32_InitEEPROM, &MainWindow::ESP32_InitEEPROMClick},
        {ui->MnResetCmd, &MainWindow::MnResetCmdClick},
        {ui->ESP32_Restart, &MainWindow::ESP32_RestartClick},
        {ui->MnIFBReset, &MainWindow::MnIFBResetClick},
        {ui->MnESP32Rest, &MainWindow::MnESP32RestClick},
        {ui->MnESP32LEDTest, &MainWindow::MnESP32LEDTestClick},
        {ui->MnESP32SW1, &MainWindow::MnESP32SW1Click},
        {ui->MnBUZTest, &MainWindow::MnBUZTestClick},
        {ui->MnRTC1, &MainWindow::MnRTC1Click},
        {ui->MnLCDInit, &MainWindow::MnLCDInitClick},
        {ui->LCDPrint1, &MainWindow::LCDPrint1Click},
        {ui->MnTouchCalibrate1, &MainWindow::MnTouchCalibrate1Click},
    };
    for (const auto& item : items)
        connect(item.first, &QAction::triggered, this, item.second);
    for (QAction* a : {ui->MnESP32_IFMode, ui->MnESP32_ProgMode, ui->MnESP32_OTAWiFi, ui->MnESP32_OTAWebServer,
                       ui->MnFTPMode, ui->ESP32_TESTMode, ui->MnTESTLCD1})
        connect(a, &QAction::triggered, this, &MainWindow::MnESP32_IFModeClick);
}

// ---------------------------------------------------------------------------
// Maintenance and system modes

void MainWindow::MnInitClick()
{
    if (!Session.HasLink())
        return;
    Session.InitEeprom(LogForce::Debug);
    Session.NoteBoardChanged();
}

void MainWindow::ESP32_InitEEPROMClick()
{
    if (!Session.HasLink())
        return;
    Session.InitEeprom(LogForce::Always);
    Session.NoteBoardChanged();
}

void MainWindow::MnResetCmdClick()
{
    if (!Session.HasLink())
        return;
    Session.Restart(false);
    Session.NoteBoardChanged();
}

void MainWindow::ESP32_RestartClick()
{
    if (!Session.HasLink())
        return;
    Session.Restart(true);
    Session.NoteBoardChanged();
}

void MainWindow::MnESP32_IFModeClick()
{
    if (!Session.HasLink())
        return;
    const QObject* item = sender();
    Session.SwitchSystemMode(SystemModeForMenu(item ? item->objectName() : QString()));
    Session.NoteBoardChanged();
}

void MainWindow::MnIFBResetClick()
{
    // The board is out of reset when the pulse's reply comes; the window lives meanwhile.
    if (LinkReply* pulse = Session.PulseReset())
        connect(pulse, &LinkReply::finished, this, [this](LinkReply::Result result) {
            if (result == LinkReply::Result::Answer)
                Session.NoteBoardChanged();
        });
}

void MainWindow::MnESP32RestClick()
{
    MnIFBResetClick();  // the same pulse from the "ESP32" menu
}

void MainWindow::MnReloadBoardClick()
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

void MainWindow::MnESP32LEDTestClick()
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

void MainWindow::MnESP32SW1Click()
{
    if (Session.HasLink())
        Session.SwitchTest();
}

void MainWindow::MnBUZTestClick()
{
    if (Session.HasLink())
        Session.BuzzerTest();
}

void MainWindow::MnRTC1Click()
{
    if (Session.HasLink())
        Session.RtcTest();
}

void MainWindow::MnLCDInitClick()
{
    if (Session.HasLink())
        Session.LcdInit();
}

void MainWindow::LCDPrint1Click()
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

void MainWindow::MnTouchCalibrate1Click()
{
    if (Session.HasLink())
        Session.TouchCalibrate();
}
