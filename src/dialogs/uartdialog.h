#pragma once
// "ESP32IFの通信設定": the board's UART speed, parity and first speed, one radio
// group each; the index of the chosen item is the code the board stores.
#include <QDialog>

class RadioGroup;

namespace Ui {
class UartDialog;
}

class UartDialog : public QDialog {
    Q_OBJECT
public:
    explicit UartDialog(QWidget* parent = nullptr);
    ~UartDialog() override;

    RadioGroup* ComSpeed() const;    // RGComSpeed
    RadioGroup* Parity() const;      // RGParity
    RadioGroup* FirstSpeed() const;  // RGFirstSpeed

    Ui::UartDialog* ui;
};
