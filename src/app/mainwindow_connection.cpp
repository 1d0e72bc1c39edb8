// The connection as the window shows it: a permanent field in the status bar and the
// title name the port and the state. When the link is lost the panels are marked as
// last read and the commands that need the board are switched off, so nothing is
// sent into a closed port and nobody takes the panels for the board's live values.
#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include "connect/connectionstatus.h"
#include "connect/reconnectwatch.h"
#include "dialogs/portdialog.h"
#include "link/transportfactory.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString ReloadText = QStringLiteral("ボードから再読込");
const QString ReloadTip = QStringLiteral("ボードの設定を読み直して画面に表示します");
}  // namespace

void MainWindow::SetupConnectionStatus()
{
    m_connectionField = new QLabel(this);
    m_connectionField->setObjectName(QStringLiteral("ConnectionStatus"));
    statusBar()->addPermanentWidget(m_connectionField);

    m_lastReadNote = new QLabel(QStringLiteral("ボードとの接続が切れています。表示は最後に読み取った値です。"), this);
    m_lastReadNote->setObjectName(QStringLiteral("LastReadNote"));
    m_lastReadNote->setWordWrap(true);
    m_lastReadNote->setStyleSheet(QStringLiteral("QLabel { background-color: #F8D0C8; padding: 4px; }"));
    m_lastReadNote->hide();
    // Across the window's top: it speaks for the identity on the left as much as for
    // the panels on the right.
    if (auto* layout = qobject_cast<QVBoxLayout*>(ui->centralwidget->layout()))
        layout->insertWidget(0, m_lastReadNote);
    // Greyed while the link is lost: the labels keep the board last read, which is
    // not necessarily the board that answers next.
    for (QLabel* l : {ui->ST_Model, ui->ST_ROM, ui->ST_ID, ui->ST_Text1, ui->ST_AP_MAC, ui->ST_Text2, ui->ST_Text3})
        l->setStyleSheet(QStringLiteral("QLabel { color: #000080; } QLabel:disabled { color: #909090; }"));

    m_reconnectAction = new QAction(QStringLiteral("再接続"), this);
    m_reconnectAction->setObjectName(QStringLiteral("MnReconnect"));
    m_reconnectAction->setStatusTip(QStringLiteral("同じポート・接続先にもう一度接続し、ボードの設定を読み直します"));
    m_changePortAction = new QAction(QStringLiteral("ポートの変更..."), this);
    m_changePortAction->setObjectName(QStringLiteral("MnChangePort"));
    m_changePortAction->setStatusTip(QStringLiteral("ポートを選び直して接続します"));
    ui->File1->insertAction(m_reloadAction, m_reconnectAction);
    ui->File1->insertAction(m_reloadAction, m_changePortAction);
    connect(m_reconnectAction, &QAction::triggered, this, [this] { ConnectAgain(false); });
    connect(m_changePortAction, &QAction::triggered, this, [this] { ConnectAgain(true); });

    m_watch = new ReconnectWatch(m_portSource, this);
    connect(m_watch, &ReconnectWatch::SerialDeviceBack, this, [this](const QString& portName) {
        m_option.SetPortName(portName);  // the system may have numbered it anew
        if (!CanConnectNow()) {
            // Back while a save or a read still runs (its link is the lost one): look
            // again at the next poll rather than never.
            WatchForTheBoard(false);
            return;
        }
        ConnectAgain(false);
    });
}

ConnectionState MainWindow::StateAfterRead() const
{
    // The link may have gone while the board was read: then the read's end must not
    // show a connection (nor switch the commands on) that is no longer there.
    return m_session.IsOpen() ? ConnectionState::Connected : ConnectionState::Lost;
}

bool MainWindow::LinkLost() const
{
    return m_connection == ConnectionState::Lost || m_connection == ConnectionState::Reconnecting;
}

void MainWindow::LinkStateChanged(LinkState state)
{
    if (state == LinkState::Lost) {
        ShowConnection(ConnectionState::Lost);
        WatchForTheBoard(false);
    } else if (state == LinkState::Open && m_connection == ConnectionState::Lost && m_option.AutoReconnect) {
        // Over TCP the transport gets the board back itself (the client retries after
        // its delay, the server takes the board's new connection). Read it again once
        // this signal's handlers are done.
        QTimer::singleShot(0, this, [this] { ReadAgain(); });
    }
}

void MainWindow::RememberDevice()
{
    const QString name = m_option.PortName();
    m_device = PortEntry(name, QString());
    for (const PortEntry& listed : m_portSource())
        if (listed.PortName == name)
            m_device = listed;
}

void MainWindow::WatchForTheBoard(bool waitForItToLeave)
{
    if (!m_option.AutoReconnect || m_closePending || !m_watch)
        return;
    m_watch->SetPollMs(m_session.Options().Times.ReconnectPollMs);
    // A TCP link comes back through its transport (LinkStateChanged).
    if (OpensSerialPort(LinkConfigOf(m_option)))
        m_watch->WatchSerial(m_device, waitForItToLeave);
}

bool MainWindow::CanConnectNow() const
{
    return m_shown && CommandFree();
}

void MainWindow::ConnectAgain(bool choosePort)
{
    if (!CanConnectNow())
        return;
    const ConnectionState before = m_connection;
    m_inStartup = true;
    ShowConnection(ConnectionState::Reconnecting);
    const ConnectResult result = ConnectBoard(choosePort);
    if (result.What == ConnectResult::Outcome::Declined) {
        // The port dialog's キャンセル: the connection stays as it was, and so does
        // the lost link's watch.
        m_inStartup = false;
        ShowConnection(before);
        if (m_closePending)
            close();
        return;
    }
    const bool connected = result.Found();
    if (connected && !m_closePending) {
        RememberDevice();
        StartupRead();
        m_settingsLoaded = 1;
        UpdateTcpFields();
    }
    m_inStartup = false;
    const ConnectionState after = connected ? StateAfterRead() : ConnectionState::Lost;
    ShowConnection(after);
    if (after == ConnectionState::Lost)
        WatchForTheBoard(true);
    if (m_closePending)
        close();
}

void MainWindow::ReadAgain()
{
    if (!CanConnectNow() || !m_session.IsOpen())
        return;
    m_inStartup = true;
    ShowConnection(ConnectionState::Reconnecting);
    StartupRead();
    UpdateTcpFields();
    m_inStartup = false;
    ShowConnection(StateAfterRead());
    if (m_closePending)
        close();
}

void MainWindow::ReadAgainIfBackDuringSave()
{
    // The transport's Open came while the save held the link, so LinkStateChanged's
    // read did not run then.
    if (LinkLost() && m_session.IsOpen() && m_option.AutoReconnect)
        QTimer::singleShot(0, this, [this] { ReadAgain(); });
}

void MainWindow::ShowConnection(ConnectionState state)
{
    m_connection = state;
    ShowPlace(LinkConfigOf(m_option), state);
    const bool lost = LinkLost();
    m_lastReadNote->setVisible(lost);
    ShowIdentityAsLastRead(lost);
    if (m_reloadAction) {
        m_reloadAction->setText(lost ? ReloadText + QStringLiteral("（接続が切れています）") : ReloadText);
        m_reloadAction->setStatusTip(lost ? LinkLostRefusal() : ReloadTip);
    }
    SetBusy(m_inSave || m_session.IsWaiting());
    const bool idle = !m_inSave && !m_session.IsWaiting() && state != ConnectionState::Connecting
                      && state != ConnectionState::Reconnecting;
    if (m_reconnectAction)
        m_reconnectAction->setEnabled(idle);
    if (m_changePortAction)
        m_changePortAction->setEnabled(idle);
}

void MainWindow::ShowPlace(const LinkConfig& link, ConnectionState state)
{
    m_connectionField->setText(ConnectionStatusText(link, m_boardId, state));
    setWindowTitle(ConnectionTitle(QStringLiteral("Quenbo"), link));
}

void MainWindow::ShowIdentityAsLastRead(bool lastRead)
{
    for (QWidget* box : {ui->GroupBox1, ui->GroupBox2})
        box->setEnabled(!lastRead);
}
