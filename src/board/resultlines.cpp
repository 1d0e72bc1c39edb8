/*
 * Words the result lines from identity, chip and comparison records; it neither logs nor talks to
 * the board. Absent values are treated in two ways: the identity leaves the line out, while the
 * chip facts put NG in its place.
 */
#include "board/resultlines.h"

#include "board/boardcommands.h"
#include "board/boardreplies.h"
#include "frame/bytetext.h"

// Returns a reference into the record, so a caller can fill the fact through it. Any number other
// than the three named ones selects FlashHz.
std::optional<uint32_t>& ChipInfo::Item(int item)
{
    switch (item) {
    case ESP32_ChipRevision: return Revision;
    case ESP32_CPUFrequency: return CpuMHz;
    case ESP32_FlashChipSize: return FlashBytes;
    default: return FlashHz;
    }
}

// Casting const away keeps the mapping in one place; the other overload only selects a member and
// changes nothing.
const std::optional<uint32_t>& ChipInfo::Item(int item) const { return const_cast<ChipInfo*>(this)->Item(item); }

QString OutcomeLine(bool ok) { return ok ? QStringLiteral("OK") : QStringLiteral("NG"); }

QString RomVersionCaption(const QString& text) { return QStringLiteral("Version: ") + text; }

QString ModelNameCaption(const QString& text) { return QStringLiteral("Model  : ") + text; }

QStringList IdentityLines(const BoardIdentity& identity)
{
    QStringList lines;
    if (identity.RomVersion)
        lines << RomVersionCaption(*identity.RomVersion);
    if (identity.ModelName)
        lines << ModelNameCaption(*identity.ModelName);
    if (identity.BoardId)
        lines << QStringLiteral("ID  : ") + *identity.BoardId;
    if (identity.StationMac)
        lines << EspInfoStartupLine(ESP_MAC_WIFI_STA, *identity.StationMac);
    const std::pair<int, const std::optional<QString>*> macs[] = {
        {ESP_MAC_WIFI_SOFTAP, &identity.AccessPointMac},
        {ESP_MAC_BT, &identity.BluetoothMac},
        {ESP_MAC_ETH, &identity.EthernetMac},
    };
    // The table holds pointers to the optionals, so one dereference tests for a value and the
    // second reaches the text.
    for (const auto& [item, mac] : macs)
        if (*mac)
            lines << EspInfoStartupLine(item, **mac);
    return lines;
}

QStringList ChipInfoLines(const ChipInfo& chip)
{
    QStringList lines;
    // Relies on the item numbers running without gaps from ESP32_ChipRevision up to
    // EspInfoItemCount. An NG line names no item, so its position alone tells which fact is
    // absent.
    for (int item = ESP32_ChipRevision; item < EspInfoItemCount; ++item) {
        const std::optional<uint32_t>& value = chip.Item(item);
        lines << (value ? EspInfoMenuLine(item, EspInfoNumberText(item, *value)) : QStringLiteral("NG"));
    }
    return lines;
}

QString DifferenceLine(const FieldDifference& d)
{
    if (d.Secret)
        return QStringLiteral("NG: %1 differs from the one written (not shown)").arg(d.Field);
    // The three-argument arg() fills all markers in one pass, so a "%3" inside a written value
    // stays as text; chained calls would replace it.
    return QStringLiteral("NG: %1 written %2, read %3")
        .arg(d.Field, EscapeControlCharacters(d.Written), EscapeControlCharacters(d.Read));
}

QStringList DifferenceLines(const QList<FieldDifference>& differences)
{
    QStringList lines;
    for (const FieldDifference& d : differences)
        lines << DifferenceLine(d);
    return lines;
}
