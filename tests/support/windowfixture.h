#pragma once
// The main window on the simulated board in memory, filled by the start-up read as the
// first show fills it, with waits cut to what a board in memory needs.
#include "support/memoryboard.h"
#include "support/testsupport.h"
#include "support/windowtestaccess.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTimer>
#include <memory>

// The settings file at iniPath gets a short probe, no pause after it and a 4 s wait
// for a restarted board, then the lines of `ini`. The board's requests of the read
// are cleared; the memo keeps its lines.
inline std::unique_ptr<MainWindow> ReadWindowOnMemoryBoard(MemoryBoard& board, const QString& iniPath,
                                                               const QByteArray& ini = {})
{
    QFile f(iniPath);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QByteArray("[Option]\n") + LoopbackTcpKeys + "CHK_IFB_TIME=1500\nWaitResetTime1=0\nVerifyWaitTime=4000\n" + ini);
    f.close();
    StartOptions o;
    o.IniPath = iniPath;
    auto w = std::make_unique<MainWindow>(o);
    WindowTestAccess::AttachLink(*w, board.OpenLink(w->Memo()));
    // The simulated board answers within milliseconds and is silent after a restart
    // only for as long as its model says.
    SessionTimes& times = WindowTestAccess::Session(*w).Options().Times;
    times.AnswerMs = QuickAnswerMs;
    times.RestartSettleMs = 10;
    times.RestartPollMs = 10;
    // The assembler's tick at 10 ms instead of the window's 50: each answer is taken
    // sooner, which only shortens the tests (a save is dozens of exchanges).
    WindowTestAccess::TickTimer(*w)->start(10);
    w->StartupRead();
    WindowTestAccess::SettingsLoaded(*w) = 1;
    board.clearReceived();
    return w;
}
