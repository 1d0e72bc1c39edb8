#pragma once
// Cuts frames out of a byte stream, one byte at a time. The link object drives it
// from its receive ring; the board simulator drives it from its input, so both
// sides judge frames by the same rules:
//  - bytes are skipped until STX;
//  - the 4th byte is LEN, which fixes where the CR must stand (LEN + 6);
//  - 0x02 inside a frame is ordinary data;
//  - at the CR position: CR completes the frame; the frame is good when ETX and SUM
//    are in place, bad otherwise; any other byte is stored and the next byte drops
//    the frame (that byte too, even an STX).
#include "frame/frame.h"

#include <cstdint>

class FrameAssembler {
public:
    enum class Event { None, GoodFrame, BadFrame, Dropped };
    static constexpr int BufferSize = frame::BufferSize;
    static constexpr int IdleRuns = 100;

    // Feeds one byte; GoodFrame/BadFrame leave the frame in FrameBuffer (FrameLength bytes).
    // Storing a byte inside a frame and skipping a byte between frames are done here,
    // inline; the rest in FeedRest. (The link feeds whole runs, see below.)
    Event Feed(uint8_t b)
    {
        if (InFrame && FrameIndex != 3 && FrameIndex < FrameEnd) {
            FrameBuffer[FrameIndex++] = b;
            return Event::None;
        }
        if (!InFrame && b != 0x02)  // STX
            return Event::None;
        return FeedRest(b);
    }
    // Feeds bytes until the first event and says how many it used (all of them when
    // the event is None). The same rules as byte by byte, but the body of a frame is
    // copied in one go and the gap before an STX is searched, not stepped through:
    // the receive loop of a busy link spends its time here.
    Event Feed(const uint8_t* data, int count, int& used);
    // One assembler run that found no new byte: after IdleRuns such runs without a
    // byte, the next one drops a half-received frame.
    void IdleRun();
    // A run that found bytes reloads the idle countdown.
    void Reload() { RxIdleCountdown = IdleRuns; }
    void Reset();

    int FrameLength() const { return FrameEnd + 1; }

    uint8_t FrameBuffer[BufferSize] = {};
    int InFrame = 0;
    int FrameIndex = 0;
    int FrameEnd = 0;
    int RxIdleCountdown = 0;

private:
    Event FeedRest(uint8_t b);
};
