#pragma once
// The capture file of `monitor --capture`: every frame the link sends or assembles,
// one line each, for a later look at the traffic:
//
//   2026-12-15T20:41:07.318Z TX 02 00 45 01 01 03 4B 0D
//   2026-12-15T20:41:07.342Z RX 02 00 30 03 01 00 04 03 3D 0D
//   2026-12-15T20:41:09.105Z TX 02 00 45 <redacted 10 bytes>
//
// UTC time (ISO 8601, milliseconds), the direction (TX: to the board, RX: from it),
// the frame's bytes in hex. A frame of an exchange that carries a password, and any
// frame whose content is a password (CarriesPassword: an answer nobody here asked
// for), keeps only its header (STX ADR CMD LEN); the rest is replaced by its byte
// count. The file is readable by its owner only.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

class BoardSession;

class FrameCapture {
public:
    // Creates (or empties) the file, its owner's alone; false with the reason in error.
    bool Open(const QString& path, QString& error);
    // Writes every frame the session's link sends or assembles from now on.
    void Attach(BoardSession& session);
    // Writes one frame (sent: to the board); secret: a password travels in it.
    void Write(bool sent, const QByteArray& frame, bool secret);
    int Lines() const { return m_lines; }
    // True once a line could not be written (disk full, file gone): the capture is
    // incomplete, and the command says so.
    bool Failed() const { return m_failed; }

    // One line without its newline.
    static QString Line(const QDateTime& utc, bool sent, const QByteArray& frame, bool secret);

private:
    QFile m_file;
    int m_lines = 0;
    bool m_failed = false;
};
