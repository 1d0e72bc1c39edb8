/*
 * Checks for a full memo before adding, so the line that triggers the emptying survives as its
 * first.
 */
#include "link/logmemo.h"
#include <cstdio>

void LogMemo::AppendLine(const QString& text)
{
    if (CountLines() >= MaxLines)
        ClearLines();
    AddLine(text);
    if (m_echo) {
        const QByteArray utf8 = text.toUtf8();
        std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}
