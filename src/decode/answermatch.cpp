/*
 * Compares an ACK's leading DATA bytes with the expected echo and words what it carried.
 */
#include "decode/answermatch.h"

#include "frame/bytetext.h"

#include <algorithm>
#include <utility>

AnswerMatch AnswerMatch::Of(QByteArray echo)
{
    AnswerMatch m;
    m.echo = std::move(echo);
    return m;
}

bool AnswerMatch::Accepts(const uint8_t* frame) const
{
    // For echo 04 03, an ACK with LEN 1 and DATA 04 passes on one byte; LEN 0 compares nothing and
    // passes.
    const int compared = std::min(int(frame[3]), int(echo.size()));
    return std::equal(echo.cbegin(), echo.cbegin() + compared, frame + 4,
                      [](char want, uint8_t got) { return uint8_t(want) == got; });
}

QString AnswerMatch::Describe(const uint8_t* frame)
{
    // The first two DATA bytes hold every echo the command sets use.
    const int len = frame[3];
    const QString echo = len > 0 ? LogHexLine(frame + 4, std::min(len, 2)).trimmed() : QStringLiteral("none");
    return QStringLiteral("echo %1, LEN %2").arg(echo).arg(len);
}
