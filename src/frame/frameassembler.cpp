/*
 * Cuts a byte stream into frames with a small state machine kept in members, so a frame may arrive
 * over several calls. The run form of Feed copies or skips whole stretches and leaves the deciding
 * bytes to FeedRest: STX, LEN, and those from the CR position on.
 */
#include "frame/frameassembler.h"
#include "frame/frame.h"

#include <algorithm>
#include <cstring>

FrameAssembler::Event FrameAssembler::FeedRest(uint8_t b)
{
    if (!InFrame) {
        if (b == frame::STX) {
            InFrame = 1;
            FrameIndex = 0;
            // Provisional end past the LEN position, so that ADR and CMD are stored before LEN
            // sets the real one.
            FrameEnd = 7;
            FrameBuffer[FrameIndex++] = b;
        }
        return Event::None;
    }
    if (FrameIndex == 3) {
        FrameBuffer[FrameIndex++] = b;
        // Index of the CR: LEN 0 gives 6, LEN 255 gives 261.
        FrameEnd = b + 6;
        return Event::None;
    }
    if (FrameIndex == FrameEnd && b == frame::CR) {
        FrameBuffer[FrameIndex] = b;
        // Buffer and FrameEnd stay untouched, so the caller can read the frame until the next STX
        // overwrites it.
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

FrameAssembler::Event FrameAssembler::Feed(const uint8_t* data, int count, int& used)
{
    int k = 0;
    while (k < count) {
        if (InFrame) {
            // Up to the LEN byte, which sets the frame's end, or up to the CR position.
            const int stop = FrameIndex < 3 ? 3 : FrameEnd;
            if (FrameIndex != 3 && FrameIndex < stop) {
                const int n = std::min(stop - FrameIndex, count - k);
                std::memcpy(FrameBuffer + FrameIndex, data + k, size_t(n));
                FrameIndex += n;
                k += n;
                continue;
            }
        } else {
            const void* stx = std::memchr(data + k, frame::STX, size_t(count - k));
            if (!stx)
                break;
            k = int(static_cast<const uint8_t*>(stx) - data);
        }
        const Event event = FeedRest(data[k++]);
        if (event != Event::None) {
            // Bytes after the event are not looked at; the caller feeds them again from this
            // offset.
            used = k;
            return event;
        }
    }
    used = count;
    return Event::None;
}

void FrameAssembler::IdleRun()
{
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
