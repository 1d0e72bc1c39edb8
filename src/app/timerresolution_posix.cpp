#include "app/timerresolution.h"

// Timers are precise here already; nothing to ask for.
void RaiseTimerResolution() {}
