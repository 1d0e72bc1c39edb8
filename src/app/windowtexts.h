#pragma once
// The window's own forms of texts the link and the board library write in English
// for quenbo-cli and its scripts: the notices of a lost or returned connection, and
// why a configuration file was refused. The window speaks Japanese; a text it does not
// know (an operating system's error, a future message) is shown as it came.
#include <QString>

// "NG: TCP link to the board lost (192.168.1.10:3335): the board closed the connection"
// → "NG: ボードとの TCP 接続が切れました（192.168.1.10:3335）: ボードが接続を閉じました".
QString WindowNoticeLine(const QString& line);

// A reason a configuration file was refused, without its path: "tcpip.boardPort: must
// be a whole number from 0 to 65535" → "tcpip.boardPort: 0 から 65535 の整数でなければ
// なりません". Field names stay as the file spells them.
QString WindowConfigFileReason(const QString& reason);
