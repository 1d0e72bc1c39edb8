#include "frame/frame.h"

uint8_t FrameSum(const uint8_t* frame)
{
    const int len = frame[3];
    unsigned sum = 0;
    for (int i = 0; i <= len + 4; ++i)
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
