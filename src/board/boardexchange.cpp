/*
 * Turns a board request into one frame for the link and judges the answer, either blocking or
 * through the link's queue. The factories derive the expected echo and the documented reply forms
 * from the data, so a request carries its own rule of acceptance. Run and Start share the framing
 * and trace; Run then blocks in SendAndWait, which keeps the tally, while Start hands the same
 * rules to the link and returns its reply object.
 */
#include "board/boardexchange.h"

#include "board/boardanswers.h"
#include "board/boardcommands.h"
#include "frame/frame.h"
#include "link/logmemo.h"
#include "link/boardlink.h"

#include <algorithm>
#include <utility>

BoardRequest BoardRequest::Ack(QByteArray data, LogForce force, QString title)
{
    BoardRequest r;
    // Both rules are read from data here, before the move below empties it.
    r.expected = BoardAnswerTo(data);
    r.layout = ReplyLayoutOf(data);
    r.data = std::move(data);
    r.force = force;
    r.title = std::move(title);
    return r;
}

BoardRequest BoardRequest::Response(QByteArray data, int timeoutMs, LogForce force, QString title)
{
    BoardRequest r = Ack(std::move(data), force, std::move(title));
    r.wait = Wait::Response;
    r.timeoutMs = timeoutMs;
    return r;
}

const uint8_t* BoardExchange::Response() const
{
    // Without a link the caller still gets a full-length buffer of zeros, so parsers need no null
    // check.
    static const uint8_t none[DecoderState::BufferSize] = {};
    return m_link ? m_link->Response() : none;
}

bool BoardExchange::Run(const BoardRequest& request)
{
    if (!m_link)
        return false;
    if (m_link->IsBusy()) {
        // Another command is waiting for its answer (maybe a secret one): leave the
        // link as it is; the refused send says so in the log.
        if (const std::optional<QByteArray> frame = BuildFrame(m_link->IdNo(), BOARD_CMD, request.data))
            m_link->SendFrame(*frame);
        else
            m_log.WriteLog(QStringLiteral("NG: too many data bytes for one frame"), request.force);
        return false;
    }
    const std::optional<QByteArray> frame = TracedFrame(request);
    if (!frame)
        return false;
    return SendAndWait(*frame, request);
}

std::optional<QByteArray> BoardExchange::TracedFrame(const BoardRequest& request)
{
    const std::optional<QByteArray> frame = BuildFrame(m_link->IdNo(), BOARD_CMD, request.data);
    if (!frame) {
        m_log.WriteLog(QStringLiteral("NG: too many data bytes for one frame"), request.force);
        return std::nullopt;
    }
    // A secret expected in the reply does not stop this dump, since the request itself carries
    // none.
    if (m_link->TxTrace() && request.secret != BoardRequest::Secret::InRequest) {
        if (!request.title.isEmpty())
            m_log.WriteLog(request.title, request.force);
        m_log.WriteLog(LogHexLine(*frame), request.force);
    }
    return frame;
}

LinkReply* BoardExchange::Start(const BoardRequest& request)
{
    if (!m_link)
        return nullptr;
    const std::optional<QByteArray> frame = TracedFrame(request);
    if (!frame)
        return nullptr;
    LinkRequest linkRequest;
    linkRequest.Frame = *frame;
    linkRequest.Expected = request.expected;
    linkRequest.Secret = request.secret != BoardRequest::Secret::None;
    if (request.wait == BoardRequest::Wait::Response) {
        // Clamped before the cast: a timeout of -1 would otherwise become 4294967295 ms.
        linkRequest.DeadlineMs = uint32_t(std::max(request.timeoutMs, 0));
        linkRequest.WaitPastNack = true;
    }
    // The form test runs when the answer arrives, possibly after the request is gone, so it holds
    // its own copy of the layout.
    const ReplyLayout layout = request.layout;
    linkRequest.FormFits = [layout](const uint8_t* answer) { return layout.Fits(answer); };
    return m_link->Request(linkRequest);
}

bool BoardExchange::SendAndWait(const QByteArray& frame, const BoardRequest& request)
{
    const bool sent = m_link->SendFrame(frame, request.expected, request.secret != BoardRequest::Secret::None) > 0;
    const bool acknowledged = request.wait == BoardRequest::Wait::Ack ? m_link->WaitAck()
                                                                      : m_link->WaitResponse(rc::Ack, request.timeoutMs);
    if (acknowledged && !request.layout.Fits(Response())) {
        // A link line, as the waits' own: the handler writes its failure line.
        m_link->LinkLog(QStringLiteral("NG: the answer has a form this request does not have (%1)")
                            .arg(AnswerMatch::Describe(Response())));
        // Returning here keeps the ACK out of the Acknowledged count below.
        ++m_tally.Unanswered;
        return false;
    }
    if (acknowledged)
        ++m_tally.Acknowledged;
    else if (m_link->AnswerWasNack())
        ++m_tally.Refused;
    else if (sent)
        ++m_tally.Unanswered;
    return acknowledged;
}
