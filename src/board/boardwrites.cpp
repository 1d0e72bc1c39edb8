#include "board/boardwrites.h"

#include "board/boardcommands.h"
#include "board/boardrecords.h"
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

bool BoardWrites::SetParam(uint8_t item, const QByteArray& value, LogForce force, BoardRequest::Secret secret)
{
    QByteArray data;
    data.append(char(SET_PARAM_CMD));
    data.append(char(item));
    data.append(value);
    BoardRequest request = BoardRequest::Ack(data, force);
    request.secret = secret;
    return m_exchange.Run(request);
}

void BoardWrites::ResultLine(bool ok, LogForce force)
{
    m_exchange.Log().WriteLog(ok ? QStringLiteral("OK") : QStringLiteral("NG"), force);
}

bool BoardWrites::SetUartParam(const UartParam& param, LogForce force)
{
    QByteArray value;
    value.append(char(param.Byte0));
    value.append(char(param.Byte1));
    const bool ok = SetParam(PARAM_UART, value, force);
    ResultLine(ok, force);
    return ok;
}

bool BoardWrites::SetWiFiSSIDPass(const QByteArray& ssid, const QByteArray& password, LogForce force)
{
    if (ssid.size() > MaxSsidBytes || password.size() > MaxPasswordBytes) {
        ResultLine(false, force);
        return false;
    }
    if (!SetParam(PARAM_SSID, ssid, force))
        return false;
    ResultLine(true, force);
    const bool ok = SetParam(PARAM_PASSWORD, password, force, BoardRequest::Secret::InRequest);
    ResultLine(ok, force);
    return ok;
}

bool BoardWrites::SetTCPIPParam(const TCPIPPARAM& record, LogForce force)
{
    const bool ok = SetParam(PARAM_TCPIP, EncodeTcpIpBlock(record), force);
    ResultLine(ok, force);
    return ok;
}

bool BoardWrites::SetBTMacAddr(const BtTargetMac& mac, LogForce force)
{
    const QByteArray value(reinterpret_cast<const char*>(mac.data()), int(mac.size()));
    const bool ok = SetParam(PARAM_BT_MAC, value, force);
    ResultLine(ok, force);
    return ok;
}
