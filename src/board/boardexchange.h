#pragma once
// The one path every board command handler takes: build the 'E' frame, optionally
// trace it (title line and hex dump, only while the link's fDispTxInfo is set,
// written with the handler's force flag), send it, wait for the answer and tell the
// handler whether its answer came: an ACK that echoes the request and has a LEN its
// reply can have (boardanswers.h), or a NACK. The handler then reads Response() with
// the parsers of boardreplies.h, which check LEN and echo again, and writes its lines.
#include "board/boardanswers.h"
#include "decode/answermatch.h"
#include "decode/responsedecoder.h"
#include "link/logmemo.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class AppLog;
class BoardLink;
class LinkReply;

struct BoardRequest {
    enum class Wait {
        Ack,       // WaitAck: any decoded answer within 2000 ms, ACK required
        Response,  // WaitResponse(2, timeoutMs): an ACK within timeoutMs
    };

    QByteArray data;    // DATA: the sub-command and its arguments
    AnswerMatch expected;  // the ACK that answers it (from data, BoardAnswerTo)
    ReplyLayout layout;    // the forms of reply it documents (from data, ReplyLayoutOf)
    LogForce force = LogForce::Debug;  // of the trace lines
    QString title;      // written before the hex trace when not empty
    Wait wait = Wait::Ack;
    int timeoutMs = 2000;  // for Wait::Response
    // Where the exchange carries a secret (a password). From its send until an
    // answer is accounted for (BoardLink::RxRedacted) the link's "RX:" trace shows
    // only byte counts; a request that carries the secret is never dumped as hex.
    enum class Secret { None, InReply, InRequest };
    Secret secret = Secret::None;

    static BoardRequest Ack(QByteArray data, LogForce force, QString title = {});
    static BoardRequest Response(QByteArray data, int timeoutMs, LogForce force, QString title = {});
};

// What became of the requests one BoardExchange sent. A write the board acknowledged
// took effect and one it refused (NACK) did not; one that left without an answer may
// have taken effect all the same, because the board acts before it answers and the
// answer can be lost on the way back. An ACK of a form the request does not document
// counts with the unanswered: the board answered, but what it did is not known.
struct ExchangeTally {
    int Acknowledged = 0;
    int Refused = 0;
    int Unanswered = 0;
};

class BoardExchange {
public:
    BoardExchange(BoardLink* link, AppLog& log) : m_link(link), m_log(log) {}

    // True when the board answered with an ACK that answers this request in a form its
    // layout documents (its frame is then in Response()). An ACK of another form is
    // the request's failure at once, said in one link-log line.
    // False without sending when there is no link, the data does not fit one frame
    // or another command is still waiting for its answer.
    bool Run(const BoardRequest& request);
    // The same request through the link's queue, without waiting: the same trace, the
    // same answer and forms; the reply finishes Answer, Refused, UnknownForm (its
    // failure line said), TimedOut, LinkLost or Aborted. A Wait::Response request waits
    // past a NACK for its ACK, as WaitResponse does. Not counted in Tally. nullptr
    // without a link or when the data does not fit one frame.
    LinkReply* Start(const BoardRequest& request);
    // Every request this object sent so far; one never sent is not counted.
    const ExchangeTally& Tally() const { return m_tally; }

    // The link's copy of the last answer, readable over the longest frame. Positions
    // past that frame read 0 (the decoder clears them), so items that read fixed
    // positions without a LEN check never show bytes of an earlier answer.
    const uint8_t* Response() const;
    BoardLink* Link() const { return m_link; }
    AppLog& Log() const { return m_log; }

private:
    bool SendAndWait(const QByteArray& frame, const BoardRequest& request);
    // The frame of a request, traced as the request asks; nothing when it does not fit.
    std::optional<QByteArray> TracedFrame(const BoardRequest& request);

    BoardLink* m_link;
    AppLog& m_log;
    ExchangeTally m_tally;
};
