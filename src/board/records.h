#pragma once
// The board-side records the main window keeps: the last values read from the board,
// edited by the panels and written back. Fields no control owns are carried
// unchanged (read-modify-write). Wire codecs live in boardrecords.h/.cpp.
#include <QString>
#include <array>
#include <cstdint>

// Operation-mode word ModeWordBits: bits 0-2 InterfaceMode, 3-7 pass-through
// switches, 8-15 without fixed meaning (written back unchanged).
using ModeWordBits = uint16_t;

enum InterfaceModeValue : int { IfUart = 0, IfBtSpp = 1, IfBle = 2, IfWiFi = 3, IfLan = 4 };
inline constexpr ModeWordBits InterfaceModeBits = 0x07;
inline int InterfaceMode(ModeWordBits word) { return word & InterfaceModeBits; }
// The word with its interface bits set to mode; every other bit stays.
inline ModeWordBits WithInterfaceMode(ModeWordBits word, int mode)
{
    return ModeWordBits((word & ~InterfaceModeBits) | (mode & InterfaceModeBits));
}

// Each InterfaceMode by its names, in mode order: the key of the command line and of
// the configuration file, and the item of the mode editor's CBMode.
struct InterfaceModeName {
    InterfaceModeValue mode;
    const char* key;
    const char* editorItem;
};
inline constexpr std::array<InterfaceModeName, 5> InterfaceModeNames{{
    {IfUart, "usb", "UART"},
    {IfBtSpp, "bluetooth", "BlueTooth SPP Mode"},
    {IfBle, "ble", "BLE"},
    {IfWiFi, "wifi", "WiFi"},
    {IfLan, "lan", "LAN"},
}};

// The interface selector CBIBSel, item by item, and the InterfaceMode each item
// stands for. BLE has no item of its own: the board reports it, the Bluetooth item
// shows it, and writing the Bluetooth item gives SPP.
enum InterfaceSelectorIndex : int { SelectorUsb = 0, SelectorBluetooth = 1, SelectorWiFi = 2, SelectorLan = 3 };
struct InterfaceSelectorItem {
    InterfaceSelectorIndex index;
    InterfaceModeValue mode;
};
inline constexpr std::array<InterfaceSelectorItem, 4> InterfaceSelector{{
    {SelectorUsb, IfUart},
    {SelectorBluetooth, IfBtSpp},
    {SelectorWiFi, IfWiFi},
    {SelectorLan, IfLan},
}};

// UART parameter bytes (item PARAM_UART): byte 0 bits 0-3 SpeedCode, bits 4-5
// ParityCode; byte 1 bits 0-3 FirstSpeedCode; the other bits are carried.
struct UartParam {
    uint8_t Byte0 = 0;
    uint8_t Byte1 = 0;
    int SpeedCode() const { return Byte0 & 0x0F; }
    int ParityCode() const { return (Byte0 >> 4) & 0x03; }
    int FirstSpeedCode() const { return Byte1 & 0x0F; }
    void SetSpeedCode(int v) { Byte0 = uint8_t((Byte0 & 0xF0) | (v & 0x0F)); }
    void SetParityCode(int v) { Byte0 = uint8_t((Byte0 & 0xCF) | ((v & 0x03) << 4)); }
    void SetFirstSpeedCode(int v) { Byte1 = uint8_t((Byte1 & 0xF0) | (v & 0x0F)); }
};

// TCP/IP parameters (item PARAM_TCPIP, 25 bytes on the wire). Addresses are 32-bit
// values whose most significant byte is the first octet of the dotted form.
struct TcpIpParam {
    QString TextA;  // carried with the record, never sent
    QString TextB;
    uint8_t ModeFlags = 0;  // bit0 LAN server, bit1 LAN DHCP, bit2 BT master, bit4 WiFi server,
                            // bit5 WiFi DHCP, bit6 access-point mode; bits 3 and 7 carried
    uint32_t SubnetMask = 0;
    uint16_t BoardPort = 0;
    uint32_t BoardIP = 0;
    uint16_t ServerPort = 0;
    uint32_t ServerIP = 0;
    uint32_t Gateway = 0;
    uint32_t DNSServer = 0;

    // The bits of ModeFlags by name. A server waits for the host's connection; a
    // client connects to ServerIP:ServerPort.
    static constexpr uint8_t LanServerBit = 0x01;
    static constexpr uint8_t LanDhcpBit = 0x02;
    static constexpr uint8_t BtMasterBit = 0x04;
    static constexpr uint8_t WiFiServerBit = 0x10;
    static constexpr uint8_t WiFiDhcpBit = 0x20;
    static constexpr uint8_t ApModeBit = 0x40;  // the board's WiFi is an access point
    bool LanServer() const { return ModeFlags & LanServerBit; }
    bool LanDhcp() const { return ModeFlags & LanDhcpBit; }
    bool BtMaster() const { return ModeFlags & BtMasterBit; }
    bool WiFiServer() const { return ModeFlags & WiFiServerBit; }
    bool WiFiDhcp() const { return ModeFlags & WiFiDhcpBit; }
    bool ApMode() const { return ModeFlags & ApModeBit; }
    void SetLanServer(bool on) { SetFlag(LanServerBit, on); }
    void SetLanDhcp(bool on) { SetFlag(LanDhcpBit, on); }
    void SetBtMaster(bool on) { SetFlag(BtMasterBit, on); }
    void SetWiFiServer(bool on) { SetFlag(WiFiServerBit, on); }
    void SetWiFiDhcp(bool on) { SetFlag(WiFiDhcpBit, on); }
    void SetApMode(bool on) { SetFlag(ApModeBit, on); }

private:
    void SetFlag(uint8_t bit, bool on) { ModeFlags = uint8_t(on ? (ModeFlags | bit) : (ModeFlags & ~bit)); }
};

// The board's own access point (item INFO_WIFI_AP).
struct WiFi_AP {
    QString APName;  // the log line "AP  : " + name, as shown in the window
    uint16_t APPort = 0;
    uint32_t APAddress = 0;
};

// Bluetooth connection-target MAC, byte 0 shown in EdAddr0.
using BtTargetMac = std::array<uint8_t, 6>;
