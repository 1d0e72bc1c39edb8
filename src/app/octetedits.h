#pragma once
// A row of four octet edits showing an IPv4 address, as the window's panels and the
// TCP/IP dialog have them: the edit numbered 1 (the first in the row) holds the first
// octet.
#include "board/configsave.h"
#include "widgets/addressrow.h"  // JoinAddressRow, for typing and pasting addresses

#include <array>
#include <cstdint>

class NumberEdit;

using OctetEdits = AddressRow;

void ShowAddress(const OctetEdits& edits, uint32_t address);
SavePanelValues::Octets OctetsOf(const OctetEdits& edits);
