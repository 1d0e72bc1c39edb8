#include "board/ansitext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* CodePage932 = "windows-31j";
}

QString DecodeAnsiText(const uint8_t* bytes, int count)
{
    if (count <= 0)
        return QString();
    QStringDecoder decoder(CodePage932);
    return decoder.decode(QByteArrayView(reinterpret_cast<const char*>(bytes), count));
}

QString DecodeAnsiText(const QByteArray& bytes)
{
    return DecodeAnsiText(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
}

std::optional<QByteArray> EncodeAnsiText(const QString& text)
{
    // A fresh encoder per text: hasError() is sticky for the encoder's lifetime.
    QStringEncoder encoder(CodePage932);
    QByteArray bytes = encoder.encode(text);
    if (!encoder.isValid() || encoder.hasError())
        return std::nullopt;
    return bytes;
}
