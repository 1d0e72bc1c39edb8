#include "decode/answermatch.h"

#include "frame/bytetext.h"

#include <algorithm>
#include <utility>

AnswerMatch AnswerMatch::Of(QByteArray echo, int minLen, int maxLen)
{
    AnswerMatch m;
    m.echo = std::move(echo);
    m.minLen = std::max(minLen, int(m.echo.size()));
    m.maxLen = maxLen;
    return m;
}

bool AnswerMatch::Accepts(const uint8_t* frame) const
{
    const int len = frame[3];
    if (len < minLen || len > maxLen || len < echo.size())
        return false;
    return std::equal(echo.cbegin(), echo.cend(), frame + 4,
                      [](char want, uint8_t got) { return uint8_t(want) == got; });
}

QString AnswerMatch::Describe(const uint8_t* frame)
{
    // The first two DATA bytes hold every echo the command sets use.
    const int len = frame[3];
    const QString echo = len > 0 ? LogHexLine(frame + 4, std::min(len, 2)).trimmed() : QStringLiteral("none");
    return QStringLiteral("echo %1, LEN %2").arg(echo).arg(len);
}
