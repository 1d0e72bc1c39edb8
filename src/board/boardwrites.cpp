#include "board/boardwrites.h"

#include "board/boardcommands.h"
#include "link/logmemo.h"

namespace {
constexpr LogForce Debug = LogForce::Debug;
}  // namespace

bool BoardWrites::SetSysDousaParam(SYS_DOUSA_PARAM word, int timeoutMs)
{
    QByteArray data;
    data.append(char(SET_MODE_CMD));
    data.append(char(word & 0xFF));
    data.append(char(word >> 8));
    if (!m_exchange.Run(BoardRequest::Response(data, timeoutMs, Debug)))
        return false;
    m_exchange.Log().WriteLog(QStringLiteral("OK"), Debug);
    return true;
}

bool BoardWrites::SendRestart(int timeoutMs)
{
    const QByteArray data(1, char(RESTART_CMD));
    return m_exchange.Run(BoardRequest::Response(data, timeoutMs, Debug, QStringLiteral("RESTART_CMD: ")));
}
