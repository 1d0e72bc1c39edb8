#pragma once
// The one path every board command handler takes: build the 'E' frame, optionally
// trace it (title line and hex dump, only while the link's fDispTxInfo is set,
// written with the handler's force flag), send it, wait for the answer and tell the
// handler whether an ACK came. The handler then judges LEN and echo bytes in
// Response() with the plain parsers of boardreplies.h and writes its lines.
#include "decode/responsedecoder.h"
#include "link/logmemo.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class AppLog;
class TTComXDlg;

struct BoardRequest {
    enum class Wait {
        Ack,       // WaitAck: any decoded answer within 2000 ms, ACK required
        Response,  // WaitResponse(2, timeoutMs): an ACK within timeoutMs
    };

    QByteArray data;    // DATA: the sub-command and its arguments
    LogForce force = LogForce::Debug;  // of the trace lines
    QString title;      // written before the hex trace when not empty
    Wait wait = Wait::Ack;
    int timeoutMs = 2000;  // for Wait::Response
    // Where the exchange carries a secret (a password). While it runs, the link's
    // "RX:" trace shows only byte counts; a request that carries the secret is
    // never dumped as hex.
    enum class Secret { None, InReply, InRequest };
    Secret secret = Secret::None;

    static BoardRequest Ack(QByteArray data, LogForce force, QString title = {});
    static BoardRequest Response(QByteArray data, int timeoutMs, LogForce force, QString title = {});
};

class BoardExchange {
public:
    BoardExchange(TTComXDlg* link, AppLog& log) : m_link(link), m_log(log) {}

    // True when the board answered with an ACK (its frame is then in Response()).
    // False without sending when there is no link, the data does not fit one frame
    // or another command is still waiting for its answer.
    bool Run(const BoardRequest& request);

    // The link's copy of the last answer, readable over the longest frame. Positions
    // past that frame read 0 (the decoder clears them), so items that read fixed
    // positions without a LEN check never show bytes of an earlier answer.
    const uint8_t* Response() const;
    TTComXDlg* Link() const { return m_link; }
    AppLog& Log() const { return m_log; }

private:
    TTComXDlg* m_link;
    AppLog& m_log;
};
