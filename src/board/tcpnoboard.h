#pragma once
// Why no board was reached over TCP: what the link said of its connection attempts
// while it tried, and the texts the window's log and box and the command line's error
// line make of it. (A serial port keeps the texts it always had.)
#include "link/transport.h"

#include <QString>

struct LinkConfig;

struct TcpNoBoard {
    enum class Kind {
        NotListening,  // as server: it could not listen (the link's own box said why)
        NotConnected,  // as server: no board connected within the connection wait
        Refused,       // as client: the last attempt was refused (nothing listens there)
        NoAnswer,      // as client: no connection came up within the wait (no answer, no route)
        Unanswered,    // a connection was up, but the board did not answer
    };
    Kind kind = Kind::NotConnected;
    bool server = true;
    QString where;    // server: the port; client: "address:port"
    int waitMs = 0;   // the connection wait
    QString detail;   // the system's words: why it could not listen, or the client's last failed attempt
};

// What one link said of its TCP connection attempts: the last failure, and whether a
// connection was ever up. Fed with the link's errors and open changes from before it
// opens.
class TcpAttempts {
public:
    void NoteError(LinkError error, const QString& text);
    void NoteOpen(bool open) { m_wasOpen = m_wasOpen || open; }
    // Why the link of `config` reached no board; openNow: the link is open now;
    // waitMs: its connection wait.
    TcpNoBoard Judge(const LinkConfig& config, bool openNow, int waitMs) const;

private:
    bool m_refused = false;
    bool m_notListening = false;
    bool m_wasOpen = false;
    QString m_detail;
};

// "no board connected to TCP port 3335 within 12 s" (the log says it after "NG: ",
// the command line after "error: ").
QString TcpNoBoardLine(const TcpNoBoard& what);
// The window's box: what happened, then what to do.
QString TcpNoBoardBox(const TcpNoBoard& what);
