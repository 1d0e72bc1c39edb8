#pragma once
// The simulated board's model on one end of an in-memory pair: a link test talks to
// a board with no pseudo-terminal and no socket, in its own event loop. Requests are
// cut by the same assembler as the tool's and answered by sim::BoardModel, queued,
// after the model's own delay plus AnswerDelayMs; after a restart the board answers
// nothing for the model's silence. The test may also play the board itself: switch
// the answers off and Send what a board would send.
#include "frame/frameassembler.h"
#include "link/logmemo.h"
#include "link/memorytransport.h"
#include "link/ttcomxdlg.h"
#include "sim/boardmodel.h"
#include "support/recordingprompt.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

class MemoryBoard : public QObject {
public:
    MemoryBoard();

    // The link's end of the pair, for the link to own (once).
    std::unique_ptr<Transport> TakeLinkEnd();

    sim::BoardModel& Model() { return m_model; }
    // Every request frame received so far (good or with a bad sum), in order.
    const QList<QByteArray>& Requests() const { return m_requests; }

    // Off: the board takes requests but answers nothing.
    bool Answering = true;
    // Every answer comes this much later than the model says (a board taking its time).
    int AnswerDelayMs = 0;
    // Bytes from the board to the link after delayMs (0: at the next event-loop turn).
    void Send(const QByteArray& bytes, int delayMs = 0);

private:
    void Received(const QByteArray& bytes);
    void Answer(const QByteArray& frame, bool sumOk);

    std::unique_ptr<MemoryTransport> m_end;
    std::unique_ptr<MemoryTransport> m_linkEnd;
    FrameAssembler m_assembler;
    sim::BoardModel m_model;
    QDeadlineTimer m_silentUntil;
    QList<QByteArray> m_requests;
};

// A link on the link end of a MemoryBoard, with the 50 ms assembler tick of the main
// window's Timer1 and the window's boxes for its errors: PtyLinkFixture without the
// pseudo-terminal.
class MemoryLinkFixture {
public:
    explicit MemoryLinkFixture(const LinkOptions& options = {});
    ~MemoryLinkFixture();

    RecordingPrompt prompt;
    StringListMemo memo;
    MemoryBoard board;
    std::unique_ptr<TTComXDlg> link;
    QTimer timer1;
};

// The link on an in-memory pair with the test playing the board: PtyLinkFixture's
// calls without the pseudo-terminal. The board answers nothing by itself; the test
// writes what a board would, when it would.
class PlayedBoardFixture : public MemoryLinkFixture {
public:
    PlayedBoardFixture() { board.Answering = false; }
    // Writes bytes to the link after delayMs (0: at the next event-loop turn).
    void ReplyLater(const QByteArray& bytes, int delayMs = 0) { board.Send(bytes, delayMs); }
    // The frames the link has sent since the last call, waiting up to timeoutMs for
    // the first of them.
    QByteArray Sent(int timeoutMs = 200);

private:
    int m_seen = 0;
};
