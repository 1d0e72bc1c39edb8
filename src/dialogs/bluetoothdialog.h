#pragma once
// "MAC Address": the Bluetooth device the board connects to as master, six hex
// edits (00..FF), byte 0 first.
#include <QDialog>

class NumberEdit;

namespace Ui {
class BluetoothDialog;
}

class BluetoothDialog : public QDialog {
    Q_OBJECT
public:
    explicit BluetoothDialog(QWidget* parent = nullptr);
    ~BluetoothDialog() override;

    static constexpr int Bytes = 6;
    // EdAddr0 .. EdAddr5.
    NumberEdit* Addr(int n) const;

    // OK keeps the dialog open on a field whose number is out of its range.
    void accept() override;

    Ui::BluetoothDialog* ui;
};
