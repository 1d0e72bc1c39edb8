#pragma once
// The starting point of the service-menu tests: a main window whose link is already
// open on the simulated board (its model in memory, or quenbo's simulator on a
// pseudo-terminal for the tests of the serial line itself), with the link's tick running and the
// hidden "ESP32" menu shown, a settings file with short probe and reset waits, and a
// short answer time: a board that answers does so within milliseconds.
#include "support/testsupport.h"
#include "support/windowtestaccess.h"
#include "app/mainwindow.h"
#include "app/startoptions.h"
#include "link/boardlink.h"
#include "sim/simboard.h"
#include "support/memoryboard.h"
#include "support/testsupport.h"
#include "support/windowtestaccess.h"

#include <QFile>
#include <QTimer>
#include <functional>
#include <memory>

inline bool WriteQuickSettings(const QString& iniPath)
{
    QFile ini(iniPath);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return ini.write(QByteArray("[Option]\n") + LoopbackTcpKeys + "CHK_IFB_TIME=1500\nWaitResetTime1=0\n") > 0;
}

inline std::unique_ptr<MainWindow> ServiceWindowWith(
    const QString& iniPath, const std::function<std::unique_ptr<BoardLink>(LogMemo*)>& openLink)
{
    StartOptions o;
    o.IniPath = iniPath;
    auto w = std::make_unique<MainWindow>(o);
    WindowTestAccess::AttachLink(*w, openLink(w->Memo()));
    WindowTestAccess::Session(*w).Options().Times.AnswerMs = QuickAnswerMs;
    WindowTestAccess::TickTimer(*w)->start();
    w->ShowServiceMenu();
    return w;
}

// A board whose state differs from what each maintenance item leaves behind, its clock
// fixed and its restart without silence.
inline void PrepareForMaintenance(MemoryBoard& board)
{
    sim::BoardState& s = board.state();
    s.Stored.Ssid = "Lab";
    s.PendingModeWord = 0x0003;
    s.LedState = 0x0A;
    s.LcdText = "OLD";
    board.model().setClock([] { return QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0)); });
    board.setRestartSilenceMs(0);
}

inline std::unique_ptr<MainWindow> ServiceWindowOn(MemoryBoard& board, const QString& iniPath)
{
    return ServiceWindowWith(iniPath, [&board](LogMemo* memo) { return board.OpenLink(memo); });
}

inline std::unique_ptr<MainWindow> ServiceWindowOn(sim::SimBoard& board, const QString& iniPath)
{
    return ServiceWindowWith(iniPath, [&board](LogMemo* memo) {
        LinkConfig c;
        c.PortName = board.ptySlavePath();
        return std::make_unique<BoardLink>(c, memo);
    });
}
