#pragma once
// The speed and parity codes of the "Option" section: how the tool opens its own
// port to the board. Code 0 means 19200, the serial default, so the speed codes are
// not in speed order; the port dialog lists the speeds ascending (its radio index)
// and the speed scan tries them in that same order, slowest first.
//
// Header-only so the settings, the link, the probe and the dialogs share one table.
#include <array>

struct SerialSpeed {
    int code;           // value of ComSpeed in the settings file
    int baud;
    int dialogIndex;    // radio index in the port dialog
    const char* label;  // suffix of the scan's wait text ("Check PORT : 3 19.2kbps")
};

// Ascending speed: the dialog's order and the scan's order.
inline constexpr std::array<SerialSpeed, 5> SerialSpeeds{{
    {1, 9600, 0, " 9600bps"},
    {0, 19200, 1, " 19.2kbps"},
    {2, 38400, 2, " 38.4kbps"},
    {3, 57600, 3, " 57.6kbps"},
    {4, 115200, 4, " 115.2kbps"},
}};
// Unknown speed codes and dialog indexes stand for 19200.
inline constexpr const SerialSpeed& DefaultSerialSpeed = SerialSpeeds[1];

enum class SerialParity { None, Odd, Even };

struct SerialParityCode {
    int code;         // value of Parity in the settings file
    SerialParity parity;
    int dialogIndex;  // radio index in the port dialog
};

inline constexpr std::array<SerialParityCode, 3> SerialParities{{
    {0, SerialParity::None, 0},
    {1, SerialParity::Odd, 1},
    {2, SerialParity::Even, 2},
}};
// Unknown parity codes stand for even parity.
inline constexpr const SerialParityCode& DefaultSerialParity = SerialParities[2];

constexpr const SerialSpeed& SpeedOfCode(int code)
{
    for (const SerialSpeed& s : SerialSpeeds)
        if (s.code == code)
            return s;
    return DefaultSerialSpeed;
}

constexpr const SerialParityCode& ParityOfCode(int code)
{
    for (const SerialParityCode& p : SerialParities)
        if (p.code == code)
            return p;
    return DefaultSerialParity;
}

// Speed code → baud; unknown codes give 19200.
constexpr int BaudOfSpeedCode(int code)
{
    return SpeedOfCode(code).baud;
}

// Speed code → dialog index; unknown codes show as 19200 (index 1).
constexpr int SpeedIndexFromCode(int code)
{
    return SpeedOfCode(code).dialogIndex;
}

// Dialog index → speed code; anything else (nothing chosen) gives 19200 (code 0).
constexpr int SpeedCodeFromIndex(int index)
{
    for (const SerialSpeed& s : SerialSpeeds)
        if (s.dialogIndex == index)
            return s.code;
    return DefaultSerialSpeed.code;
}

// Parity code → dialog index: 0 none, 1 odd, anything else even.
constexpr int ParityIndexFromCode(int code)
{
    return ParityOfCode(code).dialogIndex;
}
