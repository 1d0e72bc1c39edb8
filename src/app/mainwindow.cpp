#include "app/mainwindow.h"

#include "app/aboutbox.h"
#include "app/configpanel.h"
#include "app/interfacepanel.h"
#include "app/paneledits.h"
#include "app/octetedits.h"
#include "app/plaintextmemo.h"
#include "app/programicon.h"
#include "app/timerresolution.h"
#include "app/versioninfo.h"
#include "app/windowtexts.h"
#include "board/secretlines.h"
#include "board/linkboxes.h"
#include "connect/reconnectwatch.h"
#include "dialogs/portdialog.h"
#include "link/userprompt.h"
#include "settings/settingslocation.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QStyle>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <system_error>

namespace {
const QString Cream = QStringLiteral("#FFFBF0");
const QString AllFilesFilter = QStringLiteral("すべてのファイル (*.*)");
constexpr int TimerIntervalMs = 50;
const QString SaveTip = QStringLiteral("設定値を保存します");

// Writes bytes to path all or nothing, readable by its owner only from the first byte
// on: a temporary file beside the target (QTemporaryFile creates it owner-only) takes
// the bytes, then one rename replaces the target. (QSaveFile creates its file with
// the default permissions, or those of the file it replaces.)
bool WriteOwnerOnly(const QString& path, const QByteArray& bytes, QString& error)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isWritable()) {
        error = QStringLiteral("the file is not writable");
        return false;
    }
    QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    // Text mode, through QFile (QTemporaryFile hides that open): the platform's line ends.
    QFile& text = file;
    if (!text.open(QIODevice::ReadWrite | QIODevice::Text) || file.write(bytes) != bytes.size() || !file.flush()) {
        error = file.errorString();
        return false;
    }
    file.close();
    std::error_code failed;
    std::filesystem::rename(file.filesystemFileName(), QFile(target.absoluteFilePath()).filesystemFileName(), failed);
    if (failed) {
        error = QString::fromStdString(failed.message());
        return false;
    }
    file.setAutoRemove(false);  // it is the target now
    return true;
}

// Makes the page current and visible. Hiding a tab's header also hides its page,
// and making an already current page current again does not show it back.
void ShowPage(QTabWidget* pc, QWidget* page)
{
    pc->setCurrentWidget(page);
    page->setVisible(true);
}
}  // namespace

MainWindow::MainWindow(const StartOptions& options, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_start(options)
{
    ui->setupUi(this);
    m_memo = std::make_unique<PlainTextMemo>(ui->Memo1);
    m_memo->SetEchoToStdout(m_start.EchoLog);
    m_log.SetMemo(m_memo.get());

    m_settingsLoaded = 0;
    m_log.DebugDisplay = 0;
    m_iniPath = ResolveSettingsLocation(m_start.IniPath).path;
    QStringList refused;
    m_option = ReadOptionSection(m_iniPath, m_board.TcpIp.ModeFlags, &refused);
    for (const QString& refusal : refused)
        m_log.WriteLog(QStringLiteral("設定ファイル %1: %2。既定値を使います").arg(m_iniPath, refusal),
                     LogForce::Always);
    const QString iniProblem = SettingsFileProblem(m_iniPath);
    if (!iniProblem.isEmpty())
        m_log.WriteLog(QStringLiteral("設定ファイル %1 には書き戻しません: %2").arg(m_iniPath, iniProblem),
                     LogForce::Always);

    SetupLook();
    SetupActions();
    SetupPanel();
    SetupTagView();
    EnableBtTargetEdits();

    for (QLabel* l : {ui->ST_Model, ui->ST_ROM, ui->ST_ID, ui->ST_Text1, ui->ST_AP_MAC, ui->ST_Text2, ui->ST_Text3})
        l->clear();
    // The tool bar lays its buttons out by their actions' visibility, and a hidden
    // action loses its shortcut; so the buttons leave the tool bar while the actions
    // stay on the window (SetupActions) and keep Ctrl+N, Ctrl+O and Ctrl+S.
    for (QAction* a : {ui->FileNew1, ui->FileOpen1, ui->FileSave1})
        ui->ToolBar1->removeAction(a);
    HideTabHeaders();
    ShowPage(ui->PageControl1, ui->USBTabSheet);
    RaiseTimerResolution();

    m_tickTimer = new QTimer(this);
    m_tickTimer->setObjectName(QStringLiteral("Timer1"));
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    m_tickTimer->setInterval(TimerIntervalMs);
    connect(m_tickTimer, &QTimer::timeout, this, &MainWindow::TickLink);

    m_askLogFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("ログを保存"), QStringLiteral("quenbo-log.txt"),
                                            QStringLiteral("テキスト (*.txt);;") + AllFilesFilter);
    };

    m_aboutBox = new AboutDialog(this);
    m_aboutBox->SetSettingsFile(m_iniPath);
    connect(m_aboutBox, &AboutDialog::debugSwitchRequested, this, &MainWindow::SwitchDebugOn);
    connect(m_aboutBox, &AboutDialog::serviceMenuRequested, this, &MainWindow::ShowServiceMenu);

    SetupBoardQueryMenus();
    SetupServiceMenus();
    SetupEditorMenus();
    SetupSave();
    SetupBackup();
    SetupConnectionStatus();
    WireSession();
}

MainWindow::~MainWindow()
{
    m_session.Close();  // before the memo the link writes to
    m_log.SetMemo(nullptr);
    delete ui;
}

LogMemo* MainWindow::Memo() const
{
    return m_memo.get();
}

// ---------------------------------------------------------------------------
// Creation

void MainWindow::SetupLook()
{
    setWindowIcon(ProgramIcon());
    const QString creamPanel = QStringLiteral("background-color: %1;").arg(Cream);
    ui->PanelLeft->setAutoFillBackground(true);
    ui->PanelRight->setAutoFillBackground(true);
    for (QWidget* w : {ui->PanelLeft, ui->PanelRight}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(Cream));
        w->setPalette(p);
    }
    ui->Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(creamPanel));
    // A fixed-pitch font with Japanese glyphs: IPA Gothic here, MS Gothic on Windows.
    QFont memoFont(QStringLiteral("IPAGothic"), 12);
    memoFont.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("MS Gothic"), QStringLiteral("Monospace")});
    memoFont.setStyleHint(QFont::Monospace);
    memoFont.setFixedPitch(true);
    ui->Memo1->setFont(memoFont);
    ui->Memo1->setMaximumBlockCount(0);
    // The WiFi password shows as asterisks on every platform; styles differ (dots).
    ui->EdPass->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    ui->FileNew1->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ui->FileOpen1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ui->FileSave1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->MnConfSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    // The service menus start hidden: "設定" for good, "ESP32" until the about box gesture.
    ui->MnSetting->menuAction()->setVisible(false);
    ui->ESP321->menuAction()->setVisible(false);

    resize(647, 809);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A 1024 x 768 laptop has less room than that: the window starts no larger
        // than the screen leaves it (its frame not yet known, a title bar's worth
        // is kept free), down to its minimum.
        const QSize room = screen->availableGeometry().size() - QSize(16, 40);
        resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::SetupActions()
{
    // Actions whose buttons are hidden keep their shortcuts through the window.
    addActions({ui->FileNew1, ui->FileOpen1, ui->FileSave1, ui->FileSaveAs1, ui->EditCut1, ui->EditCopy1,
                ui->EditPaste1});
    connect(ui->FileNew1, &QAction::triggered, this, &MainWindow::AskReaderMode);
    connect(ui->FileOpen1, &QAction::triggered, this, &MainWindow::OpenConfigFile);
    connect(ui->FileSave1, &QAction::triggered, this, &MainWindow::BackupToFile);
    connect(ui->FileSaveAs1, &QAction::triggered, this, &MainWindow::BackupToFile);
    connect(ui->FileExit1, &QAction::triggered, this, &MainWindow::ExitProgram);
    connect(ui->HelpAbout1, &QAction::triggered, this, &MainWindow::ShowAboutBox);
    connect(ui->EditCopy1, &QAction::triggered, ui->Memo1, &QPlainTextEdit::copy);

    m_memoMenu = new QMenu(this);
    m_memoMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_memoMenu->addAction(ui->MnMemoClear);
    connect(ui->MnMemoClear, &QAction::triggered, this, &MainWindow::ClearLog);
    // Copying a few lines into a question or a report is the log's everyday use.
    auto* memoCopy = m_memoMenu->addAction(QStringLiteral("コピー"), ui->Memo1, &QPlainTextEdit::copy);
    memoCopy->setObjectName(QStringLiteral("MnMemoCopy"));
    auto* memoSelectAll = m_memoMenu->addAction(QStringLiteral("すべて選択"), ui->Memo1, &QPlainTextEdit::selectAll);
    memoSelectAll->setObjectName(QStringLiteral("MnMemoSelectAll"));
    auto* memoSave = m_memoMenu->addAction(QStringLiteral("ログを保存..."));
    memoSave->setObjectName(QStringLiteral("MnMemoSave"));
    connect(memoSave, &QAction::triggered, this, &MainWindow::SaveLogAs);
    connect(ui->Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_memoMenu->popup(ui->Memo1->mapToGlobal(pos)); });
}

void MainWindow::SetupPanel()
{
    connect(ui->CBIBSel, qOverload<int>(&QComboBox::activated), this, &MainWindow::InterfaceChosen);
    connect(ui->CBAPMode, &QCheckBox::clicked, this, &MainWindow::ShowApModePage);
    connect(ui->CBBTMasterMode, &QCheckBox::clicked, this, &MainWindow::EnableBtTargetEdits);
    connect(ui->RGComSpeed, &RadioGroup::itemClicked, this, &MainWindow::EnableFirstSpeed);
    // The LAN and WiFi TCP choices, their DHCP switches and the LAN/WiFi page decide
    // which address fields are usable.
    for (RadioGroup* g : {ui->TBTCPIP, ui->RGDHCP, ui->TBTCPIP2, ui->RGDHCP2})
        connect(g, &RadioGroup::itemClicked, this, &MainWindow::UpdateTcpFields);
    connect(ui->PageControl2, &QTabWidget::currentChanged, this, &MainWindow::UpdateTcpFields);

    // The fields the save writes from.
    m_panelEdits = new PanelEdits(this);
    m_panelEdits->Watch(ConfigPanel(*ui).SavedFields());
    // A dotted address typed or pasted into a row fills its four edits.
    for (const OctetEdits& row : ConfigPanel(*ui).AddressRows())
        JoinAddressRow(row);
}

void MainWindow::HideTabHeaders()
{
    // The user never switches these pages by tab; only the panel handlers do.
    for (QTabWidget* pc : {ui->PageControl1, ui->PageControl2, ui->PageControl3}) {
        QWidget* current = pc->currentWidget();
        for (int i = 0; i < pc->count(); ++i)
            pc->setTabVisible(i, false);
        pc->tabBar()->setVisible(false);
        ShowPage(pc, current);
    }
}

// ---------------------------------------------------------------------------
// Interface selection panel

void MainWindow::ApplyPages(const panel::PageSelection& s)
{
    QTabWidget* pc1 = ui->PageControl1;
    QWidget* page1[] = {ui->USBTabSheet, ui->WiFiTabSheet, ui->TCP_IPTabheet, ui->BTSheet};
    pc1->setTabVisible(pc1->indexOf(ui->USBTabSheet), false);
    pc1->setTabVisible(pc1->indexOf(ui->BTSheet), false);
    pc1->setTabVisible(pc1->indexOf(ui->WiFiTabSheet), s.wifiTabVisible);
    pc1->setTabVisible(pc1->indexOf(ui->TCP_IPTabheet), s.tcpTabVisible);
    pc1->tabBar()->setVisible(s.wifiTabVisible || s.tcpTabVisible);
    ShowPage(pc1, page1[s.page1]);
    if (s.page3 >= 0)
        ShowPage(ui->PageControl3, s.page3 == panel::ApSheet ? ui->AP_Sheet : ui->STA_Sheet);
    if (s.page2 >= 0)
        ShowPage(ui->PageControl2, s.page2 == panel::WiFiSheet ? ui->WiFi_Sheet : ui->LAN_Sheet);
}

void MainWindow::InterfaceChosen()
{
    ApplyPages(panel::PagesForInterface(ui->CBIBSel->currentIndex(), m_board.TcpIp));
    UpdateTcpFields();
}

void MainWindow::ShowApModePage()
{
    ApplyPages(panel::PagesForApMode(ui->CBAPMode->isChecked()));
}

void MainWindow::EnableBtTargetEdits()
{
    const bool on = ui->CBBTMasterMode->isChecked();
    for (QWidget* w : {ui->EdAddr0, ui->EdAddr1, ui->EdAddr2, ui->EdAddr3, ui->EdAddr4, ui->EdAddr5})
        w->setEnabled(on);
}

void MainWindow::EnableFirstSpeed()
{
    ui->RGFirstSpeed->setEnabled(ui->RGComSpeed->itemIndex() == 0);
}

void MainWindow::UpdateTcpFields()
{
    const auto state = panel::TcpFieldsFor(ui->CBIBSel->currentIndex(), m_settingsLoaded != 0, ui->TBTCPIP->itemIndex(),
                                           ui->RGDHCP->itemIndex(), ui->TBTCPIP2->itemIndex(), ui->RGDHCP2->itemIndex());
    if (!state)
        return;
    for (QWidget* w : {ui->EdTCIP1, ui->EdTCIP2, ui->EdTCIP3, ui->EdTCIP4})
        w->setEnabled(state->boardAddress);
    ui->EdTCPPort->setEnabled(state->boardPort);
    for (QWidget* w : {ui->EdSTCPIP1, ui->EdSTCPIP2, ui->EdSTCPIP3, ui->EdSTCPIP4, ui->EdTCPServPort})
        w->setEnabled(state->remote);
}

// ---------------------------------------------------------------------------
// Connection and first show

void MainWindow::SetTimerEnabled(bool on)
{
    if (on)
        m_tickTimer->start();
    else
        m_tickTimer->stop();
}

void MainWindow::SetStatusText(const QString& text)
{
    statusBar()->showMessage(text);
}

void MainWindow::WireSession()
{
    // Whichever link the session holds (the connection's trials, then the one that
    // found the board): its waits, its state, its errors as boxes and its tags.
    connect(&m_session, &BoardSession::WaitingChanged, this, &MainWindow::LinkBusyChanged);
    connect(&m_session, &BoardSession::LinkStateChanged, this, &MainWindow::LinkStateChanged);
    ShowLinkErrorBoxes(m_session);
    m_session.SetNoticeForm(WindowNoticeLine);
    AttachTagView();
}

ConnectResult MainWindow::ConnectBoard(bool choosePort, bool sayWhatWasTried)
{
    BoardConnector connector(m_option, m_session, *this);
    connector.IniPath = m_iniPath;
    connector.PreferredPort = m_start.PortName;
    connector.PortSource = m_portSource;
    if (!choosePort)
        connector.RunDialog = [](PortDialog&) { return int(QDialog::Accepted); };  // the same port
    else if (m_runPortDialog)
        connector.RunDialog = m_runPortDialog;
    // The title and the status name the port being probed from the moment the choice
    // is made; a lost link's watch stops then (a cancelled dialog keeps it).
    connect(&connector, &BoardConnector::probing, this, [this](const LinkConfig& config) {
        if (m_watch)
            m_watch->Stop();
        ShowPlace(config, m_connection);
    });
    if (sayWhatWasTried)
        connect(&connector, &BoardConnector::noAnswer, this, [this](const LinkConfig& config, int waitMs, int probes) {
            WriteLogAlways(SilentBoardLine(config, waitMs, probes));
        });
    m_connector = &connector;
    const ConnectResult result = connector.ConnectBoard();
    m_connector = nullptr;
    statusBar()->clearMessage();  // back to the hints
    return result;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown || !m_connectOnFirstShow)
        return;
    m_shown = true;
    // Connect once the window is on screen, outside the show call.
    QTimer::singleShot(0, this, &MainWindow::FirstShow);
}

void MainWindow::FirstShow()
{
    m_inStartup = true;
    ShowConnection(ConnectionState::Connecting);
    // --connect: as if "Open" were pressed at once; an empty list gets its box from the
    // detection, which cannot ask the user to plug a port in. Only the first
    // connection: "ポートの変更..." always asks.
    const bool connected = ConnectBoard(!m_start.AutoConnect, true).Found();
    if (!connected) {
        if (!m_closePending)
            UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                          QStringLiteral("NG: COM Port"));
    } else {
        WriteLog(QStringLiteral("COM Port : ") + m_session.PortName(), LogForce::Debug);
        WriteLog(QStringLiteral("COM Speed: ") + QString::number(m_session.BaudRate()) + QStringLiteral("bps"), LogForce::Debug);
    }
    m_tickTimer->start();
    if (connected && !m_closePending) {
        RememberDevice();
        StartupRead();
        ShowConnection(StateAfterRead());
    }
    m_settingsLoaded = 1;
    UpdateTcpFields();
    m_inStartup = false;
    emit startupFinished(connected);
    if (!connected || m_closePending)
        close();
}

void MainWindow::TickLink()
{
    m_session.Tick();
}

// ---------------------------------------------------------------------------
// Busy guard and closing

bool MainWindow::CommandFree() const
{
    return !m_inSave && !m_inStartup && !m_closePending && !m_session.IsWaiting();
}

void MainWindow::SetBusy(bool busy)
{
    // One exchange at a time: while a wait runs, nothing else that sends may start.
    // The memo, the panels and the window itself stay usable. A lost link takes
    // nothing: the commands stay off until the board is back.
    const bool usable = !busy && !LinkLost();
    for (QAction* a : {ui->ESP321->menuAction(), ui->MnSetting->menuAction(), ui->FileNew1})
        a->setEnabled(usable);
    // The save also waits until the board is known to be the one the panels show, and
    // its tip says why meanwhile.
    const QString held = SaveHeldReason();
    for (QAction* a : {ui->MnConfSave, ui->MnSetConfig}) {
        a->setEnabled(usable && held.isEmpty());
        a->setToolTip(held.isEmpty() ? SaveTip : held);
        a->setStatusTip(held.isEmpty() ? SaveTip : held);
    }
    if (m_reloadAction)
        m_reloadAction->setEnabled(usable);
}

void MainWindow::LinkBusyChanged(bool busy)
{
    SetBusy(busy || m_inSave);  // the save keeps the commands off between its exchanges
    // A close waits for the save's writes and restart (closeEvent).
    if (!m_closePending || m_saveWriting)
        return;
    if (busy) {
        // A handler started another exchange after its wait was cut short: cut it too.
        QTimer::singleShot(0, &m_session, &BoardSession::AbortWaits);
    } else if (!m_inStartup && !m_inSave) {
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_saveWriting) {
        // A board left with half a save (the TCP/IP block but no mode word, no restart)
        // is worse than a close that takes a few seconds: the writes and the restart run
        // to their end, and the save ends at the wait for the restarted board.
        if (!m_closePending)
            WriteLogAlways(QStringLiteral("設定の書き込みとボードの再起動が終わってから閉じます"));
        m_closePending = true;
        event->ignore();
        return;
    }
    const bool waiting = m_session.IsWaiting();
    if (waiting || m_inStartup || m_inSave) {
        // A handler is inside a wait (or the start-up runs): the link must outlive it.
        // End the wait now and finish closing once the handler has returned.
        m_closePending = true;
        if (m_connector)
            m_connector->Cancel();
        m_session.AbortWaits();
        event->ignore();
        return;
    }
    if (!MayDiscardPanelEdits()) {
        m_closePending = false;
        event->ignore();
        return;
    }
    SaveOptionsOnClose();
    CloseBoardAndDialogs();
    m_closed = true;
    event->accept();
}

bool MainWindow::MayDiscardPanelEdits()
{
    const int edited = int(m_panelEdits->Edited().size());
    if (edited == 0)
        return true;
    return UserPrompt::Current().Ask(QStringLiteral("Quenbo"),
                                     QStringLiteral("パネルで変更した %1 項目の設定をボードに保存していません。\n"
                                                    "変更を破棄して閉じますか？")
                                         .arg(edited));
}

bool MainWindow::SaveOptionsOnClose()
{
    WriteOptionSection(m_iniPath, m_option, m_board.TcpIp.ModeFlags);
    m_tickTimer->stop();
    return true;
}

void MainWindow::CloseBoardAndDialogs()
{
    if (m_aboutBox->isVisible())
        m_aboutBox->reject();
    m_session.Close();
}

// ---------------------------------------------------------------------------
// Actions and service switches

void MainWindow::ClearLog()
{
    m_memo->Clear();
}

void MainWindow::SaveLogAs()
{
    const QString path = m_askLogFile ? m_askLogFile() : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveLogTo(path, &error))
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("Quenbo"),
                                      QStringLiteral("ログを保存できません: ") + QDir::toNativeSeparators(path)
                                          + QStringLiteral("\n") + error);
}

bool MainWindow::SaveLogTo(const QString& path, QString* error)
{
    // An existing file is replaced only once the new one is complete.
    QString text = MaskSecretValues(ui->Memo1->toPlainText());
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    // A log sent along with a question says what it came from.
    const QStringList header = LogFileHeader(m_session.Options().Times.Clock(), VersionText(2), LinkConfigOf(m_option),
                                             m_boardId);
    text.prepend(header.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QString why;
    if (WriteOwnerOnly(path, text.toUtf8(), why))
        return true;
    if (error)
        *error = why;
    return false;
}

void MainWindow::AskReaderMode()
{
    if (m_session.HasLink())
        m_session.ReadReaderMode();  // the answer is the log's
}

void MainWindow::ExitProgram()
{
    close();
}

void MainWindow::ShowAboutBox()
{
    m_aboutBox->exec();
}

void MainWindow::SwitchDebugOn()
{
    m_log.DebugDisplay = 1;
    m_session.SetTraces(1, 1);
}

void MainWindow::ShowServiceMenu()
{
    ui->ESP321->menuAction()->setVisible(true);
}
