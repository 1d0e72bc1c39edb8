#pragma once
// Small fixtures shared by the tests.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

// "02 00 45 01" → bytes.
QByteArray Hex(const char* spaced);
// The frame with ADR/CMD/data and a correct SUM (test shorthand for BuildFrame).
QByteArray MakeFrame(uint8_t adr, uint8_t cmd, std::initializer_list<uint8_t> data);

// A whole file written or read as bytes (fixtures of settings and configuration
// files); a file that cannot be written fails the calling test.
void WriteAll(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);  // empty when it cannot be read

// A path that is no ordinary file, for the checks that refuse one before opening it:
// "fifo" (its open waits for a writer), "folder", "zero" (a link to /dev/zero, which
// never ends) or "big" (a regular file of bigBytes zero bytes). False where the
// platform has no such thing; the caller skips.
bool MakeOddPath(const QString& kind, const QString& path, qint64 bigBytes = 0);

// The TCP addresses of every settings file a test hands the tool, as lines of section
// "Option": the board's address (the tool as client) and the address to listen on
// (as server) on this machine's loopback, so that no test reaches another machine or
// listens on every interface, whatever the file or the board's record make of the
// transport (the window's close turns fTCPServer to what the board reported).
inline constexpr char LoopbackTcpKeys[] = "TCPServAddr=127.0.0.1\nTCPServBindAddr=127.0.0.1\n";

// A loopback TCP port nobody listens on (free at the moment of the call).
quint16 FreePort();
// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 3000);

// A child control by objectName; a missing one ends the test at once.
template <typename T>
T* Child(QObject* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    if (!w)
        qFatal("control %s missing", qPrintable(name));
    return w;
}

// --- platform-dependent helpers (support/platform_posix.cpp, support/platform_win.cpp) ---

// Whether this platform has pseudo-terminals (the link tests on a PTY, the simulated
// board on a PTY). Tests that need one start with QUENBO_REQUIRE_PTY().
bool PtyAvailable();
#define QUENBO_REQUIRE_PTY()                                          \
    do {                                                              \
        if (!PtyAvailable())                                          \
            QSKIP("this platform has no pseudo-terminals");           \
    } while (false)

// CPU time this process has used so far, in milliseconds.
double ProcessCpuMs();

// Creates a named pipe (FIFO) at path; false where the platform has none.
bool MakeFifo(const QString& path);

// Everything written to the process's standard output (fd 1) while it lives goes
// to a temporary file; Finish restores the output and returns what was written.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    QByteArray Finish();

private:
    QString m_path;
    int m_saved = -1;
    int m_fd = -1;
};

// A pseudo-terminal pair opened by the test: the master side stays with the test,
// the slave path is what QSerialPort opens.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    bool ok() const { return m_master >= 0; }
    QString slavePath() const { return m_slave; }
    int masterFd() const { return m_master; }
    void write(const QByteArray& bytes);
    // Reads what is there now into buf without waiting; <= 0 when nothing is there.
    int readNow(char* buf, int size);
    // Reads what is available on the master within timeoutMs.
    QByteArray read(int timeoutMs);
    void closeMaster();

private:
    int m_master = -1;
    QString m_slave;
};
