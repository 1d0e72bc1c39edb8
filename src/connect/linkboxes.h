#pragma once
// The window's boxes for what the link reports: a port that does not open, a frame
// with a bad sum, a NACK without an error code. The link only reports them (as
// errors); the window and the probe show them through UserPrompt with the texts the
// tool has always shown. The command line shows no box: it turns the errors into
// its own messages.
#include <QString>

class BoardLink;
struct LinkConfig;

// Shows the link's errors as boxes for as long as the link lives. A second call for
// the same link changes nothing. Attach before the link opens to see its open errors.
void ShowLinkErrorBoxes(BoardLink& link);

// No board was reached over TCP: what happened, for the window's box and log and the
// command line's error line. (A serial port keeps the texts it always had.)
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
// Follows the link's TCP connection attempts from now on (attach before it opens), so
// that NoBoardOverTcp can tell a refusal from no answer. A second call changes nothing.
void WatchTcpAttempts(BoardLink& link);
// Why the link config's TCP link reached no board.
TcpNoBoard NoBoardOverTcp(const BoardLink& link, const LinkConfig& config);
// "no board connected to TCP port 3335 within 12 s" (the log says it after "NG: ",
// the command line after "error: ").
QString TcpNoBoardLine(const TcpNoBoard& what);
// The window's box: what happened, then what to do.
QString TcpNoBoardBox(const TcpNoBoard& what);
