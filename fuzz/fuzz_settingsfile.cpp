// libFuzzer target: the settings-file reader and writer on any file content. A file
// the writer refuses must stay byte for byte as it was. A file it accepts must read
// back as exactly the values written (the writer finds each key's line as the
// reader does), and writing the same values again must not change a byte.
#include "settings/settingsfile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <tuple>

namespace {
QByteArray ReadBack(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

auto Fields(const OptionSection& o)
{
    return std::tie(o.ComPort, o.ComPortName, o.ComSpeed, o.Parity, o.UseUSB, o.TCPPort, o.fTCPServer, o.TCPServPort,
                    o.TCPServAddr, o.TCPServBindAddr, o.CHK_IFB_TIME, o.WaitResetTime1, o.WaitResetTime2,
                    o.VerifyAfterSave, o.VerifyWaitTime, o.AutoReconnect);
}

auto Fields(const ComDebugSection& c)
{
    return std::tie(c.Port, c.BaudRate, c.ParityBits, c.ByteSize, c.StopBits, c.FlowCont, c.IDNo, c.fDispRecInfo,
                    c.fDispTxInfo, c.fWrDebug1, c.fDispCont1, c.MAX_REC_NO);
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
    ComDebugSection comDebug = ReadComDebugSection(path);
    const bool damaged = !SettingsFileProblem(path).isEmpty();
    // One value changed in each section, the rest written back as read.
    option.ComSpeed = (option.ComSpeed + 1) % 5;
    comDebug.IDNo = (comDebug.IDNo + 1) & 0xFF;
    if (comDebug.FlowCont != 1 && comDebug.FlowCont != 2)
        comDebug.FlowCont = 0;  // what the writer writes for "none"
    const bool written = WriteOptionSection(path, option, flags) && WriteComDebugSection(path, comDebug, true);
    if (damaged && (written || ReadBack(path) != content))
        std::abort();
    if (!written)
        return 0;
    uint8_t again = 0;
    if (Fields(ReadOptionSection(path, again)) != Fields(option)
        || Fields(ReadComDebugSection(path)) != Fields(comDebug) || !SettingsFileProblem(path).isEmpty())
        std::abort();
    const QByteArray once = ReadBack(path);
    if (!WriteOptionSection(path, option, flags) || !WriteComDebugSection(path, comDebug, true)
        || ReadBack(path) != once)
        std::abort();
    return 0;
}
