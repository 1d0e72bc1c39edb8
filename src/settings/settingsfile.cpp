#include "settings/settingsfile.h"

#include "frame/bytetext.h"
#include "settings/wholefile.h"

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

QString SettingsFileUnusable(const QString& iniPath)
{
    return WholeFileRefusal(iniPath, MaxSettingsFileBytes);
}

QString IniOptionRefusal(const QString& iniPath)
{
    const QString why = SettingsFileUnusable(iniPath);
    return why.isEmpty() ? QString() : QStringLiteral("--ini %1: %2").arg(EscapeControlCharacters(iniPath), why);
}

namespace {
bool Blank(char c) { return c == ' ' || c == '\t'; }

// The UTF-8 byte order mark some Windows editors put before the first
// line. The parser skips it, so it is no part of that line: the checks and the
// writer judge the line after it, and the writer keeps it in its place.
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// A line the settings format keeps when the file is written back: blank, a comment,
// a section header or key=value, judged as the INI parser reads it (CR ends a line
// too; blanks are spaces and tabs; text after a section's "]" and a key=value line
// without a key are dropped). Anything else (and any NUL byte) would be lost or
// mangled by a rewrite.
bool KeepablePiece(const QByteArray& piece)
{
    int k = 0;
    while (k < piece.size() && Blank(piece[k]))
        ++k;
    if (k == piece.size() || piece[k] == ';' || piece[k] == '#')
        return true;
    if (piece[k] == '[') {
        int close = piece.indexOf(']', k);
        if (close < 0)
            return false;
        while (++close < piece.size())
            if (!Blank(piece[close]))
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

QString ProblemOf(const QByteArray& all)
{
    if (all.contains('\0'))
        return QStringLiteral("it holds NUL bytes");
    const QList<QByteArray> lines = (all.startsWith(Utf8Bom) ? all.mid(Utf8Bom.size()) : all).split('\n');
    for (int k = 0; k < lines.size(); ++k)
        if (!KeepableLine(lines[k]))
            return QStringLiteral("line %1 is neither a section, key=value, a comment nor blank").arg(k + 1);
    return {};
}

// The file's bytes: empty for a missing file; false when it cannot serve as the
// settings file (SettingsFileUnusable) or cannot be read.
bool ReadFileBytes(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    if (!QFileInfo::exists(path))
        return true;
    QString error;
    return ReadWholeFile(path, MaxSettingsFileBytes, bytes, error);
}

// Lines holding a NUL byte are left out (the parser would stop at the first one and
// lose the rest).
bool Parse(CSimpleIniA& ini, const QByteArray& all)
{
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    if (!all.contains('\0'))
        return ini.LoadData(all.constData(), size_t(all.size())) >= 0;
    QByteArray kept;
    for (const QByteArray& line : all.split('\n'))
        if (!line.contains('\0'))
            kept += line + '\n';
    return ini.LoadData(kept.constData(), size_t(kept.size())) >= 0;
}

bool Load(CSimpleIniA& ini, const QString& path)
{
    QByteArray all;
    return ReadFileBytes(path, all) && Parse(ini, all);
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

// The file's lines for a writer that changes nothing it does not have to: each line
// keeps its bytes and its line end, and only the line of a changed key is rebuilt.
// Lines are judged as the INI parser reads them, so the line changed is the line
// the reader takes: CR LF, LF and a lone CR each end a line; blanks are spaces and
// tabs; ';' or '#' starts a comment; "[name]" starts a section (text after "]" is
// ignored, a line without "]" changes nothing); "key = value" with blanks trimmed
// around both; names match without regard to ASCII case; a key found twice in a
// section, or in two sections of one name, is read from its last line.
class IniLines {
public:
    explicit IniLines(const QByteArray& content)
    {
        int from = 0;
        while (from < content.size()) {
            int end = from;
            while (end < content.size() && content[end] != '\n' && content[end] != '\r')
                ++end;
            int next = end;
            if (next < content.size())
                next += (content[next] == '\r' && next + 1 < content.size() && content[next + 1] == '\n') ? 2 : 1;
            Line line;
            line.text = content.mid(from, end - from);
            line.end = content.mid(end, next - end);
            Judge(line, from == 0 && line.text.startsWith(Utf8Bom) ? int(Utf8Bom.size()) : 0);
            m_lines.append(line);
            if (m_newline.isEmpty())
                m_newline = line.end;
            from = next;
        }
        if (m_newline.isEmpty())
            m_newline = "\n";
    }

    QByteArray Content() const
    {
        QByteArray all;
        for (const Line& line : m_lines)
            all += line.text + line.end;
        return all;
    }
    bool Changed() const { return m_changed; }

    // The line the reader takes the key from, or -1.
    int KeyLine(const QByteArray& section, const QByteArray& key) const
    {
        int found = -1;
        ForKeyLines(section, key, [&found](int k) { found = k; });
        return found;
    }

    void SetValue(int k, const QByteArray& value)
    {
        Line& line = m_lines[k];
        line.text = line.text.left(line.valueFrom) + value + line.text.mid(line.valueTo);
        line.valueTo = line.valueFrom + int(value.size());
        m_changed = true;
    }

    // Removes every line of the key (an earlier duplicate would be read otherwise).
    void RemoveKey(const QByteArray& section, const QByteArray& key)
    {
        QList<int> lines;
        ForKeyLines(section, key, [&lines](int k) { lines.prepend(k); });
        for (int k : lines)
            m_lines.removeAt(k);
        m_changed = m_changed || !lines.isEmpty();
    }

    // Adds "key = value" after the last key of the section's last block (after its
    // header when it has none), or a new section at the end of the file.
    void AddKey(const QByteArray& section, const QByteArray& key, const QByteArray& value)
    {
        int after = -1;
        bool inSection = false;
        for (int k = 0; k < m_lines.size(); ++k) {
            if (m_lines[k].kind == Line::Section) {
                inSection = SameName(m_lines[k].name, section);
                if (inSection)
                    after = k;
            } else if (inSection && m_lines[k].kind == Line::Key) {
                after = k;
            }
        }
        if (after < 0) {
            if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
                Insert(int(m_lines.size()) - 1, QByteArray());  // a blank line before the new section
            after = int(m_lines.size()) - 1;
            Insert(after++, '[' + section + ']');
            m_lines[after].kind = Line::Section;
            m_lines[after].name = section;
        }
        Insert(after, key + " = " + value);
        Judge(m_lines[after + 1], 0);
    }

private:
    struct Line {
        QByteArray text;  // without its line end
        QByteArray end;   // "\r\n", "\n", "\r", or empty on a last line without one
        enum Kind { Other, Section, Key } kind = Other;
        QByteArray name;  // the section's name or the key
        int valueFrom = 0;
        int valueTo = 0;
    };

    static bool SameName(const QByteArray& a, const QByteArray& b) { return a.toLower() == b.toLower(); }

    static void Judge(Line& line, int from)
    {
        const QByteArray& t = line.text;
        int k = from;
        while (k < t.size() && Blank(t[k]))
            ++k;
        if (k == t.size() || t[k] == ';' || t[k] == '#')
            return;
        if (t[k] == '[') {
            int name = k + 1;
            while (name < t.size() && Blank(t[name]))
                ++name;
            const int close = t.indexOf(']', name);
            if (close < 0)
                return;
            int nameEnd = close;
            while (nameEnd > name && Blank(t[nameEnd - 1]))
                --nameEnd;
            line.kind = Line::Section;
            line.name = t.mid(name, nameEnd - name);
            return;
        }
        const int equals = t.indexOf('=', k);
        if (equals <= k)
            return;
        int keyEnd = equals;
        while (keyEnd > k && Blank(t[keyEnd - 1]))
            --keyEnd;
        int valueFrom = equals + 1;
        while (valueFrom < t.size() && Blank(t[valueFrom]))
            ++valueFrom;
        int valueTo = int(t.size());
        while (valueTo > valueFrom && Blank(t[valueTo - 1]))
            --valueTo;
        line.kind = Line::Key;
        line.name = t.mid(k, keyEnd - k);
        line.valueFrom = valueFrom;
        line.valueTo = valueTo;
    }

    template <typename Visit>
    void ForKeyLines(const QByteArray& section, const QByteArray& key, Visit visit) const
    {
        bool inSection = false;
        for (int k = 0; k < m_lines.size(); ++k) {
            const Line& line = m_lines[k];
            if (line.kind == Line::Section)
                inSection = SameName(line.name, section);
            else if (inSection && line.kind == Line::Key && SameName(line.name, key))
                visit(k);
        }
    }

    // A new line after line k (at the start for k = -1), ended as the file's lines are.
    void Insert(int k, const QByteArray& text)
    {
        if (k >= 0 && m_lines[k].end.isEmpty())
            m_lines[k].end = m_newline;
        Line line;
        line.text = text;
        line.end = m_newline;
        m_lines.insert(k + 1, line);
        m_changed = true;
    }

    QList<Line> m_lines;
    QByteArray m_newline;  // the file's first line end; LF for a file without one
    bool m_changed = false;
};

// The writer's preconditions: create the file if it is missing (give up when that is
// impossible), give up on a read-only file and on a file a rewrite would damage, then
// read it.
bool PrepareWrite(const QString& path, QByteArray& content)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.close();
        content.clear();
        return true;
    }
    // The read-only attribute: no write permission bit at all (root would pass a
    // plain access check), or no write access for us.
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!(info.permissions() & writeBits) || !info.isWritable())
        return false;
    return ReadFileBytes(path, content) && ProblemOf(content).isEmpty();
}

// Writes beside the file and renames over it, so a crash mid-write never leaves a
// truncated settings file. A file the writer did not change is not touched at all.
bool Save(const IniLines& lines, const QString& path)
{
    if (!lines.Changed())
        return true;
    const QByteArray text = lines.Content();
    QSaveFile out(path);
    out.setDirectWriteFallback(true);  // a folder we may not create files in
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text);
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
    QString Section::*text = nullptr;  // ... or a text key (a port name or an address)
    bool dropWhenEmpty = false;        // text: an empty value removes the key
    bool serialOnly = false;           // written only for the serial transport
};

// Text keys hold port names and addresses: one with a control character is refused
// (said in refused) and the default stays.
template <typename Section, size_t N>
void ReadKeys(const CSimpleIniA& ini, const char* section, const Key<Section> (&keys)[N], Section& values,
              QStringList* refused)
{
    for (const Key<Section>& k : keys) {
        if (k.number) {
            values.*k.number = ReadInt(ini, section, k.name, values.*k.number);
            continue;
        }
        const char* text = ini.GetValue(section, k.name, nullptr);
        if (!text)
            continue;
        const QString value = QString::fromUtf8(text);
        const QString refusal = ControlCharacterRefusal(QString::fromLatin1(k.name), value);
        if (refusal.isEmpty())
            values.*k.text = value;
        else if (refused)
            *refused << refusal;
    }
}

// Writes the keys whose value the file does not already give (asRead: the section as
// the reader reads the file now) and the keys the file lacks; every other line stays
// as it is. A text with a control character is never written: it could break the
// line and start sections of its own.
template <typename Section, size_t N>
void WriteKeys(IniLines& lines, const char* section, const Key<Section> (&keys)[N], const Section& values,
               const Section& asRead, bool serialKeys)
{
    for (const Key<Section>& k : keys) {
        if (k.serialOnly && !serialKeys)
            continue;
        QByteArray value;
        bool same = false;
        bool drop = false;
        if (k.number) {
            value = QByteArray::number(values.*k.number);
            same = values.*k.number == asRead.*k.number;
        } else {
            const QString& text = values.*k.text;
            if (HasControlCharacter(text))
                continue;
            value = text.toUtf8();
            same = text == asRead.*k.text;
            drop = k.dropWhenEmpty && text.isEmpty();
        }
        const int line = lines.KeyLine(section, k.name);
        if (line >= 0 && same)
            continue;
        if (drop)
            lines.RemoveKey(section, k.name);
        else if (line >= 0)
            lines.SetValue(line, value);
        else
            lines.AddKey(section, k.name, value);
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
    {"TCPServBindAddr", nullptr, &OptionSection::TCPServBindAddr, true},
    {"CHK_IFB_TIME", &OptionSection::CHK_IFB_TIME},
    {"WaitResetTime1", &OptionSection::WaitResetTime1},
    {"WaitResetTime2", &OptionSection::WaitResetTime2},
    {"VerifyAfterSave", &OptionSection::VerifyAfterSave},
    {"VerifyWaitTime", &OptionSection::VerifyWaitTime},
    {"AutoReconnect", &OptionSection::AutoReconnect},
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

OptionSection OptionOf(const CSimpleIniA& ini, QStringList* refused)
{
    OptionSection o;
    ReadKeys(ini, "Option", OptionKeys, o, refused);
    return o;
}

ComDebugSection ComDebugOf(const CSimpleIniA& ini)
{
    ComDebugSection c;
    ReadKeys(ini, "ComDebug", ComDebugKeys, c, nullptr);
    c.BaudRate = TranslateBaudRate(c.BaudRate);
    if (c.ByteSize < 5 || c.ByteSize > 8)
        c.ByteSize = 8;
    return c;
}
}  // namespace

QString SettingsFileProblem(const QString& iniPath)
{
    if (const QString unusable = SettingsFileUnusable(iniPath); !unusable.isEmpty())
        return unusable;
    QFile file(iniPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return ProblemOf(file.read(MaxSettingsFileBytes));
}

OptionSection ReadOptionSection(const QString& iniPath, uint8_t& modeFlags, QStringList* refused)
{
    CSimpleIniA ini;
    const OptionSection o = Load(ini, iniPath) ? OptionOf(ini, refused) : OptionSection{};
    modeFlags = uint8_t((modeFlags & ~1u) | (o.fTCPServer & 1));
    return o;
}

bool WriteOptionSection(const QString& iniPath, OptionSection& o, uint8_t modeFlags)
{
    QByteArray content;
    CSimpleIniA ini;
    if (!PrepareWrite(iniPath, content) || !Parse(ini, content))
        return false;
    o.fTCPServer = modeFlags & 1;
    IniLines lines(content);
    WriteKeys(lines, "Option", OptionKeys, o, OptionOf(ini, nullptr), true);
    return Save(lines, iniPath);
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
    CSimpleIniA ini;
    return Load(ini, iniPath) ? ComDebugOf(ini) : ComDebugSection{};
}

bool WriteComDebugSection(const QString& iniPath, const ComDebugSection& section, bool serialKeys)
{
    QByteArray content;
    CSimpleIniA ini;
    if (!PrepareWrite(iniPath, content) || !Parse(ini, content))
        return false;
    ComDebugSection c = section;
    if (c.FlowCont != 1 && c.FlowCont != 2)
        c.FlowCont = 0;  // hardware, XON/XOFF or none
    IniLines lines(content);
    WriteKeys(lines, "ComDebug", ComDebugKeys, c, ComDebugOf(ini), serialKeys);
    return Save(lines, iniPath);
}
