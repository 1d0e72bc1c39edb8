#include "cli/framecapture.h"

#include "decode/passwordframe.h"
#include "board/boardsession.h"

#include <QFileInfo>
#include <QObject>

namespace {
constexpr int HeaderBytes = 4;  // STX ADR CMD LEN: no part of a password

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
}  // namespace

bool FrameCapture::Open(const QString& path, QString& error)
{
    // A capture holds configuration traffic (the frames of a save, a board's answers
    // to requests of other tools): its owner's alone from the first byte on, like the
    // password backup. A new file is created so; a file that is there is restricted
    // before it is emptied. A device (/dev/null) keeps its modes.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    m_file.setFileName(path);
    if (QFileInfo(path).isFile() && !m_file.setPermissions(ownerOnly)) {
        error = QStringLiteral("cannot make the file readable by its owner only: ") + m_file.errorString();
        return false;
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text, ownerOnly)) {
        error = m_file.errorString();
        return false;
    }
    return true;
}

void FrameCapture::Attach(BoardSession& session)
{
    QObject::connect(&session, &BoardSession::FrameSent, &session,
                     [this](const QByteArray& frame, bool secret) { Write(true, frame, secret); });
    QObject::connect(&session, &BoardSession::FrameReceived, &session,
                     [this](const QByteArray& frame, bool secret) { Write(false, frame, secret); });
}

QString FrameCapture::Line(const QDateTime& utc, bool sent, const QByteArray& frame, bool secret)
{
    QString line = utc.toUTC().toString(Qt::ISODateWithMs) + (sent ? QStringLiteral(" TX ") : QStringLiteral(" RX "));
    if (!secret && !CarriesPassword(frame))
        return line + Hex(frame);
    const QByteArray header = frame.left(HeaderBytes);
    if (!header.isEmpty())
        line += Hex(header) + QLatin1Char(' ');
    return line + QStringLiteral("<redacted %1 bytes>").arg(frame.size() - header.size());
}

void FrameCapture::Write(bool sent, const QByteArray& frame, bool secret)
{
    if (!m_file.isOpen())
        return;
    const QByteArray line = Line(QDateTime::currentDateTimeUtc(), sent, frame, secret).toLatin1() + '\n';
    // Flushed per line: a monitor ended with Ctrl+C or killed keeps every line so far.
    if (m_file.write(line) != line.size() || !m_file.flush())
        m_failed = true;
    else
        ++m_lines;
}
