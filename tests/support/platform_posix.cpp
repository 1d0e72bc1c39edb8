// Pseudo-terminals, CPU time and standard-output capture on POSIX systems.
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

bool PtyAvailable() { return true; }

bool MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

StdoutCapture::StdoutCapture()
{
    m_path = QDir::temp().filePath(QStringLiteral("quenbo-stdout-XXXXXX"));
    // mkstemp writes the chosen name over the X's in place, so it needs a mutable buffer, which is
    // then decoded back into m_path.
    QByteArray name = QFile::encodeName(m_path);
    m_fd = ::mkstemp(name.data());
    m_path = QFile::decodeName(name);
    // Text buffered before the capture must leave for the old output now, or it would end up in
    // the file.
    std::fflush(stdout);
    m_saved = ::dup(1);
    if (m_fd >= 0)
        ::dup2(m_fd, 1);
}

StdoutCapture::~StdoutCapture()
{
    Finish();
    QFile::remove(m_path);
}

QByteArray StdoutCapture::Finish()
{
    // Flushed while descriptor 1 still points to the file, so the last buffered output is captured
    // too.
    std::fflush(stdout);
    if (m_saved >= 0) {
        ::dup2(m_saved, 1);
        ::close(m_saved);
        // With both descriptors at -1, the destructor's call after an explicit Finish restores and
        // closes nothing twice.
        m_saved = -1;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    QFile f(m_path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PtyPair::PtyPair()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        // A master of -1 makes ok() false and turns read, write and closeMaster into no-ops.
        m_master = -1;
        return;
    }
    m_slave = QString::fromLocal8Bit(ptsname(m_master));
    // Raw bytes on the master side: no echo, no line editing.
    termios t;
    if (tcgetattr(m_master, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_master, TCSANOW, &t);
    }
    // Non-blocking mode lets readNow return at once when nothing is there.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() { closeMaster(); }

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyPair::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size() && m_master >= 0) {
        // A write may be partial: if 60 of 100 bytes are taken, the next pass sends 40 from offset
        // 60. EAGAIN and EINTR are retried at once; another error drops the rest.
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
}

QByteArray PtyPair::read(int timeoutMs)
{
    QByteArray out;
    pollfd p{m_master, POLLIN, 0};
    // Waits up to timeoutMs for the first chunk; after that a gap of 20 ms ends the read.
    while (m_master >= 0 && ::poll(&p, 1, timeoutMs) > 0) {
        char buf[512];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
        timeoutMs = 20;  // gather the rest of a burst
    }
    return out;
}

int PtyPair::readNow(char* buf, int size)
{
    return m_master >= 0 ? int(::read(m_master, buf, size_t(size))) : -1;
}
