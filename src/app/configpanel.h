#pragma once
// The configuration panels of the main window and the board configuration they show:
// the one place that knows which control holds which value. The start-up read fills
// them through it, the save gathers them through it, the edit marks watch its fields
// and the save's check names its number fields by it.
//
// It holds no state of its own: the controls are the window's (its Designer form), and
// the handlers that make one control follow another (the "Auto" speed, the master-mode
// box) stay the window's.
#include "app/octetedits.h"
#include "board/configsave.h"
#include "board/records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace Ui {
class MainWindow;
}
class NumberEdit;
class QWidget;

class ConfigPanel {
public:
    explicit ConfigPanel(Ui::MainWindow& ui) : m_ui(ui) {}

    // --- board → panels ---------------------------------------------------------
    void ShowUart(const UartParam& p);
    void ShowStation(const QString& ssid, const QString& password);
    // The TCP/IP record's choices and addresses (the roles, DHCP, master mode, AP mode).
    void ShowTcpIp(const TcpIpParam& r);
    void ShowBtTarget(const BtTargetMac& mac);

    // --- panels → save ------------------------------------------------------------
    // What the panels show, as the save takes it.
    SavePanelValues Values() const;
    // One line per number field whose text is no value the board can take (a marked
    // field keeps what was typed; its value() is the last one in range, which the save
    // must not write in its place). Empty when every field holds a value.
    QStringList MarkedFields() const;

    // --- the fields ---------------------------------------------------------------
    // Every control the save takes a value from, for the edit marks.
    QList<QWidget*> SavedFields() const;
    // The address rows, for typing or pasting a dotted address into one.
    std::vector<OctetEdits> AddressRows() const;

private:
    // A number field (or a row of them) under the name the panel shows it by.
    struct NamedField {
        QString Name;
        std::vector<NumberEdit*> Edits;
    };
    std::vector<NamedField> NumberFields() const;
    OctetEdits MaskRow() const;
    OctetEdits BoardAddressRow() const;
    OctetEdits ServerAddressRow() const;
    OctetEdits GatewayRow() const;
    OctetEdits DnsRow() const;
    std::vector<NumberEdit*> BtTargetEdits() const;

    Ui::MainWindow& m_ui;
};
