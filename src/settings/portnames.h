#pragma once
// How a serial port is named in the port dialog's entries, in the settings ("COM" +
// number, or a device name) and in the scan's log lines.
#include <QString>
#include <optional>

// The port name of an entry: its text up to the first "(" (the whole text without one).
QString EntryPortName(const QString& entry);
// The COM port number of an entry: the port name without its first three characters
// ("COM"), read as a decimal number; nothing when the name is not COM + digits.
std::optional<int> EntryPortNumber(const QString& entry);
// The port name of a dialog entry: COM entries by their number, other names as listed.
QString PortNameOfEntry(const QString& entry);
// How a port is named in the scan lines: the COM number, or the name itself.
QString PortLabel(const QString& portName);
