// Windows has no pseudo-terminals nor FIFOs in the file system: PtyPair never opens,
// MakeFifo fails and the tests that need them skip. CPU time and standard-output
// capture work as on POSIX systems.
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

bool PtyAvailable() { return false; }

bool MakeFifo(const QString&) { return false; }

double ProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto ticks = [](const FILETIME& t) { return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) / 10000.0;  // 100 ns units
}

StdoutCapture::StdoutCapture()
{
    m_path = QDir::temp().filePath(QStringLiteral("quenbo-stdout-%1.txt").arg(GetCurrentProcessId()));
    m_fd = ::_open(QFile::encodeName(m_path).constData(), _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY,
                   _S_IREAD | _S_IWRITE);
    std::fflush(stdout);
    m_saved = ::_dup(1);
    if (m_fd >= 0)
        ::_dup2(m_fd, 1);
}

StdoutCapture::~StdoutCapture()
{
    Finish();
    QFile::remove(m_path);
}

QByteArray StdoutCapture::Finish()
{
    std::fflush(stdout);
    if (m_saved >= 0) {
        ::_dup2(m_saved, 1);
        ::_close(m_saved);
        m_saved = -1;
    }
    if (m_fd >= 0) {
        ::_close(m_fd);
        m_fd = -1;
    }
    QFile f(m_path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PtyPair::PtyPair() = default;
PtyPair::~PtyPair() = default;
void PtyPair::closeMaster() {}
void PtyPair::write(const QByteArray&) {}
QByteArray PtyPair::read(int) { return {}; }
int PtyPair::readNow(char*, int) { return -1; }
