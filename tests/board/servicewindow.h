#pragma once
// The starting point of the service-menu tests: a main window whose link is already
// open on the simulated board's pseudo-terminal, with the link's tick running and the
// hidden "ESP32" menu shown, a settings file with short probe and reset waits, and a
// short answer time: a board that answers does so within milliseconds.
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "app/startoptions.h"
#include "link/ttcomxdlg.h"
#include "sim/simboard.h"
#include "support/windowtestaccess.h"

#include <QFile>
#include <QTimer>
#include <memory>

inline bool WriteQuickSettings(const QString& iniPath)
{
    QFile ini(iniPath);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return ini.write("[Option]\nCHK_IFB_TIME=1500\nWaitResetTime1=0\n") > 0;
}

inline std::unique_ptr<TQuenboAppForm> ServiceWindowOn(sim::SimBoard& board, const QString& iniPath)
{
    StartOptions o;
    o.IniPath = iniPath;
    auto w = std::make_unique<TQuenboAppForm>(o);
    LinkConfig c;
    c.PortName = board.ptySlavePath();
    w->AttachLink(std::make_unique<TTComXDlg>(c, w->Memo()));
    WindowTestAccess::Session(*w).Options().Times.AnswerMs = QuickAnswerMs;
    WindowTestAccess::Timer1(*w)->start();
    w->ShowServiceMenu();
    return w;
}
