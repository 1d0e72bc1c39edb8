#include "board/configjson.h"

#include "board/ansitext.h"
#include "board/boardrecords.h"
#include "board/boardwrites.h"
#include "frame/bytetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace {


struct FlagName {
    const char* name;
    uint8_t bit;
};
const std::array<FlagName, 6> FlagNames{{
    {"lanServer", TcpIpParam::LanServerBit},
    {"lanDhcp", TcpIpParam::LanDhcpBit},
    {"btMaster", TcpIpParam::BtMasterBit},
    {"wifiServer", TcpIpParam::WiFiServerBit},
    {"wifiDhcp", TcpIpParam::WiFiDhcpBit},
    {"apMode", TcpIpParam::ApModeBit},
}};

QString HexWord(uint16_t v) { return QStringLiteral("0x") + Hex4(v); }
QString HexByte(uint8_t v) { return QStringLiteral("0x") + Hex2(v); }
QString UartRaw(const UartParam& u) { return Hex2(u.Byte0) + QLatin1Char(' ') + Hex2(u.Byte1); }

// As HasControlCharacter counts them (C0, DEL and C1).
bool IsControlCharacter(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }

// The text a file gives for station bytes: decoded, with U+FFFD for bytes that do not
// decode and for control characters (a file's text may not hold those).
QString StationFileText(const QByteArray& bytes)
{
    QString text = ShowAnsiBytes(bytes).Text;
    std::replace_if(text.begin(), text.end(), IsControlCharacter, QChar(QChar::ReplacementCharacter));
    return text;
}

// True when the text form carries the bytes exactly; otherwise the file carries them
// in hex as well.
bool TextCarriesBytes(const QByteArray& bytes)
{
    return AnsiTextKeepsBytes(bytes) && !HasControlCharacter(ShowAnsiBytes(bytes).Text);
}


// "ssid" with the text, and "ssidHex" with the bytes when the text cannot carry them.
void InsertStationBytes(QJsonObject& station, const QString& key, const QByteArray& bytes)
{
    station.insert(key, StationFileText(bytes));
    if (!TextCarriesBytes(bytes))
        station.insert(key + QStringLiteral("Hex"), HexText(bytes));
}

// The station text as a difference line shows it; the hex when the text hides bytes.
QString StationShown(const QByteArray& bytes)
{
    const QString text = QLatin1Char('"') + StationFileText(bytes) + QLatin1Char('"');
    return TextCarriesBytes(bytes) ? text : text + QStringLiteral(" (hex ") + HexText(bytes) + QLatin1Char(')');
}

// Reads one JSON object with a dotted path for the messages; the first fault sticks
// and every later read is a no-op, so the caller checks once at the end.
class Reader {
public:
    Reader(QString& error) : m_error(error) {}

    bool Failed() const { return !m_error.isEmpty(); }
    void Fail(const QString& path, const QString& text)
    {
        if (m_error.isEmpty())
            m_error = path + QStringLiteral(": ") + text;
    }

    // The object at key (required), after checking that it holds only the given keys.
    QJsonObject Object(const QJsonObject& parent, const QString& path, const QString& key, const QStringList& allowed,
                       bool required = true)
    {
        const QString at = Join(path, key);
        if (Failed())
            return {};
        if (!parent.contains(key)) {
            if (required)
                Fail(at, QStringLiteral("missing"));
            return {};
        }
        if (!parent.value(key).isObject()) {
            Fail(at, QStringLiteral("must be an object"));
            return {};
        }
        const QJsonObject o = parent.value(key).toObject();
        OnlyKnown(o, at, allowed);
        return o;
    }
    void OnlyKnown(const QJsonObject& o, const QString& path, const QStringList& allowed)
    {
        for (auto it = o.begin(); it != o.end() && !Failed(); ++it)
            if (!allowed.contains(it.key()))
                Fail(Join(path, it.key()), QStringLiteral("unknown field"));
    }
    QJsonValue Value(const QJsonObject& o, const QString& path, const QString& key)
    {
        if (Failed())
            return {};
        if (!o.contains(key)) {
            Fail(Join(path, key), QStringLiteral("missing"));
            return {};
        }
        return o.value(key);
    }
    QString String(const QJsonObject& o, const QString& path, const QString& key)
    {
        const QJsonValue v = Value(o, path, key);
        if (!Failed() && !v.isString())
            Fail(Join(path, key), QStringLiteral("must be a text"));
        return v.toString();
    }
    bool Bool(const QJsonObject& o, const QString& path, const QString& key)
    {
        const QJsonValue v = Value(o, path, key);
        if (!Failed() && !v.isBool())
            Fail(Join(path, key), QStringLiteral("must be true or false"));
        return v.toBool();
    }
    int Int(const QJsonObject& o, const QString& path, const QString& key, int low, int high)
    {
        const QJsonValue v = Value(o, path, key);
        if (Failed())
            return 0;
        const double d = v.toDouble();
        // The range before any conversion: a double outside the integer's range (1e30,
        // an infinity, NaN) has no integer value, and converting it is undefined.
        if (!v.isDouble() || !(d >= low && d <= high) || d != std::trunc(d)) {
            Fail(Join(path, key), QStringLiteral("must be a whole number from %1 to %2").arg(low).arg(high));
            return 0;
        }
        return int(d);
    }
    // A hex number ("0x0003") of at most maxValue.
    unsigned HexNumber(const QJsonObject& o, const QString& path, const QString& key, unsigned maxValue)
    {
        const QString text = String(o, path, key);
        if (Failed())
            return 0;
        bool ok = false;
        const unsigned v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16) : 0;
        if (!ok || v > maxValue)
            Fail(Join(path, key), QStringLiteral("must be a hex number 0x0 to 0x%1").arg(maxValue, 0, 16));
        return v;
    }
    uint32_t Address(const QJsonObject& o, const QString& path, const QString& key)
    {
        const QString text = String(o, path, key);
        if (Failed())
            return 0;
        const QStringList parts = text.split(QLatin1Char('.'));
        Octets4 octets{};
        bool good = parts.size() == 4;
        for (int k = 0; good && k < 4; ++k) {
            bool ok = false;
            const unsigned v = parts[k].toUInt(&ok, 10);
            good = ok && v <= 255 && !parts[k].isEmpty() && parts[k].size() <= 3;
            octets[size_t(k)] = uint8_t(v);
        }
        if (!good) {
            Fail(Join(path, key), QStringLiteral("must be a dotted address such as 192.168.1.10"));
            return 0;
        }
        return AddressFromOctets(octets);
    }
    // Bytes written as two-digit hex separated by sep ("11-22-33-44-55-66", "25 00").
    QByteArray HexBytes(const QJsonObject& o, const QString& path, const QString& key, int count, QChar sep,
                        const QString& example)
    {
        const QString text = String(o, path, key);
        if (Failed())
            return {};
        const QStringList parts = text.split(sep);
        QByteArray bytes;
        for (const QString& part : parts) {
            bool ok = false;
            const unsigned v = part.toUInt(&ok, 16);
            if (!ok || part.size() != 2)
                break;
            bytes.append(char(v));
        }
        if (parts.size() != count || bytes.size() != count) {
            Fail(Join(path, key), QStringLiteral("must be %1 hex bytes such as %2").arg(count).arg(example));
            return {};
        }
        return bytes;
    }
    // A station text as bytes: `key` as text in code page 932, or `key`Hex as the bytes
    // themselves ("41FF42"), for bytes no text carries. With both, the text must be
    // the one read-config writes for those bytes. Nothing when neither is there.
    std::optional<QByteArray> StationBytes(const QJsonObject& o, const QString& path, const QString& key, int limit)
    {
        const QString hexKey = key + QStringLiteral("Hex");
        const bool hasText = o.contains(key);
        const bool hasHex = o.contains(hexKey);
        if (Failed() || (!hasText && !hasHex))
            return std::nullopt;
        const QString field = Join(path, hasHex ? hexKey : key);
        QByteArray bytes;
        if (hasHex) {
            const QString hex = String(o, path, hexKey);
            static const QRegularExpression hexBytes(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
            if (!Failed() && !hexBytes.match(hex).hasMatch())
                Fail(field, QStringLiteral("must be hex bytes without separators such as \"41FF42\""));
            bytes = QByteArray::fromHex(hex.toLatin1());
            if (hasText && !Failed() && String(o, path, key) != StationFileText(bytes))
                Fail(Join(path, key), QStringLiteral("differs from %1; give only one of them").arg(field));
        } else {
            const QString text = String(o, path, key);
            if (!Failed() && HasControlCharacter(text))
                Fail(field, QStringLiteral("has control characters (U+0000 to U+001F, U+007F); give such bytes as %1")
                                .arg(Join(path, hexKey)));
            const std::optional<QByteArray> encoded = EncodeAnsiText(text);
            if (!Failed() && !encoded)
                Fail(field, QStringLiteral("has characters code page 932 (Shift_JIS) cannot hold"));
            bytes = encoded.value_or(QByteArray());
        }
        if (!Failed() && bytes.size() > limit)
            Fail(field, QStringLiteral("is %1 bytes in code page 932; the board keeps at most %2").arg(bytes.size()).arg(limit));
        if (Failed())
            return std::nullopt;
        return bytes;
    }

    static QString Join(const QString& path, const QString& key)
    {
        return path.isEmpty() ? key : path + QLatin1Char('.') + key;
    }

private:
    QString& m_error;
};

// The string whose text starts at k (after its opening quote): the index of its
// closing quote (the text's end when it has none), and its text as the JSON parser
// decodes it in decoded (raw bytes as UTF-8, escapes as their characters).
qsizetype StringEnd(const QByteArray& text, qsizetype k, QString& decoded)
{
    qsizetype run = k;  // the raw bytes since the last escape
    const auto flush = [&](qsizetype to) {
        decoded += QString::fromUtf8(text.constData() + run, to - run);
    };
    for (; k < text.size() && text[k] != '"'; ++k) {
        if (text[k] != '\\')
            continue;
        flush(k);
        if (++k == text.size())
            break;
        bool hex = false;
        const ushort code = k + 4 < text.size() ? text.mid(k + 1, 4).toUShort(&hex, 16) : 0;
        switch (text[k]) {
        case 'b': decoded += QChar(u'\b'); break;
        case 'f': decoded += QChar(u'\f'); break;
        case 'n': decoded += QChar(u'\n'); break;
        case 'r': decoded += QChar(u'\r'); break;
        case 't': decoded += QChar(u'\t'); break;
        case 'u':
            if (hex) {
                decoded += QChar(code);
                k += 4;
                break;
            }
            [[fallthrough]];
        default: decoded += QLatin1Char(text[k]);  // \" \\ \/
        }
        run = k + 1;
    }
    flush(k);
    return k;
}

// The first key that one object of the document holds twice, with its path
// ("tcpip.boardPort"; a list's element is "[index]"), or an empty text. Qt's parser
// keeps the last of two equal keys without a word, so an edit above a forgotten line
// would be lost; this scan of the text finds such a pair. Only quotes, brackets and
// commas outside strings matter; the nesting is a list, not recursion, so no text can
// exhaust the stack.
QString DuplicateKey(const QByteArray& text)
{
    struct Level {
        bool object = false;
        bool keyNext = false;  // object: the next string is a key
        QSet<QString> keys;
        QString key;  // object: the last key read
        int index = 0;  // list: the element being read
    };
    QList<Level> levels;
    const auto path = [&levels](const QString& key) {
        QString p;
        for (qsizetype k = 0; k + 1 < levels.size(); ++k)
            p = levels[k].object ? Reader::Join(p, levels[k].key) : p + QStringLiteral("[%1]").arg(levels[k].index);
        return Reader::Join(p, key);
    };
    for (qsizetype k = 0; k < text.size(); ++k) {
        switch (text[k]) {
        case '{':
        case '[': {
            Level level;
            level.object = level.keyNext = text[k] == '{';
            levels.append(level);
            break;
        }
        case '}':
        case ']':
            if (!levels.isEmpty())
                levels.removeLast();
            break;
        case ',':
            if (!levels.isEmpty()) {
                Level& top = levels.last();
                top.keyNext = top.object;
                top.index += top.object ? 0 : 1;
            }
            break;
        case '"': {
            QString decoded;
            k = StringEnd(text, k + 1, decoded);
            if (levels.isEmpty() || !levels.constLast().keyNext)
                break;
            Level& top = levels.last();
            if (top.keys.contains(decoded))
                return path(decoded);
            top.keyNext = false;
            top.keys.insert(decoded);
            top.key = decoded;
            break;
        }
        default: break;
        }
    }
    return {};
}

// Every compared field: its name, its text and the group it belongs to. The access
// point is the board's own and not written; the password is compared separately.
struct Field {
    QString name;
    QString text;
    ConfigGroup group;
    QJsonValue value;  // as the file writes it; the text when null
    QJsonValue Json() const { return value.isNull() ? QJsonValue(text) : value; }
};
QList<Field> Fields(const BoardConfig& c)
{
    const TcpIpParam& t = c.TcpIp;
    return {
        {QStringLiteral("interface"), InterfaceName(InterfaceMode(c.ModeWord)), ConfigGroup::ModeWord, {}},
        {QStringLiteral("modeWord"), HexWord(c.ModeWord), ConfigGroup::ModeWord, {}},
        {QStringLiteral("uart.raw"), UartRaw(c.Uart), ConfigGroup::Uart, {}},
        {QStringLiteral("station.ssid"), StationShown(c.StationSsid), ConfigGroup::Station, StationFileText(c.StationSsid)},
        {QStringLiteral("tcpip.flagsRaw"), HexByte(t.ModeFlags), ConfigGroup::TcpIp, {}},
        {QStringLiteral("tcpip.subnetMask"), DottedAddress(t.SubnetMask), ConfigGroup::TcpIp, {}},
        {QStringLiteral("tcpip.boardPort"), QString::number(t.BoardPort), ConfigGroup::TcpIp, int(t.BoardPort)},
        {QStringLiteral("tcpip.boardIp"), DottedAddress(t.BoardIP), ConfigGroup::TcpIp, {}},
        {QStringLiteral("tcpip.serverPort"), QString::number(t.ServerPort), ConfigGroup::TcpIp, int(t.ServerPort)},
        {QStringLiteral("tcpip.serverIp"), DottedAddress(t.ServerIP), ConfigGroup::TcpIp, {}},
        {QStringLiteral("tcpip.gateway"), DottedAddress(t.Gateway), ConfigGroup::TcpIp, {}},
        {QStringLiteral("tcpip.dns"), DottedAddress(t.DNSServer), ConfigGroup::TcpIp, {}},
        {QStringLiteral("bluetooth.targetMac"), MacText(c.BtMac.data()), ConfigGroup::BtTarget, {}},
    };
}

// The origin as far as the file gives it. It describes the file and sets nothing on a
// board, so nothing in it can make a file unusable: fields of another type and keys a
// later version adds are passed over.
std::optional<ConfigOrigin> OriginFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto text = [&o](const char* key) {
        QString t = o.value(QLatin1String(key)).toString();
        std::replace_if(t.begin(), t.end(), IsControlCharacter, QChar(QChar::ReplacementCharacter));
        return t.left(80);
    };
    ConfigOrigin origin;
    origin.BoardId = text("boardId");
    origin.StationMac = text("stationMac");
    origin.Tool = text("tool");
    origin.SavedAt = QDateTime::fromString(o.value(QStringLiteral("savedAt")).toString(), Qt::ISODate).toUTC();
    return origin;
}

}  // namespace

QJsonObject ConfigOrigin::Json() const
{
    QJsonObject o;
    if (!BoardId.isEmpty())
        o.insert(QStringLiteral("boardId"), BoardId);
    if (!StationMac.isEmpty())
        o.insert(QStringLiteral("stationMac"), StationMac);
    if (!Tool.isEmpty())
        o.insert(QStringLiteral("tool"), Tool);
    if (SavedAt.isValid())
        o.insert(QStringLiteral("savedAt"), SavedAt.toUTC().toString(Qt::ISODate));
    return o;
}

QString InterfaceName(int mode)
{
    if (mode >= 0 && mode < int(InterfaceModeNames.size()))
        return QLatin1String(InterfaceModeNames[size_t(mode)].key);
    return QStringLiteral("mode%1").arg(mode);
}

QJsonObject TcpIpFlagsJson(uint8_t flags)
{
    QJsonObject o;
    for (const FlagName& f : FlagNames)
        o.insert(QLatin1String(f.name), bool(flags & f.bit));
    return o;
}

QJsonObject ConfigToJson(const BoardConfig& c, bool withSecrets)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(ConfigFormatName));
    root.insert(QStringLiteral("version"), ConfigFormatVersion);
    root.insert(QStringLiteral("interface"), InterfaceName(InterfaceMode(c.ModeWord)));
    root.insert(QStringLiteral("modeWord"), HexWord(c.ModeWord));

    QJsonObject uart;
    uart.insert(QStringLiteral("raw"), UartRaw(c.Uart));
    uart.insert(QStringLiteral("speedCode"), c.Uart.SpeedCode());
    uart.insert(QStringLiteral("parityCode"), c.Uart.ParityCode());
    uart.insert(QStringLiteral("firstSpeedCode"), c.Uart.FirstSpeedCode());
    root.insert(QStringLiteral("uart"), uart);

    QJsonObject station;
    InsertStationBytes(station, QStringLiteral("ssid"), c.StationSsid);
    if (withSecrets)
        InsertStationBytes(station, QStringLiteral("password"), c.StationPassword);
    root.insert(QStringLiteral("station"), station);

    const TcpIpParam& t = c.TcpIp;
    QJsonObject tcpip;
    tcpip.insert(QStringLiteral("flagsRaw"), HexByte(t.ModeFlags));
    tcpip.insert(QStringLiteral("flags"), TcpIpFlagsJson(t.ModeFlags));
    tcpip.insert(QStringLiteral("subnetMask"), DottedAddress(t.SubnetMask));
    tcpip.insert(QStringLiteral("boardPort"), t.BoardPort);
    tcpip.insert(QStringLiteral("boardIp"), DottedAddress(t.BoardIP));
    tcpip.insert(QStringLiteral("serverPort"), t.ServerPort);
    tcpip.insert(QStringLiteral("serverIp"), DottedAddress(t.ServerIP));
    tcpip.insert(QStringLiteral("gateway"), DottedAddress(t.Gateway));
    tcpip.insert(QStringLiteral("dns"), DottedAddress(t.DNSServer));
    root.insert(QStringLiteral("tcpip"), tcpip);

    QJsonObject ap;
    // The record keeps the name as the log shows it ("AP  : name").
    QString apName = c.Ap.APName;
    if (apName.startsWith(QLatin1String("AP  : ")))
        apName = apName.mid(6);
    ap.insert(QStringLiteral("name"), apName);
    ap.insert(QStringLiteral("port"), c.Ap.APPort);
    ap.insert(QStringLiteral("address"), DottedAddress(c.Ap.APAddress));
    root.insert(QStringLiteral("accessPoint"), ap);

    QJsonObject bt;
    bt.insert(QStringLiteral("targetMac"), MacText(c.BtMac.data()));
    root.insert(QStringLiteral("bluetooth"), bt);
    return root;
}

ConfigFileResult ConfigFromJson(const QByteArray& document)
{
    ConfigFileResult result;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.Error = QStringLiteral("not a JSON document (%1 at offset %2)")
                           .arg(parseError.errorString())
                           .arg(parseError.offset);
        return result;
    }
    if (!doc.isObject()) {
        result.Error = QStringLiteral("not a JSON object");
        return result;
    }
    if (const QString key = DuplicateKey(document); !key.isEmpty()) {
        result.Error = EscapeControlCharacters(key) + QStringLiteral(": duplicate field");
        return result;
    }
    const QJsonObject root = doc.object();
    Reader r(result.Error);
    r.OnlyKnown(root, QString(),
                {"format", "version", "interface", "modeWord", "uart", "station", "tcpip", "accessPoint", "bluetooth",
                 "origin"});
    if (r.String(root, QString(), QStringLiteral("format")) != QLatin1String(ConfigFormatName))
        r.Fail(QStringLiteral("format"), QStringLiteral("must be \"%1\"").arg(QLatin1String(ConfigFormatName)));
    r.Int(root, QString(), QStringLiteral("version"), ConfigFormatVersion, ConfigFormatVersion);

    ConfigFile file;
    BoardConfig& c = file.Config;
    const unsigned word = r.HexNumber(root, QString(), QStringLiteral("modeWord"), 0xFFFF);
    const QString iface = r.String(root, QString(), QStringLiteral("interface"));
    int mode = -1;
    for (const InterfaceModeName& name : InterfaceModeNames)
        if (iface == QLatin1String(name.key))
            mode = name.mode;
    if (mode < 0)
        r.Fail(QStringLiteral("interface"), QStringLiteral("must be one of usb, bluetooth, wifi, lan"));
    else if (mode == IfBle)
        r.Fail(QStringLiteral("interface"),
               QStringLiteral("ble cannot be written: the save writes the Bluetooth interface as \"bluetooth\" (SPP)"));
    c.ModeWord = WithInterfaceMode(ModeWordBits(word), std::max(mode, 0));

    const QJsonObject uart = r.Object(root, QString(), QStringLiteral("uart"),
                                      {"raw", "speedCode", "parityCode", "firstSpeedCode"});
    const QByteArray raw = r.HexBytes(uart, QStringLiteral("uart"), QStringLiteral("raw"), 2, QLatin1Char(' '),
                                      QStringLiteral("\"25 00\""));
    if (!r.Failed()) {
        c.Uart.Byte0 = uint8_t(raw[0]);
        c.Uart.Byte1 = uint8_t(raw[1]);
    }
    c.Uart.SetSpeedCode(r.Int(uart, QStringLiteral("uart"), QStringLiteral("speedCode"), 0, 15));
    c.Uart.SetParityCode(r.Int(uart, QStringLiteral("uart"), QStringLiteral("parityCode"), 0, 3));
    c.Uart.SetFirstSpeedCode(r.Int(uart, QStringLiteral("uart"), QStringLiteral("firstSpeedCode"), 0, 15));

    const QString sp = QStringLiteral("station");
    const QJsonObject station = r.Object(root, QString(), sp, {"ssid", "ssidHex", "password", "passwordHex"});
    const std::optional<QByteArray> ssid = r.StationBytes(station, sp, QStringLiteral("ssid"), MaxSsidBytes);
    if (!ssid)
        r.Value(station, sp, QStringLiteral("ssid"));  // names the missing field
    c.StationSsid = ssid.value_or(QByteArray());
    const std::optional<QByteArray> password
        = r.StationBytes(station, sp, QStringLiteral("password"), MaxPasswordBytes);
    file.HasPassword = password.has_value();
    c.StationPassword = password.value_or(QByteArray());

    const QString tp = QStringLiteral("tcpip");
    const QJsonObject tcpip = r.Object(root, QString(), tp,
                                       {"flagsRaw", "flags", "subnetMask", "boardPort", "boardIp", "serverPort",
                                        "serverIp", "gateway", "dns"});
    TcpIpParam& t = c.TcpIp;
    t.ModeFlags = uint8_t(r.HexNumber(tcpip, tp, QStringLiteral("flagsRaw"), 0xFF));
    QStringList flagKeys;
    for (const FlagName& f : FlagNames)
        flagKeys << QLatin1String(f.name);
    const QJsonObject flags = r.Object(tcpip, tp, QStringLiteral("flags"), flagKeys);
    for (const FlagName& f : FlagNames) {
        const bool on = r.Bool(flags, QStringLiteral("tcpip.flags"), QLatin1String(f.name));
        t.ModeFlags = uint8_t(on ? (t.ModeFlags | f.bit) : (t.ModeFlags & ~f.bit));
    }
    t.SubnetMask = r.Address(tcpip, tp, QStringLiteral("subnetMask"));
    t.BoardPort = uint16_t(r.Int(tcpip, tp, QStringLiteral("boardPort"), 0, 65535));
    t.BoardIP = r.Address(tcpip, tp, QStringLiteral("boardIp"));
    t.ServerPort = uint16_t(r.Int(tcpip, tp, QStringLiteral("serverPort"), 0, 65535));
    t.ServerIP = r.Address(tcpip, tp, QStringLiteral("serverIp"));
    t.Gateway = r.Address(tcpip, tp, QStringLiteral("gateway"));
    t.DNSServer = r.Address(tcpip, tp, QStringLiteral("dns"));

    // The board's own access point: reported by read-config, never written. Checked
    // for shape only, so a hand-edited value is not silently taken for a setting.
    const QJsonObject ap = r.Object(root, QString(), QStringLiteral("accessPoint"), {"name", "port", "address"}, false);
    Q_UNUSED(ap);

    const QJsonObject bt = r.Object(root, QString(), QStringLiteral("bluetooth"), {"targetMac"});
    const QByteArray mac = r.HexBytes(bt, QStringLiteral("bluetooth"), QStringLiteral("targetMac"), 6, QLatin1Char('-'),
                                      QStringLiteral("\"11-22-33-44-55-66\""));
    for (int k = 0; k < mac.size() && k < 6; ++k)
        c.BtMac[size_t(k)] = uint8_t(mac[k]);

    file.Origin = OriginFromJson(root.value(QStringLiteral("origin")));
    if (!r.Failed())
        result.File = file;
    return result;
}

QString ConfigChange::Line() const
{
    if (Secret)
        return QStringLiteral("%1: changes (not shown)").arg(Field);
    return QStringLiteral("%1: %2 -> %3").arg(Field, BoardText, FileText);
}

QJsonObject ConfigChange::Json() const
{
    QJsonObject o;
    o.insert(QStringLiteral("field"), Field);
    if (Secret) {
        o.insert(QStringLiteral("secret"), true);
    } else {
        o.insert(QStringLiteral("board"), Board);
        o.insert(QStringLiteral("file"), File);
    }
    return o;
}

QList<ConfigChange> ConfigChanges(const BoardConfig& board, const BoardConfig& target, ConfigGroups unknown)
{
    QList<ConfigChange> changes;
    const auto a = Fields(board);
    const auto b = Fields(target);
    for (int k = 0; k < a.size(); ++k)
        if (!unknown.testFlag(a[k].group) && a[k].text != b[k].text)
            changes.append({a[k].name, a[k].text, b[k].text, a[k].Json(), b[k].Json(), false});
    if (!unknown.testFlag(ConfigGroup::Station) && board.StationPassword != target.StationPassword)
        changes.append({QStringLiteral("station.password"), {}, {}, {}, {}, true});
    return changes;
}

QStringList ConfigDifferences(const BoardConfig& board, const BoardConfig& target, ConfigGroups unknown)
{
    QStringList lines;
    for (const ConfigChange& change : ConfigChanges(board, target, unknown))
        lines << change.Line();
    return lines;
}
