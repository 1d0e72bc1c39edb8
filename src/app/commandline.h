#pragma once
// The command line of the tool:
//   --ini PATH              use this settings file (otherwise see settings/settingslocation.h)
//   --port NAME             preselect this port in the port dialog (listed even if not found)
//   --connect               confirm the port dialog at once, as pressing "Open" would
//   --echo-log              copy every log line to standard output (UTF-8)
//   --screenshot PATH       save a PNG of the main window after the start-up read
//   --quit-after-startup    close the window once the start-up read is done
//   --exit-after SECONDS    close the window after this many seconds
// plus --help (which also names the settings file in use) and --version.
#include "app/startoptions.h"

#include <QStringList>
#include <functional>

class QWidget;

struct CommandLineResult {
    bool ok = true;        // false: an error was found; message says which
    bool exitNow = false;  // --help / --version were handled
    QString message;
};

// The --help line naming the settings file the tool would use with this --ini value.
QString SettingsFileLine(const QString& iniOption);

// Whether the arguments ask only for a text (--help, --help-all, --version and their
// short forms): such a run needs no window system, so it must not start one (over
// SSH there is no display, and the GUI application would abort).
bool AsksOnlyForText(const QStringList& arguments);

// Parses the arguments (argv[0] first). --help and --version print and set exitNow.
CommandLineResult ParseCommandLine(const QStringList& arguments, StartOptions& options);

// Ends the run for --exit-after and --quit-after-startup: closes the main window and
// every modal box or dialog standing in the way (a box waits for a user a scripted
// run does not have), again every 100 ms until the program has ended.
void EndProgram(QWidget& window);

// --screenshot: saves a PNG of the window once it is laid out, then calls done with
// whether the file was written. Texts set in the same call as this one (the status
// field's, when the start-up read ends) are laid out from the event loop; a grab before
// that shows them cut at their old width.
void SaveScreenshotWhenLaidOut(QWidget& window, const QString& path, const std::function<void(bool saved)>& done);
