/*
 * Turns typed values into command bytes, runs them through the exchange and logs the outcome.
 * Mode-word writes share one byte layout, while parameter writes pass through SetParam, which puts
 * the command and item number before the value. The methods report success as a bool, except the
 * started mode-word write, which hands back a reply to follow.
 */
#include "board/boardwrites.h"

#include "board/boardcommands.h"
#include "board/boardrecords.h"
#include "board/resultlines.h"
#include "link/linkreply.h"
#include "link/logmemo.h"

namespace {
// The word goes out low byte first after the command byte: 0x1234 is sent as 0x34, 0x12.
QByteArray ModeWordData(ModeWordBits word)
{
    QByteArray data;
    data.append(char(SET_MODE_CMD));
    data.append(char(word & 0xFF));
    data.append(char(word >> 8));
    return data;
}
}  // namespace

bool BoardWrites::RunModeWordWrite(const BoardRequest& request)
{
    if (!m_exchange.Run(request))
        return false;
    m_exchange.Log().WriteLog(QStringLiteral("OK"), request.force);
    return true;
}

bool BoardWrites::WriteModeWord(ModeWordBits word, int timeoutMs)
{
    return RunModeWordWrite(BoardRequest::Response(ModeWordData(word), timeoutMs, LogForce::Debug));
}

// The handler captures the log rather than this object, so it does not depend on this BoardWrites
// outliving the reply; the log must. A null reply is passed on to the caller.
LinkReply* BoardWrites::StartModeWordWrite(ModeWordBits word, int timeoutMs)
{
    LinkReply* reply = m_exchange.Start(BoardRequest::Response(ModeWordData(word), timeoutMs, LogForce::Debug));
    if (reply) {
        AppLog* log = &m_exchange.Log();
        QObject::connect(reply, &LinkReply::finished, reply, [log](LinkReply::Result result) {
            if (result == LinkReply::Result::Answer)
                log->WriteLog(QStringLiteral("OK"), LogForce::Debug);
        });
    }
    return reply;
}

bool BoardWrites::WriteModeWord(ModeWordBits word, LogForce force)
{
    return RunModeWordWrite(BoardRequest::Ack(ModeWordData(word), force));
}

// True means the request succeeded, not that the board is running again; that wait is a separate
// step.
bool BoardWrites::SendRestart(int timeoutMs)
{
    const QByteArray data(1, char(RESTART_CMD));
    return m_exchange.Run(BoardRequest::Response(data, timeoutMs, LogForce::Debug, QStringLiteral("RESTART_CMD: ")));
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
    m_exchange.Log().WriteLog(OutcomeLine(ok), force);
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

// Both lengths are checked before anything is sent, so an oversized password cannot leave a new
// SSID beside the old password. False with ssidWritten set means the SSID was taken but the
// password write failed.
bool BoardWrites::SetWiFiSSIDPass(const QByteArray& ssid, const QByteArray& password, LogForce force,
                                  bool* ssidWritten)
{
    if (ssidWritten)
        *ssidWritten = false;
    if (ssid.size() > MaxSsidBytes || password.size() > MaxPasswordBytes) {
        ResultLine(false, force);
        return false;
    }
    if (!SetParam(PARAM_SSID, ssid, force))
        return false;
    if (ssidWritten)
        *ssidWritten = true;
    ResultLine(true, force);
    const bool ok = SetParam(PARAM_PASSWORD, password, force, BoardRequest::Secret::InRequest);
    ResultLine(ok, force);
    return ok;
}

// Unlike SetWiFiSSIDPass, the password is sent even when the SSID failed, and a failed write adds
// no result line here.
bool BoardWrites::SetWiFiSSIDPassEach(const QByteArray& ssid, const QByteArray& password, LogForce force)
{
    const bool ssidOk = SetParam(PARAM_SSID, ssid, force);
    if (ssidOk)
        ResultLine(true, force);
    const bool passwordOk = SetParam(PARAM_PASSWORD, password, force, BoardRequest::Secret::InRequest);
    if (passwordOk)
        ResultLine(true, force);
    return ssidOk && passwordOk;
}

bool BoardWrites::SetTCPIPParam(const TcpIpParam& record, LogForce force)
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

bool BoardWrites::SetProgParam(uint16_t value, LogForce force)
{
    QByteArray bytes;
    PutLe16(bytes, value, 0);
    const bool ok = SetParam(PARAM_PROG, bytes, force);
    ResultLine(ok, force);
    return ok;
}

// The value is one byte either way: off sends a zero byte, not an empty value.
bool BoardWrites::SetThroughMode(bool on, LogForce force)
{
    const bool ok = SetParam(PARAM_THROUGH, QByteArray(1, on ? '\x01' : '\x00'), force);
    ResultLine(ok, force);
    return ok;
}
