#pragma once
// A row of four octet edits showing an IPv4 address, as the window's panels and the
// TCP/IP dialog have them: the edit numbered 1 (the first in the row) holds the first
// octet.
#include "board/configsave.h"

#include <array>
#include <cstdint>

class NumberEdit;

using OctetEdits = std::array<NumberEdit*, 4>;

void ShowAddress(const OctetEdits& edits, uint32_t address);
SavePanelValues::Octets OctetsOf(const OctetEdits& edits);
