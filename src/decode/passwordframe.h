#pragma once
// Which frames carry a WiFi password, judged by their bytes alone. The link marks the
// frames of an exchange it knows to be secret (BoardLink::frameReceived's secret), but
// a password can also arrive when nobody here asked for it: the late answer to a
// password read that was given up, or the answer to another tool's request on the same
// board. Every output that shows frame contents (traces, captures, the monitor) asks
// both: the link's flag and this check.
//
// A frame carries a password when it is
//  - an ACK whose DATA begins 03 03 (the station password read) or 03 FE (the access
//    point's password read): the text follows the echo;
//  - the board command 'E' whose DATA begins 04 03 (the station password write).
#include <QByteArray>
#include <cstdint>

// bytes: a frame from its STX on; count may stop short of the whole frame (a frame
// still arriving): the judgement needs the first six bytes (STX ADR CMD LEN and the
// two echo bytes), and fewer bytes hold no password text yet.
bool CarriesPassword(const uint8_t* bytes, int count);
bool CarriesPassword(const QByteArray& frame);
