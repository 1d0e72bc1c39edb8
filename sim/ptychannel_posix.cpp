#include "sim/ptychannel.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

QString ErrnoText(const char* what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno))); }

// True while no process has the slave side open.
bool MasterHungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
}

}  // namespace

PtyChannel* PtyChannel::create(const QString& linkPath, QObject* parent, QString* error)
{
    auto fail = [&](const QString& why) -> PtyChannel* {
        if (error)
            *error = why;
        return nullptr;
    };
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return fail(ErrnoText("posix_openpt"));
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        const QString why = ErrnoText("grantpt/unlockpt");
        ::close(master);
        return fail(why);
    }
    const char* slaveName = ::ptsname(master);
    if (!slaveName) {
        const QString why = ErrnoText("ptsname");
        ::close(master);
        return fail(why);
    }
    const QString slave = QString::fromLocal8Bit(slaveName);

    // Raw bytes in both directions: no echo, no line editing, no CR/LF translation.
    termios t{};
    if (::tcgetattr(master, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(master, TCSANOW, &t);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Open and close the slave once: from then on the master reports hang-up exactly
    // while nobody has the slave open (before a first open it would report nothing).
    const int primer = ::open(slaveName, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (primer >= 0)
        ::close(primer);

    QString link;
    if (!linkPath.isEmpty()) {
        const QByteArray path = QFile::encodeName(linkPath);
        struct stat st{};
        if (::lstat(path.constData(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                ::close(master);
                return fail(QStringLiteral("%1 exists and is not a symlink; not replacing it").arg(linkPath));
            }
            ::unlink(path.constData());  // a link left by an earlier run
        }
        if (::symlink(slaveName, path.constData()) != 0) {
            const QString why = ErrnoText("symlink");
            ::close(master);
            return fail(QStringLiteral("%1 (%2)").arg(why, linkPath));
        }
        link = linkPath;
    }
    auto* channel = new PtyChannel(master, slave, parent);
    channel->m_linkPath = link;
    return channel;
}

PtyChannel::PtyChannel(int masterFd, const QString& slavePath, QObject* parent)
    : Channel(parent), m_master(masterFd), m_slavePath(slavePath)
{
    m_notifier = new QSocketNotifier(qintptr(m_master), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyChannel::readMaster);
    m_peerPoll.setSingleShot(true);
    m_peerPoll.setInterval(PeerPollMs);
    connect(&m_peerPoll, &QTimer::timeout, this, &PtyChannel::checkForPeer);
    // Nobody has the slave open yet.
    m_notifier->setEnabled(false);
    m_peerPoll.start();
}

PtyChannel::~PtyChannel() { shutdown(); }

void PtyChannel::shutdown()
{
    m_peerPoll.stop();
    dropQueuedDelivery();
    delete m_notifier;  // before its descriptor goes
    m_notifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    if (!m_linkPath.isEmpty()) {
        // Remove the link only if it is still ours.
        const QByteArray path = QFile::encodeName(m_linkPath);
        char target[4096];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n > 0 && QString::fromLocal8Bit(target, int(n)) == m_slavePath)
            ::unlink(path.constData());
        m_linkPath.clear();
    }
}

QString PtyChannel::name() const { return QStringLiteral("pty %1").arg(m_slavePath); }

bool PtyChannel::peerPresent() const { return m_master >= 0 && !MasterHungUp(m_master); }

void PtyChannel::readMaster()
{
    QByteArray chunk;
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            chunk.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // EIO (or end of file): the tool closed the port.
        received(chunk);
        peerLeft();
        return;
    }
    received(chunk);
}

void PtyChannel::peerLeft()
{
    m_notifier->setEnabled(false);
    dropQueuedDelivery();
    assembler.Reset();
    emit note(QStringLiteral("%1 closed by the tool; waiting for it to reopen").arg(m_slavePath));
    m_peerPoll.start();
}

void PtyChannel::checkForPeer()
{
    if (m_master < 0)
        return;
    if (MasterHungUp(m_master)) {
        m_peerPoll.start();
        return;
    }
    emit note(QStringLiteral("%1 opened").arg(m_slavePath));
    m_notifier->setEnabled(true);
}

void PtyChannel::writeBytes(const QByteArray& bytes)
{
    if (m_master < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The tool is not reading and the terminal buffer is full: wait briefly
            // for room rather than lose the middle of a frame.
            pollfd p{m_master, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0)
                break;
        } else {
            break;
        }
    }
}

}  // namespace sim
