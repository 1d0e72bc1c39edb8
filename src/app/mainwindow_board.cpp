// Board queries of the main window: the start-up read of the board's settings and
// the query items of the "ESP32" menu.
#include "app/mainwindow.h"
#include "ui_mainwindow.h"

void TQuenboAppForm::StartupRead()
{
}

void TQuenboAppForm::SetupBoardQueryMenus()
{
}
