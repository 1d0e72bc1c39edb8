#pragma once
// `monitor --json`: every frame the link sends or assembles as one JSON object, one a
// line, with the fields the decoder finds in it (docs/cli-json.md):
//
//   {"time":"2026-12-15T20:37:08.096Z","dir":"rx","adr":0,"cmd":"0x6C","code":"tagReport",
//    "bytes":"02 00 6C ...","tagType":8,"uii":"E2801160","tid":"E2003412","lines":[...]}
//
// A frame of an exchange that carries a password, and any frame whose content is a
// password (CarriesPassword), keeps only its header in "bytes" and is not decoded
// ("redacted": the count of the bytes left out).
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>

QJsonObject MonitorFrameJson(const QDateTime& utc, bool sent, const QByteArray& frame, bool secret);
