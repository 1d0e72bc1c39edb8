#pragma once
// A small input dialog for one integer: a title line and a number edit with
// up/down buttons. The handler that shows it sets caption, title, base and range.
#include <QDialog>

class NumberEdit;
class QLabel;

namespace Ui {
class NumberInputDialog;
}

class NumberInputDialog : public QDialog {
    Q_OBJECT
public:
    explicit NumberInputDialog(QWidget* parent = nullptr);
    ~NumberInputDialog() override;

    QLabel* Title() const;      // STTitle
    NumberEdit* Value() const;  // IntEd

    // OK keeps the dialog open on a field whose number is out of its range.
    void accept() override;

    Ui::NumberInputDialog* ui;
};
