#pragma once
// "ESP32IF WiFi設定": the SSID and password of the WiFi network the board joins as
// a station. The password edit shows "*" for every character.
#include <QDialog>

class QLineEdit;

namespace Ui {
class TESP32_SetWiFiDlg;
}

class TESP32_SetWiFiDlg : public QDialog {
    Q_OBJECT
public:
    explicit TESP32_SetWiFiDlg(QWidget* parent = nullptr);
    ~TESP32_SetWiFiDlg() override;

    QLineEdit* Ssid() const;      // CBSSID
    QLineEdit* Password() const;  // EdPass

    Ui::TESP32_SetWiFiDlg* ui;
};
