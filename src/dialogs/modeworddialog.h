#pragma once
// "システム動作モードの設定": the board's whole mode word, the interface
// in a combo box (bits 0-2) and every further bit in a radio group "0" / "1": the
// pass-through switches (bits 3-7) and the unnamed bits 8-15.
#include <QDialog>

class QComboBox;
class RadioGroup;

namespace Ui {
class ModeWordDialog;
}

class ModeWordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModeWordDialog(QWidget* parent = nullptr);
    ~ModeWordDialog() override;

    QComboBox* Mode() const;  // CBMode
    // RGBit03 .. RGBit15 for bit 3 .. 15.
    RadioGroup* Bit(int bit) const;

    Ui::ModeWordDialog* ui;
};
