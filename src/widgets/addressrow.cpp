#include "widgets/addressrow.h"

#include "widgets/numberedit.h"

#include <QStringList>

namespace {

// The parts typed into edit `at` of the row, spread over the row.
void SpreadParts(const AddressRow& edits, size_t at, QStringList parts)
{
    const size_t count = edits.size();
    // A whole address fills the row, whichever edit it was pasted into.
    size_t first = size_t(parts.size()) == count ? 0 : at;
    // A "." typed in the last edit, or after an address: nowhere to go, nothing to keep.
    while (parts.size() > 1 && first + size_t(parts.size()) > count && parts.last().isEmpty())
        parts.removeLast();
    if (first + size_t(parts.size()) > count) {
        // More parts than edits: "10.0.0.5.7" is not an address. The edit keeps it
        // as typed, marked.
        return;
    }
    if (parts.size() == 1) {
        edits[at]->SetTypedText(parts.first());
        return;
    }
    NumberEdit* last = edits[first + size_t(parts.size()) - 1];
    for (qsizetype k = 0; k < parts.size(); ++k) {
        NumberEdit* edit = edits[first + size_t(k)];
        // The empty part after a typed "." leaves the next edit's number, selected so
        // that the next digits replace it.
        if (edit == last && parts[k].isEmpty() && edit != edits[at])
            continue;
        edit->SetTypedText(parts[k].trimmed());
    }
    last->setFocus(Qt::OtherFocusReason);
    if (parts.last().isEmpty())
        last->selectAll();
}

}  // namespace

void JoinAddressRow(const AddressRow& edits)
{
    for (size_t k = 0; k < edits.size(); ++k) {
        NumberEdit* edit = edits[k];
        edit->SetPartSeparator(QLatin1Char('.'));
        QObject::connect(edit, &NumberEdit::partsEntered, edit,
                         [edits, k](const QStringList& parts) { SpreadParts(edits, k, parts); });
    }
}
