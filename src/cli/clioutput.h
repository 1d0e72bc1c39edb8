#pragma once
// What several commands print the same way: a --json document, and the lines that
// tell that the board answering after a restart is not (or may not be) the board the
// command restarted.
#include "board/boardreplies.h"

#include <QJsonObject>
#include <QString>
#include <QTextStream>

// One --json document on out, indented.
void PrintJson(QTextStream& out, const QJsonObject& o);

// "another board answered after the restart: station MAC 24-0A-C4-12-34-57; the board
// written was 24-0A-C4-12-34-56" (done: "written", "restarted").
QString OtherBoardText(const StationMac& before, const StationMac& after, const char* done);

// Why the board that answered after the restart cannot be told from another one.
QString UnknownBoardText(bool macBefore, const char* done);
