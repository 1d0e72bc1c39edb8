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

// Makes the four edits one address field for typing and pasting: a "." typed in an
// edit goes on to the next one, and a dotted address typed or pasted into any of them
// ("10.0.0.5") fills the whole row. Parts that do not fit the row stay, marked, in
// the edit they were typed into.
void JoinAddressRow(const OctetEdits& edits);
