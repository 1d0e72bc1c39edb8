#include "board/maintenance.h"

#include "board/boardcommands.h"
#include "board/resultlines.h"

#include <QByteArray>

namespace {
using logforce::Always;
}  // namespace

uint8_t SystemModeForMenu(const QString& objectName)
{
    struct Item {
        const char* name;
        uint8_t mode;
    };
    static constexpr Item items[] = {
        {"MnESP32_IFMode", SYSMODE_INTERFACE},
        {"MnESP32_ProgMode", SYSMODE_FIRMWARE_REWRITE},
        {"MnESP32_OTAWiFi", SYSMODE_OTA_WIFI},
        {"MnESP32_OTAWebServer", SYSMODE_OTA_WEBSERVER},
        {"MnFTPMode", SYSMODE_FTP},
        {"ESP32_TESTMode", SYSMODE_TEST},
        {"MnTESTLCD1", SYSMODE_TEST_LCD},
    };
    for (const Item& item : items)
        if (objectName == QLatin1String(item.name))
            return item.mode;
    return SYSMODE_INTERFACE;
}

QString BoardChangedNotice()
{
    return QStringLiteral("ボードの状態が画面の表示と異なる可能性があります。"
                          "「ファイル」→「ボードから再読込」で読み直してください。");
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
        m_writes.Exchange().Log().WriteLog(OutcomeLine(ok), Always);
    return ok;
}

bool BoardMaintenance::SwitchSystemMode(uint8_t mode)
{
    QByteArray data;
    data.append(char(SYSTEM_MODE_CMD));
    data.append(char(mode));
    BoardExchange& exchange = m_writes.Exchange();
    const bool ok = exchange.Run(BoardRequest::Ack(data, Always));
    if (ok)
        exchange.Log().WriteLog(QStringLiteral("OK"), Always);
    return ok;
}

void BoardMaintenance::NoteBoardChanged()
{
    m_writes.Exchange().Log().WriteLog(BoardChangedNotice(), Always);
}
