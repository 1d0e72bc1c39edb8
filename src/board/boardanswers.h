#pragma once
// The answers of the board's command set 'E': which ACK answers a request (the link's
// judgement while it waits) and which forms of reply the request's layout documents
// (the judgement once the answer is in).
//
// The board may echo less than the whole head of a request: a write or an action is
// acknowledged with no echo, with its sub-command, or with the sub-command and the
// item, so the link takes every ACK whose echo does not contradict the request. A
// read's reply carries the sub-command (and for GET_PARAM_CMD and ESP_INFO_CMD the
// item) before its value; its LEN bounds are exact where the value sits at fixed
// positions, open above where a text follows, and open where the handler shows any
// answer as it came. The SSID and password replies may be the sub-command alone
// (LEN 1, an empty text), and so may the Bluetooth-target reply (no address).
// docs/protocol-replies.md lists the forms and why.
#include "decode/answermatch.h"

#include <QByteArray>
#include <cstdint>

struct ReplyLayout {
    enum class Kind {
        Write,  // DATA is a leading part of the request's DATA, possibly empty
        Read,   // the echo, then a value: LEN within [minLen, maxLen]
    };
    Kind kind = Kind::Write;
    QByteArray request;     // the request's DATA
    int echoBytes = 1;      // a read's echo: sub-command, or sub-command and item
    int minLen = 0;
    int maxLen = 255;
    bool shortForm = false;  // a read may also be answered by the sub-command alone

    // frame: the answer, a whole ACK frame (LEN at 3, DATA from 4).
    bool Fits(const uint8_t* frame) const;
};

// data: the request's DATA (sub-command and arguments).
ReplyLayout ReplyLayoutOf(const QByteArray& data);
// What the link waits for: the echo bytes the request's answers may carry.
AnswerMatch BoardAnswerTo(const QByteArray& data);
