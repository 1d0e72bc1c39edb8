#include "board/boardanswers.h"

#include "board/boardcommands.h"
#include "frame/frame.h"

#include <algorithm>

namespace {
constexpr int Open = frame::MaxData;

ReplyLayout Read(const QByteArray& data, int echoBytes, int minLen, int maxLen, bool shortForm = false)
{
    ReplyLayout l;
    l.kind = ReplyLayout::Kind::Read;
    l.request = data;
    l.echoBytes = std::min(echoBytes, int(data.size()));
    l.minLen = std::max(minLen, l.echoBytes);
    l.maxLen = maxLen;
    l.shortForm = shortForm;
    return l;
}

// GET_PARAM_CMD: sub-command and item echoed, then the value.
ReplyLayout ParamLayout(const QByteArray& data)
{
    const uint8_t item = data.size() > 1 ? uint8_t(data[1]) : 0;
    switch (item) {
    case PARAM_UART: return Read(data, 2, 4, 4);       // two UART bytes
    case PARAM_PROG: return Read(data, 2, 4, 4);       // 16-bit value
    case PARAM_THROUGH: return Read(data, 2, 3, 3);    // one flag byte
    case INFO_CHIP_ID: return Read(data, 2, 4, 4);     // 16-bit ID
    case INFO_WIFI_AP: return Read(data, 2, 8, Open);  // address, port, name
    // An empty SSID or password may come as the sub-command alone.
    case PARAM_SSID:
    case PARAM_PASSWORD: return Read(data, 2, 2, Open, true);
    // "No address" may come as the sub-command alone; any other length is still an
    // answer (shown, the address taken only from LEN 9).
    case PARAM_BT_MAC: return Read(data, 2, 2, Open, true);
    // The TCP/IP block is taken only from LEN 27; other lengths are still answers
    // (the record stays as it was). The rest are texts or items shown as they came.
    default: return Read(data, 2, 2, Open);
    }
}

// ESP_INFO_CMD: sub-command and item echoed; six MAC bytes, one revision byte or a
// 32-bit value.
ReplyLayout EspInfoLayout(const QByteArray& data)
{
    const int item = data.size() > 1 ? uint8_t(data[1]) : -1;
    if (item >= ESP_MAC_WIFI_STA && item <= ESP_MAC_ETH)
        return Read(data, 2, 8, 8);
    if (item == ESP32_ChipRevision)
        return Read(data, 2, 3, 3);
    return Read(data, 2, 6, 6);
}

ReplyLayout Write(const QByteArray& data)
{
    ReplyLayout l;
    l.request = data;
    return l;
}
}  // namespace

bool ReplyLayout::Fits(const uint8_t* frame) const
{
    const int len = frame[3];
    const uint8_t* reply = frame + 4;
    auto echoes = [&](int count) {
        return std::equal(request.cbegin(), request.cbegin() + count, reply,
                          [](char want, uint8_t got) { return uint8_t(want) == got; });
    };
    if (kind == Kind::Write)
        return len <= request.size() && echoes(len);
    if (shortForm && len == 1 && !request.isEmpty())
        return echoes(1);
    return len >= minLen && len <= maxLen && echoes(echoBytes);
}

ReplyLayout ReplyLayoutOf(const QByteArray& data)
{
    if (data.isEmpty())
        return Write(data);
    switch (uint8_t(data[0])) {
    case GET_MODE_CMD: return Read(data, 1, 3, 11);  // the word; on a network board eight more bytes
    case GET_PARAM_CMD: return ParamLayout(data);
    case MAC_ADDRESS_CMD: return Read(data, 1, 7, 7);
    case ESP_INFO_CMD: return EspInfoLayout(data);
    case MODE_INFO_CMD: return Read(data, 1, 2, Open);  // at least the interface code
    case RTC_GET_CMD: return Read(data, 1, 8, 8);       // seven clock bytes
    case ROM_VERSION_CMD:
    case MODEL_NAME_CMD: return Read(data, 1, 1, Open);  // the text
    default: return Write(data);  // writes and actions: an echo of the request's head, or none
    }
}

AnswerMatch BoardAnswerTo(const QByteArray& data)
{
    // A write's answer may echo as much of the request as it likes; a read's echo is
    // its sub-command and item, and the value after them is no echo at all.
    const ReplyLayout layout = ReplyLayoutOf(data);
    const int echo = layout.kind == ReplyLayout::Kind::Write ? int(data.size()) : layout.echoBytes;
    return AnswerMatch::Of(data.left(echo));
}
