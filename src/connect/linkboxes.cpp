/*
 * Two helpers hang on a link as child objects and listen to its signals: one remembers how the TCP
 * attempts went, the other shows message boxes for errors. NoBoardOverTcp later reads what was
 * remembered, together with the configuration, and sorts a failed connection into one kind. From
 * that result come a log line in English and a box text in Japanese. The watch has to be attached
 * before the attempts begin, since it knows only the signals that came after it.
 */
#include "connect/linkboxes.h"

#include "link/transportfactory.h"
#include "link/boardlink.h"
#include "link/userprompt.h"

#include <QObject>

namespace {
const QString Caption = QStringLiteral("Quenbo");
// The lookups go by this name: the class declares no meta-object of its own, so no other direct
// child of the link may carry it.
const QString WatchName = QStringLiteral("TcpAttemptWatch");

// What the link said of its TCP connection attempts: the last failure, and whether a
// connection was ever up.
class TcpAttemptWatch : public QObject {
public:
    // The link becomes the parent, so the watch lives as long as the link and nobody else has to
    // delete it.
    explicit TcpAttemptWatch(BoardLink& link) : QObject(&link)
    {
        setObjectName(WatchName);
        connect(&link, &BoardLink::errorOccurred, this, [this](LinkError error, const QString& text) {
            if (error == LinkError::ConnectFailed || error == LinkError::ConnectRefused
                || error == LinkError::ListenFailed) {
                // Both flags are set anew at each failure, so they describe the last one: a
                // refusal followed by a plain ConnectFailed leaves Refused false. Other errors
                // pass by and keep the earlier result.
                Refused = error == LinkError::ConnectRefused;
                NotListening = error == LinkError::ListenFailed;
                Detail = text;
            }
        });
        // Stays true once set; a link that opened and then dropped still counts as having been up.
        connect(&link, &BoardLink::linkStateChanged, this, [this](bool open) { WasOpen = WasOpen || open; });
    }

    bool Refused = false;
    bool NotListening = false;
    bool WasOpen = false;
    QString Detail;
};

// 12000 → "12", 300 → "0.3".
QString Seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 4);
}

// Shows the link's errors through the current UserPrompt. Errors that the link retries or that are
// reported elsewhere are listed in the switch without a box.
class LinkBoxes : public QObject {
public:
    explicit LinkBoxes(BoardLink& link) : QObject(&link), m_link(link)
    {
        setObjectName(QStringLiteral("LinkErrorBoxes"));
        connect(&link, &BoardLink::errorOccurred, this, &LinkBoxes::Show);
    }

private:
    void Show(LinkError error, const QString& text)
    {
        // Fetched at each error, not kept, so a prompt installed later is the one used.
        UserPrompt& prompt = UserPrompt::Current();
        switch (error) {
        case LinkError::NotFound:
        case LinkError::Permission:
        case LinkError::Busy:
            ShowOpenFailure(text);
            break;
        case LinkError::OpenFailed:
            // An empty reason makes the box end after the advice to check the port and its
            // settings.
            ShowOpenFailure(QString());  // the system's words stay out of the box
            break;
        case LinkError::BadFrame:
            prompt.Message(UserPrompt::Kind::Confirmation, UserPrompt::Buttons::Yes, Caption,
                           QStringLiteral("SUM EEROR: ") + text);
            break;
        case LinkError::NackCodeZero:
            prompt.Message(UserPrompt::Kind::Plain, UserPrompt::Buttons::Ok, Caption, QStringLiteral("NACK : 0x00"));
            break;
        case LinkError::ListenFailed:
            prompt.Message(UserPrompt::Kind::Plain, UserPrompt::Buttons::Ok, Caption,
                           QStringLiteral("TCP %1 で待ち受け出来ません!!\n\n%2").arg(m_link.TransportName(), text));
            break;
        case LinkError::ConnectFailed:    // retried, never shown to the user
        case LinkError::ConnectRefused:
        case LinkError::Disconnected:     // said in the log
        case LinkError::LineError:        // a debug line
            break;
        }
    }

    // The port's name, what to check, and why it failed when that is known.
    void ShowOpenFailure(const QString& why)
    {
        UserPrompt::Current().Message(UserPrompt::Kind::Plain, UserPrompt::Buttons::Ok, Caption,
                                      m_link.TransportName() + QStringLiteral("がオープン出来ません!!\n\n")
                                          + QStringLiteral("  ポートを及びパラメータ設定を再確認してください。")
                                          + (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
    }

    BoardLink& m_link;
};
}  // namespace

void WatchTcpAttempts(BoardLink& link)
{
    // A second call changes nothing, so what the first watch has recorded is kept.
    if (!link.findChild<QObject*>(WatchName, Qt::FindDirectChildrenOnly))
        new TcpAttemptWatch(link);
}

// Works without a watch too, but then NotListening and Refused cannot be told: a server gives
// NotConnected and a client NoAnswer, unless the link is open now.
TcpNoBoard NoBoardOverTcp(const BoardLink& link, const LinkConfig& config)
{
    TcpNoBoard what;
    what.server = config.ServerMode != 0;
    what.where = what.server ? QString::number(config.ListenPort)
                             : QStringLiteral("%1:%2").arg(config.RemoteAddress).arg(config.RemotePort);
    what.waitMs = int(link.Times().LinkStateMs);
    const auto* watch = link.findChild<const TcpAttemptWatch*>(WatchName, Qt::FindDirectChildrenOnly);
    // The order matters. Having been open outweighs earlier failures: a client refused once and
    // connected at the next attempt gives Unanswered, although Refused is still set. Only after
    // that is the server told from the client.
    if (link.IsLinkOpen() || (watch && watch->WasOpen))
        what.kind = TcpNoBoard::Kind::Unanswered;
    else if (what.server && watch && watch->NotListening)
        what.kind = TcpNoBoard::Kind::NotListening;
    else if (what.server)
        what.kind = TcpNoBoard::Kind::NotConnected;
    else if (watch && watch->Refused)
        what.kind = TcpNoBoard::Kind::Refused;
    else
        what.kind = TcpNoBoard::Kind::NoAnswer;
    // Copied for every kind, though only the lines for NotListening and NoAnswer print it.
    if (watch)
        what.detail = watch->Detail;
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
        // All three texts go in with one call, so a percent sign in the detail is not taken for a
        // placeholder. With 12000 ms the line says "within 12 s", and the brackets appear only
        // when there is a detail.
        return QStringLiteral("no board reached over TCP at %1: no answer within %2 s%3")
            .arg(what.where, Seconds(what.waitMs),
                 what.detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what.detail));
    case TcpNoBoard::Kind::Unanswered: break;
    }
    // Unanswered ends here; the wording depends on which side opened the connection, as "where" is
    // a bare port number for a server.
    return what.server ? QStringLiteral("the board connected to TCP port %1 did not answer").arg(what.where)
                       : QStringLiteral("the board at TCP %1 did not answer").arg(what.where);
}

// Same kinds as the log line, but the system's detail is left out and each text ends with the
// advice to check the connection and run again.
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

void ShowLinkErrorBoxes(BoardLink& link)
{
    // Without this check a second call would connect a second object, and each error would bring
    // up two boxes.
    if (link.findChild<QObject*>(QStringLiteral("LinkErrorBoxes"), Qt::FindDirectChildrenOnly))
        return;
    new LinkBoxes(link);
}
