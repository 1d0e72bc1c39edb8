#include "app/timerresolution.h"

#include <windows.h>
#include <mmsystem.h>

void RaiseTimerResolution()
{
    // 1 ms if the system grants it, else the next larger period it accepts. The
    // period is kept for the whole run.
    for (UINT period = 1; period <= 1000; ++period) {
        if (timeBeginPeriod(period) != TIMERR_NOCANDO)
            return;
    }
}
