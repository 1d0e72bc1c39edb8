#pragma once
// Typed faults of the simulated board, so every failure path of the tool can be
// driven on purpose: late, split, lost, damaged or refused answers, noise on the
// line, a silent board, and for TCP a connection that is closed or reset.
//
// A fault is attached to a request pattern (command letter, sub-command, item; any
// part may be left open); the most specific pattern that matches a request wins.
//
//   board.faults().forSub(0x03, 0x01).nack(0x44);      // UART read refused
//   board.faults().forSub(0x01).drop(1);               // first set-mode answer lost
//   board.faults().forCommand('O').delay(300);         // reader/writer answers late
//   board.faults().forAll().split(3, 20);              // every answer in 3-byte pieces
//
// What each fault does to a request:
//   nack      the board refuses: the request is NOT executed, the answer is a NACK
//   alter     the board executes the request with bit 0 of its last data byte turned
//             over and answers as usual: a write keeps another value than the one
//             sent (a flaky EEPROM), which only reading it back shows
//   ack       the board executes the request but answers an ACK carrying the given
//             DATA instead of its own (replies of another length or layout, as an
//             older or newer firmware would send them)
//   echo      the board executes the request and acknowledges it with the request's
//             first N data bytes (0: a bare ACK); meant for writes, where boards differ
//             in how much they echo: "E01:echo=0" answers only the set-mode request
//             (the tool's connection probe) with a bare ACK. A refusal stays a NACK.
//   close/reset (TCP) the board drops the connection instead of executing the request
//   the rest  the request is executed; only the answer is changed on its way out
// On a pseudo-terminal close/reset only swallow the answer (there is no connection).
#include "sim/boardmodel.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace sim {

enum class LinkAction { None, Close, Reset };

struct Fault {
    int DelayMs = 0;        // extra time before the answer leaves
    int ChunkSize = 0;      // > 0: the answer is written in pieces of this size ...
    int ChunkGapMs = 0;     // ... with this pause between them
    bool DropAll = false;   // never answer
    int DropFirst = 0;      // answers still to be dropped before answering again
    bool CorruptSum = false;
    int NackCode = -1;      // 0..255: refuse with this NACK code
    QByteArray Garbage;     // written just before the answer
    int TruncateBy = 0;     // bytes cut off the end of the answer
    LinkAction Link = LinkAction::None;
    bool Alter = false;     // execute the request with its last data byte changed
    bool ReplaceReply = false;  // answer an ACK with ReplyData instead
    QByteArray ReplyData;
    int EchoBytes = -1;     // >= 0: an ACK answers with this many of the request's data bytes

    static QByteArray DefaultGarbage() { return QByteArray::fromHex("ff0055aa"); }

    Fault& delay(int ms) { DelayMs = ms; return *this; }
    Fault& split(int chunkSize, int gapMs) { ChunkSize = chunkSize; ChunkGapMs = gapMs; return *this; }
    // drop() drops every answer; drop(n) only the next n.
    Fault& drop(int first = -1)
    {
        DropAll = first < 0;
        DropFirst = first < 0 ? 0 : first;
        return *this;
    }
    Fault& corruptSum() { CorruptSum = true; return *this; }
    Fault& nack(uint8_t code) { NackCode = code; return *this; }
    Fault& garbage(const QByteArray& bytes = DefaultGarbage()) { Garbage = bytes; return *this; }
    // The default cuts SUM and CR, so the tool's assembler is left inside a frame.
    Fault& truncate(int cut = 2) { TruncateBy = cut; return *this; }
    Fault& alter() { Alter = true; return *this; }
    Fault& ack(const QByteArray& data) { ReplaceReply = true; ReplyData = data; return *this; }
    Fault& echo(int bytes) { EchoBytes = bytes; return *this; }
    Fault& closeLink() { Link = LinkAction::Close; return *this; }
    Fault& resetLink() { Link = LinkAction::Reset; return *this; }

    // True when this one answer is to be dropped (counts down DropFirst).
    bool consumeDrop();
    QString Text() const;  // "delay=300,drop=1" (as the command line writes it)
};

class FaultPlan {
public:
    Fault& forAll() { return at(RequestKey{}); }
    // A command letter ('E', 'O', 'B'), optionally one sub-command of it.
    Fault& forCommand(uint8_t command, int subCommand = -1) { return at(RequestKey{command, subCommand, -1}); }
    // The board's own command 'E': one sub-command, optionally one item of it.
    Fault& forSub(uint8_t subCommand, int item = -1) { return at(RequestKey{cmd::Board, subCommand, item}); }
    // The entry for a pattern (-1 = any), created empty on first use.
    Fault& at(const RequestKey& pattern);

    // The fault that applies to a request, with its drop counter consumed; DropAll in
    // the copy tells whether this answer is dropped. An empty Fault when none applies.
    Fault take(const RequestKey& request);

    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<QPair<RequestKey, Fault>>& entries() const { return m_entries; }

private:
    QList<QPair<RequestKey, Fault>> m_entries;
};

// One step of getting an answer onto the line.
struct DeliveryStep {
    enum class Kind { Write, Pause, Close, Reset };
    Kind kind = Kind::Write;
    QByteArray bytes;  // Write
    int ms = 0;        // Pause
    bool insideFrame = false;  // Pause: between two pieces of one frame
};

// What the board does with a request under a fault (the fault taken from the plan for
// it): a NACK fault refuses it unexecuted, alter executes it changed, ack replaces the
// answer, echo reshapes an ACK into the echo of the request's leading bytes, close/reset leave it unexecuted. How the answer then travels is PlanDelivery's.
Exchange HandleUnderFault(BoardModel& model, const QByteArray& frame, bool sumOk, const Fault& fault);

// How an answer (a complete frame, or empty for none) goes out under a fault, after
// the board's own delay. A NACK fault is applied before the board runs, not here.
QList<DeliveryStep> PlanDelivery(const QByteArray& answer, const Fault& fault, int boardDelayMs);

// Command-line form "KEY:ACTION[,ACTION...]".
//   KEY   * | C | Css | Css.ii   C command letter (E, O, B), ss sub-command, ii item (hex)
//   ACTION  delay=MS  split=N/MS  drop  drop=N  badsum  nack=HH  garbage[=HEX]
//         truncate[=N]  close  reset  alter  ack[=HEX]  echo=N
// Example: "E03.01:nack=44", "E01:drop=1", "O:delay=300", "*:split=3/20", "E04:echo=2".
bool ParseFaultOption(const QString& option, FaultPlan& plan, QString* error);

}  // namespace sim
