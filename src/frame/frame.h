#pragma once
// The reader/writer's framed protocol, used in both directions on every transport:
//   STX 0x02, ADR, CMD, LEN, DATA[LEN], ETX 0x03, SUM, CR 0x0D   (LEN + 7 bytes)
// SUM is the low 8 bits of the sum of STX through ETX.

#include "frame/bytetext.h"  // LogHexLine for the traces

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace frame {
constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t ACK = 0x30;   // '0'
constexpr uint8_t NACK = 0x31;  // '1'
constexpr int MaxData = 255;
constexpr int Overhead = 7;                     // STX ADR CMD LEN ... ETX SUM CR
constexpr int MaxFrame = MaxData + Overhead;    // 262
// Every frame buffer of the tool (the assembler's frame, the decoder's copies of the
// last answers) is this size, so a frame copied from one into another always fits and
// a handler reading a fixed position past a short answer stays inside the buffer.
constexpr int BufferSize = 272;
static_assert(BufferSize >= MaxFrame);
}  // namespace frame

// Checksum of a frame whose bytes 0 .. 4 + LEN are filled (LEN is read from byte 3).
uint8_t FrameSum(const uint8_t* frame);
uint8_t FrameSum(const QByteArray& frame);

// A complete frame, or nothing when the data does not fit the one-byte LEN.
std::optional<QByteArray> BuildFrame(uint8_t adr, uint8_t cmd, const QByteArray& data);

// True when the bytes are exactly one frame with ETX, SUM and CR in place.
bool IsCompleteFrame(const QByteArray& bytes);
