#pragma once
// Which ACK answers a request. The board answers one request at a time, in order,
// and its ACK may begin with an echo of the request's leading bytes (the
// sub-command, for items also the item). How much it echoes is the board's choice:
// a write may come back with no echo at all, with the sub-command, or with the
// sub-command and the item; a read's reply carries its echo before the value. So
// an ACK answers a request unless the echo bytes it does carry contradict the
// request. Whether the reply then has a form the request's layout documents is the
// caller's judgement (board/boardanswers.h), made once the answer is taken: a reply
// of another length is that request's failure, not a reason to wait on.
//
// A NACK carries no echo: it is judged by the waits, not here.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct AnswerMatch {
    QByteArray echo;  // the request bytes an ACK's DATA may echo, first byte first

    // An ACK answers unless its first min(LEN, echo size) DATA bytes differ from
    // these; no bytes accept every ACK (the raw frames of tests and tools).
    static AnswerMatch Of(QByteArray echo);

    // frame: a whole ACK frame, STX at index 0 (LEN at 3, DATA from 4).
    bool Accepts(const uint8_t* frame) const;
    // "echo 07 03, LEN 8": what an ACK showed, for the line that says why it was ignored.
    static QString Describe(const uint8_t* frame);
};
