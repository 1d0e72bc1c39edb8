/*
 * Sends the whole-board commands through the BoardWrites member and words the notices that ask the
 * user to reload. No command writes the notice itself: the caller does so afterwards through
 * NoteBoardChanged.
 */
#include "board/maintenance.h"

#include "board/boardcommands.h"
#include "board/resultlines.h"

#include <QByteArray>

namespace {
const QString ReloadHint = QStringLiteral("「ファイル」→「ボードから再読込」で読み直してください。");
}  // namespace

QString BoardChangedNotice()
{
    return QStringLiteral("ボードの状態が画面の表示と異なる可能性があります。") + ReloadHint;
}

QString EditedGroupNotice(const ExchangeTally& writes)
{
    // Acknowledged writes are tested first because one of them makes the difference certain, while
    // an unanswered one only makes it possible. With two acknowledged and one unanswered, the
    // definite wording is returned.
    if (writes.Acknowledged > 0)
        return QStringLiteral("ボードの設定が画面の表示と異なります。") + ReloadHint;
    if (writes.Unanswered > 0)
        return QStringLiteral("書き込みに応答がありませんでした。ボードの設定が画面の表示と異なる可能性があります。")
               + ReloadHint;
    return {};
}

bool BoardMaintenance::InitEeprom(LogForce force)
{
    BoardExchange& exchange = m_writes.Exchange();
    const bool ok = exchange.Run(
        BoardRequest::Ack(QByteArray(1, char(EEPROM_INIT_CMD)), force, QStringLiteral("EEPROM_INIT_CMD: ")));
    exchange.Log().WriteLog(OutcomeLine(ok), force);
    return ok;
}

bool BoardMaintenance::Restart(bool resultLine, int timeoutMs)
{
    const bool ok = m_writes.SendRestart(timeoutMs);
    if (resultLine)
        m_writes.Exchange().Log().WriteLog(OutcomeLine(ok), LogForce::Always);
    return ok;
}

bool BoardMaintenance::SwitchSystemMode(uint8_t mode)
{
    QByteArray data;
    data.append(char(SYSTEM_MODE_CMD));
    data.append(char(mode));
    BoardExchange& exchange = m_writes.Exchange();
    const bool ok = exchange.Run(BoardRequest::Ack(data, LogForce::Always));
    // A failure adds no line here, unlike in InitEeprom, so callers must use the return value.
    if (ok)
        exchange.Log().WriteLog(QStringLiteral("OK"), LogForce::Always);
    return ok;
}

void BoardMaintenance::NoteBoardChanged()
{
    m_writes.Exchange().Log().WriteLog(BoardChangedNotice(), LogForce::Always);
}
