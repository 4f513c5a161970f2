// The line each catalogue row gives: the candidate texts of a row, tried on
// the classifier itself.
#include <cstdio>
#include <memory>

#include "base/console.h"
#include "base/formatter.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookup.h"
#include "driver/reverse_work.h"
#include "record/registry.h"

namespace reverse {
namespace {

// What the line "NN HD  text" becomes, on the empty registry `registry`
// (emptied again afterwards).
Classified classifyLine(ItemRegistry *registry, int number, const char *text) {
    char line[64];
    formatText(line, sizeof line, "%2d HD  %s", number, text);
    Classified c{};
    readCrit(registry, line, &c);
    *registry = ItemRegistry{};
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
ItemLine learn(ItemRegistry *registry, ItemKind kind, int row, bool rear) {
    const char *candidate[NumSteps + 1];
    int n = candidates(kind, row, rear, candidate);
    ItemLine item{nullptr, nullptr, classifyLine(registry, 1, candidate[0])};
    for (int i = 0; i < n; ++i) {
        const char *text = candidate[i];
        Classified c = classifyLine(registry, 1, text);
        if (c.kind == kind && c.row == row && c.rear == rear && c.registered) {
            item.text = text;
            if (classifyLine(registry, 0, text).kind == ItemKind::None) item.more = text;
            break;
        }
    }
    return item;
}

}  // namespace

// Tries the candidate texts of each row once. The console is silent
// meanwhile and drops any diagnostic, then is the caller's again.
void learnItemLines(ItemLines *table) {
    std::unique_ptr<ItemRegistry> registry(new ItemRegistry());
    const ConsoleSink quiet = {nullptr, nullptr, nullptr};
    const ConsoleState caller = consoleDivert(ConsoleMode::Silent, &quiet);
    for (const KindRow &k : Kinds)
        for (int row = 0; row < k.rows; ++row)
            for (int rear = 0; rear < (hasRearForm(k.kind) ? 2 : 1); ++rear)
                table->row[kindIndex(k.kind)][row][rear] = learn(registry.get(), k.kind, row, rear == 1);
    consoleRestore(caller);
}

}  // namespace reverse
