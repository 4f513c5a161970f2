// Looking a unit file's slot name up in the MTF name table.
#include "catalogue/mtfnames.h"

#include <cstring>
#include <string>

#include "base/bytes.h"

namespace {

constexpr size_t KeyRoom = 64;  // a name's letters and digits that a key holds

// The letters and digits of `text` (len bytes), lower case, into `key`;
// false when there are more than a key of `room` bytes holds.
constexpr bool keyOf(const char *text, size_t len, char *key, size_t room) {
    size_t n = 0;
    for (size_t i = 0; i < len; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) continue;
        if (n + 1 == room) return false;
        key[n++] = c;
    }
    key[n] = 0;
    return true;
}

constexpr bool sameKey(const char *a, const char *b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// The hash of a key's characters, taken one at a time (FNV-1a).
constexpr uint32_t KeyHashStart = 2166136261u;
constexpr uint32_t keyHash(uint32_t h, char c) { return (h ^ static_cast<unsigned char>(c)) * 16777619u; }

// Every spelling's key with its item, and an index of them by the key's
// hash, made at compile time. A key that two items share names the first.
constexpr size_t SpellingKeyRoom = 40;  // the longest spelling's key, and its terminator
struct Spelling {
    char key[SpellingKeyRoom];  // zeros past its end
    int16_t item;
};
constexpr int IndexSize = 1024;  // a power of two
constexpr int MaxSpellings = IndexSize / 2;  // the index at most half full

struct SpellingTable {
    int n = 0;
    bool fits = true;  // every spelling's key fits and every spelling has its place
    Spelling spelling[MaxSpellings] = {};
    int16_t index[IndexSize] = {};  // a spelling + 1, or 0 for an empty place
};

constexpr SpellingTable makeSpellings() {
    SpellingTable t;
    for (int i = 0; i < NumMtfItems; ++i) {
        const char *s = MtfItems[i].spellings;
        while (*s != 0) {
            size_t len = 0;
            while (s[len] != 0 && s[len] != '|') ++len;
            if (t.n == MaxSpellings || !keyOf(s, len, t.spelling[t.n].key, SpellingKeyRoom)) {
                t.fits = false;
                return t;
            }
            Spelling &entry = t.spelling[t.n];
            entry.item = static_cast<int16_t>(i);
            uint32_t h = KeyHashStart;
            for (const char *c = entry.key; *c != 0; ++c) h = keyHash(h, *c);
            size_t at = h & (IndexSize - 1);
            while (t.index[at] != 0 && !sameKey(t.spelling[t.index[at] - 1].key, entry.key)) at = (at + 1) & (IndexSize - 1);
            if (t.index[at] == 0) t.index[at] = static_cast<int16_t>(++t.n);
            s += s[len] == '|' ? len + 1 : len;
        }
    }
    return t;
}

constexpr SpellingTable Spellings = makeSpellings();
static_assert(Spellings.fits, "every MTF spelling has its key in the table");

// The spelling of `key`, of `len` characters and whose hash is `h`, or
// nullptr. A spelling's key fills its room with zeros, so the key and its
// terminator are compared as one run of bytes.
const Spelling *spellingOf(const char *key, size_t len, uint32_t h) {
    if (len >= SpellingKeyRoom) return nullptr;  // longer than every spelling's
    for (size_t at = h & (IndexSize - 1); Spellings.index[at] != 0; at = (at + 1) & (IndexSize - 1)) {
        const Spelling &s = Spellings.spelling[Spellings.index[at] - 1];
        if (sameBytes(s.key, key, len + 1)) return &s;
    }
    return nullptr;
}

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// What each byte gives a key: a letter in lower case, a digit, or 0 (none).
struct KeyChars {
    char of[256];
};
constexpr KeyChars KeyCharTable = [] {
    KeyChars t{};
    for (int c = '0'; c <= '9'; ++c) t.of[c] = static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c) t.of[c] = static_cast<char>(c), t.of[c - 'a' + 'A'] = static_cast<char>(c);
    return t;
}();
constexpr const char *KeyChar = KeyCharTable.of;

// The suffixes, lower case, each after one blank, with their lengths.
struct Suffix {
    const char *text;
    size_t len;
    MtfSuffix bit;
};
constexpr Suffix suffix(const char *text, MtfSuffix bit) { return {text, std::char_traits<char>::length(text), bit}; }
constexpr Suffix Suffixes[] = {
    suffix(" (r)", SuffixRear),         suffix(" (rear)", SuffixRear),   suffix(" (omnipod)", SuffixOmnipod),
    suffix(" (armored)", SuffixArmored), suffix(" (t)", SuffixTurret),    suffix(" (split)", SuffixSplit),
};
constexpr bool suffixesEndInParenthesis() {
    for (const Suffix &s : Suffixes)
        if (s.len == 0 || s.text[s.len - 1] != ')') return false;
    return true;
}
static_assert(suffixesEndInParenthesis(), "a name's last byte tells whether a suffix may end it");

// Whether `text` (len bytes) ends in the suffix in any letter case; compared
// from its end, where most names differ at once.
bool endsWithNoCase(const char *text, size_t len, const Suffix &s) {
    if (len < s.len) return false;
    for (size_t i = s.len; i-- > 0;) {
        char a = text[len - s.len + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != s.text[i]) return false;
    }
    return true;
}

}  // namespace

MtfName lookUpMtfName(const char *name, size_t len, bool clanUnit) {
    MtfName result{nullptr, MtfTech::Unit, 0, 1};
    while (len > 0 && (name[len - 1] == ' ' || name[len - 1] == '\t')) --len;
    // Every suffix ends in ')': a name that does not has none.
    for (bool again = len > 0 && name[len - 1] == ')'; again;) {
        again = false;
        for (const Suffix &s : Suffixes)
            if (endsWithNoCase(name, len, s)) {
                result.suffixes = static_cast<uint8_t>(result.suffixes | s.bit);
                len -= s.len;
                while (len > 0 && name[len - 1] == ' ') --len;
                again = true;
            }
    }
    size_t skip = 0;
    if (len > 5 && memcmp(name, "Clan ", 5) == 0) {
        result.tech = MtfTech::Clan, skip = 5;
    } else if (len > 3 && memcmp(name, "IS ", 3) == 0) {
        result.tech = MtfTech::InnerSphere, skip = 3;
    } else if (len > 2 && memcmp(name, "CL", 2) == 0 && isUpper(name[2])) {
        result.tech = MtfTech::Clan, skip = 2;
    } else if (len > 2 && memcmp(name, "IS", 2) == 0 && isUpper(name[2])) {
        result.tech = MtfTech::InnerSphere, skip = 2;
    }
    // The key of the rest, in one pass: the tech markers inside a name ("Ammo
    // LRM-15 (Clan) Artemis-capable") say again what the prefix said and are
    // passed over. A name of TextRoom characters or more besides the
    // markers, or of more letters and digits than a key holds, is no item's.
    constexpr size_t TextRoom = KeyRoom * 2 - 1;
    char key[KeyRoom];
    size_t n = 0, k = 0;
    uint32_t h = KeyHashStart;
    if (len - skip < KeyRoom) {
        // Too short to reach either limit: the common name, without their checks.
        for (size_t i = skip; i < len; ++i) {
            const char c = KeyChar[static_cast<unsigned char>(name[i])];
            if (c != 0) {
                key[k++] = c;
                h = keyHash(h, c);
            } else if (name[i] == '(' && i + 6 <= len && memcmp(name + i, "(Clan)", 6) == 0) {
                i += 5;
            } else if (name[i] == '(' && i + 4 <= len && memcmp(name + i, "(IS)", 4) == 0) {
                i += 3;
            }
        }
        len = skip;  // the loop below has nothing left to take
    }
    for (size_t i = skip; i < len; ++i) {
        char c = name[i];
        if (c == '(') {
            // The name's bytes end at len: no byte past them is looked at.
            if (i + 6 <= len && memcmp(name + i, "(Clan)", 6) == 0) {
                i += 5;
                continue;
            }
            if (i + 4 <= len && memcmp(name + i, "(IS)", 4) == 0) {
                i += 3;
                continue;
            }
        }
        if (++n == TextRoom) return result;
        c = KeyChar[static_cast<unsigned char>(c)];
        if (c == 0) continue;
        if (k + 1 == KeyRoom) return result;
        key[k++] = c;
        h = keyHash(h, c);
    }
    key[k] = 0;
    if (k == 0) return result;
    bool clan = result.tech == MtfTech::Clan || (result.tech == MtfTech::Unit && clanUnit);
    if (const Spelling *at = spellingOf(key, k, h)) {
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
