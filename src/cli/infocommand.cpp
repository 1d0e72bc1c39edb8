/*
 * Opens the connection, reads the board's identity, configuration and chip facts, and prints them
 * as one JSON document or as text lines. A failed query does not stop the command: its value
 * travels as an empty optional, which becomes null in the JSON. After the output, the gaps in four
 * required facts are gathered into one error line, and that list decides the exit code.
 */
#include "cli/infocommand.h"

#include "board/boardrecords.h"
#include "board/configjson.h"
#include "board/resultlines.h"
#include "cli/cliconnection.h"
#include "cli/clioutput.h"
#include "frame/bytetext.h"

#include <QJsonObject>

namespace {

// An identity value for scripts: the text without the board's padding, null when the
// query failed.
QJsonValue JsonValue(const std::optional<QString>& value)
{
    // A reply that is nothing but padding becomes an empty string, not null, so a script can tell
    // it from a failed query.
    return value ? QJsonValue(value->trimmed()) : QJsonValue(QJsonValue::Null);
}

QJsonValue JsonNumber(const std::optional<uint32_t>& value)
{
    // Widened to 64 bits so that the whole uint32_t range stays positive, for example 4294967295.
    return value ? QJsonValue(qint64(*value)) : QJsonValue(QJsonValue::Null);
}

// The chip facts as numbers, as the board sent them; null for a fact it did not give.
QJsonObject ChipJson(const ChipInfo& chip)
{
    QJsonObject o;
    o.insert(QStringLiteral("revision"), JsonNumber(chip.Revision));
    o.insert(QStringLiteral("cpuMHz"), JsonNumber(chip.CpuMHz));
    o.insert(QStringLiteral("flashBytes"), JsonNumber(chip.FlashBytes));
    o.insert(QStringLiteral("flashHz"), JsonNumber(chip.FlashHz));
    return o;
}

// The identity queries the board left unanswered, by name.
QStringList MissingIdentity(const BoardIdentity& id, bool haveMode)
{
    // Only these four count as missing. An absent board ID, another absent MAC or an absent chip
    // fact shows as null in the JSON but leaves the exit code at ExitOk.
    QStringList missing;
    if (!id.RomVersion)
        missing << QStringLiteral("ROM version");
    if (!id.ModelName)
        missing << QStringLiteral("model");
    if (!id.StationMac)
        missing << QStringLiteral("station MAC");
    if (!haveMode)
        missing << QStringLiteral("mode word");
    return missing;
}

}  // namespace

int RunInfo(const CliOptions& o, QTextStream& out, QTextStream& err)
{
    CliConnection connection(o, err);
    if (const int opened = connection.Open(); opened != ExitOk)
        return opened;
    NoPanels view;
    const BoardReadResult read = connection.Board().ReadAll(view);
    // The chip details come from the service menu's queries.
    const ChipInfo chip = connection.Board().ReadChipInfo();
    const BoardIdentity& id = read.Identity;
    // Taken after ReadAll, since the session's configuration is what that read fills. The word
    // means something only when haveMode is true, so both output branches test that before using
    // it.
    const ModeWordBits word = connection.Board().Config().ModeWord;
    const bool haveMode = read.Outcome != StartupOutcome::NoModeWord;
    if (o.Json) {
        QJsonObject root;
        root.insert(QStringLiteral("romVersion"), JsonValue(id.RomVersion));
        root.insert(QStringLiteral("model"), JsonValue(id.ModelName));
        root.insert(QStringLiteral("boardId"), JsonValue(id.BoardId));
        QJsonObject macs;
        macs.insert(QStringLiteral("station"), JsonValue(id.StationMac));
        macs.insert(QStringLiteral("accessPoint"), JsonValue(id.AccessPointMac));
        macs.insert(QStringLiteral("bluetooth"), JsonValue(id.BluetoothMac));
        macs.insert(QStringLiteral("ethernet"), JsonValue(id.EthernetMac));
        root.insert(QStringLiteral("mac"), macs);
        root.insert(QStringLiteral("chip"), ChipJson(chip));
        // The key stays in the document with null when the word was not read, so scripts find the
        // same keys on each run.
        root.insert(QStringLiteral("modeWord"), haveMode ? QJsonValue(QStringLiteral("0x") + Hex4(word)) : QJsonValue());
        root.insert(QStringLiteral("interface"), haveMode ? QJsonValue(InterfaceName(InterfaceMode(word))) : QJsonValue());
        PrintJson(out, root);
    } else {
        for (const QString& line : IdentityLines(id) + ChipInfoLines(chip))
            out << EscapeControlCharacters(line) << Qt::endl;
        if (haveMode) {
            out << "Mode word: 0x" << Hex4(word) << Qt::endl;
            out << "Interface: " << InterfaceName(InterfaceMode(word)) << Qt::endl;
        }
    }
    // Checked after printing, so a partial answer still reaches the caller along with ExitDiffers.
    if (const QStringList missing = MissingIdentity(id, haveMode); !missing.isEmpty()) {
        err << "error: the board did not answer the read of: " << missing.join(QStringLiteral(", ")) << Qt::endl;
        return ExitDiffers;
    }
    return ExitOk;
}
