#include "decode/tagreport.h"

#include "frame/frame.h"

namespace {

constexpr uint8_t CmdTagReport = 0x6C;  // 'l'
constexpr uint8_t CmdUid = 0x49;        // 'I'
constexpr uint8_t TypeIso18000m3 = 8;
constexpr int UidBytes = 8;

// One length-prefixed field of a type-8 report at data[at]; false when its length
// byte or its bytes would run past the data.
bool TakeField(const QByteArray& data, int& at, QByteArray& field)
{
    if (at >= data.size())
        return false;
    const int n = uint8_t(data[at]);
    if (at + 1 + n > data.size())
        return false;
    field = data.mid(at + 1, n);
    at += 1 + n;
    return true;
}

// Type 8: UII, then optionally a data field and the TID. A field whose length byte
// would stand at the ETX is absent, with the ones after it; one that claims more
// bytes than the frame holds makes the report unusable.
std::optional<TagRead> ParseIso18000m3(const QByteArray& data)
{
    TagRead read;
    read.Kind = TagKind::Uii;
    read.Type = TypeIso18000m3;
    int at = 1;
    if (!TakeField(data, at, read.Id) || read.Id.isEmpty())
        return std::nullopt;
    QByteArray userData;
    if (at < data.size() && !TakeField(data, at, userData))
        return std::nullopt;
    if (at < data.size() && !TakeField(data, at, read.Tid))
        return std::nullopt;
    return read;
}

std::optional<TagRead> ParseLReport(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    const uint8_t type = uint8_t(data[0]);
    if (type == TypeIso18000m3)
        return ParseIso18000m3(data);
    if (type > TypeIso18000m3 || data.size() < 2)
        return std::nullopt;  // debug output, or a type byte alone
    TagRead read;
    read.Kind = TagKind::Other;
    read.Type = type;
    read.Id = data.mid(1);
    return read;
}

// 'I': a status byte, then the UID last byte first.
std::optional<TagRead> ParseUidFrame(const QByteArray& data)
{
    if (data.size() < 1 + UidBytes)
        return std::nullopt;
    TagRead read;
    read.Kind = TagKind::Uid;
    for (int i = UidBytes; i >= 1; --i)
        read.Id.append(data[i]);
    return read;
}

}  // namespace

std::optional<TagRead> ParseTagReport(const QByteArray& frame)
{
    if (!IsCompleteFrame(frame))
        return std::nullopt;
    const uint8_t cmd = uint8_t(frame[2]);
    const QByteArray data = frame.mid(4, uint8_t(frame[3]));
    if (cmd == CmdTagReport)
        return ParseLReport(data);
    if (cmd == CmdUid)
        return ParseUidFrame(data);
    return std::nullopt;
}

QString TagKindName(TagKind kind)
{
    switch (kind) {
    case TagKind::Uii: return QStringLiteral("uii");
    case TagKind::Uid: return QStringLiteral("uid");
    case TagKind::Other: return QStringLiteral("other");
    }
    return QString();
}
