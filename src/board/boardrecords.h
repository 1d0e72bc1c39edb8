#pragma once
// Wire codecs of the board's records and the small number helpers every reply
// parser uses. Numbers travel least significant byte first. An IPv4 address is a
// 32-bit value whose most significant byte is the first octet of the dotted form,
// so 192.168.10.5 travels as 05 0A A8 C0 (the last octet first on the wire).
#include "board/records.h"
#include "frame/bytetext.h"  // ByteToChar, BytesToChars, Hex2, Hex4

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// reply[p] + 256 * reply[p+1]; advances p by 2.
uint16_t ReadLe16(const uint8_t* reply, int& p);
// The four bytes from p, least significant first; advances p by 4.
uint32_t ReadLe32(const uint8_t* reply, int& p);
// Stores the low byte, then the high byte, at pos (the buffer grows when needed);
// returns pos + 2.
int PutLe16(QByteArray& buffer, uint16_t value, int pos);
// Stores the four bytes least significant first at pos; returns pos + 4.
int PutLe32(QByteArray& buffer, uint32_t value, int pos);

// MAC bytes as upper-case two-digit hex joined by "-".
QString MacText(const uint8_t* bytes, int count = 6);

// Octets of an address, first octet (most significant byte) at index 0.
using Octets4 = std::array<uint8_t, 4>;
Octets4 AddressOctets(uint32_t address);
uint32_t AddressFromOctets(const Octets4& octets);
// The dotted form, first octet first; "IP Address" of the service menu uses ':'.
QString DottedAddress(uint32_t address, QChar separator = QLatin1Char('.'));
// An address as it lies in a reply: four little-endian bytes from bytes[0].
inline uint32_t AddressAt(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The 25-byte TCP/IP block of item PARAM_TCPIP: ModeFlags, SubnetMask, BoardPort,
// BoardIP, ServerPort, ServerIP, Gateway, DNSServer. TextA and TextB never travel.
inline constexpr int TcpIpBlockSize = 25;
QByteArray EncodeTcpIpBlock(const TcpIpParam& record);
// Fills the travelling fields from a 25-byte block; TextA and TextB are kept.
void DecodeTcpIpBlock(const uint8_t* block, TcpIpParam& record);

// The interface selector CBIBSel (InterfaceSelector in records.h): 0 "USB",
// 1 "BlueTooth（SPP Mode)", 2 "WiFi", 3 "LAN".
// Reading: InterfaceMode 1 and 2 (BLE) select Bluetooth, 3 WiFi, 4 LAN, anything
// else USB.
int SelectorIndexFromMode(ModeWordBits word);
// Writing: the selector's InterfaceMode (USB 0, Bluetooth 1, WiFi 3, LAN 4; no
// selection 0) in bits 0-2, bits 3-15 as they were. BLE (2) is never produced.
ModeWordBits ModeWordWithSelector(ModeWordBits word, int selectorIndex);
