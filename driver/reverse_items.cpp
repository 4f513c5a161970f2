// The line each catalogue row gives: the candidate texts of a row, tried on
// the classifier itself.
#include <cstdio>

#include "base/console.h"
#include "catalogue/catalogue.h"
#include "driver/reverse_work.h"
#include "record/registry.h"

namespace reverse {
namespace {

Classified classifyLine(int number, const char *text) {
    char line[64];
    snprintf(line, sizeof line, "%2d HD  %s", number, text);
    Registry = ItemRegistry{};
    Classified c{};
    readCrit(line, &c);
    return c;
}

// The texts a line of row `row` of class `cls` may carry, the one the
// classifier finds first first; nullptr where a class has no second one.
void candidates(int cls, int row, int rear, const char *candidate[2]) {
    candidate[0] = candidate[1] = nullptr;
    switch (cls) {
        case ClassWeapon:
            candidate[0] = rear ? RearWeap[row] : ShortWeap[row];
            candidate[1] = rear ? RearText[row] : Weap[row];
            break;
        case ClassAmmo: candidate[0] = ShortAmmo[row], candidate[1] = Ammo[row]; break;
        case ClassEquipment: candidate[0] = ShortEquipment[row], candidate[1] = Equipment[row]; break;
        case ClassActuator: candidate[0] = Actuator[row]; break;
        case ClassNull: candidate[0] = Null[row]; break;
        case ClassContinue: candidate[0] = Continue[row]; break;
    }
}

// The first candidate that a numbered line registers as this very row, and
// whether a line with item number 0 may carry it without registering.
ItemLine learn(int cls, int row, int rear) {
    const char *candidate[2];
    candidates(cls, row, rear, candidate);
    ItemLine item{nullptr, nullptr, classifyLine(1, candidate[0])};
    for (const char *text : candidate) {
        if (text == nullptr) continue;
        Classified c = classifyLine(1, text);
        if (classOf(c.kind) == cls && c.row == row && c.rear == (rear == 1) && c.registered) {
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
    for (int cls = 0; cls < 7; ++cls)
        for (int row = 0; row < rowsOf(cls); ++row)
            for (int rear = 0; rear < (cls == ClassWeapon ? 2 : 1); ++rear) table.row[cls][row][rear] = learn(cls, row, rear);
    consoleOpen(mode);
    Registry = saved;
    made = true;
    return table;
}

}  // namespace reverse
