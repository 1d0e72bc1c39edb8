/*
 * Wraps a generated form of six address edits and gives them out by index; accepting is left to
 * QDialog.
 */
#include "dialogs/setmacaddrdlg.h"
#include "ui_setmacaddrdlg.h"

#include <QLayout>
#include <array>

TSetMacAddrDlg::TSetMacAddrDlg(QWidget* parent) : QDialog(parent), ui(new Ui::TSetMacAddrDlg)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

TSetMacAddrDlg::~TSetMacAddrDlg()
{
    delete ui;
}

NumberEdit* TSetMacAddrDlg::Addr(int n) const
{
    const std::array<NumberEdit*, Bytes> edits{ui->EdAddr0, ui->EdAddr1, ui->EdAddr2,
                                               ui->EdAddr3, ui->EdAddr4, ui->EdAddr5};
    // Index 0 is EdAddr0 and index 5 EdAddr5; at() throws on anything else.
    return edits.at(size_t(n));
}
