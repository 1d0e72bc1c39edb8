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

// Trace rendering: every byte as two upper-case hex digits and one blank.
QString LogHexLine(const QByteArray& bytes);
QString LogHexLine(const uint8_t* bytes, int count);
