#pragma once
// Requests addressed to the reader/writer behind the board (not to the board's own
// 'E' command set): its control command 'O' and its buzzer command 'B'.
#include "decode/answermatch.h"

#include <QByteArray>
#include <cstdint>

namespace rw {
constexpr uint8_t ControlCmd = 0x4F;  // 'O'
constexpr uint8_t BuzzerCmd = 0x42;   // 'B'

QByteArray RomVersionRequest(uint8_t idNo);      // O 90 00
QByteArray ModelNameRequest(uint8_t idNo);       // O 93
QByteArray OperationModeRequest(uint8_t idNo);   // O 00
QByteArray BuzzerRequest(uint8_t idNo, uint8_t b0, uint8_t b1);  // B b0 b1

// The ACKs that answer them: the control command's answer echoes its sub-command in
// DATA[0]; the buzzer answers with an empty ACK.
AnswerMatch RomVersionAnswer();     // 90, then the version text
AnswerMatch ModelNameAnswer();      // 93, then the model text
AnswerMatch OperationModeAnswer();  // 00, then the three mode bytes (LEN 4)
AnswerMatch BuzzerAnswer();         // LEN 0
// The operation-mode answer has one layout: echo 00 and the three mode bytes. Any
// other ACK that answered the request is its failure.
bool IsOperationModeReply(const uint8_t* frame);
}  // namespace rw
