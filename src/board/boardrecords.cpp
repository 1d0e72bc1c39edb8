/*
 * Converts between the board's bytes and the program's numbers, records and texts. The Read
 * helpers advance the caller's position and the Put helpers return the next one, so the order of
 * calls in the TCP/IP codec is itself the wire layout. Encoder and decoder must therefore list the
 * same fields in the same order. The selector functions translate between the mode word and the
 * window's choice through one shared table.
 */
#include "board/boardrecords.h"

uint16_t ReadLe16(const uint8_t* reply, int& p)
{
    const uint16_t v = uint16_t(reply[p] | reply[p + 1] << 8);
    p += 2;
    return v;
}

uint32_t ReadLe32(const uint8_t* reply, int& p)
{
    const uint32_t v = AddressAt(reply + p);
    p += 4;
    return v;
}

int PutLe16(QByteArray& buffer, uint16_t value, int pos)
{
    // A write inside the buffer keeps its size. When it grows, resize leaves the new bytes
    // uninitialised, so a gap between the old end and pos holds no defined value.
    if (buffer.size() < pos + 2)
        buffer.resize(pos + 2);
    buffer[pos] = char(value & 0xFF);
    buffer[pos + 1] = char(value >> 8);
    return pos + 2;
}

int PutLe32(QByteArray& buffer, uint32_t value, int pos)
{
    if (buffer.size() < pos + 4)
        buffer.resize(pos + 4);
    for (int k = 0; k < 4; ++k)
        buffer[pos + k] = char((value >> (8 * k)) & 0xFF);
    return pos + 4;
}

QString MacText(const uint8_t* bytes, int count)
{
    QString s;
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            s += QLatin1Char('-');
        s += Hex2(bytes[k]);
    }
    return s;
}

Octets4 AddressOctets(uint32_t address)
{
    return {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
}

uint32_t AddressFromOctets(const Octets4& o)
{
    return uint32_t(o[0]) << 24 | uint32_t(o[1]) << 16 | uint32_t(o[2]) << 8 | uint32_t(o[3]);
}

QString DottedAddress(uint32_t address, QChar separator)
{
    const Octets4 o = AddressOctets(address);
    return QString::number(o[0]) + separator + QString::number(o[1]) + separator + QString::number(o[2]) + separator
           + QString::number(o[3]);
}

QByteArray EncodeTcpIpBlock(const TcpIpParam& r)
{
    QByteArray b(TcpIpBlockSize, '\0');
    b[0] = char(r.ModeFlags);
    int p = 1;
    p = PutLe32(b, r.SubnetMask, p);
    p = PutLe16(b, r.BoardPort, p);
    p = PutLe32(b, r.BoardIP, p);
    p = PutLe16(b, r.ServerPort, p);
    p = PutLe32(b, r.ServerIP, p);
    p = PutLe32(b, r.Gateway, p);
    // The fields start at 1, 5, 7, 11, 13, 17 and 21, so this one ends exactly at byte 25 and the
    // buffer never grows.
    PutLe32(b, r.DNSServer, p);
    return b;
}

void DecodeTcpIpBlock(const uint8_t* block, TcpIpParam& r)
{
    r.ModeFlags = block[0];
    int p = 1;
    r.SubnetMask = ReadLe32(block, p);
    r.BoardPort = ReadLe16(block, p);
    r.BoardIP = ReadLe32(block, p);
    r.ServerPort = ReadLe16(block, p);
    r.ServerIP = ReadLe32(block, p);
    r.Gateway = ReadLe32(block, p);
    r.DNSServer = ReadLe32(block, p);
}

int SelectorIndexFromMode(ModeWordBits word)
{
    const int mode = InterfaceMode(word);
    // BLE is settled before the table search because it shares the Bluetooth entry. A word read
    // with mode 2 and rebuilt from the selector comes out with mode 1.
    if (mode == IfBle)
        return SelectorBluetooth;
    for (const InterfaceSelectorItem& item : InterfaceSelector)
        if (item.mode == mode)
            return item.index;
    return SelectorUsb;
}

ModeWordBits ModeWordWithSelector(ModeWordBits word, int selectorIndex)
{
    // Stays in force when no entry carries the index, so an unknown selection yields this mode.
    int mode = IfUart;
    for (const InterfaceSelectorItem& item : InterfaceSelector)
        if (item.index == selectorIndex)
            mode = item.mode;
    return WithInterfaceMode(word, mode);
}
