#pragma once
// Byte renderings shared by the link's traces, the decoder's lines and the board's
// replies. The board's and the reader/writer's texts are one byte a character, so a
// byte's code is the character's code.
#include <QByteArray>
#include <QString>
#include <cstdint>

// A one-character text holding the byte's code.
QString ByteToChar(uint8_t b);
// ByteToChar of count bytes from bytes; nothing for count <= 0.
QString BytesToChars(const uint8_t* bytes, int count);

// Two / four upper-case hex digits.
QString Hex2(uint8_t b);
QString Hex4(uint16_t v);
// Every byte as two upper-case hex digits, nothing between ("41FF42"): identifiers
// and bytes no text carries.
QString HexText(const QByteArray& bytes);

// Trace rendering: every byte as two upper-case hex digits and one blank.
QString LogHexLine(const QByteArray& bytes);
QString LogHexLine(const uint8_t* bytes, int count);

// Control characters: U+0000 to U+001F, U+007F and U+0080 to U+009F. In a port name
// or an address they are never meant (a newline in one would start a new section
// of the settings file); printed raw, a board's text could move the cursor, clear
// a terminal or start what looks like a log line of its own.
bool HasControlCharacter(const QString& text);
// text with every control character written as "\x" and two lower-case hex digits
// ("\x1b"); everything else as it is. For values from the board or a file that are
// printed in a log line or on the command line.
QString EscapeControlCharacters(const QString& text);
// The one refusal of a name or address holding a control character, wherever it
// entered: empty when value has none, else
//   <what> "<value, escaped>" refused: it contains control characters
QString ControlCharacterRefusal(const QString& what, const QString& value);
