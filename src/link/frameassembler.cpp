/*
 * Rebuilds frames byte by byte: STX opens one, and FeedRest collects up to the position set by the
 * fourth byte, while IdleRun and Reset abandon a partial frame by clearing InFrame.
 */
#include "link/frameassembler.h"
#include "frame/frame.h"

FrameAssembler::Event FrameAssembler::FeedRest(uint8_t b)
{
    if (!InFrame) {
        if (b == frame::STX) {
            InFrame = 1;
            FrameIndex = 0;
            FrameEnd = 7;
            FrameBuffer[FrameIndex++] = b;
        }
        return Event::None;
    }
    if (FrameIndex == 3) {
        FrameBuffer[FrameIndex++] = b;
        // A length byte of 4 gives FrameEnd 10: ETX at index 8, the sum at 9, CR at 10.
        FrameEnd = b + 6;
        return Event::None;
    }
    if (FrameIndex == FrameEnd && b == frame::CR) {
        FrameBuffer[FrameIndex] = b;
        InFrame = 0;
        const bool good = FrameBuffer[FrameEnd - 1] == FrameSum(FrameBuffer)
                          && FrameBuffer[FrameEnd - 2] == frame::ETX;
        return good ? Event::GoodFrame : Event::BadFrame;
    }
    if (FrameIndex > FrameEnd) {
        InFrame = 0;
        return Event::Dropped;
    }
    // FrameEnd is at most 261, so FrameIndex stays inside the buffer.
    FrameBuffer[FrameIndex++] = b;
    return Event::None;
}

void FrameAssembler::IdleRun()
{
    // With a countdown of 2, two calls only count down and the third abandons the frame.
    if (RxIdleCountdown > 0)
        --RxIdleCountdown;
    else
        InFrame = 0;
}

void FrameAssembler::Reset()
{
    InFrame = 0;
    FrameIndex = 0;
    FrameEnd = 0;
    RxIdleCountdown = 0;
}
