#pragma once
// The quenbo-sim command line: a simulated board for installers and scripts.
//
//   quenbo-sim --pty ./tty-kb05              serial port for the tool: ./tty-kb05
//   quenbo-sim --tcp-listen 3335             tool in TCP client mode connects here
//   quenbo-sim --tcp-connect 127.0.0.1:10777 board connects to a tool in server mode
//
// Once every transport is up it prints one line on stdout, for scripts to wait on:
//   READY pty=/dev/pts/5 link=./tty-kb05 tcp=127.0.0.1:3335 connect=127.0.0.1:10777
// (only the parts that were asked for).
#include <QStringList>

namespace sim {

// Runs the simulator with the arguments (program name first) inside an existing
// QCoreApplication; returns the exit code.
int RunSimulator(const QStringList& arguments);

// Makes SIGINT/SIGTERM (Ctrl+C on Windows) end the event loop normally, so the
// symlink is removed and the state file is complete.
void QuitOnTerminationSignals();

}  // namespace sim
