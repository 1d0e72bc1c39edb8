#pragma once
// The log's lines of the board operations' results, made in one place: the window's
// log, the command line's output and the board layer's own progress lines all take
// their text from here.
#include "board/sessionresults.h"

#include <QString>
#include <QStringList>

// The result line of one command: "OK" when the board acknowledged it, else "NG".
QString OutcomeLine(bool ok);

// The identity captions: "Version: 1.0.3", "Model  : KB05".
QString RomVersionCaption(const QString& text);
QString ModelNameCaption(const QString& text);

// The identity as the start-up read shows it, one line per answered query, in the
// order: version, model, board ID, station, access point, Bluetooth, LAN.
QStringList IdentityLines(const BoardIdentity& identity);

// The service menu's lines of the chip facts ("ESP32_CPUFrequency : 240MHz"), "NG"
// for a fact the board did not give.
QStringList ChipInfoLines(const ChipInfo& chip);

// "NG: BoardIP written 192.168.1.10, read 192.168.1.11"; the board's texts escaped,
// a secret field named without its values.
QString DifferenceLine(const FieldDifference& difference);
QStringList DifferenceLines(const QList<FieldDifference>& differences);
