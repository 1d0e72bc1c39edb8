/*
 * Attaches listeners to a link or a session as QObject children, so they are destroyed together
 * with the object they watch. One kind turns link errors into message boxes; the other collects
 * connection errors and link states, which NoBoardOverTcp judges later on request. The object name
 * marks a listener as present, and that is how a second attach call is recognised and dropped.
 * Only signals emitted after attaching are seen, so the order of attaching and opening matters.
 */
#include "board/linkboxes.h"

#include "board/boardsession.h"

#include "link/transportfactory.h"
#include "link/boardlink.h"
#include "link/userprompt.h"

#include <QObject>
#include <functional>

namespace {
const QString Caption = QStringLiteral("Quenbo");
const QString WatchName = QStringLiteral("TcpAttemptWatch");
const QString BoxesName = QStringLiteral("LinkErrorBoxes");

// The link's TCP connection attempts, kept with the link.
class TcpAttemptWatch : public QObject {
public:
    explicit TcpAttemptWatch(BoardLink& link) : QObject(&link)
    {
        // The lookups below search for this name; without it every further call would attach
        // another watch.
        setObjectName(WatchName);
        connect(&link, &BoardLink::errorOccurred, this,
                [this](LinkError error, const QString& text) { Attempts.NoteError(error, text); });
        connect(&link, &BoardLink::linkStateChanged, this, [this](bool open) { Attempts.NoteOpen(open); });
    }

    TcpAttempts Attempts;
};

// The boxes of one link, or of whichever link a session holds: the errors come from
// `source`, the port's name from `name`.
class LinkBoxes : public QObject {
public:
    // Both sources have a signal that carries the error and its text, so one class serves both.
    // The name is a function rather than a string because a session can change its link: it is
    // asked when a box is shown, not when the listener is attached.
    template <typename Source, typename Signal>
    LinkBoxes(Source& source, Signal signal, std::function<QString()> name)
        : QObject(&source), m_name(std::move(name))
    {
        setObjectName(BoxesName);
        connect(&source, signal, this, &LinkBoxes::Show);
    }

private:
    void Show(LinkError error, const QString& text)
    {
        UserPrompt& prompt = UserPrompt::Current();
        switch (error) {
        case LinkError::NotFound:
        case LinkError::Permission:
        case LinkError::Busy:
            // For these three causes the text is passed on and becomes the last paragraph of the
            // box.
            ShowOpenFailure(text);
            break;
        case LinkError::OpenFailed:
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
                           QStringLiteral("TCP %1 で待ち受け出来ません!!\n\n%2").arg(m_name(), text));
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
        // An empty reason drops the final paragraph together with its blank line, so the box ends
        // after the advice.
        UserPrompt::Current().Message(UserPrompt::Kind::Plain, UserPrompt::Buttons::Ok, Caption,
                                      m_name() + QStringLiteral("がオープン出来ません!!\n\n")
                                          + QStringLiteral("  ポートを及びパラメータ設定を再確認してください。")
                                          + (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why));
    }

    std::function<QString()> m_name;
};
}  // namespace

void WatchTcpAttempts(BoardLink& link)
{
    if (!link.findChild<QObject*>(WatchName, Qt::FindDirectChildrenOnly))
        new TcpAttemptWatch(link);
}

TcpNoBoard NoBoardOverTcp(const BoardLink& link, const LinkConfig& config)
{
    // The watch class declares no Q_OBJECT, so the search cannot tell its type and matches by name
    // alone. No other direct child of the link may use this name, or the cast would be wrong.
    const auto* watch = link.findChild<const TcpAttemptWatch*>(WatchName, Qt::FindDirectChildrenOnly);
    // If no watch was attached, a fresh TcpAttempts with nothing noted is judged instead, against
    // the same config and current link state.
    return (watch ? watch->Attempts : TcpAttempts()).Judge(config, link.IsLinkOpen(), int(link.Times().LinkStateMs));
}

void ShowLinkErrorBoxes(BoardLink& link)
{
    if (link.findChild<QObject*>(BoxesName, Qt::FindDirectChildrenOnly))
        return;
    // The lambda keeps a reference to the link, which works because the listener is the link's
    // child and does not outlive it.
    new LinkBoxes(link, &BoardLink::errorOccurred, [&link] { return link.TransportName(); });
}

void ShowLinkErrorBoxes(BoardSession& session)
{
    if (session.findChild<QObject*>(BoxesName, Qt::FindDirectChildrenOnly))
        return;
    new LinkBoxes(session, &BoardSession::LinkErrorOccurred, [&session] { return session.TransportName(); });
}
