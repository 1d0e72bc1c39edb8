#pragma once
// The port dialog: the present serial ports, speed and parity. While it is shown it
// looks for plugged or unplugged ports about once a second and refreshes the list
// when the set of ports changed (no entry is selected afterwards; the text above
// the list keeps showing the last choice).
#include "connect/portlist.h"

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace Ui {
class PortDialog;
}
class QTimer;

class PortDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int HotPlugPollMs = 1000;

    explicit PortDialog(QWidget* parent = nullptr, PortList::Source source = PortList::SystemPorts);
    ~PortDialog() override;

    Ui::PortDialog* ui;

    // Ports that are usable though not enumerated (pseudo-terminals, symlinks, a
    // port named on the command line): listed after the enumerated ones when absent.
    void SetExtraPorts(const QStringList& names) { m_extraPorts = names; }
    // Fills the list and selects the entry whose port name is wantedPort (exact
    // match), else the first; shows it in STComPort; speed and parity from the codes.
    void Prepare(const QString& wantedPort, int comSpeed, int parity);
    // Re-enumerates and refills the list when the set of ports changed; returns
    // whether it refilled.
    bool RefreshPorts();

    bool HasPorts() const;
    // The selected entry's text; empty when nothing is selected.
    QString SelectedEntry() const;
    // The entries' texts in list order.
    QStringList Entries() const;
    // Selects the first entry when nothing is selected.
    void EnsureSelection();
    // With requirePort set, "Open" on an empty list explains and keeps the dialog open.
    void SetRequirePort(bool on) { m_requirePort = on; }

    int SpeedIndex() const;
    int ParityIndex() const;
    // The hidden search switches: automatic search, only the selected port, no probe.
    bool AutoCheck() const;
    bool SelectPortCheck() const;
    bool NoVerCheck() const;
    // Whether the hot-plug poll runs (only while the dialog is shown).
    bool IsPolling() const;
    // How often the shown list looks for plugged and unplugged ports (HotPlugPollMs).
    void SetHotPlugPollMs(int ms);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QList<PortEntry> CurrentPorts() const;
    void Fill(const QList<PortEntry>& ports);
    void ShowChosenEntry();
    void UpdateCheckBoxes();
    // A box with the reason when a check button could not start its system tool.
    void ToolNotStarted(const QPushButton* button, const QString& reason);

    PortList m_enum;
    QStringList m_extraPorts;
    QList<PortEntry> m_listed;
    QTimer* m_poll;
    bool m_requirePort = true;
};
