#pragma once
// What the link object is told when it is created, besides its transport: the
// board ID it addresses, its trace switches and its times. Whoever creates the link
// reads them (the "ComDebug" section of the settings file, the command line).
#include <cstdint>

struct LinkTimes {
    // WaitAck and the operation-mode read: any answer within this time.
    uint32_t AnswerMs = 2000;
    // WaitLinkState: the TCP connection to come up (or, as server, the board to
    // connect) and to go down on a close.
    uint32_t LinkStateMs = 12000;
    // TCP client: the pause between a failed connection attempt and the next one.
    int ClientRetryMs = 250;
    // How long a request waits before it is sent while the answer to an earlier one
    // whose wait ran out is still owed (at most AnswerMs): a late answer that comes
    // in this time is recognised as late; one that comes after it is given up.
    uint32_t LateAnswerMs = 500;
};

struct LinkOptions {
    uint8_t IdNo = 0;  // ADR byte of every frame we send ("ComDebug" IDNo, low 8 bits)
    int TxTrace = 0;   // fDispTxInfo: the link's own log lines and the "TX:" lines
    int RecTrace = 0;  // fDispRecInfo: the "RX:" lines
    LinkTimes Times;
};
