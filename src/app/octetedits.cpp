/*
 * Moves an IPv4 address into and out of a row of octet edits, pairing edit k with octet k in both
 * directions.
 */
#include "app/octetedits.h"

#include "board/boardrecords.h"
#include "widgets/numberedit.h"

void ShowAddress(const OctetEdits& edits, uint32_t address)
{
    const Octets4 octets = AddressOctets(address);
    for (size_t k = 0; k < edits.size(); ++k)
        edits[k]->setValue(octets[k]);
}

SavePanelValues::Octets OctetsOf(const OctetEdits& edits)
{
    SavePanelValues::Octets octets{};
    for (size_t k = 0; k < edits.size(); ++k)
        octets[k] = edits[k]->value();
    return octets;
}
