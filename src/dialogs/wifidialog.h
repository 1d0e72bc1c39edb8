#pragma once
// "ESP32IF WiFi設定": the SSID and password of the WiFi network the board joins as
// a station. The password edit shows "*" for every character.
#include <QDialog>

class QLineEdit;

namespace Ui {
class WifiDialog;
}

class WifiDialog : public QDialog {
    Q_OBJECT
public:
    explicit WifiDialog(QWidget* parent = nullptr);
    ~WifiDialog() override;

    QLineEdit* Ssid() const;      // CBSSID
    QLineEdit* Password() const;  // EdPass

    Ui::WifiDialog* ui;
};
