#pragma once
// One byte stream to the board: a serial port, a TCP connection (the tool as client
// of the board or as server the board connects to), or an in-memory pair for tests.
// The link object owns exactly one and sees only this interface: it opens and
// closes it, writes whole frames and hears back through the signals. Everything
// runs on the thread that owns the transport, through its event loop.
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

// Where the connection to the board stands.
//   Closed   not opened, or closed by us;
//   Opening  opened, the connection is not up yet (a TCP connect in progress, a
//            server waiting for the board);
//   Open     bytes can be written;
//   Lost     it was open and went away without being closed by us (device
//            unplugged, connection dropped); TCP transports keep trying to get it back.
enum class LinkState { Closed, Opening, Open, Lost };

// What went wrong, as data; the window turns it into a box, the command line into a
// message. The text that comes with it says more (see each kind).
enum class LinkError {
    NotFound,       // the serial device does not exist; text: what the user can do
    Permission,     // not allowed to open the device; text: the group and the command
    Busy,           // another program holds the device; text: what the user can do
    OpenFailed,     // the port did not open for another reason; text: the system's words
    ListenFailed,   // the TCP server could not listen; text: the system's words
    ConnectFailed,  // one TCP connection attempt failed (another follows); text: the system's words
    ConnectRefused, // one TCP connection attempt was refused: nothing listens there (another follows);
                    // text: the system's words
    Disconnected,   // an open connection or device went away; text: the reason
    LineError,      // a framing, parity or overrun error on the serial line; text: the system's words
    BadFrame,       // a frame with a wrong SUM or ETX out of place; text: its bytes without CR
    NackCodeZero,   // WaitAck got a NACK whose error code is 0 (no reason given); no text
};

// The serial port's modem control lines the reset pulse drives.
enum class ControlLine { Rts, Dtr };

// What only a serial port can do: drive the control lines, change the line settings
// in place (the speed scan) and name the port for the scan's lines.
class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Sets one control line of the open port; false when the device refused.
    virtual bool SetControlLine(ControlLine line, bool on) = 0;
    // Changes speed and parity, open or not.
    virtual void SetLineSettings(int baud, QSerialPort::Parity parity) = 0;
    // The device the next Open uses.
    virtual void SetPortName(const QString& portName) = 0;
    // The port name as given (QSerialPort shortens /dev/ paths).
    virtual QString PortName() const = 0;
    virtual int BaudRate() const = 0;
};

class Transport : public QObject {
    Q_OBJECT
public:
    explicit Transport(QObject* parent = nullptr);

    // Received bytes handed on in one event-loop turn, and kept by a socket at most
    // (see ReadSlice).
    static constexpr qint64 SliceBytes = 4096;
    static constexpr qint64 SocketBufferBytes = 65536;

    // Starts opening. A serial port is open (or has failed) when this returns; a TCP
    // transport reaches Open through the event loop.
    virtual void Open() = 0;
    // Closes; state changes and disconnection events may still arrive through the
    // event loop.
    virtual void Close() = 0;
    // Writes the bytes now (not at the next event-loop turn); the number accepted,
    // 0 when nothing was sent.
    virtual qint64 Write(const QByteArray& bytes) = 0;
    // Bytes can be written now.
    virtual bool IsOpen() const { return m_state == LinkState::Open; }
    LinkState State() const { return m_state; }
    // How the port or connection is named in messages: the serial port's system name,
    // "host:port" or "port N".
    virtual QString Name() const = 0;
    // Whether the link's tick should cut frames while this transport is not open.
    // A closed serial port delivers nothing; a TCP link's ring is still drained
    // between connections.
    virtual bool TicksWhileClosed() const { return true; }
    // The serial port's own abilities; nullptr for the other transports.
    virtual SerialLine* Serial() { return nullptr; }

signals:
    void received(const QByteArray& bytes);
    void stateChanged(LinkState state);
    void errorOccurred(LinkError error, const QString& text);
    // What arrived so far does not continue: a new connection begins a new stream.
    void streamRestarted();
    // A line for the link's debug log (shown only while the link traces).
    void traceLine(const QString& text);
    // A line every user sees (the board lost, the board back).
    void noticeLine(const QString& text);

protected:
    // Sets the state and says so when it changed.
    void SetState(LinkState state);
    // Losing the board's connection is said to every user once per loss, however many
    // reconnection attempts or peers follow; its return once. where names the link.
    void ReportLinkLost(const QString& where, const QString& detail);
    void ReportLinkBack(const QString& where);
    // Closed on purpose: nothing is lost any more.
    void ForgetLinkLoss() { m_lost = false; }
    // Hands the device's received bytes on (received), at most `chunk` bytes a
    // signal and at most SliceBytes in one event-loop turn; what is left follows on
    // the next turn (a queued call), after the timers, signals and user input that
    // came meanwhile. A board that sends faster than its frames are handled (a flood
    // of tag reports) thus never holds the event loop: a monitor still ends on time.
    // The bytes not handled yet wait in the device; a socket keeps no more than
    // SocketBufferBytes of them, so a flooding peer is slowed down by TCP instead of
    // filling this process's memory.
    void ReadSlice(QIODevice* device, qint64 chunk);

private:
    LinkState m_state = LinkState::Closed;
    bool m_lost = false;  // lost while active, not back yet
    QPointer<QIODevice> m_sliceQueued;  // the device a queued ReadSlice will read
    quint64 m_stream = 0;               // counts streamRestarted
};
