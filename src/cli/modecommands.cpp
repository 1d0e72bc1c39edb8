/*
 * Two commands that read or change a board's mode: RunMode gets or sets the mode word,
 * RunSystemMode switches the system mode by name. Both check their arguments before making a
 * connection, so a usage error returns ExitUsage without touching the port. A failed Open returns
 * its own code, its error line already written. A request the board does not answer or acknowledge
 * ends in ExitDiffers.
 */
#include "cli/modecommands.h"

#include "board/boardsession.h"
#include "board/configjson.h"
#include "board/systemmodes.h"
#include "cli/cliconnection.h"
#include "cli/clioutput.h"
#include "frame/bytetext.h"

#include <QJsonObject>

namespace {

// Takes hexadecimal after 0x or 0X and decimal otherwise: "0x10" gives 16, "10" gives 10, and
// "010" is also 10, not octal. Text that does not parse, a bare "0x" and values above 65535 give
// nothing.
std::optional<unsigned> ModeWordArgument(const QString& text)
{
    bool ok = false;
    const unsigned v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                 : text.toUInt(&ok, 10);
    if (!ok || v > 0xFFFF)
        return std::nullopt;
    return v;
}

QJsonObject ModeWordJson(ModeWordBits word)
{
    QJsonObject root;
    root.insert(QStringLiteral("modeWord"), QStringLiteral("0x") + Hex4(word));
    root.insert(QStringLiteral("interface"), InterfaceName(InterfaceMode(word)));
    return root;
}

}  // namespace

int RunMode(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    // The arguments are checked before the port opens.
    const QString sub = o.Arguments.value(0);
    const bool get = sub == QLatin1String("get") && o.Arguments.size() == 1;
    // The optional is tested for presence, not for its value, so "mode set 0" is accepted.
    const bool set = sub == QLatin1String("set") && o.Arguments.size() == 2 && ModeWordArgument(o.Arguments[1]);
    if (!get && !set) {
        err << "error: usage: quenbo-cli mode get | mode set WORD (0 to 0xFFFF)" << Qt::endl;
        return ExitUsage;
    }
    CliConnection connection(o, err);
    if (const int opened = connection.Open(); opened != ExitOk)
        return opened;
    if (get) {
        const std::optional<ModeWordBits> read = connection.Board().ReadModeWord();
        if (!read) {
            err << "error: the board did not answer the mode-word read" << Qt::endl;
            return ExitDiffers;
        }
        if (o.Json)
            PrintJson(out, ModeWordJson(*read));
        else
            out << "0x" << Hex4(*read) << Qt::endl;
        return ExitOk;
    }
    // The argument parsed above, so the fallback 0 is not reached here.
    const ModeWordBits word = ModeWordBits(ModeWordArgument(o.Arguments.value(1)).value_or(0));
    const bool written = connection.Board().WriteModeWord(word);
    // Printed whether or not the write was acknowledged; the word shown is the one requested, not
    // one read back, so scripts must look at "written".
    if (o.Json) {
        QJsonObject root = ModeWordJson(word);
        root.insert(QStringLiteral("written"), written);
        PrintJson(out, root);
    }
    if (!written) {
        err << "error: the board did not acknowledge the mode-word write" << Qt::endl;
        return ExitDiffers;
    }
    err << "mode word written; it takes effect when the board restarts" << Qt::endl;
    return ExitOk;
}

int RunSystemMode(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    const QString name = o.Arguments.value(0);
    const std::optional<uint8_t> mode = SystemModeForKey(name);
    if (!mode) {
        err << "error: system-mode takes " << SystemModeKeys(QStringLiteral(", "), QStringLiteral(" or ")) << Qt::endl;
        return ExitUsage;
    }
    CliConnection connection(o, err);
    if (const int opened = connection.Open(); opened != ExitOk)
        return opened;
    const bool acknowledged = connection.Board().SwitchSystemMode(*mode);
    if (o.Json) {
        QJsonObject root;
        root.insert(QStringLiteral("systemMode"), name);
        root.insert(QStringLiteral("acknowledged"), acknowledged);
        PrintJson(out, root);
    }
    // The JSON document, if asked for, is already out by now, so a refusal gives both the record
    // and the error line.
    if (acknowledged)
        return ExitOk;
    err << "error: the board did not acknowledge the system mode " << name << Qt::endl;
    return ExitDiffers;
}
