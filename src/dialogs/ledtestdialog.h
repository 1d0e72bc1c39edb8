#pragma once
// The LED control dialog of the "LEDテスト" item: one row per status LED, a check box
// that selects the LED (unselected LEDs keep their state) and a radio group "消灯" /
// "点灯" for its new state. The handler that shows it sets the rows and reads them.
#include <QDialog>

class QCheckBox;
class RadioGroup;

namespace Ui {
class LedTestDialog;
}

class LedTestDialog : public QDialog {
    Q_OBJECT
public:
    explicit LedTestDialog(QWidget* parent = nullptr);
    ~LedTestDialog() override;

    static constexpr int Rows = 4;
    // Row n (0..3): the selection box CBBitn and the state group RGBitn.
    QCheckBox* SelectBox(int row) const;
    RadioGroup* StateGroup(int row) const;

    Ui::LedTestDialog* ui;
};
