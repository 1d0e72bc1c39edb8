#include "dialogs/portdialog.h"
#include "frame/bytetext.h"
#include "settings/serialcodes.h"
#include "connect/toolslauncher.h"
#include "link/userprompt.h"
#include "ui_portdialog.h"

#include <QSignalBlocker>
#include <QTimer>

PortDialog::PortDialog(QWidget* parent, PortList::Source source)
    : QDialog(parent), ui(new Ui::PortDialog), m_enum(std::move(source)), m_poll(new QTimer(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The label follows every choice the user makes in the list, by mouse or by the
    // arrow keys; refilling the list (Fill) is not a choice and leaves the label alone.
    connect(ui->LBComPort, &QListWidget::itemSelectionChanged, this, &PortDialog::ShowChosenEntry);
    connect(ui->CBAutoCheck, &QCheckBox::clicked, this, &PortDialog::UpdateCheckBoxes);
    connect(ui->Button1, &QPushButton::clicked, this, [this] { ToolNotStarted(ui->Button1, LaunchDeviceManager()); });
    connect(ui->Button2, &QPushButton::clicked, this,
            [this] { ToolNotStarted(ui->Button2, LaunchBluetoothSettings()); });
    connect(ui->OKBtn, &QPushButton::clicked, this, &PortDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The search switches stay hidden; only their presets count: manual choice, probe on.
    for (QCheckBox* box : {ui->CBAutoCheck, ui->CBSelectPortCheck, ui->CBNoVerCheck, ui->CB_FESP32})
        box->setVisible(false);
    ui->CBAutoCheck->setChecked(false);
    ui->CBSelectPortCheck->setChecked(true);
    ui->CBNoVerCheck->setChecked(false);
    ui->CB_FESP32->setChecked(true);
    UpdateCheckBoxes();

    // The scan costs CPU (it walks the system's device list); it runs only while
    // somebody can see the list, not while the dialog waits unseen (--connect) or
    // after it was answered.
    m_poll->setInterval(HotPlugPollMs);
    connect(m_poll, &QTimer::timeout, this, &PortDialog::RefreshPorts);
}

PortDialog::~PortDialog()
{
    delete ui;
}

void PortDialog::SetHotPlugPollMs(int ms)
{
    m_poll->setInterval(ms);
}

QList<PortEntry> PortDialog::CurrentPorts() const
{
    PortList e = m_enum;
    e.Enumerate();
    QList<PortEntry> ports = e.Ports;
    for (const QString& name : m_extraPorts) {
        if (name.isEmpty())
            continue;
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const PortEntry& p) { return p.PortName == name; });
        if (!listed)
            ports.append({name, QString()});
    }
    return ports;
}

void PortDialog::Fill(const QList<PortEntry>& ports)
{
    const QSignalBlocker quiet(ui->LBComPort);
    m_listed = ports;
    ui->LBComPort->clear();
    for (const PortEntry& p : ports) {
        ui->LBComPort->addItem(EntryText(p));
        ui->LBComPort->item(ui->LBComPort->count() - 1)->setToolTip(EntryToolTip(p));
    }
    ui->LBComPort->setCurrentRow(-1);
    ui->LBComPort->clearSelection();
}

void PortDialog::Prepare(const QString& wantedPort, int comSpeed, int parity)
{
    Fill(CurrentPorts());
    int row = -1;
    for (int i = 0; i < m_listed.size(); ++i) {
        if (m_listed.at(i).PortName == wantedPort) {
            row = i;
            break;
        }
    }
    if (row < 0 && !m_listed.isEmpty())
        row = 0;
    if (row >= 0)
        ui->LBComPort->setCurrentRow(row);
    ui->STComPort->setText(SelectedEntry());
    ui->RGComSpeed->setItemIndex(SpeedIndexFromCode(comSpeed));
    ui->RGParity->setItemIndex(ParityIndexFromCode(parity));
}

bool PortDialog::RefreshPorts()
{
    const QList<PortEntry> ports = CurrentPorts();
    if (ports == m_listed)
        return false;
    Fill(ports);
    return true;
}

bool PortDialog::HasPorts() const
{
    return ui->LBComPort->count() > 0;
}

QString PortDialog::SelectedEntry() const
{
    const QListWidgetItem* item = ui->LBComPort->currentItem();
    return (item && item->isSelected()) ? item->text() : QString();
}

QStringList PortDialog::Entries() const
{
    QStringList out;
    for (int i = 0; i < ui->LBComPort->count(); ++i)
        out.append(ui->LBComPort->item(i)->text());
    return out;
}

void PortDialog::EnsureSelection()
{
    if (SelectedEntry().isEmpty() && HasPorts())
        ui->LBComPort->setCurrentRow(0);
}

int PortDialog::SpeedIndex() const
{
    return ui->RGComSpeed->itemIndex();
}

int PortDialog::ParityIndex() const
{
    return ui->RGParity->itemIndex();
}

void PortDialog::ToolNotStarted(const QPushButton* button, const QString& reason)
{
    if (reason.isEmpty())
        return;
    QString caption = button->text();
    caption.remove(QStringLiteral("..."));
    UserPrompt::Current().Message(UserPrompt::Kind::Information, UserPrompt::Buttons::Ok, caption, reason);
}

bool PortDialog::AutoCheck() const
{
    return ui->CBAutoCheck->isChecked();
}

bool PortDialog::SelectPortCheck() const
{
    return ui->CBSelectPortCheck->isChecked();
}

bool PortDialog::NoVerCheck() const
{
    return ui->CBNoVerCheck->isChecked();
}

void PortDialog::ShowChosenEntry()
{
    // A Ctrl+click can clear the selection of a single-selection list; the label
    // then keeps the last choice, as it does after a refill.
    const QString entry = SelectedEntry();
    if (!entry.isEmpty())
        ui->STComPort->setText(entry);
}

void PortDialog::UpdateCheckBoxes()
{
    ui->CBSelectPortCheck->setEnabled(ui->CBAutoCheck->isChecked());
}

bool PortDialog::IsPolling() const
{
    return m_poll->isActive();
}

void PortDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_poll->start();
}

void PortDialog::hideEvent(QHideEvent* event)
{
    m_poll->stop();
    QDialog::hideEvent(event);
}

void PortDialog::accept()
{
    if (m_requirePort && !HasPorts()) {
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, windowTitle(),
                                      QStringLiteral("シリアルポートが見つかりません。\r\n"
                                                     "ポートを接続してから「Open」を押してください。"));
        return;
    }
    // A device name with a control character is no port anyone meant, and it would
    // be remembered in the settings file.
    const QString refusal = ControlCharacterRefusal(QStringLiteral("port name"), EntryPortName(SelectedEntry()));
    if (!refusal.isEmpty()) {
        UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, windowTitle(), refusal);
        return;
    }
    m_poll->stop();
    QDialog::accept();
}
