#pragma once
// Requests addressed to the reader/writer behind the board (not to the board's own
// 'E' command set): its control command 'O' and its buzzer command 'B'.
#include <QByteArray>
#include <cstdint>

namespace rw {
constexpr uint8_t ControlCmd = 0x4F;  // 'O'
constexpr uint8_t BuzzerCmd = 0x42;   // 'B'

QByteArray RomVersionRequest(uint8_t idNo);      // O 90 00
QByteArray ModelNameRequest(uint8_t idNo);       // O 93
QByteArray OperationModeRequest(uint8_t idNo);   // O 00
QByteArray BuzzerRequest(uint8_t idNo, uint8_t b0, uint8_t b1);  // B b0 b1
}  // namespace rw
