#include "cli/monitorcommand.h"

#include "cli/cliconnection.h"
#include "cli/framecapture.h"
#include "cli/monitorjson.h"
#include "cli/tagmonitor.h"
#include "cli/untilstopped.h"

#include <QDateTime>
#include <QJsonDocument>

#include <optional>

namespace {

// The decoded traffic with a timestamp per line, until Ctrl+C, SIGTERM or the seconds
// are over.
void RunDecodedMonitor(const CliOptions& o, CliConnection& connection, QTextStream& out)
{
    if (o.Json) {
        // One object a frame on stdout; the log stays on stderr with -v.
        auto print = [&out](bool sent, const QByteArray& frame, bool secret) {
            out << QJsonDocument(MonitorFrameJson(QDateTime::currentDateTimeUtc(), sent, frame, secret))
                       .toJson(QJsonDocument::Compact)
                << Qt::endl;
        };
        BoardSession& board = connection.Board();
        QObject::connect(&board, &BoardSession::FrameSent, &board,
                         [print](const QByteArray& frame, bool secret) { print(true, frame, secret); });
        QObject::connect(&board, &BoardSession::FrameReceived, &board,
                         [print](const QByteArray& frame, bool secret) { print(false, frame, secret); });
    } else {
        // The decoder's lines are the link's own log lines: both traces on, the raw
        // received bytes left out unless -v.
        connection.Board().SetTraces(1, 1);
        connection.Memo().Sink = [&out, &o](const QString& line) {
            if (!o.Verbose && line.startsWith(QLatin1String("RX:")))
                return;
            out << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << ' ' << line << Qt::endl;
        };
    }
    RunUntilStopped(o.Seconds);
    connection.Memo().Sink = nullptr;
}

}  // namespace

// The decoded traffic, or with --tags the tags counted. Nothing is sent after the
// connection's read.
int RunMonitor(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    // The capture file is created before the port opens: a bad path sends nothing.
    FrameCapture capture;
    const bool capturing = !o.Capture.isEmpty();
    if (capturing) {
        QString error;
        if (!capture.Open(o.Capture, error)) {
            err << "error: " << o.Capture << ": " << error << Qt::endl;
            return ExitUsage;
        }
    }
    CliConnection connection(o, err);
    std::optional<TagMonitor> tags;
    if (o.Tags)
        tags.emplace(o, out);
    // Both listen before the port opens: the capture holds the connection's read, and
    // the tags count from it on.
    if (capturing)
        capture.Attach(connection.Board());
    if (tags)
        tags->Attach(connection.Board());
    if (const int opened = connection.Open(); opened != ExitOk)
        return opened;
    if (tags)
        tags->Run();
    else
        RunDecodedMonitor(o, connection, out);
    if (capturing && capture.Failed()) {
        err << "error: " << o.Capture << ": not every frame could be written" << Qt::endl;
        return ExitDiffers;
    }
    return ExitOk;
}
