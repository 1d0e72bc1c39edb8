#pragma once
// Asks the system for a fine timer resolution so the 50 ms tick and the waits keep
// their time (matters on Windows, whose default period is about 15.6 ms).
void RaiseTimerResolution();
