#pragma once
// What the window shows of its connection, without widgets: one text for the status
// bar's permanent field and one for the title bar.
#include "link/transportfactory.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

enum class ConnectionState { Connecting, Connected, Lost, Reconnecting };

// "接続中", "接続済み", "切断", "再接続中".
QString ConnectionStateText(ConnectionState state);

// Where the link goes: the serial port's name, "TCP 192.168.1.20:10777" as client,
// "TCP :3335" (or "TCP 192.168.10.1:3335") as server waiting for the board.
QString ConnectionPlace(const LinkConfig& link);

// The status field: the place, the serial line's speed and parity, the board ID once
// known, and the state: "COM3  19200bps 偶数パリティ  ID 5634  接続済み". While the
// link is lost the ID is marked as the last connection's: "ID 5634（前回接続時）  切断".
QString ConnectionStatusText(const LinkConfig& link, const QString& boardId, ConnectionState state);

// The title bar: "Quenbo - COM3".
QString ConnectionTitle(const QString& programTitle, const LinkConfig& link);

// The board did not answer on the serial port of `tried` (each of `probes` probes
// waited answerWaitMs): what was tried and what to try next, one log line.
QString SilentBoardLine(const LinkConfig& tried, int answerWaitMs, int probes);

// Why a command that needs the board does not run while the link is lost.
QString LinkLostRefusal();

// The first lines of a saved log, so a log sent along with a question says what it
// came from: when it was saved, the tool's version, the port and the board ID.
QStringList LogFileHeader(const QDateTime& savedAt, const QString& version, const LinkConfig& link,
                          const QString& boardId);
