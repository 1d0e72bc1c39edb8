/*
 * Turns what a link reported while it tried to connect into one reason why no board was reached,
 * and that reason into text. NoteError and NoteOpen collect the errors and open changes; Judge
 * then combines them with the link's settings into a TcpNoBoard and leaves the collected state as
 * it is. TcpNoBoardLine and TcpNoBoardBox word the same value, so a new Kind needs a case in both.
 */
#include "board/tcpnoboard.h"

#include "link/transportfactory.h"

namespace {
// 12000 → "12", 300 → "0.3".
QString Seconds(int ms)
{
    // Dividing by 1000.0 keeps the fraction of a second, and the 'g' format drops trailing zeros:
    // 1500 gives "1.5".
    return QString::number(ms / 1000.0, 'g', 4);
}
}  // namespace

void TcpAttempts::NoteError(LinkError error, const QString& text)
{
    if (error == LinkError::ConnectFailed || error == LinkError::ConnectRefused || error == LinkError::ListenFailed) {
        // Both flags are set anew by each of these errors, so a refusal followed by ConnectFailed
        // no longer counts as refused. Other link errors leave the last connection failure
        // standing.
        m_refused = error == LinkError::ConnectRefused;
        m_notListening = error == LinkError::ListenFailed;
        m_detail = text;
    }
}

TcpNoBoard TcpAttempts::Judge(const LinkConfig& config, bool openNow, int waitMs) const
{
    TcpNoBoard what;
    what.server = config.ServerMode != 0;
    what.where = what.server ? QString::number(config.ListenPort)
                             : QStringLiteral("%1:%2").arg(config.RemoteAddress).arg(config.RemotePort);
    what.waitMs = waitMs;
    // The order decides: a connection that was up at some time outranks the noted errors, so a
    // refusal followed by a connection gives Unanswered. m_refused is looked at for a client
    // alone.
    if (openNow || m_wasOpen)
        what.kind = TcpNoBoard::Kind::Unanswered;
    else if (what.server && m_notListening)
        what.kind = TcpNoBoard::Kind::NotListening;
    else if (what.server)
        what.kind = TcpNoBoard::Kind::NotConnected;
    else if (m_refused)
        what.kind = TcpNoBoard::Kind::Refused;
    else
        what.kind = TcpNoBoard::Kind::NoAnswer;
    what.detail = m_detail;
    return what;
}

QString TcpNoBoardLine(const TcpNoBoard& what)
{
    switch (what.kind) {
    case TcpNoBoard::Kind::NotListening:
        return QStringLiteral("cannot listen on TCP port %1: %2").arg(what.where, what.detail);
    case TcpNoBoard::Kind::NotConnected:
        return QStringLiteral("no board connected to TCP port %1 within %2 s").arg(what.where, Seconds(what.waitMs));
    case TcpNoBoard::Kind::Refused:
        return QStringLiteral("no board reached over TCP at %1: connection refused").arg(what.where);
    case TcpNoBoard::Kind::NoAnswer:
        return QStringLiteral("no board reached over TCP at %1: no answer within %2 s%3")
            .arg(what.where, Seconds(what.waitMs),
                 what.detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what.detail));
    // Leaves the switch for the return below, which words this kind for server and client.
    case TcpNoBoard::Kind::Unanswered: break;
    }
    return what.server ? QStringLiteral("the board connected to TCP port %1 did not answer").arg(what.where)
                       : QStringLiteral("the board at TCP %1 did not answer").arg(what.where);
}

QString TcpNoBoardBox(const TcpNoBoard& what)
{
    QString happened;
    switch (what.kind) {
    case TcpNoBoard::Kind::NotListening:
        happened = QStringLiteral("TCP ポート %1 で待ち受け出来ません!!").arg(what.where);
        break;
    case TcpNoBoard::Kind::NotConnected:
        happened = QStringLiteral("TCP ポート %1 に %2 秒以内にボードが接続しませんでした").arg(what.where, Seconds(what.waitMs));
        break;
    case TcpNoBoard::Kind::Refused: happened = QStringLiteral("TCP %1 への接続が拒否されました").arg(what.where); break;
    case TcpNoBoard::Kind::NoAnswer:
        happened = QStringLiteral("TCP %1 から %2 秒以内に応答がありません").arg(what.where, Seconds(what.waitMs));
        break;
    case TcpNoBoard::Kind::Unanswered:
        happened = what.server ? QStringLiteral("TCP ポート %1 に接続したボードが応答しません").arg(what.where)
                               : QStringLiteral("TCP %1 のボードが応答しません").arg(what.where);
        break;
    }
    return happened + QStringLiteral("\r\n接続を確認後、再度実行してください");
}
