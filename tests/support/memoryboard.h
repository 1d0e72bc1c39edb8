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
#include "link/boardlink.h"
#include "sim/boardmodel.h"
#include "sim/faults.h"
#include "support/recordingprompt.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

class MemoryBoard : public QObject {
    Q_OBJECT
public:
    MemoryBoard();

    // The link's end of the pair, for the link to own (once).
    std::unique_ptr<Transport> TakeLinkEnd();
    // A link on that end, open, for a main window to take (AttachLink); also once.
    std::unique_ptr<BoardLink> OpenLink(LogMemo* memo, const LinkOptions& options = {});

    sim::BoardModel& Model() { return m_model; }
    // The forms the board answers in where the protocol allows several (how much a
    // write's ACK echoes, LEN 1 for empty texts and no Bluetooth target).
    void SetReplyForms(const sim::ReplyForms& forms) { m_model.setReplyForms(forms); }
    // Every request frame received so far (good or with a bad sum), in order.
    const QList<QByteArray>& Requests() const { return m_requests; }

    // sim::SimBoard's calls.
    sim::BoardState& state() { return m_model.state(); }
    sim::BoardModel& model() { return m_model; }
    sim::FaultPlan& faults() { return m_faults; }
    void setRestartSilenceMs(int ms) { m_model.setRestartSilenceMs(ms); }
    QList<QByteArray> receivedRequests() const { return m_requests; }
    void clearReceived() { m_requests.clear(); }
    // Runs the event loop until `count` frames have been received in total, or the
    // time is up.
    bool waitForRequests(int count, int timeoutMs);

    // Off: the board takes requests but answers nothing.
    bool Answering = true;
    // Every answer comes this much later than the model says (a board taking its time).
    int AnswerDelayMs = 0;
    // Bytes from the board to the link after delayMs (0: at the next event-loop turn).
    void Send(const QByteArray& bytes, int delayMs = 0);

signals:
    // A complete frame arrived (before it is answered).
    void requestReceived(const QByteArray& frame);

private:
    void Received(const QByteArray& bytes);
    void Answer(const QByteArray& frame, bool sumOk);

    std::unique_ptr<MemoryTransport> m_end;
    std::unique_ptr<MemoryTransport> m_linkEnd;
    FrameAssembler m_assembler;
    sim::BoardModel m_model;
    sim::FaultPlan m_faults;
    QDeadlineTimer m_silentUntil;
    QList<QByteArray> m_requests;
};

// A link on the link end of a MemoryBoard, with the 50 ms assembler tick of the main
// window's tick timer and the window's boxes for its errors: PtyLinkFixture without the
// pseudo-terminal.
class MemoryLinkFixture {
public:
    explicit MemoryLinkFixture(const LinkOptions& options = {});
    ~MemoryLinkFixture();

    RecordingPrompt prompt;
    StringListMemo memo;
    MemoryBoard board;
    std::unique_ptr<BoardLink> link;
    QTimer timer1;
};

// The link on an in-memory pair with the test playing the board: PtyLinkFixture's
// calls without the pseudo-terminal. The board answers nothing by itself; the test
// writes what a board would, when it would.
class PlayedBoardFixture : public MemoryLinkFixture {
public:
    explicit PlayedBoardFixture(const LinkOptions& options = {}) : MemoryLinkFixture(options) { board.Answering = false; }
    // Writes bytes to the link after delayMs (0: at the next event-loop turn).
    void ReplyLater(const QByteArray& bytes, int delayMs = 0) { board.Send(bytes, delayMs); }
    // The frames the link has sent since the last call, waiting up to timeoutMs for
    // the first of them.
    QByteArray Sent(int timeoutMs = 200);

private:
    int m_seen = 0;
};
