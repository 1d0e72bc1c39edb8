#include "decode/passwordframe.h"

#include "frame/frame.h"

namespace {
// The board's command codes (board/boardcommands.h has them by name).
constexpr uint8_t BoardCmd = 0x45;           // 'E'
constexpr uint8_t GetParamCmd = 0x03;        // GET_PARAM_CMD
constexpr uint8_t SetParamCmd = 0x04;        // SET_PARAM_CMD
constexpr uint8_t StationPassword = 0x03;    // PARAM_PASSWORD
constexpr uint8_t AccessPointPassword = 0xFE;  // INFO_AP_PASSWORD
constexpr int EchoEnd = 6;                   // STX ADR CMD LEN, sub-command, item
}  // namespace

bool CarriesPassword(const uint8_t* bytes, int count)
{
    if (count < EchoEnd || bytes[0] != frame::STX || bytes[3] < 2)
        return false;
    const uint8_t cmd = bytes[2], sub = bytes[4], item = bytes[5];
    if (cmd == frame::ACK)
        return sub == GetParamCmd && (item == StationPassword || item == AccessPointPassword);
    return cmd == BoardCmd && sub == SetParamCmd && item == StationPassword;
}

bool CarriesPassword(const QByteArray& frame)
{
    return CarriesPassword(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size()));
}
