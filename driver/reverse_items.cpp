// The line each catalogue row gives: the candidate texts of a row, tried on
// the classifier itself.
#include <cstdio>

#include "base/console.h"
#include "base/formatter.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookup.h"
#include "driver/reverse_work.h"
#include "record/registry.h"

namespace reverse {
namespace {

Classified classifyLine(int number, const char *text) {
    char line[64];
    formatText(line, sizeof line, "%2d HD  %s", number, text);
    Registry = ItemRegistry{};
    Classified c{};
    readCrit(line, &c);
    return c;
}

// True when the classifier searches rear forms of the kind's rows.
bool hasRearForm(ItemKind kind) {
    for (const SearchStep &step : SearchSteps)
        if (step.kind == kind && isRearStep(step)) return true;
    return false;
}

// The texts a line of row `row` of `kind` (its rear form when `rear`) may
// carry, from the search steps of that kind, the later steps first: they
// hold the shorter forms, and the sheet shows the shortest text that gives
// the row. The rear search stands for the two rear forms of the row.
int candidates(ItemKind kind, int row, bool rear, const char *candidate[NumSteps + 1]) {
    int n = 0;
    for (int i = NumSteps - 1; i >= 0; --i) {
        const SearchStep &step = SearchSteps[i];
        if (step.kind != kind || isRearStep(step) != rear) continue;
        if (isRearStep(step)) {
            candidate[n++] = RearWeap[row];
            candidate[n++] = RearText[row];
        } else {
            candidate[n++] = step.texts[row];
        }
    }
    return n;
}

// The first candidate that a numbered line registers as this very row, and
// whether a line with item number 0 may carry it without registering.
ItemLine learn(ItemKind kind, int row, bool rear) {
    const char *candidate[NumSteps + 1];
    int n = candidates(kind, row, rear, candidate);
    ItemLine item{nullptr, nullptr, classifyLine(1, candidate[0])};
    for (int i = 0; i < n; ++i) {
        const char *text = candidate[i];
        Classified c = classifyLine(1, text);
        if (c.kind == kind && c.row == row && c.rear == rear && c.registered) {
            item.text = text;
            if (classifyLine(0, text).kind == ItemKind::None) item.more = text;
            break;
        }
    }
    return item;
}

}  // namespace

// Tries the candidate texts of each row once, with the console silent
// meanwhile (the rear search prints its trace) and the caller's registry
// put back afterwards.
const ItemLines &itemLines() {
    static ItemLines table;
    static bool made = false;
    if (made) return table;
    static ItemRegistry saved;
    saved = Registry;
    const ConsoleMode mode = consoleMode();
    consoleOpen(ConsoleMode::Silent);
    for (const KindRow &k : Kinds)
        for (int row = 0; row < k.rows; ++row)
            for (int rear = 0; rear < (hasRearForm(k.kind) ? 2 : 1); ++rear)
                table.row[kindIndex(k.kind)][row][rear] = learn(k.kind, row, rear == 1);
    consoleOpen(mode);
    Registry = saved;
    made = true;
    return table;
}

}  // namespace reverse
