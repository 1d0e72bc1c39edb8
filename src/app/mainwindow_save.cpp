// The configuration save of the main window ("設定の保存", tool button MnConfSave and
// menu item MnSetConfig): gathers what the panels show and hands it to the board
// layer's save (src/board/configsave.h), which writes, restarts and confirms. The
// window keeps its commands off for the whole save and lets a close wait until the
// save has stopped.
#include "app/mainwindow.h"
#include "app/octetedits.h"
#include "ui_mainwindow.h"

#include "board/boardsession.h"
#include "board/configsave.h"
#include "link/ttcomxdlg.h"
#include "link/userprompt.h"
#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace {
SavePanelValues GatherPanel(const Ui::TQuenboAppForm& ui)
{
    SavePanelValues p;
    p.Interface = ui.CBIBSel->currentIndex();
    p.ComSpeed = ui.RGComSpeed->itemIndex();
    p.Parity = ui.RGParity->itemIndex();
    p.FirstSpeed = ui.RGFirstSpeed->itemIndex();
    p.ApMode = ui.CBAPMode->isChecked();
    p.Ssid = ui.CBSSID->text();
    p.Password = ui.EdPass->text();
    p.LanRole = ui.TBTCPIP->itemIndex();
    p.LanDhcp = ui.RGDHCP->itemIndex();
    p.WifiRole = ui.TBTCPIP2->itemIndex();
    p.WifiDhcp = ui.RGDHCP2->itemIndex();
    p.Mask = OctetsOf({ui.EdMask1, ui.EdMask2, ui.EdMask3, ui.EdMask4});
    p.BoardPort = ui.EdTCPPort->value();
    p.BoardIP = OctetsOf({ui.EdTCIP1, ui.EdTCIP2, ui.EdTCIP3, ui.EdTCIP4});
    p.ServerPort = ui.EdTCPServPort->value();
    p.ServerIP = OctetsOf({ui.EdSTCPIP1, ui.EdSTCPIP2, ui.EdSTCPIP3, ui.EdSTCPIP4});
    p.Gateway = OctetsOf({ui.EdGTCIP1, ui.EdGTCIP2, ui.EdGTCIP3, ui.EdGTCIP4});
    p.Dns = OctetsOf({ui.EdDNSTCIP1, ui.EdDNSTCIP2, ui.EdDNSTCIP3, ui.EdDNSTCIP4});
    p.BtMaster = ui.CBBTMasterMode->isChecked();
    const std::array<NumberEdit*, 6> mac{ui.EdAddr0, ui.EdAddr1, ui.EdAddr2, ui.EdAddr3, ui.EdAddr4, ui.EdAddr5};
    for (size_t k = 0; k < mac.size(); ++k)
        p.BtMac[k] = mac[k]->value();
    return p;
}

class WindowSaveView : public SaveView {
public:
    WindowSaveView(std::unique_ptr<StartupView> panels, const bool& closing)
        : m_panels(std::move(panels)), m_closing(closing)
    {
    }

    void ShowSaveError(const QString& text) override
    {
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"), text);
    }
    void Pause(int ms) override
    {
        // The window stays live; a close request ends the pause within a tick.
        QEventLoop loop;
        QTimer end;
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (m_closing)
                loop.quit();
        });
        end.start(ms);
        watch.start(50);
        if (!m_closing)
            loop.exec();
    }
    StartupView& Panels() override { return *m_panels; }
    bool Cancelled() const override { return m_closing; }

private:
    std::unique_ptr<StartupView> m_panels;
    const bool& m_closing;
};
}  // namespace

void TQuenboAppForm::SetupSave()
{
    connect(ui->MnConfSave, &QAction::triggered, this, &TQuenboAppForm::MnSetConfigClick);
    connect(ui->MnSetConfig, &QAction::triggered, this, &TQuenboAppForm::MnSetConfigClick);
}

void TQuenboAppForm::MnSetConfigClick()
{
    // One save at a time, never inside the start-up read or another command's wait.
    if (m_inSave || m_inStartup || m_closePending || (Session.Link() && Session.Link()->IsBusy()))
        return;
    m_inSave = true;
    SetBusy(true);

    WindowSaveView view(MakeStartupView(), m_closePending);
    SessionOptions& options = Session.Options();
    options.Verify = Option.VerifyAfterSave != 0;
    // At least one poll after the settling pause, whatever the settings file says.
    SessionTimes& times = options.Times;
    times.RestartWaitMs = std::max(Option.VerifyWaitTime, times.RestartSettleMs + times.RestartPollMs);
    SavePanels(GatherPanel(*ui), view);

    m_inSave = false;
    SetBusy(Session.Link() && Session.Link()->IsBusy());
    if (m_closePending)
        QTimer::singleShot(0, this, &QWidget::close);
}
