#pragma once
// What the command line asks of one run of the tool.
#include <QString>

struct StartOptions {
    QString IniPath;           // --ini; empty: ResolveSettingsLocation decides
    QString PortName;          // --port: preselected (and listed) in the port dialog
    bool AutoConnect = false;  // --connect: confirm the port dialog at once
    bool EchoLog = false;      // --echo-log: every memo line also to stdout
    QString ScreenshotPath;    // --screenshot: PNG of the main window after the start-up read
    bool QuitAfterStartup = false;
    int ExitAfterSeconds = -1;  // --exit-after: close the window after this many seconds
};
