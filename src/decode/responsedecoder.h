#pragma once
// Classifies every accepted frame by its CMD byte, records the response code the
// waiting side looks at, keeps a copy of ACK, NACK, 'G' and 'b' frames for the
// command handlers, and explains the frame in readable lines (the protocol monitor).
#include "frame/frame.h"

#include <QStringList>
#include <cstdint>

// Response codes set by the decoder (0: nothing decoded since the last send).
namespace rc {
constexpr int None = 0;
constexpr int Ack = 2;        // '0'
constexpr int D = 3;          // 'D'
constexpr int d = 4;          // 'd'
constexpr int i = 5;          // 'i'
constexpr int Nack = 6;       // '1'
constexpr int UidI = 7;       // 'I'
constexpr int L = 8;          // 'L'
constexpr int G = 9;          // 'G'
constexpr int LcdBoard = 10;  // 'b'
constexpr int TagReport = 11; // 'l'
}  // namespace rc

// What the waiting side reads. Buffers are large enough for the longest frame, so a
// handler reading a fixed position past a short reply stays inside them and reads 0
// there (the copy clears the rest).
struct DecoderState {
    static constexpr int BufferSize = frame::BufferSize;
    int ResponseCode = 0;
    int ResponseSeen = 0;
    uint8_t LastRwCommand = 0;
    uint8_t Response[BufferSize] = {};
    // How many leading bytes of Response may be non-zero. The decoder clears only
    // what an earlier, longer copy left there; whoever else writes Response sets
    // this to BufferSize.
    int ResponseUsed = BufferSize;
};

// Decodes the frame at the start of frameBuffer (LEN at index 3, LEN + 7 bytes) and
// returns the explanatory lines in order. Fixed positions past a short frame read 0;
// the tag report never reads past the ETX. With explain false the lines are not built
// (an empty list comes back); the response code and the copies are the same either way.
QStringList DecodeFrame(const uint8_t* frameBuffer, DecoderState& state, bool explain = true);

// Lines for an ACK that answers the reader/writer's control command ('O').
QStringList DecodeControlResponse(const uint8_t* response);
// Lines for a frame from the reader/writer's LCD board ('b').
QStringList DecodeLcdBoardResponse(const uint8_t* response);

// The NACK texts: by error code, with the tag's ISO 15693 (0x05) or EPC (0x0A) detail.
QString NackErrorText(uint8_t code, uint8_t detail);
QString Iso15693ErrorText(uint8_t code);
QString EpcErrorText(uint8_t code);

// Weekday names of the LCD board's clock, indexed by the weekday byte AND 7.
extern const char* const WeekdayNames[8];
