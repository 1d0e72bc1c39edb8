#pragma once
// Texts the board stores for the user (WiFi SSID and password) are bytes in the
// Japanese ANSI code page of the PCs the tool was made for (code page 932). The
// tool decodes what the board sends the same way it encodes what it writes, so a
// text written by the tool reads back unchanged; ASCII passes through as is.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

QString DecodeAnsiText(const uint8_t* bytes, int count);
QString DecodeAnsiText(const QByteArray& bytes);
// The code-page bytes of text, or nothing when a character has no code-page form
// (the board would otherwise store a replacement the user never typed).
std::optional<QByteArray> EncodeAnsiText(const QString& text);
