#pragma once
// The one process-wide millisecond timing of the tool. Every timing (link state
// waits, response waits) shares a single start value; starting a new timing
// overwrites the previous start. The counter is 32-bit and wraps every 49.7 days;
// elapsed time is computed modulo 2^32 so a wrap neither ends a timing early nor
// makes it endless. The clock is replaceable so the wrap can be tested.
#include <cstdint>
#include <functional>

namespace tick {
using Clock = std::function<uint32_t()>;
uint32_t Now();
// Replaces the clock (nullptr restores the monotonic system clock).
void SetClock(Clock clock);
void Start();
uint32_t Elapsed();
bool Elapsed(uint32_t ms);
}  // namespace tick
