#include "frame/frame.h"

#include <cstring>

uint8_t FrameSum(const uint8_t* frame)
{
    // Every received frame is summed, most of them a dozen bytes long: eight bytes
    // at a time, added as four 16-bit lanes (each lane stays far below overflow for
    // the longest frame), is several times quicker than a byte loop here.
    const int count = frame[3] + 5;  // STX .. ETX
    constexpr uint64_t evenBytes = 0x00FF00FF00FF00FFull;
    uint64_t lanes = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, frame + i, sizeof word);
        lanes += (word & evenBytes) + ((word >> 8) & evenBytes);
    }
    unsigned sum = unsigned((lanes * 0x0001000100010001ull) >> 48);
    for (; i < count; ++i)
        sum += frame[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

uint8_t FrameSum(const QByteArray& frame)
{
    return FrameSum(reinterpret_cast<const uint8_t*>(frame.constData()));
}

std::optional<QByteArray> BuildFrame(uint8_t adr, uint8_t cmd, const QByteArray& data)
{
    if (data.size() > frame::MaxData)
        return std::nullopt;
    QByteArray f;
    f.reserve(data.size() + frame::Overhead);
    f.append(char(frame::STX));
    f.append(char(adr));
    f.append(char(cmd));
    f.append(char(0));  // LEN placeholder, set once the data is in
    f.append(data);
    f[3] = char(data.size());
    f.append(char(frame::ETX));
    f.append(char(FrameSum(f)));
    f.append(char(frame::CR));
    return f;
}

bool IsCompleteFrame(const QByteArray& bytes)
{
    if (bytes.size() < frame::Overhead || uint8_t(bytes[0]) != frame::STX)
        return false;
    const int len = uint8_t(bytes[3]);
    if (bytes.size() != len + frame::Overhead)
        return false;
    return uint8_t(bytes[len + 4]) == frame::ETX && uint8_t(bytes[len + 5]) == FrameSum(bytes)
           && uint8_t(bytes[len + 6]) == frame::CR;
}
