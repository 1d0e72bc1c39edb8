#pragma once
// A request to the board and the reply it gets. The link keeps its requests in a
// queue and puts one at a time on the wire: the board answers one request at a time,
// in order, so a second request sent before the first one's answer is in would take
// that answer for its own. A reply finishes exactly once, from the event loop, with
// what became of its request; nobody waits in a nested loop for it.
#include "decode/answermatch.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>

struct LinkRequest {
    QByteArray Frame;      // the whole frame, STX to CR
    AnswerMatch Expected;  // the ACK that answers it (the default takes any ACK)
    bool Secret = false;   // a password travels in the request or in its answer
    uint32_t DeadlineMs = 0;  // from the send; 0: the link's answer time
    // The probe's rule (and every wait for an accepted ACK): a NACK does not end the
    // wait; when no ACK comes by the deadline the reply is Refused, the NACK its frame.
    bool WaitPastNack = false;
    // The forms the request's answer may have; an accepted ACK of another form
    // finishes the reply UnknownForm. Empty: every form the expected ACK allows.
    std::function<bool(const uint8_t* answer)> FormFits;
};

class LinkReply : public QObject {
    Q_OBJECT
public:
    enum class Result {
        Pending,      // queued, settling earlier answers, or on the wire
        Answer,       // an ACK answered the request; Frame() holds it
        TimedOut,     // no answer by the deadline
        Refused,      // the board answered with a NACK; Frame() holds it
        UnknownForm,  // an ACK answered, in a form the request does not have; Frame() holds it
        LinkLost,     // the link was not open, or stopped being open, before the answer
        Aborted,      // AbortWaits (the window closing, the user's cancel)
    };
    Q_ENUM(Result)

    Result What() const { return m_result; }
    bool IsFinished() const { return m_result != Result::Pending; }
    bool Ok() const { return m_result == Result::Answer; }
    // The answer frame as the decoder keeps it (DecoderState::BufferSize bytes);
    // empty when none came.
    QByteArray Frame() const { return m_frame; }

signals:
    // Once, from the event loop; the reply deletes itself after its listeners ran.
    void finished(LinkReply::Result result);

private:
    friend class BoardLink;
    explicit LinkReply(QObject* parent) : QObject(parent) {}
    void Finish(Result result, const QByteArray& frame);

    Result m_result = Result::Pending;
    QByteArray m_frame;
};
