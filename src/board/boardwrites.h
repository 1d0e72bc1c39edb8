#pragma once
// The board's write operations: each one frame (SET_MODE_CMD, SET_PARAM_CMD,
// RESTART_CMD ...) through BoardExchange, with the log lines the operation owes the
// user. The configuration save, the parameter dialogs, the maintenance menu and the
// connection probe all write through here.
#include "board/boardexchange.h"
#include "board/records.h"

class AppLog;
class TTComXDlg;

class BoardWrites {
public:
    BoardWrites(TTComXDlg* link, AppLog& log) : m_exchange(link, log) {}

    BoardExchange& Exchange() { return m_exchange; }

    // Writes the operation-mode word and waits up to timeoutMs for the ACK; "OK"
    // (debug only) on success, nothing on failure. The board probe at connection
    // uses it with the word 0. The board answers a refusal with a NACK, which this
    // wait does not accept, so a refusal shows only after the whole timeout.
    bool SetSysDousaParam(SYS_DOUSA_PARAM word, int timeoutMs);

    // Tells the board to restart ("RESTART_CMD: " before the hex trace, both debug
    // only) and waits up to timeoutMs for its ACK. No result line: callers that owe
    // the user one write it.
    bool SendRestart(int timeoutMs);

private:
    BoardExchange m_exchange;
};
