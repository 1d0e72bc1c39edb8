#include "settings/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
// A line the settings format keeps when the file is written back: blank, a comment,
// a section header or key=value, judged as the INI parser reads it (CR ends a line
// too; blanks are spaces and tabs; text after a section's "]" and a key=value line
// without a key are dropped). Anything else (and any NUL byte) would be lost or
// mangled by a rewrite.
bool KeepablePiece(const QByteArray& piece)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    int k = 0;
    while (k < piece.size() && blank(piece[k]))
        ++k;
    if (k == piece.size() || piece[k] == ';' || piece[k] == '#')
        return true;
    if (piece[k] == '[') {
        int close = piece.indexOf(']', k);
        if (close < 0)
            return false;
        while (++close < piece.size())
            if (!blank(piece[close]))
                return false;
        return true;
    }
    const int equals = piece.indexOf('=', k);
    return equals > k;  // a key before the '=' (leading blanks are skipped above)
}

bool KeepableLine(const QByteArray& line)
{
    for (const QByteArray& piece : line.split('\r'))
        if (!KeepablePiece(piece))
            return false;
    return true;
}

// Loads the file if it exists; a missing file is an empty document. Lines holding a
// NUL byte are left out (the parser would stop at the first one and lose the rest).
bool Load(CSimpleIniA& ini, const QString& path)
{
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    if (!all.contains('\0'))
        return ini.LoadData(all.constData(), size_t(all.size())) >= 0;
    QByteArray kept;
    for (const QByteArray& line : all.split('\n'))
        if (!line.contains('\0'))
            kept += line + '\n';
    return ini.LoadData(kept.constData(), size_t(kept.size())) >= 0;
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
// impossible), give up on a read-only file and on a file a rewrite would damage, then
// load it.
bool PrepareWrite(CSimpleIniA& ini, const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        if (!SettingsFileProblem(path).isEmpty())
            return false;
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

namespace {
// One row per key of a section, in the order the tool writes them. The same table
// drives reading and writing, so a key can never be read under one name and written
// under another.
template <typename Section>
struct Key {
    const char* name;
    int Section::*number = nullptr;   // a decimal integer key ...
    QString Section::*text = nullptr;  // ... or a text key
    bool dropWhenEmpty = false;        // text: an empty value removes the key
    bool serialOnly = false;           // written only for the serial transport
};

template <typename Section, size_t N>
void ReadKeys(const CSimpleIniA& ini, const char* section, const Key<Section> (&keys)[N], Section& values)
{
    for (const Key<Section>& k : keys) {
        if (k.number)
            values.*k.number = ReadInt(ini, section, k.name, values.*k.number);
        else
            values.*k.text = ReadText(ini, section, k.name, values.*k.text);
    }
}

template <typename Section, size_t N>
void WriteKeys(CSimpleIniA& ini, const char* section, const Key<Section> (&keys)[N], const Section& values,
               bool serialKeys)
{
    for (const Key<Section>& k : keys) {
        if (k.serialOnly && !serialKeys)
            continue;
        if (k.number)
            WriteInt(ini, section, k.name, values.*k.number);
        else if (k.dropWhenEmpty && (values.*k.text).isEmpty())
            ini.Delete(section, k.name);
        else
            ini.SetValue(section, k.name, (values.*k.text).toUtf8().constData());
    }
}

using OptionKey = Key<OptionSection>;
const OptionKey OptionKeys[] = {
    {"ComPort", &OptionSection::ComPort},
    {"ComPortName", nullptr, &OptionSection::ComPortName, true},
    {"ComSpeed", &OptionSection::ComSpeed},
    {"Parity", &OptionSection::Parity},
    {"UseUSB", &OptionSection::UseUSB},
    {"TCPPort", &OptionSection::TCPPort},
    {"fTCPServer", &OptionSection::fTCPServer},
    {"TCPServPort", &OptionSection::TCPServPort},
    {"TCPServAddr", nullptr, &OptionSection::TCPServAddr},
    {"CHK_IFB_TIME", &OptionSection::CHK_IFB_TIME},
    {"WaitResetTime1", &OptionSection::WaitResetTime1},
    {"WaitResetTime2", &OptionSection::WaitResetTime2},
    {"VerifyAfterSave", &OptionSection::VerifyAfterSave},
    {"VerifyWaitTime", &OptionSection::VerifyWaitTime},
};

using ComDebugKey = Key<ComDebugSection>;
const ComDebugKey ComDebugKeys[] = {
    {"Port", &ComDebugSection::Port, nullptr, false, true},
    {"BaudRate", &ComDebugSection::BaudRate, nullptr, false, true},
    {"ParityBits", &ComDebugSection::ParityBits, nullptr, false, true},
    {"ByteSize", &ComDebugSection::ByteSize, nullptr, false, true},
    {"StopBits", &ComDebugSection::StopBits, nullptr, false, true},
    {"FlowCont", &ComDebugSection::FlowCont, nullptr, false, true},
    {"IDNo", &ComDebugSection::IDNo},
    {"fDispRecInfo", &ComDebugSection::fDispRecInfo},
    {"fDispTxInfo", &ComDebugSection::fDispTxInfo},
    {"fWrDebug1", &ComDebugSection::fWrDebug1},
    {"fDispCont1", &ComDebugSection::fDispCont1},
    {"MAX_REC_NO", &ComDebugSection::MAX_REC_NO},
};
}  // namespace

QString SettingsFileProblem(const QString& iniPath)
{
    QFile file(iniPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    if (all.contains('\0'))
        return QStringLiteral("it holds NUL bytes");
    const QList<QByteArray> lines = all.split('\n');
    for (int k = 0; k < lines.size(); ++k)
        if (!KeepableLine(lines[k]))
            return QStringLiteral("line %1 is neither a section, key=value, a comment nor blank").arg(k + 1);
    return {};
}

OptionSection ReadOptionSection(const QString& iniPath, uint8_t& modeFlags)
{
    OptionSection o;
    CSimpleIniA ini;
    if (Load(ini, iniPath))
        ReadKeys(ini, "Option", OptionKeys, o);
    modeFlags = uint8_t((modeFlags & ~1u) | (o.fTCPServer & 1));
    return o;
}

bool WriteOptionSection(const QString& iniPath, OptionSection& o, uint8_t modeFlags)
{
    CSimpleIniA ini;
    if (!PrepareWrite(ini, iniPath))
        return false;
    o.fTCPServer = modeFlags & 1;
    WriteKeys(ini, "Option", OptionKeys, o, true);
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
        ReadKeys(ini, "ComDebug", ComDebugKeys, c);
        c.BaudRate = TranslateBaudRate(c.BaudRate);
        if (c.ByteSize < 5 || c.ByteSize > 8)
            c.ByteSize = 8;
    }
    return c;
}

bool WriteComDebugSection(const QString& iniPath, const ComDebugSection& section, bool serialKeys)
{
    CSimpleIniA ini;
    if (!PrepareWrite(ini, iniPath))
        return false;
    ComDebugSection c = section;
    if (c.FlowCont != 1 && c.FlowCont != 2)
        c.FlowCont = 0;  // hardware, XON/XOFF or none
    WriteKeys(ini, "ComDebug", ComDebugKeys, c, serialKeys);
    return Save(ini, iniPath);
}
