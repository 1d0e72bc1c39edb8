#pragma once
// The window's boxes for what the link reports: a port that does not open, a frame
// with a bad sum, a NACK without an error code. The link only reports them (as
// errors); the window and the probe show them through UserPrompt with the texts the
// tool has always shown. The command line shows no box: it turns the errors into
// its own messages.
#include "board/tcpnoboard.h"

#include <QString>

class BoardLink;
class BoardSession;
struct LinkConfig;

// Shows the errors of every link the session holds as boxes, for as long as the
// session lives. A second call changes nothing.
void ShowLinkErrorBoxes(BoardSession& session);
// The same for a link of its own (attach before the link opens to see its open
// errors).
void ShowLinkErrorBoxes(BoardLink& link);

// The command line's link, until it opens its link through the session (which follows
// its links' attempts itself, BoardSession::NoBoardOverTcp):
// follows the link's TCP connection attempts from now on (attach before it opens), so
// that NoBoardOverTcp can tell a refusal from no answer. A second call changes nothing.
void WatchTcpAttempts(BoardLink& link);
// Why the link config's TCP link reached no board.
TcpNoBoard NoBoardOverTcp(const BoardLink& link, const LinkConfig& config);
