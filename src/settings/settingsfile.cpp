#include "settings/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <SimpleIni.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

QString IniPath(const QString& executablePath)
{
    const QFileInfo info(executablePath);
    const QString name = info.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString dir = info.path();
    return (dir.isEmpty() || dir == QLatin1String(".") ? QString() : dir + QLatin1Char('/')) + base
           + QStringLiteral(".ini");
}

QString DefaultIniPath()
{
    return IniPath(QCoreApplication::applicationFilePath());
}

QString OptionSection::PortName() const
{
    return ComPortName.isEmpty() ? QStringLiteral("COM%1").arg(ComPort) : ComPortName;
}

void OptionSection::SetPortName(const QString& name)
{
    static const QRegularExpression comName(QStringLiteral("^COM(\\d{1,9})$"));
    const auto m = comName.match(name);
    if (m.hasMatch()) {
        ComPort = m.captured(1).toInt();
        ComPortName.clear();
    } else {
        ComPortName = name;
    }
}

namespace {
// Loads the file if it exists; a missing file is an empty document.
bool Load(CSimpleIniA& ini, const QString& path)
{
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    if (!QFileInfo::exists(path))
        return true;
    return ini.LoadFile(QFile::encodeName(path).constData()) >= 0;
}

int ReadInt(const CSimpleIniA& ini, const char* section, const char* key, int def)
{
    const char* text = ini.GetValue(section, key, nullptr);
    if (!text)
        return def;
    // A valid decimal integer (with optional sign and surrounding blanks) or the default.
    std::string s(text);
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    if (first == std::string::npos)
        return def;
    s = s.substr(first, last - first + 1);
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return def;
    return int(v);
}

QString ReadText(const CSimpleIniA& ini, const char* section, const char* key, const QString& def)
{
    const char* text = ini.GetValue(section, key, nullptr);
    return text ? QString::fromUtf8(text) : def;
}

void WriteInt(CSimpleIniA& ini, const char* section, const char* key, int value)
{
    ini.SetValue(section, key, std::to_string(value).c_str());
}

// The writer's preconditions: create the file if it is missing (give up when that is
// impossible), give up on a read-only file, then load it.
bool PrepareWrite(CSimpleIniA& ini, const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        // The read-only attribute: no write permission bit at all (root would pass a
        // plain access check), or no write access for us.
        const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        if (!(info.permissions() & writeBits) || !info.isWritable())
            return false;
    } else {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        f.close();
    }
    return Load(ini, path);
}

// Writes beside the file and renames over it, so a crash mid-write never leaves a
// truncated settings file.
bool Save(const CSimpleIniA& ini, const QString& path)
{
    std::string text;
    if (ini.Save(text) < 0)
        return false;
    QSaveFile out(path);
    out.setDirectWriteFallback(true);  // a folder we may not create files in
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.data(), qint64(text.size()));
    return out.commit();
}
}  // namespace

OptionSection ReadOptionSection(const QString& iniPath, uint8_t& modeFlags)
{
    OptionSection o;
    CSimpleIniA ini;
    if (Load(ini, iniPath)) {
        const char* s = "Option";
        o.ComPort = ReadInt(ini, s, "ComPort", o.ComPort);
        o.ComPortName = ReadText(ini, s, "ComPortName", o.ComPortName);
        o.ComSpeed = ReadInt(ini, s, "ComSpeed", o.ComSpeed);
        o.Parity = ReadInt(ini, s, "Parity", o.Parity);
        o.UseUSB = ReadInt(ini, s, "UseUSB", o.UseUSB);
        o.TCPPort = ReadInt(ini, s, "TCPPort", o.TCPPort);
        o.fTCPServer = ReadInt(ini, s, "fTCPServer", o.fTCPServer);
        o.TCPServPort = ReadInt(ini, s, "TCPServPort", o.TCPServPort);
        o.TCPServAddr = ReadText(ini, s, "TCPServAddr", o.TCPServAddr);
        o.CHK_IFB_TIME = ReadInt(ini, s, "CHK_IFB_TIME", o.CHK_IFB_TIME);
        o.WaitResetTime1 = ReadInt(ini, s, "WaitResetTime1", o.WaitResetTime1);
        o.WaitResetTime2 = ReadInt(ini, s, "WaitResetTime2", o.WaitResetTime2);
    }
    modeFlags = uint8_t((modeFlags & ~1u) | (o.fTCPServer & 1));
    return o;
}

bool WriteOptionSection(const QString& iniPath, OptionSection& o, uint8_t modeFlags)
{
    CSimpleIniA ini;
    if (!PrepareWrite(ini, iniPath))
        return false;
    o.fTCPServer = modeFlags & 1;
    const char* s = "Option";
    WriteInt(ini, s, "ComPort", o.ComPort);
    if (o.ComPortName.isEmpty())
        ini.Delete(s, "ComPortName");
    else
        ini.SetValue(s, "ComPortName", o.ComPortName.toUtf8().constData());
    WriteInt(ini, s, "ComSpeed", o.ComSpeed);
    WriteInt(ini, s, "Parity", o.Parity);
    WriteInt(ini, s, "UseUSB", o.UseUSB);
    WriteInt(ini, s, "TCPPort", o.TCPPort);
    WriteInt(ini, s, "fTCPServer", o.fTCPServer);
    WriteInt(ini, s, "TCPServPort", o.TCPServPort);
    ini.SetValue(s, "TCPServAddr", o.TCPServAddr.toUtf8().constData());
    WriteInt(ini, s, "CHK_IFB_TIME", o.CHK_IFB_TIME);
    WriteInt(ini, s, "WaitResetTime1", o.WaitResetTime1);
    WriteInt(ini, s, "WaitResetTime2", o.WaitResetTime2);
    return Save(ini, iniPath);
}

int TranslateBaudRate(int baud)
{
    static const int standard[] = {110,   300,   600,   1200,   2400,   4800,   9600,  14400,
                                   19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int rate : standard)
        if (rate == baud)
            return baud;
    return 9600;
}

ComDebugSection ReadComDebugSection(const QString& iniPath)
{
    ComDebugSection c;
    CSimpleIniA ini;
    if (Load(ini, iniPath)) {
        const char* s = "ComDebug";
        c.Port = ReadInt(ini, s, "Port", c.Port);
        c.BaudRate = TranslateBaudRate(ReadInt(ini, s, "BaudRate", c.BaudRate));
        c.ParityBits = ReadInt(ini, s, "ParityBits", c.ParityBits);
        c.ByteSize = ReadInt(ini, s, "ByteSize", c.ByteSize);
        if (c.ByteSize < 5 || c.ByteSize > 8)
            c.ByteSize = 8;
        c.StopBits = ReadInt(ini, s, "StopBits", c.StopBits);
        c.FlowCont = ReadInt(ini, s, "FlowCont", c.FlowCont);
        c.IDNo = ReadInt(ini, s, "IDNo", c.IDNo);
        c.fDispRecInfo = ReadInt(ini, s, "fDispRecInfo", c.fDispRecInfo);
        c.fDispTxInfo = ReadInt(ini, s, "fDispTxInfo", c.fDispTxInfo);
        c.fWrDebug1 = ReadInt(ini, s, "fWrDebug1", c.fWrDebug1);
        c.fDispCont1 = ReadInt(ini, s, "fDispCont1", c.fDispCont1);
        c.MAX_REC_NO = ReadInt(ini, s, "MAX_REC_NO", c.MAX_REC_NO);
    }
    return c;
}

bool WriteComDebugSection(const QString& iniPath, const ComDebugSection& c, bool serialKeys)
{
    CSimpleIniA ini;
    if (!PrepareWrite(ini, iniPath))
        return false;
    const char* s = "ComDebug";
    if (serialKeys) {
        WriteInt(ini, s, "Port", c.Port);
        WriteInt(ini, s, "BaudRate", c.BaudRate);
        WriteInt(ini, s, "ParityBits", c.ParityBits);
        WriteInt(ini, s, "ByteSize", c.ByteSize);
        WriteInt(ini, s, "StopBits", c.StopBits);
        WriteInt(ini, s, "FlowCont", (c.FlowCont == 1 || c.FlowCont == 2) ? c.FlowCont : 0);
    }
    WriteInt(ini, s, "IDNo", c.IDNo);
    WriteInt(ini, s, "fDispRecInfo", c.fDispRecInfo);
    WriteInt(ini, s, "fDispTxInfo", c.fDispTxInfo);
    WriteInt(ini, s, "fWrDebug1", c.fWrDebug1);
    WriteInt(ini, s, "fDispCont1", c.fDispCont1);
    WriteInt(ini, s, "MAX_REC_NO", c.MAX_REC_NO);
    return Save(ini, iniPath);
}
