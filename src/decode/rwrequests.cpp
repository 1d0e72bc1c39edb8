/*
 * Builds the reader/writer's request frames and pairs each with the echo its ACK may carry.
 */
#include "decode/rwrequests.h"
#include "frame/frame.h"

namespace rw {
namespace {
QByteArray Build(uint8_t idNo, uint8_t cmd, std::initializer_list<uint8_t> data)
{
    QByteArray d;
    for (uint8_t b : data)
        d.append(char(b));
    // The result is dereferenced unchecked, so data must stay short enough for BuildFrame to
    // succeed.
    return *BuildFrame(idNo, cmd, d);  // a few bytes always fit
}
}  // namespace

QByteArray RomVersionRequest(uint8_t idNo) { return Build(idNo, ControlCmd, {0x90, 0x00}); }
QByteArray ModelNameRequest(uint8_t idNo) { return Build(idNo, ControlCmd, {0x93}); }
QByteArray OperationModeRequest(uint8_t idNo) { return Build(idNo, ControlCmd, {0x00}); }
QByteArray BuzzerRequest(uint8_t idNo, uint8_t b0, uint8_t b1) { return Build(idNo, BuzzerCmd, {b0, b1}); }

// Only the sub-command is expected back, not the 0x00 sent after it.
AnswerMatch RomVersionAnswer() { return AnswerMatch::Of(QByteArray(1, '\x90')); }
AnswerMatch ModelNameAnswer() { return AnswerMatch::Of(QByteArray(1, '\x93')); }
// One zero byte, not an empty echo: an ACK whose DATA starts with another value is refused.
AnswerMatch OperationModeAnswer() { return AnswerMatch::Of(QByteArray(1, '\x00')); }
AnswerMatch BuzzerAnswer() { return AnswerMatch::Of({}); }

bool IsOperationModeReply(const uint8_t* frame) { return frame[3] == 4 && frame[4] == 0x00; }
}  // namespace rw
