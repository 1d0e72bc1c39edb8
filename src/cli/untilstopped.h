#pragma once
// The streaming commands (monitor, monitor --tags) run until their seconds are over,
// Ctrl+C or SIGTERM. The signal handlers only set a flag that the event loop looks at
// every 100 ms, so the command ends its output cleanly (the tag table, a flushed capture)
// instead of dying in the middle of a line.
#include <functional>

// Runs the event loop until then (seconds 0: until a signal); everyPoll runs every
// 100 ms, e.g. to flush what was printed.
void RunUntilStopped(int seconds, const std::function<void()>& everyPoll = {});
