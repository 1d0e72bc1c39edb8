/*
 * Builds the set-mode command and makes one probe with it: the frame is logged if asked, sent,
 * then the link waits for the acknowledgement.
 */
#include "connect/boardprobe.h"

#include "decode/responsedecoder.h"
#include "link/frame.h"
#include "link/logmemo.h"
#include "link/ttcomxdlg.h"

namespace {
constexpr uint8_t BoardCmd = 0x45;     // 'E': the board's own command set
constexpr uint8_t SetModeSubCmd = 0x01;
}  // namespace

QByteArray SetModeFrame(uint8_t idNo, uint16_t word)
{
    QByteArray data;
    data.append(char(SetModeSubCmd));
    // Low byte first: word 0x1234 makes the data 01 34 12.
    data.append(char(word & 0xFF));
    data.append(char(word >> 8));
    return *BuildFrame(idNo, BoardCmd, data);  // three data bytes always fit
}

bool SetSysDousaParam(TTComXDlg& link, AppLog& log, uint16_t word, int timeoutMs)
{
    const QByteArray frame = SetModeFrame(link.IDNo, word);
    if (link.fDispTxInfo)
        log.WriteLog(LogHexLine(frame), 0);
    link.SendFrame(frame);
    // A failed wait returns false and logs nothing; a retry is up to the caller.
    if (!link.WaitResponse(rc::Ack, timeoutMs))
        return false;
    log.WriteLog(QStringLiteral("OK"), 0);
    return true;
}
