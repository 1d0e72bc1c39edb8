/*
 * Console events such as Ctrl+C post a queued quit(), because Windows runs the handler on a
 * separate thread.
 */
#include "sim/simcli.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace sim {

namespace {
BOOL WINAPI OnConsoleEvent(DWORD)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return TRUE;
}
}  // namespace

void QuitOnTerminationSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace sim
