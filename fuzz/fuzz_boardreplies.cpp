// libFuzzer target: every board reply parser on a Response-sized buffer, as the
// command handlers call them after an ACK (bytes past the input read 0).
#include "board/boardreplies.h"
#include "decode/responsedecoder.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t r[DecoderState::BufferSize] = {};
    std::memcpy(r, data, std::min(size, sizeof r));
    // The identity parser for the echo the input carries, so its text path runs.
    (void)IdentityText(r, r[4]);
    (void)ParseStationMac(r);
    (void)MacAddressMenuLine(r);
    for (int item = 0; item <= 8; ++item) {
        if (const auto v = EspInfoValue(r, item)) {
            (void)EspInfoStartupLine(item, *v);
            (void)EspInfoMenuLine(item, *v);
        }
    }
    (void)ChipIdLine(r);
    (void)ModeWordOf(r);
    (void)ParseUartParam(r);
    (void)StationText(r);
    (void)StationBytes(r);
    TcpIpParam record{};
    (void)ParseTcpIpParam(r, record);
    (void)ParseWifiAp(r);
    (void)ParseBtTargetMac(r);
    (void)ApriTitleLine(r);
    (void)ApPasswordLine(r);
    (void)SsidListLine(r);
    (void)IpAddressLines(r);
    (void)ParseModeInfo(r);
    return 0;
}
