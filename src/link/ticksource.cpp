/*
 * Supplies a 32-bit millisecond count and measures from one shared start, which Start sets and
 * both Elapsed overloads read.
 */
#include "link/ticksource.h"
#include <QElapsedTimer>

namespace {
uint32_t SystemNow()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint32_t>(timer.elapsed());
}

tick::Clock g_clock;
uint32_t g_start = 0;
}  // namespace

namespace tick {
uint32_t Now() { return g_clock ? g_clock() : SystemNow(); }
void SetClock(Clock clock) { g_clock = std::move(clock); }
void Start() { g_start = Now(); }
// Started at 0xFFFFFFF0 and read at 0x10, this gives 32.
uint32_t Elapsed() { return Now() - g_start; }  // unsigned: modulo 2^32
bool Elapsed(uint32_t ms) { return Elapsed() >= ms; }
}  // namespace tick
