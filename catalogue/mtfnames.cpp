// Looking a unit file's slot name up in the MTF name table.
#include "catalogue/mtfnames.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t KeyRoom = 64;  // a name's letters and digits that a key holds

// The letters and digits of `text` (len bytes), lower case, into `key`;
// false when there are more than a key holds.
bool keyOf(const char *text, size_t len, char (&key)[KeyRoom]) {
    size_t n = 0;
    for (size_t i = 0; i < len; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) continue;
        if (n + 1 == KeyRoom) return false;
        key[n++] = c;
    }
    key[n] = 0;
    return true;
}

struct Spelling {
    char key[KeyRoom];
    int item;
};
constexpr int MaxSpellings = 4 * NumMtfItems;

struct SpellingTable {
    int n = 0;
    Spelling spelling[MaxSpellings];
};

// Every spelling's key, made once.
const SpellingTable &spellings() {
    static const SpellingTable table = [] {
        SpellingTable t;
        for (int i = 0; i < NumMtfItems; ++i) {
            const char *s = MtfItems[i].spellings;
            while (*s != 0) {
                const char *end = strchr(s, '|');
                size_t len = end != nullptr ? static_cast<size_t>(end - s) : strlen(s);
                if (t.n < MaxSpellings && keyOf(s, len, t.spelling[t.n].key)) t.spelling[t.n++].item = i;
                s += len + (end != nullptr ? 1 : 0);
            }
        }
        // In key order, for a binary search; a key two items share keeps the first.
        std::stable_sort(t.spelling, t.spelling + t.n,
                         [](const Spelling &a, const Spelling &b) { return strcmp(a.key, b.key) < 0; });
        return t;
    }();
    return table;
}

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool endsWithNoCase(const char *text, size_t len, const char *suffix) {
    size_t n = strlen(suffix);
    if (len < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = text[len - n + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The suffixes, lower case, each after one blank.
const struct {
    const char *text;
    MtfSuffix bit;
} Suffixes[] = {
    {" (r)", SuffixRear},        {" (rear)", SuffixRear},       {" (omnipod)", SuffixOmnipod},
    {" (armored)", SuffixArmored}, {" (t)", SuffixTurret},      {" (split)", SuffixSplit},
};

}  // namespace

MtfName lookUpMtfName(const char *name, size_t len, bool clanUnit) {
    MtfName result{nullptr, MtfTech::Unit, 0, 1};
    while (len > 0 && (name[len - 1] == ' ' || name[len - 1] == '\t')) --len;
    for (bool again = true; again;) {
        again = false;
        for (const auto &s : Suffixes)
            if (endsWithNoCase(name, len, s.text)) {
                result.suffixes = static_cast<uint8_t>(result.suffixes | s.bit);
                len -= strlen(s.text);
                while (len > 0 && name[len - 1] == ' ') --len;
                again = true;
            }
    }
    size_t skip = 0;
    if (len > 5 && strncmp(name, "Clan ", 5) == 0) {
        result.tech = MtfTech::Clan, skip = 5;
    } else if (len > 3 && strncmp(name, "IS ", 3) == 0) {
        result.tech = MtfTech::InnerSphere, skip = 3;
    } else if (len > 2 && strncmp(name, "CL", 2) == 0 && isUpper(name[2])) {
        result.tech = MtfTech::Clan, skip = 2;
    } else if (len > 2 && strncmp(name, "IS", 2) == 0 && isUpper(name[2])) {
        result.tech = MtfTech::InnerSphere, skip = 2;
    }
    // The tech markers inside a name ("Ammo LRM-15 (Clan) Artemis-capable")
    // say again what the prefix said.
    char text[KeyRoom * 2];
    size_t n = 0;
    for (size_t i = skip; i < len && n + 1 < sizeof text; ++i) {
        if (name[i] != '(') {
            text[n++] = name[i];
            continue;
        }
        if (strncmp(name + i, "(Clan)", 6) == 0 && i + 6 <= len) {
            i += 5;
            continue;
        }
        if (strncmp(name + i, "(IS)", 4) == 0 && i + 4 <= len) {
            i += 3;
            continue;
        }
        text[n++] = name[i];
    }
    if (n + 1 == sizeof text) return result;
    char key[KeyRoom];
    if (!keyOf(text, n, key) || key[0] == 0) return result;
    bool clan = result.tech == MtfTech::Clan || (result.tech == MtfTech::Unit && clanUnit);
    const SpellingTable &table = spellings();
    const Spelling *end = table.spelling + table.n;
    const Spelling *at = std::lower_bound(table.spelling, end, key,
                                          [](const Spelling &a, const char *k) { return strcmp(a.key, k) < 0; });
    if (at != end && strcmp(at->key, key) == 0) {
        const MtfItem &item = MtfItems[at->item];
        int slots = clan ? item.clanSlots : item.isSlots;
        // A Clan prefix on an item without a Clan build names another item.
        if (slots == 0 && result.tech == MtfTech::Clan) return result;
        result.item = &item;
        result.slots = slots > 0 ? slots : item.isSlots;
        return result;
    }
    return result;
}

const MtfItem *mtfItemOf(ItemKind kind, int row, bool doubleSink) {
    bool skipFirst = doubleSink && kind == ItemKind::Gear && row == EquipHeatSink;
    for (const MtfItem &m : MtfItems) {
        if (m.kind != kind || m.row != row) continue;
        if (skipFirst) {
            skipFirst = false;
            continue;
        }
        return &m;
    }
    return nullptr;
}
