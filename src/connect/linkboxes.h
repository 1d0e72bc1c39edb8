#pragma once
// The window's boxes for what the link reports: a port that does not open, a frame
// with a bad sum, a NACK without an error code. The link only reports them (as
// errors); the window and the probe show them through UserPrompt with the texts the
// tool has always shown. The command line shows no box: it turns the errors into
// its own messages.
#include "board/tcpnoboard.h"

#include <QString>

class BoardLink;
struct LinkConfig;

// Shows the link's errors as boxes for as long as the link lives. A second call for
// the same link changes nothing. Attach before the link opens to see its open errors.
void ShowLinkErrorBoxes(BoardLink& link);

// Follows the link's TCP connection attempts from now on (attach before it opens), so
// that NoBoardOverTcp can tell a refusal from no answer. A second call changes nothing.
void WatchTcpAttempts(BoardLink& link);
// Why the link config's TCP link reached no board.
TcpNoBoard NoBoardOverTcp(const BoardLink& link, const LinkConfig& config);
