// The critical line classifier, which fills the item registry.
#pragma once

#include <cstdint>

#include "catalogue/kinds.h"
#include "record/registry.h"

// What a critical line became, for callers that want to know (readCrit's
// result only tells which weapon form matched).
struct Classified {
    ItemKind kind;
    int16_t row;       // catalogue row, or -1
    int16_t loc;       // location index 0..7, or -1
    bool rear;         // found by the rear search
    int16_t number;    // item number of columns 0..2
    bool registered;   // false when the kind's list was already full
};

// True when `text` is the text of a weapon (padded, bare or rear), of
// ammunition, equipment or a continuation row: the items whose further slots
// a sheet marks with item number 0.
bool isItemText(const char *text);

// Classifies one critical line (columns 0..2 item number, 3..4 location code,
// 7 on the item text) against the catalogue and registers the first match.
// Prints the continuation line and the rear search's trace and confirmation
// lines. The match is entered in `registry`. Leaves only the item text in `line`. Returns 1 for a weapon found by
// its padded text, 2 for one found by its bare text or a continuation, else 0.
// When `what` is given it receives the outcome.
int16_t readCrit(ItemRegistry *registry, char *line, Classified *what = nullptr);
// The same for a line of `len` characters, as its reading measured it.
int16_t readCrit(ItemRegistry *registry, char *line, int len, Classified *what);
