/*
 * Wraps a generated form for a mode word: Mode gives the combo box and Bit the radio group of a
 * single higher bit. Composing and splitting the word is the caller's work.
 */
#include "dialogs/modeworddialog.h"
#include "ui_modeworddialog.h"

#include <QLayout>
#include <array>

ModeWordDialog::ModeWordDialog(QWidget* parent) : QDialog(parent), ui(new Ui::ModeWordDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

ModeWordDialog::~ModeWordDialog()
{
    delete ui;
}

RadioGroup* ModeWordDialog::Bit(int bit) const
{
    const std::array<RadioGroup*, 13> groups{ui->RGBit03, ui->RGBit04, ui->RGBit05, ui->RGBit06, ui->RGBit07,
                                             ui->RGBit08, ui->RGBit09, ui->RGBit10, ui->RGBit11, ui->RGBit12,
                                             ui->RGBit13, ui->RGBit14, ui->RGBit15};
    // The array starts at bit 3, so bit 8 is index 5; bits 0 to 2 have no group and make at()
    // throw.
    return groups.at(size_t(bit - 3));
}

QComboBox* ModeWordDialog::Mode() const { return ui->CBMode; }
