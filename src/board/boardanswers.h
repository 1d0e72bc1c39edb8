#pragma once
// Which ACK answers each request of the board's command set 'E'. Every answer
// starts with the request's sub-command; the answers to GET_PARAM_CMD and
// ESP_INFO_CMD also echo the item. The LEN bounds are those of the reply layouts:
// exact where the handler takes values at fixed positions, open above where the
// reply carries a text, and open where the handler shows any answer as it came
// (its parser still refuses to take a value from a reply of the wrong length).
#include "decode/answermatch.h"

#include <QByteArray>

// data: the request's DATA (sub-command and arguments).
AnswerMatch BoardAnswerTo(const QByteArray& data);
