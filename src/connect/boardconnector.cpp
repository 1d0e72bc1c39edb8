/*
 * Opens the link to a board from the choices in the port dialog and checks that a board answers.
 * ConnectBoard either takes the chosen port and speed as they are, or scans the speeds of one port
 * or of all listed ports; both scans go through TrySpeeds. Each probe is a mode write made by
 * CheckBoard and repeated once by ProbeTwice. The options carry the port, speed and parity between
 * these steps, and the link pointer is shared by all of them. Events run while the wait window is
 * shown, so Cancel can arrive in the middle, which is why the link and the cancel flag are tested
 * again and again.
 */
#include "connect/boardconnector.h"

#include "board/boardqueries.h"
#include "board/boardwrites.h"
#include "connect/guagedlg.h"
#include "connect/opencomdlg.h"
#include "connect/portchoice.h"
#include "settings/settingsfile.h"
#include "link/logmemo.h"
#include "link/ttcomxdlg.h"
#include "link/userprompt.h"
#include "ui_opencomdlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <memory>

// The order in which a scan tries the speeds. The code is what the options store and differs from
// the position: 9600bps comes first but has code 1.
const BoardConnector::SpeedTry BoardConnector::SpeedOrder[5] = {
    {1, " 9600bps"}, {0, " 19.2kbps"}, {2, " 38.4kbps"}, {3, " 57.6kbps"}, {4, " 115.2kbps"},
};

namespace {
const QString CheckIfbText = QStringLiteral("------- Check KX7 IFB ----------");
const QString CheckRwText = QStringLiteral("------- Check KX7 R/W ----------");

// The port name of a dialog entry: COM entries by their number, other names as listed.
QString PortNameOfEntry(const QString& entry)
{
    if (const auto n = EntryPortNumber(entry))
        return QStringLiteral("COM%1").arg(*n);
    return EntryPortName(entry);
}

// A device name that exists on this machine even though the enumeration does not
// report it (pseudo-terminal, symlink). Windows COM names are always enumerated.
bool DeviceExists(const QString& name)
{
    if (name.isEmpty() || EntryPortNumber(name))
        return false;
    if (name.contains(QLatin1Char('/')))
        return QFileInfo::exists(name);
    // A bare name is looked up under /dev, so "ttyS0" is tested as "/dev/ttyS0".
    return QFileInfo::exists(QStringLiteral("/dev/") + name);
}
}  // namespace

QString PortLabel(const QString& portName)
{
    if (const auto n = EntryPortNumber(portName))
        return QString::number(*n);
    return portName;
}

BoardConnector::BoardConnector(OptionSection& option, AppLog& log, TTComXDlg*& link, ConnectHost& host)
    : m_option(option), m_log(log), m_link(link), m_host(host)
{
    // The default shows the dialog modally; ConnectBoard calls it through this member, so it can
    // be replaced.
    RunDialog = [](TOpenCom1Dlg& dlg) { return dlg.exec(); };
}

// Names to offer besides the enumerated ones. The preferred port is added without a test; the
// remembered one only if its device exists now.
QStringList BoardConnector::RememberedPorts() const
{
    QStringList extra;
    if (!PreferredPort.isEmpty())
        extra.append(PreferredPort);
    const QString remembered = m_option.PortName();
    if (DeviceExists(remembered))
        extra.append(remembered);
    return extra;
}

// Builds the link from the current options, so port, speed and parity must be stored there first.
// The pointer is overwritten without deleting an earlier link.
void BoardConnector::CreateLink()
{
    LinkConfig config;
    config.TransportKind = m_option.UseUSB;
    config.PortName = m_option.PortName();
    config.ComSpeed = m_option.ComSpeed;
    config.Parity = m_option.Parity;
    config.ListenPort = m_option.TCPPort;
    config.ServerMode = m_option.fTCPServer;
    config.RemotePort = m_option.TCPServPort;
    config.RemoteAddress = m_option.TCPServAddr;
    config.IniPath = IniPath;
    m_link = new TTComXDlg(config, m_log.Memo(), m_host.HostWindow());
    m_link->SetTraces(m_log.DebugDisplay, m_log.DebugDisplay);
    // Sent last, so that listeners receive a link whose traces are already set.
    emit linkCreated(m_link);
}

void BoardConnector::Cancel()
{
    // Set before the waits are aborted, so that the code which resumes from a wait already finds
    // the flag.
    m_cancelled = true;
    if (m_link)
        m_link->AbortWaits();
}

void BoardConnector::DestroyLink()
{
    delete m_link;
    // Cleared because the other methods take a non-null pointer as a live link.
    m_link = nullptr;
}

// On true an open link remains. On false, also after a dismissed dialog, the link is deleted and
// the host's timer is off.
bool BoardConnector::ConnectBoard()
{
    auto dlg = std::make_unique<TOpenCom1Dlg>(m_host.HostWindow(), PortSource);
    dlg->setWindowTitle(QStringLiteral("シリアルポートのオープン"));
    const bool serial = m_option.UseUSB == TransportSerial;
    dlg->SetRequirePort(serial);
    dlg->SetExtraPorts(RememberedPorts());
    dlg->Prepare(PreferredPort.isEmpty() ? m_option.PortName() : PreferredPort, m_option.ComSpeed, m_option.Parity);

    const bool confirmed = RunDialog(*dlg) == QDialog::Accepted;
    bool noPort = false;
    if (confirmed) {
        const bool autoCheck = dlg->ui->CBAutoCheck->isChecked();
        const int parityIndex = dlg->ParityIndex();
        // One chosen port, tried at each speed.
        if (autoCheck && dlg->ui->CBSelectPortCheck->isChecked()) {
            dlg->EnsureSelection();
            if (dlg->HasPorts())
                ScanSpeeds(PortNameOfEntry(dlg->SelectedEntry()), parityIndex);
            else
                noPort = true;
        } else if (autoCheck) {
            // Every listed port, each tried at the speeds in turn.
            ScanPorts(dlg->Entries(), parityIndex);
        } else {
            // No scan: the port, speed and parity of the dialog are used as they stand.
            dlg->EnsureSelection();
            if (dlg->HasPorts())
                m_option.SetPortName(PortNameOfEntry(dlg->SelectedEntry()));
            else
                noPort = serial;  // TCP needs no serial port
            m_option.ComSpeed = SpeedCodeFromIndex(dlg->SpeedIndex());
            // A negative index, meaning no selection, falls back to code 0.
            m_option.Parity = std::max(0, dlg->ParityIndex());
            if (!noPort)
                CreateLink();
        }
    }

    QWidget* window = m_host.HostWindow();
    // The scans leave the window enabled, so it is disabled again for the probe below.
    window->setEnabled(false);
    bool result = false;
    if (confirmed && !noPort) {
        m_host.SetTimerEnabled(true);
        if (m_link && m_link->IsLinkOpen()) {
            // With this box ticked an open link is enough. Otherwise the board must answer here,
            // even if a scan has just found it.
            if (dlg->ui->CBNoVerCheck->isChecked()) {
                result = true;
            } else {
                result = ProbeTwice();
            }
        }
    }
    window->setEnabled(true);
    // Read before the dialog is destroyed, since the check box goes with it.
    const bool skippedProbe = dlg->ui->CBNoVerCheck->isChecked();
    dlg.reset();

    if (result) {
        m_log.WriteLogAlways(skippedProbe ? QString() : QStringLiteral("Find KX7 R/W"));
        return true;
    }
    if (m_cancelled) {
        // The window is closing; it says nothing more.
    } else if (noPort) {
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                      QStringLiteral("シリアルポートが見つかりません\r\n接続を確認後、再度実行してください"));
    } else if (confirmed) {
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                      QStringLiteral("COMポートのオープンに失敗しました\r\n接続を確認後、再度実行してください"));
    }
    m_host.SetTimerEnabled(false);
    DestroyLink();
    return false;
}

bool BoardConnector::ProbeTwice()
{
    if (CheckBoard(m_option.CHK_IFB_TIME))
        return true;
    if (m_cancelled)
        return false;
    // Give a board that was still starting up a moment before the second try. The
    // pause blocks on purpose: nothing may be sent or received in between.
    QThread::msleep(RetryPauseMs);
    // The link is tested again because events ran during the first try.
    return m_link && CheckBoard(m_option.CHK_IFB_TIME);
}

void BoardConnector::SetWaitLabel(TGuage1Dlg& dlg, const QString& text)
{
    dlg.Label1->setText(text);
    emit waitLabelChanged(text);
}

void BoardConnector::ShowWait(TGuage1Dlg& dlg, const QString& text)
{
    dlg.PrepareForProbe();
    SetWaitLabel(dlg, text);
    m_host.SetStatusText(text);
    // Probing can block the event loop, so events are run before and after show() to get the
    // window and its text painted first.
    QCoreApplication::processEvents();
    dlg.show();
    dlg.raise();
    dlg.activateWindow();
    QCoreApplication::processEvents();
    m_host.HostWindow()->setEnabled(false);
    // Disabling the main window also disables the windows it owns; the wait window
    // stays a live window of its own, its text not greyed out.
    dlg.setEnabled(true);
}

// One probe: true if the board acknowledged the mode write and the link still exists afterwards.
bool BoardConnector::CheckBoard(int timeoutMs)
{
    if (!m_link)
        return false;
    TGuage1Dlg dlg(m_host.HostWindow());
    ShowWait(dlg, CheckIfbText);
    // ShowWait has run events, in which the link may have been removed or the attempt cancelled.
    if (!m_link || m_cancelled)
        return false;
    // The guarded pointer turns null if the link is deleted during the write, so the check at the
    // end never relies on a stale address.
    QPointer<TTComXDlg> link(m_link);
    const bool ack = BoardWrites(m_link, m_log).SetSysDousaParam(0, timeoutMs);  // the probe: mode word 0
    // A negative setting counts as no wait; converted to unsigned as it is, it would become a very
    // long sleep.
    if (ack && link)
        QThread::msleep(uint32_t(std::max(0, m_option.WaitResetTime1)));  // the board settles after the mode write
    dlg.close();
    // The main window stays disabled; the caller enables it.
    return ack && link;
}

// Tries one port at each speed until a board answers. A board at 38.4kbps fails two probes each at
// 9600 and 19.2k, then answers on the third entry, and ComSpeed stays at code 2. After a failure
// ComSpeed keeps the last speed tried.
bool BoardConnector::TrySpeeds(TGuage1Dlg& dlg, const QString& portName)
{
    for (const SpeedTry& speed : SpeedOrder) {
        m_option.ComSpeed = speed.code;
        SetWaitLabel(dlg, QStringLiteral("Check PORT : ") + PortLabel(portName) + QLatin1String(speed.suffix));
        if (m_link) {
            // An existing link is reused; the new settings are handed over before it is reopened.
            m_link->SetLineSettings(BaudFromSpeedCode(m_option.ComSpeed), ParityFromCode(m_option.Parity));
            m_link->ReopenLink(portName);
        } else {
            // CreateLink reads the port name from the options, so it is stored first.
            m_option.SetPortName(portName);
            CreateLink();
        }
        m_host.SetTimerEnabled(true);
        if (!m_link->IsLinkOpen() || m_cancelled)
            return false;  // this port cannot be used at any speed
        if (ProbeTwice()) {
            // A reused link was reopened without touching the stored name, which may still be that
            // of an earlier port.
            m_option.SetPortName(portName);
            return true;
        }
    }
    return false;
}

void BoardConnector::ReportScanResult(bool found, const QString& portName)
{
    if (found) {
        // The name as scanned: the serial port reports /dev/ paths shortened.
        m_log.WriteLogAlways(QStringLiteral("Find KX7 R/W "));
        m_log.WriteLogAlways(QStringLiteral("PORT   : ") + PortLabel(portName));
        // The speed is read from the link, so found may be true only while one exists.
        m_log.WriteLogAlways(QStringLiteral("Speed  : ") + QString::number(m_link->BaudRate()));
    } else {
        m_log.WriteLogAlways(QStringLiteral("Not Find KX7 R/W "));
    }
}

void BoardConnector::ScanSpeeds(const QString& portName, int parityIndex)
{
    TGuage1Dlg dlg(m_host.HostWindow());
    ShowWait(dlg, CheckRwText);
    m_log.WriteLog(QStringLiteral("Check PORT : ") + PortLabel(portName), LogForce::Debug);
    m_option.Parity = std::max(0, parityIndex);
    const bool found = TrySpeeds(dlg, portName);
    // ShowWait and the probes left the main window disabled.
    m_host.HostWindow()->setEnabled(true);
    ReportScanResult(found, portName);
    dlg.close();
}

// Stops at the first port where a board answers; later entries are not opened. An empty foundPort
// stands for no board.
void BoardConnector::ScanPorts(const QStringList& entries, int parityIndex)
{
    TGuage1Dlg dlg(m_host.HostWindow());
    ShowWait(dlg, CheckRwText);
    m_option.Parity = std::max(0, parityIndex);
    QString foundPort;
    for (const QString& entry : entries) {
        // Gives a pending Cancel the chance to run between two ports.
        QCoreApplication::processEvents();
        const QString portName = PortNameOfEntry(entry);
        m_log.WriteLog(QStringLiteral("Check PORT : ") + PortLabel(portName), LogForce::Debug);
        if (TrySpeeds(dlg, portName)) {
            foundPort = portName;
            break;
        }
        // TrySpeeds also returns false when cancelled, so without this test the scan would go on
        // to the next port.
        if (m_cancelled)
            break;
    }
    m_host.HostWindow()->setEnabled(true);
    ReportScanResult(!foundPort.isEmpty(), foundPort);
    dlg.close();
}
