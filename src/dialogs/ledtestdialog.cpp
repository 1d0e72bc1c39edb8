/*
 * Wraps a generated form of four rows, each a check box and a radio group, which callers address
 * by the same row number.
 */
#include "dialogs/ledtestdialog.h"
#include "ui_ledtestdialog.h"

#include <array>

LedTestDialog::LedTestDialog(QWidget* parent) : QDialog(parent), ui(new Ui::LedTestDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

LedTestDialog::~LedTestDialog()
{
    delete ui;
}

QCheckBox* LedTestDialog::SelectBox(int row) const
{
    const std::array<QCheckBox*, Rows> boxes{ui->CBBit0, ui->CBBit1, ui->CBBit2, ui->CBBit3};
    return boxes.at(size_t(row));
}

RadioGroup* LedTestDialog::StateGroup(int row) const
{
    const std::array<RadioGroup*, Rows> groups{ui->RGBit0, ui->RGBit1, ui->RGBit2, ui->RGBit3};
    // Row 0 is RGBit0 and row 3 is RGBit3; row 4 or a negative row makes at() throw.
    return groups.at(size_t(row));
}
