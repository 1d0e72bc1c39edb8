#pragma once
// Which ACK answers a request. The board and the reader/writer answer with ACK
// frames whose DATA begins with an echo of the request's leading bytes (the
// sub-command, for some requests also the item), and each reply has the lengths its
// layout allows. An ACK that lacks the echo or has another LEN is the late answer to
// an earlier request or the answer to another command, never this one's.
//
// A NACK carries no echo: it is judged by the waits, not here.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct AnswerMatch {
    QByteArray echo;  // DATA must begin with these bytes
    int minLen = 0;   // LEN bounds of the reply, both included
    int maxLen = 255;

    // An ACK of these echo bytes whose LEN lies in [minLen, maxLen]; without echo
    // bytes only LEN is judged (the default accepts every ACK: raw frames of tests).
    static AnswerMatch Of(QByteArray echo, int minLen, int maxLen);

    // frame: a whole ACK frame, STX at index 0 (LEN at 3, DATA from 4).
    bool Accepts(const uint8_t* frame) const;
    // "echo 07 03, LEN 8": what an ACK showed, for the line that says why it was ignored.
    static QString Describe(const uint8_t* frame);
};
