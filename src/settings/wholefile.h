#pragma once
// Files the tool reads whole into memory: its settings file and the board's
// configuration backups. A path the user names may lead anywhere: to a folder, to a
// FIFO (whose open waits for a writer for ever, and whose read waits for the writer
// to end), or to a device such as /dev/zero (which never ends). Such a path is
// refused before it is opened, and a file is read only up to its limit.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// "not a regular file" when the path exists and is a folder, FIFO, device or socket
// (links are followed); empty for a regular file or a missing path.
QString NotRegularFile(const QString& path);

// Why the path cannot be read whole: NotRegularFile, or "larger than N MiB (n bytes)"
// (maxBytes is a whole number of MiB). Empty for a regular file within the limit, or
// a missing path.
QString WholeFileRefusal(const QString& path, qint64 maxBytes);

// The file's bytes after WholeFileRefusal; on failure false and error (the refusal,
// or why it could not be opened or read). A file that grew past the limit since the
// check is refused all the same: no more than maxBytes + 1 bytes are ever read.
bool ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error);
