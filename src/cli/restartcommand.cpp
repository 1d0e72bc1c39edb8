#include "cli/restartcommand.h"

#include "board/boardsession.h"
#include "cli/cliconnection.h"
#include "cli/clioutput.h"
#include "frame/bytetext.h"

#include <QElapsedTimer>
#include <QJsonObject>

// The restart, and by default the wait until the board answers again: the next
// command of a script finds the board up.
int RunRestart(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    CliConnection connection(o, err);
    if (const int opened = connection.Open(); opened != ExitOk)
        return opened;
    QJsonObject root;
    // Which board is restarted, so that another board answering at the same address
    // afterwards is never reported as this one back. Read even with --no-wait: the
    // document names the board either way.
    const std::optional<StationMac> before = connection.Board().ReadStationMac();
    root.insert(QStringLiteral("stationMac"), before ? QJsonValue(before->mac) : QJsonValue());
    const bool acknowledged = connection.Board().Restart();
    root.insert(QStringLiteral("acknowledged"), acknowledged);
    root.insert(QStringLiteral("waited"), acknowledged && o.WaitRestart);
    int code = ExitOk;
    if (!acknowledged) {
        err << "error: restart not acknowledged" << Qt::endl;
        code = ExitDiffers;
    } else if (!o.WaitRestart) {
        err << "restart acknowledged; not waiting for the board to answer again" << Qt::endl;
    } else {
        QElapsedTimer clock;
        clock.start();
        CliSaveView view;
        const std::optional<ModeWordBits> word = connection.Board().WaitUntilBack(o.RestartTimeoutMs, view);
        const double seconds = double(clock.elapsed()) / 1000.0;
        const std::optional<StationMac> after = word ? connection.Board().ReadStationMac() : std::nullopt;
        // Back is the board that was restarted, known by its MAC; a board whose MAC was
        // not read before or after may be another one, so it is not called back either.
        const SameBoard same = CompareBoards(before, after);
        const bool back = word && same == SameBoard::Same;
        root.insert(QStringLiteral("back"), back);
        root.insert(QStringLiteral("seconds"), qRound(seconds * 1000) / 1000.0);
        root.insert(QStringLiteral("modeWord"), back ? QJsonValue(QStringLiteral("0x") + Hex4(*word)) : QJsonValue());
        if (word)
            root.insert(QStringLiteral("answeredMac"), after ? QJsonValue(after->mac) : QJsonValue());
        if (back) {
            err << "restarted; the board answered again after " << QString::number(seconds, 'f', 1) << " s" << Qt::endl;
        } else if (!word) {
            err << "error: the board did not answer within " << o.RestartTimeoutMs << " ms after its restart"
                << Qt::endl;
            code = ExitDiffers;
        } else {
            err << "error: "
                << (same == SameBoard::Other ? OtherBoardText(*before, *after, "restarted")
                                             : UnknownBoardText(before.has_value(), "restarted"))
                << Qt::endl;
            code = ExitDiffers;
        }
    }
    if (o.Json)
        PrintJson(out, root);
    return code;
}
