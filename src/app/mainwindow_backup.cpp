// Backup and restore of the board's configuration in files of quenbo-cli's format
// (src/board/configfile.h): "保存" (Ctrl+S) writes the configuration as last read from
// the board, with where it came from (board ID, station MAC, tool, time); "開く"
// (Ctrl+O) shows where a file came from and what it would change, loads it into the
// panels, and the next "設定の保存" writes it with the bits no control owns as the file
// gives them: the chosen interface's groups, or with "ファイルのすべての設定を書き込む"
// every group the file holds. Nothing reaches the board before "設定の保存".
#include "app/mainwindow.h"
#include "app/versioninfo.h"
#include "app/windowtexts.h"
#include "ui_mainwindow.h"

#include "board/boardsession.h"
#include "board/configfile.h"
#include "board/configrestore.h"
#include "board/startupread.h"
#include "link/userprompt.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("Quenbo");
const QString ConfigFileFilter = QStringLiteral("設定ファイル (*.json);;すべてのファイル (*.*)");

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// "PATH: reason" of the file layer as the window shows it: the path in the system's
// form, the reason in the window's words.
QString WindowFileError(const QString& path, const QString& error)
{
    const QString prefix = path + QStringLiteral(": ");
    if (!error.startsWith(prefix))
        return Shown(error);
    return Shown(path) + QStringLiteral(": ") + WindowConfigFileReason(error.mid(prefix.size()));
}

void ErrorBox(const QString& text)
{
    UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, Caption, text);
}

QString NotReadForBackup(ConfigGroups notRead)
{
    return QStringLiteral("ボードから読み出していない設定はファイルに保存できません: %1\n"
                          "「ファイル」→「ボードから再読込」でボードの設定を読み直してから保存してください。")
        .arg(ConfigGroupWindowNames(notRead));
}

// The fields of the file format as the window names them.
QString FieldWindowName(const QString& field)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("interface"), QStringLiteral("インターフェース")},
        {QStringLiteral("modeWord"), QStringLiteral("動作モード")},
        {QStringLiteral("uart.raw"), QStringLiteral("UART")},
        {QStringLiteral("station.ssid"), QStringLiteral("SSID")},
        {QStringLiteral("station.password"), QStringLiteral("パスワード")},
        {QStringLiteral("tcpip.flagsRaw"), QStringLiteral("TCP/IP 動作フラグ")},
        {QStringLiteral("tcpip.subnetMask"), QStringLiteral("ネットマスク")},
        {QStringLiteral("tcpip.boardPort"), QStringLiteral("ボードのポート")},
        {QStringLiteral("tcpip.boardIp"), QStringLiteral("ボードの IP アドレス")},
        {QStringLiteral("tcpip.serverPort"), QStringLiteral("接続先のポート")},
        {QStringLiteral("tcpip.serverIp"), QStringLiteral("接続先の IP アドレス")},
        {QStringLiteral("tcpip.gateway"), QStringLiteral("ゲートウェイ")},
        {QStringLiteral("tcpip.dns"), QStringLiteral("DNS")},
        {QStringLiteral("bluetooth.targetMac"), QStringLiteral("BlueTooth 接続先")},
    };
    return names.value(field, field);
}

// One field a file changes, as the window shows it: "ボードのポート (tcpip.boardPort):
// 3335 → 4001"; the file's own name beside it, so it can be found in the file.
QString ChangeWindowLine(const ConfigChange& change)
{
    const QString name = QStringLiteral("%1 (%2)").arg(FieldWindowName(change.Field), change.Field);
    if (change.Secret)
        return name + QStringLiteral(": 変更します（表示しません）");
    return QStringLiteral("%1: %2 → %3").arg(name, change.BoardText, change.FileText);
}

// What the file changes on the board, line by line, as the question and the log show it.
QStringList ChangeWindowLines(const WriteTarget& target)
{
    QStringList lines;
    for (ConfigGroup g : ConfigGroupList(target.WrittenUnread))
        lines << ConfigGroupWindowNames(g) + QStringLiteral(": ボードから読み出していません。ファイルの値を書き込みます");
    for (const ConfigChange& change : target.ChangedFields)
        lines << ChangeWindowLine(change);
    return lines;
}

// "ID 5634 のボード（24-0A-C4-12-34-56）から 2026-12-18 17:45 に Quenbo 1.0.0.0 で保存"
QString OriginLine(const std::optional<ConfigOrigin>& origin)
{
    if (!origin || (origin->BoardId.isEmpty() && origin->StationMac.isEmpty() && !origin->SavedAt.isValid()))
        return QStringLiteral("保存元: ファイルに記録がありません");
    QString line = origin->BoardId.isEmpty() ? QStringLiteral("ID 不明のボード")
                                             : QStringLiteral("ID %1 のボード").arg(origin->BoardId);
    if (!origin->StationMac.isEmpty())
        line += QStringLiteral("（%1）").arg(origin->StationMac);
    line += QStringLiteral("から");
    if (origin->SavedAt.isValid())
        line += QStringLiteral(" %1 に").arg(origin->SavedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (!origin->Tool.isEmpty())
        line += QStringLiteral(" %1 で").arg(origin->Tool);
    return line + QStringLiteral("保存");
}

// The question before a file is loaded: where it came from, every field it changes
// (the password only as changed), and what this interface's save would leave as the
// board has it unless every group is written.
QString LoadQuestion(const QString& path, const ConfigFile& file, const WriteTarget& target)
{
    QStringList lines{QStringLiteral("%1 の設定をパネルに読み込みますか？").arg(Shown(path)), OriginLine(file.Origin),
                      QStringLiteral("ボードにはまだ何も送信しません。「設定の保存」でボードに書き込みます。"), QString(),
                      QStringLiteral("ボードとの違い:")};
    const QStringList changes = ChangeWindowLines(target);
    if (changes.isEmpty())
        lines << QStringLiteral("違いはありません");
    lines << changes;
    if (!target.NotWrittenFields.isEmpty()) {
        lines << QString()
              << QStringLiteral("このインターフェースの保存では書き込まない値（「ファイルのすべての設定を書き込む」で"
                                "書き込みます）:");
        for (const ConfigChange& change : target.NotWrittenFields)
            lines << ChangeWindowLine(change);
    }
    return lines.join(QLatin1Char('\n'));
}

// The file's values in the panels, through the same view a read of the board fills
// them with. The board's own access point and identity stay as read.
void ShowFileValues(StartupView& panels, const ConfigFile& file, const SavePanelValues& values)
{
    panels.SelectInterface(values.Interface);
    panels.ShowUartParam(file.Config.Uart);
    panels.ShowStation(values.Ssid, values.Password);
    panels.ShowTcpIpParam(file.Config.TcpIp);
    panels.ShowBtTargetMac(file.Config.BtMac);
    panels.ApplyInterfaceChoice();
}

// A save that wrote every group leaves the board holding the file (or what its
// confirmation read): the copies no longer need the file's words.
bool WroteEverything(const SaveResult& result)
{
    switch (result.Outcome) {
    case SaveOutcome::NotRead:
    case SaveOutcome::Invalid:
    case SaveOutcome::Failed:
    case SaveOutcome::Cancelled: return false;
    default: return true;
    }
}
}  // namespace

void MainWindow::SetupBackup()
{
    // At the top of "ファイル", where a backup is looked for; the shortcuts stay the
    // window's (SetupActions).
    QAction* first = ui->File1->actions().value(0);
    ui->File1->insertActions(first, {ui->FileOpen1, ui->FileSave1});
    ui->File1->insertSeparator(first);
    m_runFileDialog = [this](bool save) {
        return save ? QFileDialog::getSaveFileName(this, QStringLiteral("設定をファイルに保存"),
                                                   QStringLiteral("quenbo-config.json"), ConfigFileFilter)
                    : QFileDialog::getOpenFileName(this, QStringLiteral("設定ファイルを開く"), QString(),
                                                   ConfigFileFilter);
    };
    m_runBackupDialog = [](QDialog& dialog) { return dialog.exec(); };
    m_runLoadDialog = [](QDialog& dialog) { return dialog.exec(); };
}

std::optional<bool> MainWindow::AskLoadFile(const QString& question, bool offerEveryGroup)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("LoadDialog"));
    dialog.setWindowTitle(QStringLiteral("設定ファイルを開く"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(question, &dialog);
    text->setObjectName(QStringLiteral("LoadQuestion"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto* everyGroup = new QCheckBox(QStringLiteral("ファイルのすべての設定を書き込む"), &dialog);
    everyGroup->setObjectName(QStringLiteral("CBWriteEveryGroup"));
    everyGroup->setToolTip(QStringLiteral("「設定の保存」で、選んだインターフェースの設定だけでなく、UART、TCP/IP、"
                                          "BlueTooth 接続先、SSID/パスワードをすべてファイルの値で書き込み、"
                                          "再起動の後にすべて読み直して確かめます。"));
    everyGroup->setEnabled(offerEveryGroup);
    layout->addWidget(everyGroup);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (m_runLoadDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return everyGroup->isChecked();
}

std::optional<bool> MainWindow::AskWithPassword()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("BackupDialog"));
    dialog.setWindowTitle(QStringLiteral("設定をファイルに保存"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("ボードから最後に読み出した設定をファイルに保存します。\n"
                                                "パネルで変更してまだボードに書き込んでいない値は含みません。"),
                                 &dialog));
    auto* withPassword = new QCheckBox(QStringLiteral("パスワードを含める"), &dialog);
    withPassword->setObjectName(QStringLiteral("CBWithPassword"));
    withPassword->setToolTip(QStringLiteral("WiFi ステーションのパスワードをファイルに書きます。"
                                            "ファイルは所有者だけが読めるように作成します。"));
    layout->addWidget(withPassword);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (m_runBackupDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return withPassword->isChecked();
}

void MainWindow::BackupToFile()
{
    if (!CommandFree())
        return;
    // Only what the board gave: a group it did not give holds the panels' design-time
    // values, which no file may pass off as a board's.
    if (const ConfigGroups notRead = m_session.Config().NotRead()) {
        const QString text = NotReadForBackup(notRead);
        WriteLogAlways(QStringLiteral("NG: ") + text.section(QLatin1Char('\n'), 0, 0));
        ErrorBox(text);
        return;
    }
    const std::optional<bool> withPassword = AskWithPassword();
    if (!withPassword)
        return;
    const QString path = m_runFileDialog(true);
    if (path.isEmpty())
        return;
    ConfigOrigin origin;
    origin.BoardId = m_boardId;
    origin.StationMac = m_session.KnownStationMac().value_or(QString());
    origin.Tool = VersionText(7) + QLatin1Char(' ') + VersionText(6);
    origin.SavedAt = m_session.Options().Times.Clock().toUTC();
    const QString error = WriteConfigFile(path, m_session.Config(), *withPassword, origin);
    if (!error.isEmpty()) {
        WriteLogAlways(QStringLiteral("NG: 設定をファイルに保存できません: ") + WindowFileError(path, error));
        ErrorBox(QStringLiteral("設定をファイルに保存できません:\n") + WindowFileError(path, error));
        return;
    }
    WriteLogAlways(QStringLiteral("OK: 設定をファイルに保存しました: ") + Shown(path)
                   + (*withPassword ? QStringLiteral("（パスワードを含む。所有者だけが読めるファイルです）")
                                    : QStringLiteral("（パスワードは含みません）")));
}

void MainWindow::OpenConfigFile()
{
    if (!CommandFree())
        return;
    // The differences and the save's copies both start from the board as read.
    if (!m_session.Config().Read) {
        const QString text = QStringLiteral("ボードの設定をまだ読み出していません。\n"
                                            "ボードに接続して設定を読み出してから、設定ファイルを開いてください。");
        WriteLogAlways(QStringLiteral("NG: ") + text.section(QLatin1Char('\n'), 0, 0));
        ErrorBox(text);
        return;
    }
    const QString path = m_runFileDialog(false);
    if (path.isEmpty())
        return;
    const ConfigFileResult read = ReadConfigFile(path);
    if (!read.File) {
        const QString why = WindowFileError(path, read.Error);
        WriteLogAlways(QStringLiteral("NG: 設定ファイルを読み込めません: ") + why);
        ErrorBox(QStringLiteral("設定ファイルを読み込めません:\n") + why);
        return;
    }
    // A file whose groups cannot be planned over the board as read: one line, one box.
    const auto refusePlan = [&](const QString& planError) {
        WriteLogAlways(QStringLiteral("NG: 設定ファイルを読み込めません: ") + Shown(path) + QStringLiteral(": ")
                       + planError.section(QLatin1Char('\n'), 0, 0));
        ErrorBox(Shown(path) + QStringLiteral("\n") + planError);
    };
    QString planError;
    const WriteTarget target = PlanWrite(m_session.Config(), *read.File, planError);
    if (!planError.isEmpty()) {
        refusePlan(planError);
        return;
    }
    const std::optional<bool> everyGroup
        = AskLoadFile(LoadQuestion(path, *read.File, target), !target.NotWrittenFields.isEmpty());
    if (!everyGroup)
        return;
    // Every group may need what the interface's groups did not: the board's password
    // for a station the file gives without one.
    if (*everyGroup) {
        PlanWrite(m_session.Config(), *read.File, planError, true);
        if (!planError.isEmpty()) {
            refusePlan(planError);
            return;
        }
    }

    ShowFileValues(*MakeStartupView(), *read.File, target.Panel);
    UpdateTcpFields();
    m_loadedFile = *read.File;
    m_loadedFilePath = path;
    m_loadedEveryGroup = *everyGroup;
    WriteLogAlways(QStringLiteral("OK: 設定ファイルをパネルに読み込みました: ") + Shown(path));
    WriteLogAlways(QStringLiteral("  ") + OriginLine(read.File->Origin));
    for (const QString& line : ChangeWindowLines(target))
        WriteLogAlways(QStringLiteral("  ") + line);
    WriteLogAlways(QStringLiteral("パネルはファイルの設定です。ボードにはまだ書き込んでいません。"
                                  "「設定の保存」でボードに書き込みます")
                   + (*everyGroup ? QStringLiteral("（ファイルのすべての設定）。") : QStringLiteral("。")));
}

SaveResult MainWindow::SavePanels(SavePanelValues panel, SaveView& view)
{
    if (!m_loadedFile)
        return m_session.Save(panel, view);
    // The panels' controls decide the bits they own (the file's values, or the user's
    // edits since); every other bit of the groups this save writes is the file's.
    panel.GivenWhole = GroupsGivenWhole(*m_loadedFile);
    panel.EveryGroup = m_loadedEveryGroup;
    panel.Wanted = GroupsTheFileChanges(m_session.Config(), *m_loadedFile);
    const BoardConfig copies = RestoreCopies(m_session.Config(), *m_loadedFile, panel);
    const SaveResult result = m_session.Save(copies, panel, view);
    if (WroteEverything(result))
        ForgetLoadedFile();
    return result;
}

void MainWindow::ForgetLoadedFile()
{
    m_loadedFile.reset();
    m_loadedEveryGroup = false;
}
