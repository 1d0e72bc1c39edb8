/*
 * Renders bytes as text, one character a byte or as hex, and makes control characters visible.
 * Escaping and refusal both ask HasControlCharacter first, so ordinary text comes back unchanged
 * or gives an empty refusal.
 */
#include "frame/bytetext.h"

#include <algorithm>

QString ByteToChar(uint8_t b) { return QString(QChar(b)); }

QString BytesToChars(const uint8_t* bytes, int count)
{
    QString s;
    for (int k = 0; k < count; ++k)
        s += QChar(bytes[k]);
    return s;
}

QString Hex2(uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }
QString Hex4(uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

QString HexText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QString LogHexLine(const uint8_t* bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    // Two digits and a blank for each byte: 0x4F becomes "4F ", the last byte's blank included.
    s.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        s += QLatin1Char(digits[bytes[i] >> 4]);
        s += QLatin1Char(digits[bytes[i] & 0x0F]);
        s += QLatin1Char(' ');
    }
    return s;
}

QString LogHexLine(const QByteArray& bytes)
{
    return LogHexLine(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
}

namespace {
bool IsControlCharacter(QChar c) { return c.category() == QChar::Other_Control; }
}  // namespace

bool HasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), IsControlCharacter);
}

QString EscapeControlCharacters(const QString& text)
{
    if (!HasControlCharacter(text))
        return text;
    QString s;
    s.reserve(text.size() + 8);
    for (QChar c : text) {
        // Every control character lies below U+0100, so the cast to one byte loses nothing. A
        // backslash already in the text is not doubled.
        if (IsControlCharacter(c))
            s += QStringLiteral("\\x") + Hex2(uint8_t(c.unicode())).toLower();
        else
            s += c;
    }
    return s;
}

QString ControlCharacterRefusal(const QString& what, const QString& value)
{
    if (!HasControlCharacter(value))
        return {};
    // Both values go in with one arg call, so a "%1" or "%2" inside what or value is not replaced.
    return QStringLiteral("%1 \"%2\" refused: it contains control characters")
        .arg(what, EscapeControlCharacters(value));
}
