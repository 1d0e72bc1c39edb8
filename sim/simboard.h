#pragma once
// sim::SimBoard: a stand-in for the interface board (and the reader/writer behind
// it) that answers the tool over a pseudo-terminal or TCP, on the Qt event loop of
// the thread that creates it. Because it only uses notifiers, sockets and timers it
// keeps answering inside the tool's waits (which run nested event loops), so a test
// can run the board and the tool's link object in one thread:
//
//   sim::SimBoard board;
//   QVERIFY(board.startPty());
//   LinkConfig c;
//   c.PortName = board.ptySlavePath();
//   BoardLink link(c, &memo);                 // plus a 50 ms QTimer calling TimerTick()
//   board.faults().forSub(0x03, 0x01).nack(0x44);   // UART read refused
//   board.state().Stored.Ssid = "Lab";              // what the next SSID read returns
//   ...
//   QCOMPARE(board.receivedRequests().last(), Hex("02 00 45 02 03 02 03 51 0D"));
//
// Over TCP: listenTcp(0) picks a free port (tcpPort()) for a tool in client mode;
// connectTcp(host, port) makes the board the client of a tool in server mode.
// On the pseudo-terminal the board notices within 100 ms that the tool opened or
// closed the port; it writes nothing while the port is closed (no stale bytes on the
// next open), and unsolicited frames go only to tools that have the port open.
//
// Behaviour in short (boardmodel.h has the details): every request of the command set
// is answered in the board's reply layouts; writes change the state and answer an ACK
// echoing the sub-command (or another form the protocol allows: model().setReplyForms); EEPROM init restores the factory settings; restart
// acknowledges and then leaves the board deaf for restartSilenceMs (1000 ms by
// default); wrong data counts, bad sums, other board IDs and unknown commands get the
// NACK codes 0x41 to 0x44. Faults (faults.h) change single answers on purpose.
#include "sim/boardmodel.h"
#include "sim/boardstate.h"
#include "sim/faults.h"
#include "sim/tagpopulation.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpServer;

namespace sim {

class Channel;
class PtyChannel;

class SimBoard : public QObject {
    Q_OBJECT
public:
    using TraceSink = std::function<void(const QString& line)>;

    explicit SimBoard(QObject* parent = nullptr);
    ~SimBoard() override;

    // --- what the board is ---------------------------------------------------------
    BoardState& state() { return m_model.state(); }
    BoardModel& model() { return m_model; }
    FaultPlan& faults() { return m_faults; }

    void setBoardId(uint8_t id) { m_model.setBoardId(id); }
    // Frames for another board ID: silence instead of NACK 0x43.
    void setIgnoreOtherIds(bool on) { m_model.setIgnoreOtherIds(on); }
    void setRestartSilenceMs(int ms) { m_model.setRestartSilenceMs(ms); }
    // The whole board stops answering (requests are still recorded).
    void setSilent(bool on) { m_silent = on; }
    bool isSilent() const { return m_silent || !m_restartSilence.hasExpired(); }

    // Loads the file when it exists (false with errorString() on a bad file) and
    // rewrites it after every change of the stored settings.
    bool setStateFile(const QString& path);
    bool saveState();

    // --- transports ----------------------------------------------------------------
    // A pseudo-terminal for the tool's serial port; with a symlinkPath the port is also
    // reachable under that name (removed again when the board goes).
    bool startPty(const QString& symlinkPath = QString());
    QString ptySlavePath() const;
    QString ptyLinkPath() const;
    // Listens for a tool in TCP client mode; port 0 picks a free port. The TCP/IP
    // record's role bits say so from then on (TcpIpBlock::SetBoardConnects).
    bool listenTcp(quint16 port = 0, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    quint16 tcpPort() const;
    // Connects to a tool in TCP server mode, retrying every reconnectDelayMs while
    // the port is refused and after the connection is lost. The TCP/IP record's role
    // bits say so from then on.
    void connectTcp(const QString& host, quint16 port);
    void setReconnectDelayMs(int ms) { m_reconnectDelayMs = ms; }
    // TCP connections up right now (accepted and outgoing).
    int tcpConnectionCount() const;
    // Closes every transport.
    void stop();
    QString errorString() const { return m_error; }

    // --- traffic -------------------------------------------------------------------
    // Writes a frame to every connected tool now (tag reports, LCD-board frames ...),
    // also while an answer is held back by a delay fault: the reader's reports do not
    // wait for the board's answers.
    // Returns the number of tools it went to.
    int sendUnsolicited(const QByteArray& frame);
    // Sends a sample frame of a kind of unsolicited.h every intervalMs (several kinds
    // may run at once); false for an unknown kind.
    bool startPeriodic(const QString& kind, int intervalMs);
    void stopPeriodic();
    // Reads the population's tags from the first request the board receives on (a tool
    // has connected), each read reported once to every connected tool. A read no tool
    // was there to receive is not counted as sent.
    void startPopulation(const TagPopulation& population);
    const TagPopulation& population() const { return m_population; }

    // Every complete frame received, good or bad, in order of arrival.
    QList<QByteArray> receivedRequests() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // Runs the event loop until `count` frames have been received in total, or the
    // time is up (for tests that do not wait on the tool's side).
    bool waitForRequests(int count, int timeoutMs);

    // Verbose trace: every request and answer in hex (password texts hidden), fault
    // and transport events. No sink: no trace.
    void setTrace(TraceSink sink) { m_trace = std::move(sink); }

signals:
    // A complete frame arrived (before it is answered).
    void requestReceived(const QByteArray& frame);

private:
    void adopt(Channel* channel);
    void onBytes(Channel* channel, const QByteArray& bytes);
    void onFrame(Channel* channel, const QByteArray& frame, bool sumOk);
    void trace(const QString& line) const;
    QString traceHex(const QByteArray& frame, bool secret, int textFrom) const;

    BoardModel m_model;
    FaultPlan m_faults;
    QList<QPointer<Channel>> m_channels;
    PtyChannel* m_pty = nullptr;
    QTcpServer* m_server = nullptr;
    QList<QByteArray> m_received;
    QDeadlineTimer m_restartSilence{0};
    bool m_silent = false;
    int m_reconnectDelayMs = 500;
    QString m_stateFile;
    QString m_error;
    TraceSink m_trace;
    QList<QTimer*> m_periodic;
    int m_periodicSequence = 0;
    TagPopulation m_population;
    QTimer m_populationTimer;
    QElapsedTimer m_populationClock;
};

}  // namespace sim
