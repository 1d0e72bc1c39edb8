/*
 * Loads a whole file into memory or refuses it with a reason text, where an empty text means no
 * objection. The checks on the path come before the open, and the read then applies the limit
 * again to the bytes really delivered.
 */
#include "settings/wholefile.h"

#include <QFile>
#include <QFileInfo>

QString NotRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() ? QStringLiteral("not a regular file") : QString();
}

QString WholeFileRefusal(const QString& path, qint64 maxBytes)
{
    if (QString why = NotRegularFile(path); !why.isEmpty())
        return why;
    const QFileInfo info(path);
    if (info.exists() && info.size() > maxBytes)
        return QStringLiteral("larger than %1 MiB (%2 bytes)").arg(maxBytes / (1024 * 1024)).arg(info.size());
    return {};
}

bool ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error)
{
    bytes.clear();
    error = WholeFileRefusal(path, maxBytes);
    if (!error.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // Asking for one byte more than allowed tells the cases apart: exactly maxBytes passes,
    // maxBytes + 1 proves the file too long.
    bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    if (bytes.size() > maxBytes) {
        error = QStringLiteral("larger than %1 MiB").arg(maxBytes / (1024 * 1024));
        bytes.clear();
        return false;
    }
    return true;
}
