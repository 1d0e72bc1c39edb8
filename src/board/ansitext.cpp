#include "board/ansitext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* CodePage932 = "windows-31j";

// The text of bytes that decode without a fault. A fresh stateless decoder each time:
// hasError() is sticky, and a stateful one would hold back a lead byte at the end
// without calling it an error.
bool DecodeCleanly(QByteArrayView bytes, QString& text)
{
    QStringDecoder decoder(CodePage932, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return decoder.isValid() && !decoder.hasError();
}
}  // namespace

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

AnsiShownText ShowAnsiBytes(const QByteArray& bytes)
{
    AnsiShownText shown;
    if (DecodeCleanly(bytes, shown.Text))
        return shown;
    // A character of code page 932 is one or two bytes: at each position the shorter
    // run that decodes is the character; a byte that starts none gets the marker.
    shown.Text.clear();
    shown.Undecodable = true;
    const QByteArrayView view(bytes);
    for (qsizetype at = 0; at < view.size();) {
        QString character;
        if (DecodeCleanly(view.sliced(at, 1), character)) {
            at += 1;
        } else if (at + 1 < view.size() && DecodeCleanly(view.sliced(at, 2), character)) {
            at += 2;
        } else {
            character = QChar(QChar::ReplacementCharacter);
            at += 1;
        }
        shown.Text += character;
    }
    return shown;
}

bool AnsiTextKeepsBytes(const QByteArray& bytes)
{
    QString text;
    return DecodeCleanly(bytes, text) && EncodeAnsiText(text) == bytes;
}
