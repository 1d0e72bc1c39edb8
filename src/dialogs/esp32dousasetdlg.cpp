/*
 * Wraps a generated form that splits a word into a combo box and thirteen radio groups for bits 3
 * to 15. The dialog interprets nothing itself; callers reach the widgets through Mode and Bit.
 */
#include "dialogs/esp32dousasetdlg.h"
#include "ui_esp32dousasetdlg.h"

#include <QLayout>
#include <array>

TESP32_DousaSetDlg::TESP32_DousaSetDlg(QWidget* parent) : QDialog(parent), ui(new Ui::TESP32_DousaSetDlg)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

TESP32_DousaSetDlg::~TESP32_DousaSetDlg()
{
    delete ui;
}

RadioGroup* TESP32_DousaSetDlg::Bit(int bit) const
{
    const std::array<RadioGroup*, 13> groups{ui->RGBit03, ui->RGBit04, ui->RGBit05, ui->RGBit06, ui->RGBit07,
                                             ui->RGBit08, ui->RGBit09, ui->RGBit10, ui->RGBit11, ui->RGBit12,
                                             ui->RGBit13, ui->RGBit14, ui->RGBit15};
    // Bit 3 is index 0 and bit 15 index 12; bit 2 would give -1, a huge size_t, and at() throws.
    return groups.at(size_t(bit - 3));
}

QComboBox* TESP32_DousaSetDlg::Mode() const { return ui->CBMode; }
