#include "cli/monitorjson.h"

#include "decode/passwordframe.h"
#include "decode/responsedecoder.h"
#include "frame/bytetext.h"

#include <QJsonArray>

#include <cstring>

namespace {
constexpr int FrameHeaderBytes = 4;  // STX ADR CMD LEN: no part of a password

QString SpacedHexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

// The decoder's name for what a received CMD byte is.
QString CodeName(uint8_t cmd)
{
    switch (cmd) {
    case 0x30: return QStringLiteral("ack");
    case 0x31: return QStringLiteral("nack");
    case 0x44: return QStringLiteral("D");
    case 0x64: return QStringLiteral("d");
    case 0x69: return QStringLiteral("i");
    case 0x49: return QStringLiteral("uid");
    case 0x4C: return QStringLiteral("L");
    case 0x47: return QStringLiteral("G");
    case 0x62: return QStringLiteral("lcdBoard");
    case 0x6C: return QStringLiteral("tagReport");
    default: return QStringLiteral("unknown");
    }
}

// The type-8 tag report: up to three length-prefixed fields (UII, data, TID) after the
// type byte; a field never reaches past the ETX, whatever its length byte claims.
void InsertTagFields(QJsonObject& o, const QByteArray& data)
{
    if (data.isEmpty())
        return;
    const int type = uint8_t(data[0]);
    o.insert(QStringLiteral("tagType"), type);
    if (type != 8)
        return;
    static const char* const names[] = {"uii", "data", "tid"};
    int pos = 1;
    for (const char* name : names) {
        if (pos >= data.size())
            break;
        const int claimed = uint8_t(data[pos]);
        o.insert(QLatin1String(name), HexText(data.mid(pos + 1, claimed)));
        pos += 1 + claimed;
    }
}

// What the decoder reads from a received frame, as fields; its lines as the log shows them.
void InsertDecoded(QJsonObject& o, const QByteArray& frame)
{
    uint8_t buffer[DecoderState::BufferSize] = {};
    std::memcpy(buffer, frame.constData(), size_t(std::min<qsizetype>(frame.size(), DecoderState::BufferSize)));
    DecoderState state;
    QJsonArray lines;
    for (const QString& line : DecodeFrame(buffer, state))
        lines.append(EscapeControlCharacters(line));

    const int len = uint8_t(frame[3]);
    const QByteArray data = frame.mid(4, std::min(len, int(frame.size()) - 7));  // between LEN and ETX
    const uint8_t cmd = uint8_t(frame[2]);
    if (cmd == 0x31) {
        o.insert(QStringLiteral("nackCode"), data.isEmpty() ? 0 : uint8_t(data[0]));
        o.insert(QStringLiteral("nackText"), lines.isEmpty() ? QJsonValue(QString()) : lines.first());  // as the log says it
    } else if (cmd == 0x49 && data.size() >= 9) {
        // A status byte, then the UID last byte first.
        QByteArray uid;
        for (int k = 8; k >= 1; --k)
            uid += data[k];
        o.insert(QStringLiteral("uid"), HexText(uid));
    } else if (cmd == 0x6C) {
        InsertTagFields(o, data);
    }
    o.insert(QStringLiteral("lines"), lines);
}
}  // namespace

QJsonObject MonitorFrameJson(const QDateTime& utc, bool sent, const QByteArray& frame, bool secret)
{
    QJsonObject o;
    o.insert(QStringLiteral("time"), utc.toUTC().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("dir"), sent ? QStringLiteral("tx") : QStringLiteral("rx"));
    if (frame.size() < FrameHeaderBytes + 3) {
        o.insert(QStringLiteral("bytes"), SpacedHexOf(frame));
        return o;
    }
    const uint8_t cmd = uint8_t(frame[2]);
    o.insert(QStringLiteral("adr"), uint8_t(frame[1]));
    o.insert(QStringLiteral("cmd"), QStringLiteral("0x") + Hex2(cmd));
    o.insert(QStringLiteral("code"), sent ? QStringLiteral("request") : CodeName(cmd));
    if (secret || CarriesPassword(frame)) {
        o.insert(QStringLiteral("bytes"), SpacedHexOf(frame.left(FrameHeaderBytes)));
        o.insert(QStringLiteral("redacted"), int(frame.size()) - FrameHeaderBytes);
        return o;
    }
    o.insert(QStringLiteral("bytes"), SpacedHexOf(frame));
    if (!sent)
        InsertDecoded(o, frame);
    return o;
}
