#pragma once
// The tests' way to the link a board session holds: to play with its traces and
// control lines, or to see that it is gone. The tool itself never takes the link
// out of the session.
#include "board/boardsession.h"

class SessionTestAccess {
public:
    static BoardLink* Link(const BoardSession& session) { return session.m_link; }
};
