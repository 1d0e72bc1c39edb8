/*
 * Runs the start-up connection from the window's side: it shows the port dialog, copies the
 * answers into a ConnectChoice and lets the session's BoardConnection probe with them.
 * BoardConnection gets this object as its ProbeHost and reaches the window through the private
 * overrides, which open a wait window or pass the request on to the ConnectHost. ConnectBoard
 * keeps the order Prepare, Detect, Conclude; the connection's signals are re-emitted here.
 */
#include "app/boardconnector.h"

#include "board/boardsession.h"
#include "settings/settingsfile.h"
#include "dialogs/waitdialog.h"
#include "dialogs/portdialog.h"
#include "link/transportfactory.h"

#include <QLabel>
#include <QWidget>

namespace {
// The wait window of the probe: WaitDialog with its caption and the seconds elapsed,
// no cancel button and no progress bar.
class GuageWait : public ProbeWait {
public:
    GuageWait(QWidget* owner, int secondMs) : m_dlg(owner) { m_dlg.PrepareForProbe(secondMs); }
    void SetText(const QString& text) override { m_dlg.Label1->setText(text); }
    void Show() override
    {
        m_dlg.show();
        m_dlg.raise();
        m_dlg.activateWindow();
    }
    // The host window is disabled during the probe, and Qt disables child widgets along with their
    // parent. A child that is a window of its own may be enabled again while the parent stays off,
    // which is what this does.
    void KeepEnabled() override { m_dlg.setEnabled(true); }
    void Close() override { m_dlg.close(); }

private:
    WaitDialog m_dlg;
};
}  // namespace

BoardConnector::BoardConnector(OptionSection& option, BoardSession& session, ConnectHost& host)
    : m_host(host), m_session(session), m_option(option), m_connection(session.Connection())
{
    // The default blocks in the dialog's own event loop; a replacement can fill in the dialog and
    // return a result at once.
    RunDialog = [](PortDialog& dlg) { return dlg.exec(); };
    connect(&m_connection, &BoardConnection::waitLabelChanged, this, &BoardConnector::waitLabelChanged);
    connect(&m_connection, &BoardConnection::probing, this, &BoardConnector::probing);
    connect(&m_connection, &BoardConnection::noAnswer, this, &BoardConnector::noAnswer);
}

std::unique_ptr<ProbeWait> BoardConnector::OpenWait()
{
    return std::make_unique<GuageWait>(m_host.HostWindow(), m_session.Options().Times.WaitSecondMs);
}

void BoardConnector::SetWindowEnabled(bool on)
{
    m_host.HostWindow()->setEnabled(on);
}

void BoardConnector::SetTimerEnabled(bool on)
{
    m_host.SetTimerEnabled(on);
}

void BoardConnector::SetStatusText(const QString& text)
{
    m_host.SetStatusText(text);
}

ConnectResult BoardConnector::ConnectBoard()
{
    // Prepare comes first: the option, the remembered ports and the initial port that fill the
    // dialog below are all asked of the connection.
    m_connection.Prepare(m_option, *this, IniPath);
    m_connection.PreferredPort = PreferredPort;
    const OptionSection& option = m_connection.Option();
    auto dlg = std::make_unique<PortDialog>(m_host.HostWindow(), PortSource);
    dlg->setWindowTitle(QStringLiteral("シリアルポートのオープン"));
    dlg->SetRequirePort(UsesSerialPort(option));
    dlg->SetExtraPorts(m_connection.RememberedPorts());
    dlg->Prepare(m_connection.InitialPort(), option.ComSpeed, option.Parity);

    ConnectChoice choice;
    choice.Confirmed = RunDialog(*dlg) == QDialog::Accepted;
    choice.AutoCheck = dlg->AutoCheck();
    choice.SelectPortCheck = dlg->SelectPortCheck();
    choice.NoVerCheck = dlg->NoVerCheck();
    // After a cancel the entry fields keep their defaults, but Detect and Conclude still run, so
    // both outcomes leave by the same path.
    if (choice.Confirmed) {
        // The port search takes the entries as listed; the other choices the
        // selected entry, the first when none is.
        if (!(choice.AutoCheck && !choice.SelectPortCheck))
            dlg->EnsureSelection();
        choice.HasPorts = dlg->HasPorts();
        choice.SelectedEntry = dlg->SelectedEntry();
        choice.Entries = dlg->Entries();
        choice.SpeedIndex = dlg->SpeedIndex();
        choice.ParityIndex = dlg->ParityIndex();
    }
    // The dialog stays until the probe is over, as the boxes come after it closed.
    m_connection.Detect(choice);
    dlg.reset();
    return m_connection.Conclude();
}
