#include "board/boardanswers.h"

#include "board/boardcommands.h"
#include "frame/frame.h"

namespace {
constexpr int Open = frame::MaxData;

AnswerMatch Echo(const QByteArray& data, int echoBytes, int minLen, int maxLen)
{
    return AnswerMatch::Of(data.left(echoBytes), minLen, maxLen);
}

// GET_PARAM_CMD: sub-command and item echoed, then the value.
AnswerMatch ParamAnswer(const QByteArray& data)
{
    const uint8_t item = data.size() > 1 ? uint8_t(data[1]) : 0;
    switch (item) {
    case PARAM_UART: return Echo(data, 2, 4, 4);       // two UART bytes
    case PARAM_PROG: return Echo(data, 2, 4, 4);       // 16-bit value
    case PARAM_THROUGH: return Echo(data, 2, 3, 3);    // one flag byte
    case INFO_CHIP_ID: return Echo(data, 2, 4, 4);     // 16-bit ID
    case INFO_WIFI_AP: return Echo(data, 2, 8, Open);  // address, port, name
    // The TCP/IP block is taken only from LEN 27 and the Bluetooth address only from
    // LEN 9; other lengths are still answers (shown, no value taken). The rest are
    // texts or items shown as they came.
    default: return Echo(data, 2, 2, Open);
    }
}

// ESP_INFO_CMD: sub-command and item echoed; six MAC bytes, one revision byte or a
// 32-bit value.
AnswerMatch EspInfoAnswer(const QByteArray& data)
{
    const int item = data.size() > 1 ? uint8_t(data[1]) : -1;
    if (item >= ESP_MAC_WIFI_STA && item <= ESP_MAC_ETH)
        return Echo(data, 2, 8, 8);
    if (item == ESP32_ChipRevision)
        return Echo(data, 2, 3, 3);
    return Echo(data, 2, 6, 6);
}
}  // namespace

AnswerMatch BoardAnswerTo(const QByteArray& data)
{
    if (data.isEmpty())
        return AnswerMatch::Of({}, 0, Open);
    switch (uint8_t(data[0])) {
    case GET_MODE_CMD: return Echo(data, 1, 3, 11);  // the word; on a network board eight more bytes
    case GET_PARAM_CMD: return ParamAnswer(data);
    case MAC_ADDRESS_CMD: return Echo(data, 1, 7, 7);
    case ESP_INFO_CMD: return EspInfoAnswer(data);
    case MODE_INFO_CMD: return Echo(data, 1, 2, Open);  // at least the interface code
    case RTC_GET_CMD: return Echo(data, 1, 8, 8);       // seven clock bytes
    case ROM_VERSION_CMD:
    case MODEL_NAME_CMD: return Echo(data, 1, 1, Open);  // the text
    default: return Echo(data, 1, 1, 1);  // writes and actions: the sub-command alone
    }
}
