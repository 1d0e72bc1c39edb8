// Program start: parse the command line, install the real message boxes, create the
// main window (which creates the about box) and run until it closes.
#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/qtlanguage.h"
#include "app/versioninfo.h"
#include "app/widgetprompt.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <cstdio>

namespace {
// Called on both start paths before the command line is parsed, so name and version are already
// set by then.
void NameTheApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quenbo"));
    QCoreApplication::setApplicationVersion(VersionText(2));
}

// --help and --version print their text from a core application: no display needed.
int PrintTextAndExit(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    NameTheApplication();
    StartOptions options;
    const CommandLineResult parsed = ParseCommandLine(QCoreApplication::arguments(), options);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(parsed.message));
        return 2;
    }
    return 0;
}
}  // namespace

int main(int argc, char* argv[])
{
    // Gathered by hand because QCoreApplication::arguments() needs an application object, and
    // which kind to create depends on this answer.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (AsksOnlyForText(arguments))
        return PrintTextAndExit(argc, argv);

    QApplication app(argc, argv);
    NameTheApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("quenbo"));  // ties the window to quenbo.desktop
    const bool qtJapanese = InstallQtJapanese(app);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, UseQtFileDialogs(QLocale::system(), qtJapanese));

    StartOptions options;
    const CommandLineResult parsed = ParseCommandLine(QApplication::arguments(), options);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(parsed.message));
        return 2;
    }
    if (parsed.exitNow)
        return 0;

    // Declared before the window, so it is destroyed after it.
    WidgetPrompt prompt;
    UserPrompt::Install(&prompt);

    MainWindow window(options);
    // Connected before show(), whose first show event queues the start-up that emits this signal.
    // The captured references stay valid because exec() runs inside this frame.
    QObject::connect(&window, &MainWindow::startupFinished, &window, [&window, &options](bool connected) {
        const auto quitIfAsked = [&window, &options] {
            // The signal comes from within FirstShow, so the zero timer lets that function return
            // before the program ends.
            if (options.QuitAfterStartup)
                QTimer::singleShot(0, &window, [&window] { EndProgram(window); });
        };
        if (options.ScreenshotPath.isEmpty() || !connected) {
            quitIfAsked();
            return;
        }
        // quitIfAsked is copied into the callback, which may therefore outlive this handler;
        // quitting waits until the result of the screenshot is known.
        SaveScreenshotWhenLaidOut(window, options.ScreenshotPath, [&options, quitIfAsked](bool saved) {
            if (!saved)
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(options.ScreenshotPath));
            quitIfAsked();
        });
    });
    // A negative value sets no limit; 0 ends the program once the event loop runs, and 5 waits
    // 5000 ms.
    if (options.ExitAfterSeconds >= 0)
        QTimer::singleShot(options.ExitAfterSeconds * 1000, &window, [&window] { EndProgram(window); });
    window.show();
    const int rc = QApplication::exec();
    // Removes the pointer to the local prompt before it goes out of scope.
    UserPrompt::Install(nullptr);
    return rc;
}
