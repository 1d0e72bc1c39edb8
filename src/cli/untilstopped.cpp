/*
 * Runs a local event loop until a timeout or a signal, then puts the previous signal handlers
 * back.
 */
#include "cli/untilstopped.h"

#include <QEventLoop>
#include <QTimer>
#include <csignal>

namespace {
volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnStopSignal(int) { g_stop = 1; }
}  // namespace

void RunUntilStopped(int seconds, const std::function<void()>& everyPoll)
{
    // A stop left from an earlier run would otherwise end this one at its first poll.
    g_stop = 0;
    const auto previousInt = std::signal(SIGINT, OnStopSignal);
    const auto previousTerm = std::signal(SIGTERM, OnStopSignal);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &everyPoll] {
        if (everyPoll)
            everyPoll();
        if (g_stop)
            loop.quit();
    });
    poll.start(100);
    // Zero or less sets no time limit.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
}
