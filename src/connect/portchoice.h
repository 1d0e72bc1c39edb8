#pragma once
// The speed and parity codes of the "Option" section against the radio groups of
// the port dialog. The dialog lists the speeds in ascending order while the stored
// code 0 means 19200 (the serial default), hence the swap of 0 and 1.
//   code:  1 9600, 0 19200, 2 38400, 3 57600, 4 115200
//   index: 0 9600, 1 19200, 2 38400, 3 57600, 4 115200

// Unknown codes show as 19200 (index 1).
inline int SpeedIndexFromCode(int code)
{
    switch (code) {
    case 1: return 0;
    case 0: return 1;
    case 2: case 3: case 4: return code;
    default: return 1;
    }
}
// Index 0 → 1, 1 → 0, 2..4 unchanged; anything else (nothing chosen) → 0 (19200).
inline int SpeedCodeFromIndex(int index)
{
    switch (index) {
    case 0: return 1;
    case 2: case 3: case 4: return index;
    default: return 0;
    }
}
// 0 none, 1 odd, anything else even.
inline int ParityIndexFromCode(int code)
{
    return code == 0 ? 0 : code == 1 ? 1 : 2;
}
