// mepcheck NAME: reads NAME.mep exactly as the converter does, writes nothing,
// and tells for every critical line what the converter made of it. A line
// that became nothing gets the nearest catalogue text and what differs.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "base/console.h"
#include "base/program.h"
#include "driver/mech.h"
#include "driver/run.h"

namespace {

struct Candidate {
    std::string text;
    const char *kind;
    int row;
};

template <int N, int W>
void addTable(std::vector<Candidate> &all, const TextColumn<N, W> &table, const char *kind) {
    for (int row = 0; row < N; ++row) all.push_back({table[row], kind, row});
}

// Every text a critical line may carry, in the classifier's search order.
const std::vector<Candidate> &catalogueTexts() {
    static std::vector<Candidate> all;
    if (all.empty()) {
        addTable(all, Weap, "weapon"), addTable(all, ShortWeap, "weapon"), addTable(all, Continue, "continuation");
        addTable(all, RearWeap, "rear weapon"), addTable(all, RearText, "rear weapon");
        addTable(all, Ammo, "ammunition"), addTable(all, ShortAmmo, "ammunition");
        addTable(all, Equipment, "equipment"), addTable(all, ShortEquipment, "equipment");
        addTable(all, Actuator, "actuator"), addTable(all, Null, "empty or structural");
    }
    return all;
}

// The text in double quotes, each blank shown as a middle dot and every byte
// outside printable ASCII as \xNN.
std::string shown(const std::string &text) {
    std::string s = "\"";
    for (unsigned char c : text) {
        char buf[8];
        if (c == ' ') {
            s += "\xc2\xb7";
        } else if (c < 32 || c >= 127 || c == '"' || c == '\\') {
            snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

// `text` filled with blanks to `width` characters on the screen (a middle dot
// takes two bytes and one column).
std::string padded(const std::string &text, size_t width) {
    size_t columns = 0;
    for (unsigned char c : text) columns += (c & 0xc0) != 0x80;
    return columns >= width ? text : text + std::string(width - columns, ' ');
}

std::string trimmed(const std::string &text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string lower(std::string text) {
    for (char &c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

size_t editDistance(const std::string &a, const std::string &b) {
    std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        prev.swap(cur);
    }
    return prev[b.size()];
}

// What differs between an unrecognised item text and the nearest catalogue text.
std::string suggestion(const std::string &text) {
    const std::string core = trimmed(text);
    std::vector<std::string> forms;
    for (const Candidate &c : catalogueTexts())
        if (trimmed(c.text) == core && std::find(forms.begin(), forms.end(), c.text) == forms.end())
            forms.push_back(c.text);
    if (!forms.empty()) {
        std::string s = "only blanks differ; the catalogue holds";
        for (size_t i = 0; i < forms.size(); ++i) s += (i ? " or " : " ") + shown(forms[i]);
        return s;
    }
    for (const Candidate &c : catalogueTexts())
        if (lower(trimmed(c.text)) == lower(core)) return "only letter case differs from " + shown(trimmed(c.text));
    const Candidate *best = nullptr;
    size_t bestDistance = 3;  // more than two edits is not close
    for (const Candidate &c : catalogueTexts()) {
        size_t d = editDistance(core, trimmed(c.text));
        if (d < bestDistance) best = &c, bestDistance = d;
    }
    if (best != nullptr)
        return "nearest is the " + std::string(best->kind) + " text " + shown(trimmed(best->text)) + " (" +
               std::to_string(bestDistance) + (bestDistance == 1 ? " character differs)" : " characters differ)");
    return "no catalogue text is close";
}

// Bare catalogue text of what a line became.
const char *rowText(const Classified &c) {
    // Crit classes in the order of ItemKind: None, Weapon, Ammunition, Gear, Fixed, NullSlot, Continuation.
    static const int ClassOf[] = {ClassNull, ClassWeapon, ClassAmmo, ClassEquipment, ClassActuator, ClassNull,
                                  ClassContinue};
    return critText(ClassOf[static_cast<int>(c.kind)], c.row);
}

const ProgramHelp Help = {
    "Usage: mepcheck [--] NAME",
    "Reads the design sheet NAME.mep exactly as mep2mec does, writes nothing, and\n"
    "tells for every critical line what it became; a line that became nothing\n"
    "gets the nearest catalogue text and what differs. Status 0 when every line\n"
    "was recognised, 2 when some were not, 1 when the sheet cannot be read.\n"};

}  // namespace

int main(int argc, char **argv) {
    startProgram("mepcheck");
    const char *name = nullptr;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (options && strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && standardOption(arg, Help)) {
            return finishProgram(0);
        } else if ((options && arg[0] == '-') || name != nullptr) {
            name = nullptr;
            break;
        } else {
            name = arg;
        }
    }
    if (name == nullptr) {
        fprintf(stderr, "%s   (reads NAME.mep)\n", Help.usage);
        return finishProgram(1);
    }
    consoleOpen(ConsoleMode::Silent);
    std::string path = std::string(name) + ".mep";
    static SheetOutcome outcome;
    if (readDesign(path.c_str(), &outcome) != 0) return finishProgram(1);

    int counts[7] = {};
    std::vector<long> unrecognised;
    for (const CritLine &line : outcome.crits) {
        const Classified &c = line.what;
        std::string raw = line.text;
        std::string item = raw.size() > 7 ? raw.substr(7) : "";
        std::string loc = raw.size() >= 5 ? raw.substr(3, 2) : raw.size() > 3 ? raw.substr(3) : "";
        std::string became;
        if (c.kind != ItemKind::None) {
            ++counts[static_cast<int>(c.kind)];
            became = std::string(kindName(c.kind)) + " row " + std::to_string(c.row) + " (" + rowText(c) + ")";
            if (c.rear) became += ", rear-mounted";
            if (c.loc < 0) became += "; no such location: not placed";
            if (!c.registered) became += "; the list is full: dropped";
        } else if (isRecognised(line)) {
            became = trimmed(item).empty() ? "blank" : "continuation slot (item number 0): not registered";
        } else {
            unrecognised.push_back(line.sheetLine);
            became = "not recognised: " + suggestion(item);
        }
        printf("%5ld  %s  %s  %s\n", line.sheetLine, padded(shown(loc), 4).c_str(), padded(shown(item), 24).c_str(),
               became.c_str());
    }
    printf("weapons %d, ammunition %d, equipment %d, actuators %d, empty or structural %d, continuations %d\n",
           counts[static_cast<int>(ItemKind::Weapon)], counts[static_cast<int>(ItemKind::Ammunition)],
           counts[static_cast<int>(ItemKind::Gear)], counts[static_cast<int>(ItemKind::Fixed)],
           counts[static_cast<int>(ItemKind::NullSlot)], counts[static_cast<int>(ItemKind::Continuation)]);
    if (unrecognised.empty()) {
        printf("every critical line was recognised\n");
    } else {
        printf("%zu critical lines not recognised, at sheet lines", unrecognised.size());
        for (long n : unrecognised) printf(" %ld", n);
        printf("\n");
    }
    return finishProgram(unrecognised.empty() ? 0 : 2);
}
