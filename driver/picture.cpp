/*
 * Pairs the critical lines of a sheet with the slots of the file written from it. Each line takes
 * the next row of its location, then claims a matching file entry, and last is marked as a
 * continuation or as unrecognised. Claims are kept per location, so two lines with the same item
 * get two different entries.
 */
#include "driver/picture.h"

#include <algorithm>
#include <cstring>

#include "catalogue/kinds.h"
#include "catalogue/locations.h"
#include "sheet/layout.h"

void sheetSlotsOf(const SheetOutcome &outcome, const MechFileView &view, SheetSlots *sheet) {
    *sheet = SheetSlots{};
    bool taken[NumLocations][MaxSlots] = {};
    for (const CritLine &line : outcome.crits) {
        const Classified &c = line.what;
        int loc = c.loc;
        // A line without a valid location, or beyond MaxSlots in its location, is skipped and uses
        // no row.
        if (loc < 0 || loc >= NumLocations || sheet->lines[loc] >= MaxSlots) continue;
        SheetSlot &slot = sheet->slot[loc][sheet->lines[loc]++];
        slot.entry = -1;
        size_t len = strnlen(line.text, sizeof line.text);
        const char *item = len > CritTextColumn ? line.text + CritTextColumn : line.text + len;
        size_t n = strnlen(item, sizeof slot.text - 1);
        while (n > 0 && item[n - 1] == ' ') --n;
        size_t start = 0;
        while (start < n && item[start] == ' ') ++start;
        // The copy needs no terminator of its own: the slot was zeroed and `n` leaves room for
        // one.
        memcpy(slot.text, item + start, n - start);
        const KindRow *kind = kindRow(c.kind);
        int entries = std::clamp(view.slots[loc], 0, MaxSlots);
        if (kind != nullptr && c.registered) {
            for (int e = 0; e < entries; ++e) {
                const MechSlot &s = view.slot[loc][e];
                if (!taken[loc][e] && s.Class == kind->cls && s.Type == c.row) {
                    taken[loc][e] = true;
                    slot.entry = e;
                    break;
                }
            }
        }
        bool recognised = isRecognised(line);
        // A blank line is recognised too, but continues nothing.
        slot.continues = slot.entry < 0 && recognised && c.number == 0 && slot.text[0] != 0 && sheet->lines[loc] > 1;
        slot.unrecognised = !recognised;
    }
}
