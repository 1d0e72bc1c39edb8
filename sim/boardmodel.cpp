/*
 * Answers one request frame at a time the way a simulated board would and keeps the effects in a
 * BoardState. handle() checks the board ID, cuts the data out of the frame and passes it on by
 * command; the handlers check length and value before they change state. Reads echo the first
 * bytes of the request, while the ACK of a board write follows m_forms. Settings land in
 * m_state.Stored at once, but a new mode word and the running network address wait for RESTART.
 * The RTC is computed from m_clock on demand, so nothing runs between calls.
 */
#include "sim/boardmodel.h"

#include "frame/frame.h"

namespace sim {

namespace {

QByteArray Bytes(std::initializer_list<uint8_t> bytes)
{
    QByteArray out;
    for (uint8_t b : bytes)
        out.append(char(b));
    return out;
}

QByteArray MacBytes(const MacAddress& mac)
{
    return QByteArray(reinterpret_cast<const char*>(mac.data()), int(mac.size()));
}

// The interface is the low three bits of the mode word: 3 uses the WiFi flags of the TCP/IP block,
// 4 the LAN ones.
bool IsInterfaceWithNetwork(int iface) { return iface == 3 || iface == 4; }

bool IsKnownSystemMode(uint8_t mode) { return mode <= 0x04 || mode == 0xF0 || mode == 0xF1; }

// Items of GET_PARAM and how many request bytes (sub-command and item included)
// SET_PARAM needs for them; 0 for a text of free length, -1 where the item is read-only.
int SetParamLength(uint8_t it)
{
    // The fixed lengths are two bytes plus the value: 2 + 6 for a MAC, 2 + 2 for a 16-bit word or
    // for the LED selection and state. handleSetParam relies on them when it indexes into the
    // value, so a length must match what its case reads.
    switch (it) {
    case item::Uart: return 4;
    case item::Ssid:
    case item::Password: return 0;
    case item::TcpIp: return 2 + TcpIpBlock::WireSize;
    case item::Prog: return 4;
    case item::BtMac: return 8;
    case item::Through: return 3;
    case item::LedSw: return 4;
    default: return -1;
    }
}

// The eight items SetParamLength knows plus six that are read-only. An item added here also needs
// a case in handleGetParam, or it is answered with the bare echo and no value.
bool IsReadableItem(uint8_t it)
{
    switch (it) {
    case item::Uart:
    case item::Ssid:
    case item::Password:
    case item::TcpIp:
    case item::Prog:
    case item::BtMac:
    case item::Through:
    case item::LedSw:
    case item::ChipId:
    case item::WifiAp:
    case item::ApriTitle:
    case item::IpAddress:
    case item::SsidList:
    case item::ApPassword: return true;
    default: return false;
    }
}

}  // namespace

// Surrounding spaces and letter case don't matter, so " Sub " is taken as "sub". On false, echo
// keeps the value it had.
bool ParseWriteEcho(const QString& text, WriteEcho& echo)
{
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("none"))
        echo = WriteEcho::None;
    else if (t == QStringLiteral("sub"))
        echo = WriteEcho::Sub;
    else if (t == QStringLiteral("item"))
        echo = WriteEcho::SubAndItem;
    else
        return false;
    return true;
}

// Gives the words ParseWriteEcho reads back. A value outside the enum gives a null string, which
// ParseWriteEcho rejects.
QString WriteEchoText(WriteEcho echo)
{
    switch (echo) {
    case WriteEcho::None: return QStringLiteral("none");
    case WriteEcho::Sub: return QStringLiteral("sub");
    case WriteEcho::SubAndItem: return QStringLiteral("item");
    }
    return QString();
}

RequestKey RequestKey::Of(const QByteArray& frame)
{
    RequestKey key;
    // Too short to hold CMD and LEN: the key stays at -1 throughout, which Text() shows as "*".
    if (frame.size() < 4)
        return key;
    key.Cmd = uint8_t(frame[2]);
    const int len = uint8_t(frame[3]);
    const int available = int(frame.size()) - 4;
    // Both limits count: LEN says what belongs to the data, since the bytes behind it are the
    // frame's trailer, and the real size guards against a frame cut short. CMD 45 with LEN 2 and
    // data 03 01 becomes Cmd 0x45, Sub 3, Item 1.
    if ((key.Cmd == cmd::Board || key.Cmd == cmd::RwControl) && len >= 1 && available >= 1)
        key.Sub = uint8_t(frame[4]);
    if (key.Cmd == cmd::Board && len >= 2 && available >= 2
        && (key.Sub == sub::GetParam || key.Sub == sub::SetParam || key.Sub == sub::EspInfo))
        key.Item = uint8_t(frame[5]);
    return key;
}

QString RequestKey::Text() const
{
    if (Cmd < 0)
        return QStringLiteral("*");
    // A printable command appears as its character and any other as two hex digits, so Cmd 0x45,
    // Sub 3, Item 1 reads "E03.01".
    QString s = (Cmd >= 0x21 && Cmd <= 0x7E) ? QString(QChar(Cmd)) : QStringLiteral("%1").arg(Cmd, 2, 16, QLatin1Char('0'));
    if (Sub >= 0)
        s += QStringLiteral("%1").arg(Sub, 2, 16, QLatin1Char('0')).toUpper();
    if (Item >= 0)
        s += QStringLiteral(".%1").arg(Item, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

// now() calls m_clock without a check, so a callable clock has to be there from the start.
BoardModel::BoardModel() : m_clock([] { return QDateTime::currentDateTime(); }) {}

void BoardModel::setClock(Clock clock)
{
    // An empty function brings back the system clock; calling an empty std::function would throw.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

QDateTime BoardModel::rtcNow() const
{
    const QDateTime wall = now();
    // Until RTC_SET has filled both values the RTC simply shows the wall clock.
    if (!m_state.RtcBase.isValid() || !m_state.RtcSetAt.isValid())
        return wall;
    // The set time moves on by the wall time that has passed since. Set to 12:00 when the wall
    // clock said 09:00, the RTC shows 12:05 at 09:05.
    return m_state.RtcBase.addMSecs(m_state.RtcSetAt.msecsTo(wall));
}

int BoardModel::rtcWeekday() const
{
    const int fromDate = rtcNow().date().dayOfWeek() % 7;  // Qt: 1 Monday .. 7 Sunday
    // handleRtcSet leaves an offset from -6 to 6, and the added 7 keeps the sum positive, because
    // % in C++ keeps the sign. A Wednesday (3) set with weekday 1 gives offset -2; a day later the
    // result is (4 - 2 + 7) % 7 = 2.
    return (fromDate + m_state.RtcWeekdayOffset + 7) % 7;
}

// The result of BuildFrame is dereferenced directly, so data has to be something it can build a
// frame from.
QByteArray BoardModel::ack(const QByteArray& data) const { return *BuildFrame(m_boardId, frame::ACK, data); }

QByteArray BoardModel::nackFrame(uint8_t code) const
{
    return *BuildFrame(m_boardId, frame::NACK, QByteArray(1, char(code)));
}

// Builds the ACK from the leading bytes of the request. For SET_PARAM data 04 02 41 the echo is
// empty, 04 or 04 02 depending on the form; SET_MODE has no item and echoes at most its 01.
Exchange BoardModel::written(const QByteArray& request, bool hasItem, bool storedChanged) const
{
    int echoed = 0;
    switch (m_forms.Echo) {
    case WriteEcho::None: echoed = 0; break;
    case WriteEcho::Sub: echoed = 1; break;
    case WriteEcho::SubAndItem: echoed = hasItem ? 2 : 1; break;
    }
    Exchange e{ack(request.left(echoed))};
    e.StoredChanged = storedChanged;
    return e;
}

// The frame isn't looked at, not even its ADR, so the NACK goes out whatever m_ignoreOtherIds
// says.
Exchange BoardModel::handleBadSum(const QByteArray&) { return refuse(nack::Sum); }

Exchange BoardModel::handle(const QByteArray& frame)
{
    // ADR, CMD and LEN are read by position, so the frame must hold at least these four leading
    // bytes. The ID is checked before anything else, and a frame for another board therefore
    // changes no state.
    const uint8_t adr = uint8_t(frame[1]);
    if (adr != m_boardId)
        return m_ignoreOtherIds ? Exchange{} : refuse(nack::BoardId);
    const uint8_t command = uint8_t(frame[2]);
    // LEN limits the data, which keeps the trailer out of the length checks in the handlers.
    const QByteArray data = frame.mid(4, uint8_t(frame[3]));
    switch (command) {
    case cmd::Board: return handleBoard(data);
    case cmd::RwControl: return handleRwControl(data);
    case cmd::RwBuzzer:
        if (data.size() != 2)
            return refuse(nack::DataCount);
        // The two parameter bytes are not kept, only the number of calls. The ACK has no data in
        // any reply form, as there is no sub-command to echo.
        ++m_state.Rw.BuzzerCount;
        return reply({});
    default: return refuse(nack::BadCommand);
    }
}

Exchange BoardModel::handleBoard(const QByteArray& data)
{
    if (data.isEmpty())
        return refuse(nack::DataCount);
    const uint8_t s = uint8_t(data[0]);
    const int n = int(data.size());
    const QByteArray echo = data.left(1);
    // Commands whose request is the sub-command alone.
    auto single = [&](auto&& action) -> Exchange { return n == 1 ? action() : refuse(nack::DataCount); };

    switch (s) {
    case sub::GetMode: return single([&] { return reply(modeWordReply()); });
    case sub::SetMode:
        if (n != 3)
            return refuse(nack::DataCount);
        // Held back until RESTART: GET_MODE goes on reporting the stored word, and StoredChanged
        // stays false because the EEPROM is still as it was.
        m_state.PendingModeWord = Le16At(data, 1);
        return written(data, false);
    case sub::GetParam: return handleGetParam(data);
    case sub::SetParam: return handleSetParam(data);
    case sub::MacAddress: return single([&] { return reply(echo + MacBytes(m_state.Identity.StationMac)); });
    // A pending mode word has to go too, or the next RESTART would write it over the defaults. The
    // running network keeps its address until that restart.
    case sub::EepromInit:
        return single([&] {
            m_state.Stored = StoredSettings{};
            m_state.PendingModeWord.reset();
            return written(data, false, true);
        });
    case sub::EspInfo: return handleEspInfo(data);
    case sub::ModeInfo: return single([&] { return reply(modeInfoReply()); });
    case sub::Restart:
        return single([&] {
            // The board comes up with what it has stored; until then it hears nothing.
            const bool modeChanged = m_state.PendingModeWord.has_value();
            if (modeChanged)
                m_state.Stored.ModeWord = *m_state.PendingModeWord;
            m_state.PendingModeWord.reset();
            // Needs the new mode word in place, because the interface in it decides which DHCP
            // flag counts.
            m_state.ApplyStoredNetwork();
            m_state.SystemMode = 0x00;
            // A MAC prepared for the restart takes over here; without one the present MAC stays.
            m_state.Identity.StationMac = m_state.StationMacAtRestart.value_or(m_state.Identity.StationMac);
            Exchange e = written(data, false, modeChanged);
            e.SilenceAfterMs = m_restartSilenceMs;
            return e;
        });
    case sub::SystemMode:
        if (n != 2)
            return refuse(nack::DataCount);
        if (!IsKnownSystemMode(uint8_t(data[1])))
            return refuse(nack::BadCommand);
        m_state.SystemMode = uint8_t(data[1]);
        return written(data, false);
    case sub::RtcSet: return handleRtcSet(data);
    case sub::RtcGet:
        return single([&] {
            // Fields go out as plain binary, in the order RTC_SET takes them: second, minute,
            // hour, day, month, year, weekday. The year is counted from 2000, so 2031 is sent as
            // 1F.
            const QDateTime t = rtcNow();
            QByteArray out = echo;
            out.append(char(t.time().second()));
            out.append(char(t.time().minute()));
            out.append(char(t.time().hour()));
            out.append(char(t.date().day()));
            out.append(char(t.date().month()));
            out.append(char((t.date().year() - 2000) & 0xFF));
            out.append(char(rtcWeekday()));
            return reply(out);
        });
    case sub::LcdInit:
        return single([&] {
            m_state.LcdText.clear();
            return written(data, false);
        });
    // With 78 characters on the display and 5 new ones, the oldest 3 drop out. A request without
    // text is accepted and leaves the display as it is.
    case sub::LcdPrint:
        // Text runs on from the cursor; the display keeps the last screenful.
        m_state.LcdText = (m_state.LcdText + data.mid(1)).right(LcdCapacity);
        return written(data, false);
    case sub::TouchCalibrate:
        return single([&] {
            m_state.TouchCalibrated = true;
            return written(data, false);
        });
    case sub::RomVersion: return single([&] { return reply(echo + m_state.Identity.RomVersion); });
    case sub::ModelName: return single([&] { return reply(echo + m_state.Identity.ModelName); });
    default: return refuse(nack::BadCommand);
    }
}

Exchange BoardModel::handleGetParam(const QByteArray& data)
{
    if (data.size() < 2)
        return refuse(nack::DataCount);
    const uint8_t it = uint8_t(data[1]);
    // The item is judged before the length: an unknown item gets 0x44 even when the length is
    // wrong as well, a known item with extra bytes 0x41.
    if (!IsReadableItem(it))
        return refuse(nack::BadCommand);
    if (data.size() != 2)
        return refuse(nack::DataCount);

    const BoardState& s = m_state;
    // Where the value is empty, a board may answer the sub-command alone.
    const bool shortForm = m_forms.ShortEmpty
                           && ((it == item::Ssid && s.Stored.Ssid.isEmpty())
                               || (it == item::Password && s.Stored.Password.isEmpty())
                               || (it == item::BtMac && !s.Stored.HasBtTarget));
    Exchange e;
    // Set ahead of the short form, so that an empty password is marked as well.
    e.Secret = it == item::Password || it == item::ApPassword;
    if (shortForm) {
        e.Reply = ack(data.left(1));
        return e;
    }
    QByteArray out = data.left(2);  // sub-command and item echoed
    switch (it) {
    case item::Uart:
        out.append(char(s.Stored.Uart[0]));
        out.append(char(s.Stored.Uart[1]));
        break;
    case item::Ssid: out += s.Stored.Ssid; break;
    case item::Password: out += s.Stored.Password; break;
    case item::TcpIp: out += s.Stored.TcpIp.Encode(); break;
    case item::Prog: AppendLe16(out, s.Stored.ProgParam); break;
    case item::BtMac:
        // The reserved byte precedes the address in the reply only, 2 + 1 + 6 = 9 bytes; SET_PARAM
        // sends the six address bytes without it.
        out.append(char(s.BtTargetReserved));
        out += s.Stored.HasBtTarget ? MacBytes(s.Stored.BtTargetMac) : QByteArray(6, '\0');
        break;
    case item::Through: out.append(char(s.Stored.ThroughFlag)); break;
    // The same item means two things: a read returns the switches, a write sets the LEDs.
    case item::LedSw: out.append(char(s.SwitchState)); break;
    case item::ChipId: AppendLe16(out, s.Identity.ChipId); break;
    case item::WifiAp:
        AppendLe32(out, s.Ap.Address);
        AppendLe16(out, s.Ap.Port);
        out += s.Ap.Name;
        break;
    case item::ApriTitle: out += s.ApriTitle; break;
    // Mixes stored settings (mode word, flags, port) with the running link state and address, so
    // the two can disagree between a SET_PARAM and the next RESTART.
    case item::IpAddress:
        AppendLe16(out, s.Stored.ModeWord);
        out.append(char(s.Network.Connected ? 1 : 0));
        out.append(char(s.Stored.TcpIp.ModeFlags));
        AppendLe16(out, s.Stored.TcpIp.BoardPort);
        AppendLe32(out, s.Network.Address);
        break;
    case item::SsidList:
        out += s.SsidList;
        e.ReplyDelayMs = m_ssidScanMs;  // the board scans the air before it answers
        break;
    case item::ApPassword: out += s.ApPassword; break;
    }
    e.Reply = ack(out);
    return e;
}

Exchange BoardModel::handleSetParam(const QByteArray& data)
{
    if (data.size() < 2)
        return refuse(nack::DataCount);
    const uint8_t it = uint8_t(data[1]);
    const int need = SetParamLength(it);
    if (need < 0)
        return refuse(nack::BadCommand);
    const QByteArray value = data.mid(2);
    // A need of 0 skips this check; SSID and password compare with their own maximum below, and an
    // empty value clears the text.
    if (need > 0 && data.size() != need)
        return refuse(nack::DataCount);

    StoredSettings& st = m_state.Stored;
    // Prepared up front from the request alone and dropped when a case refuses. StoredChanged is
    // true even if the value sent equals the stored one.
    const Exchange done = written(data, true, true);
    switch (it) {
    case item::Uart:
        st.Uart[0] = uint8_t(value[0]);
        st.Uart[1] = uint8_t(value[1]);
        return done;
    case item::Ssid:
        if (value.size() > MaxSsidBytes)
            return refuse(nack::DataCount);
        st.Ssid = value;
        return done;
    case item::Password: {
        if (value.size() > MaxPasswordBytes)
            return refuse(nack::DataCount);
        st.Password = value;
        Exchange e = done;
        e.Secret = true;
        return e;
    }
    // Decode reads fixed positions and relies on the length check above. Only the stored block
    // changes; the running network follows at RESTART.
    case item::TcpIp: st.TcpIp = TcpIpBlock::Decode(value); return done;
    case item::Prog: st.ProgParam = Le16At(value, 0); return done;
    case item::BtMac:
        for (int i = 0; i < 6; ++i)
            st.BtTargetMac[size_t(i)] = uint8_t(value[i]);
        st.HasBtTarget = true;
        return done;
    case item::Through: st.ThroughFlag = uint8_t(value[0]); return done;
    case item::LedSw: {
        // Only the selected LEDs take the new state; the LEDs are not stored.
        const uint8_t select = uint8_t(value[0]);
        m_state.LedSelect = select;
        // With LedState 05, select 03 and new state 02, bit 2 survives as 04 and the selected bits
        // become 02, which makes 06.
        m_state.LedState = uint8_t((m_state.LedState & ~select) | (uint8_t(value[1]) & select));
        return written(data, true);
    }
    }
    // SetParamLength has already refused the items without a case above, so a new writable item
    // has to be added in both places.
    return refuse(nack::BadCommand);
}

Exchange BoardModel::handleEspInfo(const QByteArray& data)
{
    if (data.size() < 2)
        return refuse(nack::DataCount);
    const uint8_t it = uint8_t(data[1]);
    if (it > 7)
        return refuse(nack::BadCommand);
    if (data.size() != 2)
        return refuse(nack::DataCount);
    QByteArray out = data.left(2);
    const BoardIdentity& id = m_state.Identity;
    switch (it) {
    case 0:
    case 1:
    case 2:
    // The item number is also the offset from the station MAC: 0 is the station MAC itself, 3 the
    // one modeInfoReply reports for interface 4.
    case 3: out += MacBytes(id.DerivedMac(it)); break;
    case 4: out.append(char(id.ChipRevision)); break;
    case 5: AppendLe32(out, id.CpuMHz); break;
    case 6: AppendLe32(out, id.FlashSize); break;
    case 7: AppendLe32(out, id.FlashHz); break;
    }
    return reply(out);
}

Exchange BoardModel::handleRtcSet(const QByteArray& data)
{
    if (data.size() != 8)
        return refuse(nack::DataCount);
    // Index 0 is the sub-command, so the fields start at 1. The uint8_t step keeps bytes from 0x80
    // up from turning negative where char is signed.
    auto at = [&](int i) { return int(uint8_t(data[i])); };
    const QDate date(2000 + at(6), at(5), at(4));
    const QTime time(at(3), at(2), at(1));
    // Checked before any field is written, so a refused request leaves the RTC running as before.
    if (!date.isValid() || !time.isValid() || at(7) > 6)
        return refuse(nack::BadCommand);
    m_state.RtcBase = QDateTime(date, time);
    // Has to come from the same clock rtcNow() reads, as the two readings are subtracted there.
    m_state.RtcSetAt = now();
    // The weekday register is written as sent, even when it does not match the date.
    m_state.RtcWeekdayOffset = at(7) - date.dayOfWeek() % 7;
    return written(data, false);
}

Exchange BoardModel::handleRwControl(const QByteArray& data)
{
    if (data.isEmpty())
        return refuse(nack::DataCount);
    const uint8_t s = uint8_t(data[0]);
    const int n = int(data.size());
    ReaderWriter& rw = m_state.Rw;
    switch (s) {
    case 0x90:  // ROM version; the tool sends 90 00
        return n <= 2 ? reply(data.left(1) + rw.RomVersion) : refuse(nack::DataCount);
    case 0x93:  // model name
        return n <= 2 ? reply(data.left(1) + rw.ModelName) : refuse(nack::DataCount);
    case 0x00: {  // operation mode: read without parameters, set with three bytes
        // Four bytes are the sub-command and the three to set. Both forms answer with the three
        // bytes now in force, so the set ignores the configured write echo.
        if (n == 4)
            for (int i = 0; i < 3; ++i)
                rw.OperationMode[i] = uint8_t(data[1 + i]);
        else if (n != 1)
            return refuse(nack::DataCount);
        QByteArray out = data.left(1);
        out.append(reinterpret_cast<const char*>(rw.OperationMode), 3);
        Exchange e = reply(out);
        e.StoredChanged = n == 4;
        return e;
    }
    default: return refuse(nack::BadCommand);
    }
}

QByteArray BoardModel::modeWordReply() const
{
    const StoredSettings& st = m_state.Stored;
    QByteArray out = Bytes({sub::GetMode});
    AppendLe16(out, st.ModeWord);
    // On a network interface the board adds the state of that link.
    if (IsInterfaceWithNetwork(st.ModeWord & 0x07)) {
        out.append(char(m_state.Network.Connected ? 1 : 0));
        out.append(char(st.TcpIp.ModeFlags));
        AppendLe16(out, st.TcpIp.BoardPort);
        AppendLe32(out, m_state.Network.Address);
    }
    return out;
}

QByteArray BoardModel::modeInfoReply() const
{
    const BoardState& s = m_state;
    const TcpIpBlock& t = s.Stored.TcpIp;
    const int iface = s.Stored.ModeWord & 0x07;
    QByteArray out = Bytes({sub::ModeInfo, uint8_t(iface)});
    // The MAC of the interface in use, last byte first.
    const MacAddress mac = iface == 4 ? s.Identity.DerivedMac(3) : s.Identity.StationMac;
    // The reverse of MacBytes: 24-0A-C4-12-34-56 goes out as 56 34 12 C4 0A 24.
    for (int i = 5; i >= 0; --i)
        out.append(char(mac[size_t(i)]));
    // First the addresses in use, further down the stored block; they can differ until a restart,
    // and with DHCP after it too.
    AppendLe32(out, s.Network.Address);
    AppendLe32(out, s.Network.SubnetMask);
    AppendLe32(out, s.Network.Gateway);
    AppendLe32(out, s.Network.DNSServer);
    // Server and DHCP flags of the interface in use (WiFi bits 4/5, LAN bits 0/1).
    const uint8_t flags = iface == 3 ? uint8_t((t.ModeFlags >> 4) & 0x03) : uint8_t(t.ModeFlags & 0x03);
    out.append(char(flags));
    AppendLe32(out, t.SubnetMask);
    AppendLe16(out, t.BoardPort);
    AppendLe32(out, t.BoardIP);
    AppendLe16(out, t.ServerPort);
    AppendLe32(out, t.ServerIP);
    AppendLe32(out, t.Gateway);
    AppendLe32(out, t.DNSServer);
    out += s.ModeInfoText;
    // The fixed fields take 49 bytes. The free text stands last, so a cut to the frame's limit
    // shortens the text first.
    return out.left(frame::MaxData);
}

}  // namespace sim
