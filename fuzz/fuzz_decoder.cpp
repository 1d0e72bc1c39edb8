// libFuzzer target: the response decoder on its own. Any bytes become a frame buffer
// of any LEN; byte 0 picks the last reader/writer command ('O' or not). Each frame is
// decoded with and without the readable lines, and both must leave the same response
// code and copy.
#include "decode/responsedecoder.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t buffer[DecoderState::BufferSize] = {};
    const size_t n = std::min(size - 1, sizeof buffer);
    std::memcpy(buffer, data + 1, n);
    DecoderState explained;
    explained.LastRwCommand = (data[0] & 1) ? 'O' : data[0];
    DecoderState quiet = explained;
    DecodeFrame(buffer, explained, true);
    DecodeFrame(buffer, quiet, false);
    if (explained.ResponseCode != quiet.ResponseCode || explained.ResponseSeen != quiet.ResponseSeen
        || std::memcmp(explained.Response, quiet.Response, sizeof quiet.Response) != 0)
        std::abort();
    return 0;
}
