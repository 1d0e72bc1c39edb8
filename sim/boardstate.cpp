/*
 * Converts the board's settings between three forms: the fields of BoardState, the little-endian
 * bytes of the protocol, and a JSON state file. Addresses are held as 32-bit numbers with the
 * first octet on top, and the text and byte helpers at the start translate them. Loading runs from
 * LoadStateFile through StateFromJson to small readers that leave a field alone when its key is
 * absent, then applies the stored network settings as a restart does. Saving goes through
 * StateToJson, whose keys and formats have to match those readers. Failures return false and,
 * where the caller passed a string, say why.
 */
#include "sim/boardstate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <limits>

namespace sim {

// The top byte is the first octet: 0xC0A80001 reads 192.168.0.1.
QString Ipv4Text(uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// Needs exactly four decimal parts from 0 to 255; an empty part fails as well. The address is
// assigned only once all four are good, which GetAddress relies on to keep the old value.
bool ParseIpv4(const QString& text, uint32_t& address)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    uint32_t value = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok, 10);
        if (!ok || octet > 255)
            return false;
        value = (value << 8) | octet;
    }
    address = value;
    return true;
}

// Always two upper-case digits per byte, joined with dashes, a form ParseMac reads back.
QString MacText(const MacAddress& mac)
{
    QStringList parts;
    for (uint8_t b : mac)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char('-'));
}

bool ParseMac(const QString& text, MacAddress& mac)
{
    QString compact = text.trimmed();
    // Separators are dropped wherever they stand, so 24-0A-C4-12-34-56, 24:0A:C4:12:34:56 and
    // 240AC4123456 are all the same address.
    compact.remove(QLatin1Char('-')).remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    if (compact.size() != 12)
        return false;
    // Filled separately, so that a bad digit in a later pair leaves the caller's MAC whole.
    MacAddress out{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        out[size_t(i)] = uint8_t(compact.mid(i * 2, 2).toUInt(&ok, 16));
        if (!ok)
            return false;
    }
    mac = out;
    return true;
}

// Low byte first: 0x0103 is appended as 03 01.
void AppendLe16(QByteArray& out, uint16_t value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void AppendLe32(QByteArray& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The caller makes sure that pos and pos + 1 exist. Without the uint8_t casts a byte such as 0x80
// would be sign-extended where char is signed and spoil the high byte.
uint16_t Le16At(const QByteArray& bytes, int pos)
{
    return uint16_t(uint8_t(bytes[pos]) | (uint8_t(bytes[pos + 1]) << 8));
}

uint32_t Le32At(const QByteArray& bytes, int pos)
{
    uint32_t v = 0;
    // Starts at the highest byte, which is stored last: 01 00 A8 C0 is taken up as C0, A8, 00, 01
    // and gives 0xC0A80001. All four bytes from pos on must exist.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(bytes[pos + i]);
    return v;
}

// Sets or clears the role for both interfaces together, so it holds whichever one the mode word
// selects. The DHCP bits are left alone: flags 0x22 become 0x33 with connects and stay 0x22
// without.
void TcpIpBlock::SetBoardConnects(bool connects)
{
    constexpr uint8_t RoleBits = 0x01 | 0x10;  // LAN and WiFi
    ModeFlags = connects ? uint8_t(ModeFlags | RoleBits) : uint8_t(ModeFlags & ~RoleBits);
}

// Writes 25 bytes: the flags at 0, subnet mask at 1, board port at 5, board IP at 7, server port
// at 11, server IP at 13, gateway at 17 and DNS server at 21. Decode reads by these offsets, so a
// change of order or width has to be made in both.
QByteArray TcpIpBlock::Encode() const
{
    QByteArray out;
    out.append(char(ModeFlags));
    AppendLe32(out, SubnetMask);
    AppendLe16(out, BoardPort);
    AppendLe32(out, BoardIP);
    AppendLe16(out, ServerPort);
    AppendLe32(out, ServerIP);
    AppendLe32(out, Gateway);
    AppendLe32(out, DNSServer);
    return out;
}

// Reads up to index 24 without looking at the size, so the caller checks the length first, as
// handleSetParam does.
TcpIpBlock TcpIpBlock::Decode(const QByteArray& bytes)
{
    TcpIpBlock b;
    b.ModeFlags = uint8_t(bytes[0]);
    b.SubnetMask = Le32At(bytes, 1);
    b.BoardPort = Le16At(bytes, 5);
    b.BoardIP = Le32At(bytes, 7);
    b.ServerPort = Le16At(bytes, 11);
    b.ServerIP = Le32At(bytes, 13);
    b.Gateway = Le32At(bytes, 17);
    b.DNSServer = Le32At(bytes, 21);
    return b;
}

MacAddress BoardIdentity::DerivedMac(int offset) const
{
    MacAddress mac = StationMac;
    // Only the last byte moves and it wraps without a carry: 56 plus 3 gives 59, FF plus 1 gives
    // 00 with the fifth byte unchanged.
    mac[5] = uint8_t(mac[5] + offset);
    return mac;
}

// Copies stored settings into the running network, which is what makes a changed address take
// effect. Network.Connected is not touched.
void BoardState::ApplyStoredNetwork()
{
    // A board with a manual address takes its settings; with DHCP the lease the
    // network gave it last time is kept.
    const int iface = Stored.ModeWord & 0x07;
    // Interface 3 has its DHCP flag in the WiFi half of the flags (0x20); any other interface goes
    // by the LAN flag (0x02).
    const bool dhcp = iface == 3 ? (Stored.TcpIp.ModeFlags & 0x20) != 0 : (Stored.TcpIp.ModeFlags & 0x02) != 0;
    if (!dhcp) {
        Network.Address = Stored.TcpIp.BoardIP;
        Network.SubnetMask = Stored.TcpIp.SubnetMask;
        Network.Gateway = Stored.TcpIp.Gateway;
        Network.DNSServer = Stored.TcpIp.DNSServer;
    }
}

// --- state file --------------------------------------------------------------

namespace {

// Empty input counts as printable, so PutBytes writes an empty value under the plain key.
bool IsPrintableAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E)
            return false;
    return true;
}

// Writes one of two keys, never both: the bytes 41 42 under "ssid" become "AB", while 41 FF go
// under "ssidHex" as "41ff". This way bytes that are not text survive a save and a load.
void PutBytes(QJsonObject& o, const QString& key, const QByteArray& bytes)
{
    if (IsPrintableAscii(bytes))
        o.insert(key, QString::fromLatin1(bytes));
    else
        o.insert(key + QStringLiteral("Hex"), QString::fromLatin1(bytes.toHex()));
}

// Reads a byte text from "key" (ASCII) or "keyHex"; absent keys leave the value.
bool GetBytes(const QJsonObject& o, const QString& key, QByteArray& bytes, QString* error)
{
    const QString hexKey = key + QStringLiteral("Hex");
    // The hex key wins when both are present.
    if (o.contains(hexKey)) {
        const QString hex = o.value(hexKey).toString();
        const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
        // fromHex skips characters that aren't hex digits, so bad input shows only in the length:
        // "41zz" gives one byte, and 2 is not 4. An odd number of digits fails the same way.
        if (raw.size() * 2 != hex.size()) {
            if (error)
                *error = QStringLiteral("%1: not a hex byte string").arg(hexKey);
            return false;
        }
        bytes = raw;
    } else if (o.contains(key)) {
        const QString text = o.value(key).toString();
        // Refusing everything outside 0x20 to 0x7E means toLatin1 below can't replace a character
        // it has no byte for.
        for (QChar ch : text) {
            if (ch.unicode() > 0x7E || ch.unicode() < 0x20) {
                if (error)
                    *error = QStringLiteral("%1: use %2 for bytes outside printable ASCII").arg(key, hexKey);
                return false;
            }
        }
        bytes = text.toLatin1();
    }
    return true;
}

// An absent key is a success that leaves value as it was, which lets a state file name just the
// settings it wants to change. A key that is present must hold a number from 0 to max.
bool GetInt(const QJsonObject& o, const QString& key, qint64 max, qint64& value, QString* error)
{
    if (!o.contains(key))
        return true;
    const QJsonValue v = o.value(key);
    // Stands for "no usable number": a JSON type other than number or string leaves it at -1 and
    // fails the range check below.
    qint64 n = -1;
    if (v.isDouble()) {
        // Only whole numbers in range are converted: a double beyond the integer's
        // range (1e30) has no integer value at all, and a fraction is no count.
        const double d = v.toDouble();
        if (std::isfinite(d) && d >= 0 && d <= double(max) && d == std::floor(d))
            n = qint64(d);
    } else if (v.isString()) {
        // Hex in a string ("0x0103") reads better for bit fields.
        bool ok = false;
        // Base 0 goes by the prefix as in C: "0x0103" is 259, "259" is decimal, and a leading zero
        // means octal, so "010" is 8.
        n = v.toString().toLongLong(&ok, 0);
        if (!ok)
            n = -1;
    }
    if (n < 0 || n > max) {
        if (error)
            *error = QStringLiteral("%1: expected a number from 0 to %2").arg(key).arg(max);
        return false;
    }
    value = n;
    return true;
}

// Takes the upper limit from the type of the field, 255 for a uint8_t and 65535 for a uint16_t, so
// the cast back loses nothing. v starts with the present value, which is therefore written back
// unchanged when the key is absent.
template <typename T>
bool GetNumber(const QJsonObject& o, const QString& key, T& field, QString* error)
{
    qint64 v = qint64(field);
    if (!GetInt(o, key, qint64(std::numeric_limits<T>::max()), v, error))
        return false;
    field = T(v);
    return true;
}

// A value that isn't a string reads as empty text and is refused by ParseIpv4.
bool GetAddress(const QJsonObject& o, const QString& key, uint32_t& field, QString* error)
{
    if (!o.contains(key))
        return true;
    if (!ParseIpv4(o.value(key).toString(), field)) {
        if (error)
            *error = QStringLiteral("%1: expected a dotted IPv4 address").arg(key);
        return false;
    }
    return true;
}

// Like GetAddress: an absent key passes, and a bad value leaves the field as it was.
bool GetMac(const QJsonObject& o, const QString& key, MacAddress& field, QString* error)
{
    if (!o.contains(key))
        return true;
    if (!ParseMac(o.value(key).toString(), field)) {
        if (error)
            *error = QStringLiteral("%1: expected six hex bytes such as 24-0A-C4-12-34-56").arg(key);
        return false;
    }
    return true;
}

// The Bluetooth target: a MAC, or null for none.
bool GetBtTarget(const QJsonObject& o, StoredSettings& stored, QString* error)
{
    const QString key = QStringLiteral("btTargetMac");
    // An explicit null differs from an absent key: null removes the target, while without the key
    // the present target, or the lack of one, stays.
    if (o.contains(key) && o.value(key).isNull()) {
        stored.HasBtTarget = false;
        return true;
    }
    if (!GetMac(o, key, stored.BtTargetMac, error))
        return false;
    // Naming an address is enough to give the board a target; there is no separate key for the
    // flag.
    stored.HasBtTarget = stored.HasBtTarget || o.contains(key);
    return true;
}

// Only the digits are put in upper case, since the prefix must stay "0x". GetInt reads the string
// back.
QString Hex16(uint16_t v)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// Saves what the board is and what it has stored. The running network, RTC, LCD and LEDs and a
// mode word still waiting for a restart are left out and don't survive a save and a load.
// Passwords are written in readable form.
QJsonObject StateToJson(const BoardState& s)
{
    QJsonObject identity;
    identity.insert(QStringLiteral("stationMac"), MacText(s.Identity.StationMac));
    identity.insert(QStringLiteral("chipRevision"), s.Identity.ChipRevision);
    // The cast picks one QJsonValue constructor; a uint32_t would fit several equally well and not
    // compile. The smaller types become int by themselves.
    identity.insert(QStringLiteral("cpuMHz"), qint64(s.Identity.CpuMHz));
    identity.insert(QStringLiteral("flashSize"), qint64(s.Identity.FlashSize));
    identity.insert(QStringLiteral("flashHz"), qint64(s.Identity.FlashHz));
    identity.insert(QStringLiteral("chipId"), Hex16(s.Identity.ChipId));
    PutBytes(identity, QStringLiteral("romVersion"), s.Identity.RomVersion);
    PutBytes(identity, QStringLiteral("modelName"), s.Identity.ModelName);

    const TcpIpBlock& t = s.Stored.TcpIp;
    QJsonObject tcpip;
    tcpip.insert(QStringLiteral("modeFlags"), t.ModeFlags);
    tcpip.insert(QStringLiteral("subnetMask"), Ipv4Text(t.SubnetMask));
    tcpip.insert(QStringLiteral("boardPort"), t.BoardPort);
    tcpip.insert(QStringLiteral("boardIP"), Ipv4Text(t.BoardIP));
    tcpip.insert(QStringLiteral("serverPort"), t.ServerPort);
    tcpip.insert(QStringLiteral("serverIP"), Ipv4Text(t.ServerIP));
    tcpip.insert(QStringLiteral("gateway"), Ipv4Text(t.Gateway));
    tcpip.insert(QStringLiteral("dnsServer"), Ipv4Text(t.DNSServer));

    QJsonObject stored;
    stored.insert(QStringLiteral("modeWord"), Hex16(s.Stored.ModeWord));
    stored.insert(QStringLiteral("uart0"), s.Stored.Uart[0]);
    stored.insert(QStringLiteral("uart1"), s.Stored.Uart[1]);
    PutBytes(stored, QStringLiteral("ssid"), s.Stored.Ssid);
    PutBytes(stored, QStringLiteral("password"), s.Stored.Password);
    stored.insert(QStringLiteral("tcpip"), tcpip);
    stored.insert(QStringLiteral("progParam"), Hex16(s.Stored.ProgParam));
    // null: the board has no Bluetooth target.
    stored.insert(QStringLiteral("btTargetMac"),
                  s.Stored.HasBtTarget ? QJsonValue(MacText(s.Stored.BtTargetMac)) : QJsonValue(QJsonValue::Null));
    stored.insert(QStringLiteral("throughFlag"), s.Stored.ThroughFlag);

    QJsonObject ap;
    ap.insert(QStringLiteral("address"), Ipv4Text(s.Ap.Address));
    ap.insert(QStringLiteral("port"), s.Ap.Port);
    PutBytes(ap, QStringLiteral("name"), s.Ap.Name);

    QJsonObject info;
    info.insert(QStringLiteral("accessPoint"), ap);
    PutBytes(info, QStringLiteral("apriTitle"), s.ApriTitle);
    PutBytes(info, QStringLiteral("ssidList"), s.SsidList);
    PutBytes(info, QStringLiteral("apPassword"), s.ApPassword);
    PutBytes(info, QStringLiteral("modeInfoText"), s.ModeInfoText);

    QJsonObject rw;
    PutBytes(rw, QStringLiteral("romVersion"), s.Rw.RomVersion);
    PutBytes(rw, QStringLiteral("modelName"), s.Rw.ModelName);
    // Six hex digits for the three bytes: 01 02 0A is written as "01020a".
    rw.insert(QStringLiteral("operationMode"),
              QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(s.Rw.OperationMode), 3).toHex()));

    QJsonObject root;
    root.insert(QStringLiteral("identity"), identity);
    root.insert(QStringLiteral("stored"), stored);
    root.insert(QStringLiteral("info"), info);
    root.insert(QStringLiteral("readerWriter"), rw);
    return root;
}

bool StateFromJson(const QJsonObject& root, BoardState& out, QString* error)
{
    BoardState s = out;  // all or nothing: a bad value leaves the state untouched
    // A missing section becomes an empty object, in which every key is absent, so its fields keep
    // their values.
    const QJsonObject id = root.value(QStringLiteral("identity")).toObject();
    const QJsonObject st = root.value(QStringLiteral("stored")).toObject();
    const QJsonObject tcp = st.value(QStringLiteral("tcpip")).toObject();
    const QJsonObject info = root.value(QStringLiteral("info")).toObject();
    const QJsonObject ap = info.value(QStringLiteral("accessPoint")).toObject();
    const QJsonObject rw = root.value(QStringLiteral("readerWriter")).toObject();

    // The chain stops at the first reader that fails, so the error names the first bad key in this
    // order. Fields read before it have changed only in the copy s.
    bool ok = GetMac(id, QStringLiteral("stationMac"), s.Identity.StationMac, error)
              && GetNumber(id, QStringLiteral("chipRevision"), s.Identity.ChipRevision, error)
              && GetNumber(id, QStringLiteral("cpuMHz"), s.Identity.CpuMHz, error)
              && GetNumber(id, QStringLiteral("flashSize"), s.Identity.FlashSize, error)
              && GetNumber(id, QStringLiteral("flashHz"), s.Identity.FlashHz, error)
              && GetNumber(id, QStringLiteral("chipId"), s.Identity.ChipId, error)
              && GetBytes(id, QStringLiteral("romVersion"), s.Identity.RomVersion, error)
              && GetBytes(id, QStringLiteral("modelName"), s.Identity.ModelName, error)
              && GetNumber(st, QStringLiteral("modeWord"), s.Stored.ModeWord, error)
              && GetNumber(st, QStringLiteral("uart0"), s.Stored.Uart[0], error)
              && GetNumber(st, QStringLiteral("uart1"), s.Stored.Uart[1], error)
              && GetBytes(st, QStringLiteral("ssid"), s.Stored.Ssid, error)
              && GetBytes(st, QStringLiteral("password"), s.Stored.Password, error)
              && GetNumber(tcp, QStringLiteral("modeFlags"), s.Stored.TcpIp.ModeFlags, error)
              && GetAddress(tcp, QStringLiteral("subnetMask"), s.Stored.TcpIp.SubnetMask, error)
              && GetNumber(tcp, QStringLiteral("boardPort"), s.Stored.TcpIp.BoardPort, error)
              && GetAddress(tcp, QStringLiteral("boardIP"), s.Stored.TcpIp.BoardIP, error)
              && GetNumber(tcp, QStringLiteral("serverPort"), s.Stored.TcpIp.ServerPort, error)
              && GetAddress(tcp, QStringLiteral("serverIP"), s.Stored.TcpIp.ServerIP, error)
              && GetAddress(tcp, QStringLiteral("gateway"), s.Stored.TcpIp.Gateway, error)
              && GetAddress(tcp, QStringLiteral("dnsServer"), s.Stored.TcpIp.DNSServer, error)
              && GetNumber(st, QStringLiteral("progParam"), s.Stored.ProgParam, error)
              && GetBtTarget(st, s.Stored, error)
              && GetNumber(st, QStringLiteral("throughFlag"), s.Stored.ThroughFlag, error)
              && GetAddress(ap, QStringLiteral("address"), s.Ap.Address, error)
              && GetNumber(ap, QStringLiteral("port"), s.Ap.Port, error)
              && GetBytes(ap, QStringLiteral("name"), s.Ap.Name, error)
              && GetBytes(info, QStringLiteral("apriTitle"), s.ApriTitle, error)
              && GetBytes(info, QStringLiteral("ssidList"), s.SsidList, error)
              && GetBytes(info, QStringLiteral("apPassword"), s.ApPassword, error)
              && GetBytes(info, QStringLiteral("modeInfoText"), s.ModeInfoText, error)
              && GetBytes(rw, QStringLiteral("romVersion"), s.Rw.RomVersion, error)
              && GetBytes(rw, QStringLiteral("modelName"), s.Rw.ModelName, error);
    // Read apart from the chain because its length is fixed: anything that doesn't decode to
    // exactly three bytes is refused.
    if (ok && rw.contains(QStringLiteral("operationMode"))) {
        const QByteArray mode = QByteArray::fromHex(rw.value(QStringLiteral("operationMode")).toString().toLatin1());
        if (mode.size() != 3) {
            if (error)
                *error = QStringLiteral("operationMode: expected three hex bytes");
            ok = false;
        } else {
            for (int i = 0; i < 3; ++i)
                s.Rw.OperationMode[i] = uint8_t(mode[i]);
        }
    }
    if (!ok)
        return false;
    // Done on the copy before it is handed over, so the caller's state never has new settings with
    // an old manual address. With DHCP the address that out already had carries over.
    s.ApplyStoredNetwork();
    out = s;
    return true;
}

// A file that can't be opened is an error, a missing one included. On each failure the state stays
// as it was, and the message starts with the path.
bool LoadStateFile(const QString& path, BoardState& state, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    // Catches text that doesn't parse as well as valid JSON whose top level is an array.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("%1: not a JSON object (%2)").arg(path, parseError.errorString());
        return false;
    }
    // Collected locally, since error may be null and the path has to go in front of the reason.
    QString why;
    if (!StateFromJson(doc.object(), state, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}

bool SaveStateFile(const QString& path, const BoardState& state, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place of the target at commit(), so an
    // interrupted or failed save leaves the earlier state file intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    // The file holds the WiFi passwords in readable form, so access is narrowed to the owner
    // before the content is written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(StateToJson(state)).toJson(QJsonDocument::Indented));
    // commit() also fails when an earlier write failed, which is why the result of write() isn't
    // checked by itself.
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

}  // namespace sim
