/*
 * Turns the program's arguments into StartOptions and carries out the options that act on the main
 * window later. AsksOnlyForText works on the raw arguments and needs no application object;
 * ParseCommandLine then does the full parse, prints the texts itself and reports errors through
 * its result. EndProgram and SaveScreenshotWhenLaidOut need a window and a running event loop,
 * because both leave work to timers.
 */
#include "app/commandline.h"
#include "app/versioninfo.h"

#include "frame/bytetext.h"
#include "settings/settingsfile.h"
#include "settings/settingslocation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>

// The text starts with a newline to set it apart from the help it is printed after. A second line
// follows when the chosen location names defaults to start from.
QString SettingsFileLine(const QString& iniOption)
{
    const SettingsLocation loc = ChooseSettingsLocation(CurrentSettingsPlace(iniOption));
    QString line = QStringLiteral("\nSettings file: ") + QDir::toNativeSeparators(loc.path) + QLatin1Char('\n');
    if (!loc.defaultsPath.isEmpty())
        line += QStringLiteral("  (first run: starts from %1)\n").arg(QDir::toNativeSeparators(loc.defaultsPath));
    return line;
}

// Compares whole arguments and skips the program name. A bare "--" ends the search, since what
// follows it is positional: "-- --help" asks for no text.
bool AsksOnlyForText(const QStringList& arguments)
{
    static const QStringList textOptions{QStringLiteral("-h"),        QStringLiteral("--help"),
                                         QStringLiteral("-?"),        QStringLiteral("--help-all"),
                                         QStringLiteral("-v"),        QStringLiteral("--version")};
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        if (textOptions.contains(argument))
            return true;
    }
    return false;
}

CommandLineResult ParseCommandLine(const QStringList& arguments, StartOptions& options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quenbo: configuration and service tool for the ZN-KB05 interface board"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Use this settings file."), QStringLiteral("PATH"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Preselect this port in the port dialog."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption autoConnect(QStringLiteral("connect"), QStringLiteral("Confirm the port dialog at once."));
    const QCommandLineOption echo(QStringLiteral("echo-log"), QStringLiteral("Also write every log line to stdout."));
    const QCommandLineOption shot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a PNG of the main window after the start-up read."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption quit(QStringLiteral("quit-after-startup"),
                                  QStringLiteral("Close the window when the start-up read is done."));
    const QCommandLineOption exitAfter(QStringLiteral("exit-after"), QStringLiteral("Close the window after SECONDS."),
                                       QStringLiteral("SECONDS"));
    parser.addOptions({ini, port, autoConnect, echo, shot, quit, exitAfter});

    CommandLineResult result;
    // parse() and not process(), which would report the error and end the program itself; this way
    // the caller gets the message and decides.
    if (!parser.parse(arguments)) {
        result.ok = false;
        result.message = parser.errorText();
        return result;
    }
    // Help is looked at before the version, so "--help --version" prints the help alone. Both
    // return before positional arguments and option values are checked.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::fputs(qPrintable(SettingsFileLine(parser.value(ini))), stdout);
        result.exitNow = true;
        return result;
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
        // Qt's own options are listed only by its processing, which prints and ends
        // the program as every Qt program's --help-all does.
        parser.process(arguments);
        result.exitNow = true;
        return result;
    }
    if (parser.isSet(version)) {
        std::printf("Quenbo %s\n", qPrintable(VersionText(2)));
        result.exitNow = true;
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.ok = false;
        result.message = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return result;
    }
    // Both are stored before they are checked, so after ok = false the options may be partly
    // filled. An option that was not given has an empty value.
    options.IniPath = parser.value(ini);
    options.PortName = parser.value(port);
    // Refused before anything is read or shown: the port name would reach the
    // settings file, and a FIFO or device as settings file would hang the start.
    for (const QString& refusal :
         {ControlCharacterRefusal(QStringLiteral("--port"), options.PortName), IniOptionRefusal(options.IniPath)}) {
        if (!refusal.isEmpty()) {
            result.ok = false;
            result.message = refusal;
            return result;
        }
    }
    options.AutoConnect = parser.isSet(autoConnect);
    options.EchoLog = parser.isSet(echo);
    options.ScreenshotPath = parser.value(shot);
    options.QuitAfterStartup = parser.isSet(quit);
    if (parser.isSet(exitAfter)) {
        bool numeric = false;
        // toInt needs the whole text to be a decimal integer: "5" and "0" pass, while "5s", "1.5"
        // and "-1" are refused. Without the option, ExitAfterSeconds keeps the value the caller
        // passed in.
        const int seconds = parser.value(exitAfter).toInt(&numeric);
        if (!numeric || seconds < 0) {
            result.ok = false;
            result.message = QStringLiteral("--exit-after needs a number of seconds");
            return result;
        }
        options.ExitAfterSeconds = seconds;
    }
    return result;
}

// Makes one attempt at once and one more on each timer tick, because a window may refuse to close
// or a box may still be inside its own event loop. The timer is a child of the window, so
// destroying the window also ends the attempts.
void EndProgram(QWidget& window)
{
    constexpr int RetryMs = 100;
    constexpr int GiveUpAfterRounds = 100;  // 10 s: then leave every event loop
    QPointer<QWidget> target(&window);
    auto* closer = new QTimer(&window);
    closer->setInterval(RetryMs);
    // Shared because the lambda is copied into the connection and also called directly below: both
    // copies must raise the same count.
    auto rounds = std::make_shared<int>(0);
    auto attempt = [target, rounds] {
        // Boxes first, newest first: each one ends its own event loop once this
        // handler returns. A box that keeps coming back is closed on the next round.
        for (int k = 0; k < 16; ++k) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            // The same box is still on top, so more turns in this round would only repeat the
            // call. The limit of 16 ends the round when closing one box keeps uncovering another.
            if (QApplication::activeModalWidget() == modal)
                break;
        }
        if (target)
            target->close();
        // Attempt 1 runs at once, and the count first exceeds 100 on attempt 101, after 100 ticks
        // of 100 ms: the 10 s named above.
        if (++*rounds > GiveUpAfterRounds)
            QCoreApplication::exit(0);
    };
    QObject::connect(closer, &QTimer::timeout, closer, attempt);
    closer->start();
    attempt();
}

// Returns before the picture is taken, so path and done are copied into the lambda. The window is
// the timer's context object: if it is destroyed first, the lambda never runs, its reference is
// not used and done is not called.
void SaveScreenshotWhenLaidOut(QWidget& window, const QString& path, const std::function<void(bool saved)>& done)
{
    // Posted events are delivered in order: the layout requests that the new texts
    // posted are handled before this call comes back from the event loop.
    QTimer::singleShot(0, &window, [&window, path, done] { done(window.grab().save(path, "PNG")); });
}
