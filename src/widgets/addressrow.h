#pragma once
// A row of four number edits that together hold an IPv4 address, first octet first
// (the window's panels and the TCP/IP dialog).
#include <array>

class NumberEdit;

using AddressRow = std::array<NumberEdit*, 4>;

// Makes the four edits one address field for typing and pasting: a "." typed in an
// edit goes on to the next one, and a dotted address typed or pasted into any of them
// ("10.0.0.5") fills the whole row. Parts that do not fit the row stay, marked, in
// the edit they were typed into.
void JoinAddressRow(const AddressRow& edits);
