/*
 * Maps a menu item's objectName or a command-line key to the board's mode byte and joins the keys
 * for usage texts, in linear passes over the shared SystemModes table.
 */
#include "board/systemmodes.h"

#include <QStringList>

uint8_t SystemModeForMenu(const QString& objectName)
{
    for (const SystemMode& m : SystemModes)
        if (objectName == QLatin1String(m.menuName))
            return m.mode;
    return SYSMODE_INTERFACE;
}

std::optional<uint8_t> SystemModeForKey(const QString& key)
{
    for (const SystemMode& m : SystemModes)
        if (key == QLatin1String(m.cliKey))
            return m.mode;
    return std::nullopt;
}

QString SystemModeKeys(const QString& separator, const QString& lastSeparator)
{
    QStringList keys;
    for (const SystemMode& m : SystemModes)
        keys << QLatin1String(m.cliKey);
    // takeLast needs a non-empty list, which the fixed table ensures.
    const QString last = keys.takeLast();
    return keys.join(separator) + lastSeparator + last;
}
