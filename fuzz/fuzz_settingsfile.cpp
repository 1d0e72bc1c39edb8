// libFuzzer target: the settings-file reader and writer on any file content. A file
// the writer accepts must still read back afterwards; a file it refuses must stay
// byte for byte as it was.
#include "settings/settingsfile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
QByteArray ReadBack(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    const QByteArray content(reinterpret_cast<const char*>(data), int(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(content);
    }
    uint8_t flags = 0;
    OptionSection option = ReadOptionSection(path, flags);
    const ComDebugSection comDebug = ReadComDebugSection(path);
    const bool damaged = !SettingsFileProblem(path).isEmpty();
    const bool written = WriteOptionSection(path, option, flags) && WriteComDebugSection(path, comDebug, true);
    if (damaged && (written || ReadBack(path) != content))
        std::abort();
    if (written) {
        const OptionSection again = ReadOptionSection(path, flags);
        if (again.ComPort != option.ComPort || again.TCPPort != option.TCPPort
            || !SettingsFileProblem(path).isEmpty())
            std::abort();
    }
    return 0;
}
