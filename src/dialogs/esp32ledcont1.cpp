/*
 * Wraps a generated form with one check box and one radio group per row. SelectBox and StateGroup
 * take the same row number, so a caller pairs them by index.
 */
#include "dialogs/esp32ledcont1.h"
#include "ui_esp32ledcont1.h"

#include <array>

TESP32_LEDCont1::TESP32_LEDCont1(QWidget* parent) : QDialog(parent), ui(new Ui::TESP32_LEDCont1)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TESP32_LEDCont1::~TESP32_LEDCont1()
{
    delete ui;
}

QCheckBox* TESP32_LEDCont1::SelectBox(int row) const
{
    const std::array<QCheckBox*, Rows> boxes{ui->CBBit0, ui->CBBit1, ui->CBBit2, ui->CBBit3};
    // Row n is the box CBBitn; a row outside the array makes at() throw.
    return boxes.at(size_t(row));
}

RadioGroup* TESP32_LEDCont1::StateGroup(int row) const
{
    const std::array<RadioGroup*, Rows> groups{ui->RGBit0, ui->RGBit1, ui->RGBit2, ui->RGBit3};
    return groups.at(size_t(row));
}
