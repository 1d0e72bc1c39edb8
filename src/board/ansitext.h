#pragma once
// Texts the board stores for the user (WiFi SSID and password) are bytes in the
// Japanese ANSI code page of the PCs the tool was made for (code page 932). The
// tool decodes what the board sends the same way it encodes what it writes, so a
// text written by the tool reads back unchanged; ASCII passes through as is.
//
// Decoding is for showing only. Not every byte string survives it: a byte the code
// page has no character for becomes a substitute, a lead byte at the end is lost,
// and the characters code page 932 has twice (NEC-selected and IBM extensions)
// encode back to the other form. So the tool keeps the board's bytes and writes them
// back unless the user typed a new text.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

QString DecodeAnsiText(const uint8_t* bytes, int count);
QString DecodeAnsiText(const QByteArray& bytes);
// The code-page bytes of text, or nothing when a character has no code-page form
// (the board would otherwise store a replacement the user never typed).
std::optional<QByteArray> EncodeAnsiText(const QString& text);

// What the window shows for bytes the board keeps: the decoded characters, with
// U+FFFD for each byte that starts no character of the code page.
struct AnsiShownText {
    QString Text;
    bool Undecodable = false;  // at least one U+FFFD stands for bytes
};
AnsiShownText ShowAnsiBytes(const QByteArray& bytes);
// True when the decoded text encodes back to exactly these bytes, so a text form
// (a field, a file) can carry them.
bool AnsiTextKeepsBytes(const QByteArray& bytes);
