/*
 * Builds the dialog from its Designer form and owns that form object until destruction.
 */
#include "app/esp32ledcont1.h"
#include "ui_esp32ledcont1.h"

TESP32_LEDCont1::TESP32_LEDCont1(QWidget* parent) : QDialog(parent), ui(new Ui::TESP32_LEDCont1)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

TESP32_LEDCont1::~TESP32_LEDCont1()
{
    delete ui;
}
