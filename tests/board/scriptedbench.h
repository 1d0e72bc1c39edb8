#pragma once
// A link on an in-memory pair with the 50 ms assembler tick, the main window's log
// writers on a string memo, the board layer's query and write routines on that link,
// and a scripted board on the other end: the bench of the board-layer tests.
#include "board/boardqueries.h"
#include "board/boardwrites.h"
#include "connect/linkboxes.h"
#include "link/logmemo.h"
#include "link/memorytransport.h"
#include "link/boardlink.h"
#include "scriptedboard.h"
#include "support/recordingprompt.h"
#include "support/testsupport.h"

#include <QTimer>
#include <memory>

struct ScriptedBench {
    RecordingPrompt prompt;
    StringListMemo memo;
    AppLog log{&memo};
    std::unique_ptr<BoardLink> link;
    QTimer timer1;
    std::unique_ptr<ScriptedBoard> board;
    std::unique_ptr<BoardQueries> queries;
    std::unique_ptr<BoardWrites> writes;

    ScriptedBench()
    {
        auto [boardEnd, linkEnd] = MemoryTransport::Pair();
        board = std::make_unique<ScriptedBoard>(std::move(boardEnd));
        link = std::make_unique<BoardLink>(std::move(linkEnd), LinkOptions{}, &memo);
        ShowLinkErrorBoxes(*link);  // as the window does
        link->OpenLink();
        timer1.setInterval(50);
        QObject::connect(&timer1, &QTimer::timeout, link.get(), &BoardLink::TimerTick);
        timer1.start();
        queries = std::make_unique<BoardQueries>(link.get(), log);
        writes = std::make_unique<BoardWrites>(link.get(), log);
    }
    // Debug display and both link traces on, as after the service gesture.
    void DebugOn()
    {
        log.DebugDisplay = 1;
        link->SetTraces(1, 1);
    }
    // The board acknowledges the request (given as hex) with replyData.
    void Answer(const char* request, const QByteArray& replyData)
    {
        board->Answer(Hex(request), ScriptedBoard::Ack(replyData));
    }
    // The board acknowledges a write, echoing its sub-command.
    void Ack(const QByteArray& request) { board->Answer(request, ScriptedBoard::Ack(request.left(1))); }
};
