// The MTF unit reader: one pass over the file's lines, each taken as a key,
// a line of the weapons block, or a slot line of the current section.
#include "mtf/unit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/formatter.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the `len` bytes at `text` are `word`, without regard to case.
bool sameWord(const char *text, size_t len, const char *word) {
    // Compared as far as the first difference, the word's end included.
    for (size_t i = 0; i < len; ++i)
        if (word[i] == 0 || lower(text[i]) != lower(word[i])) return false;
    return word[len] == 0;
}

bool startsWithWord(const char *text, size_t len, const char *word) {
    size_t n = strlen(word);
    return len >= n && sameWord(text, n, word);
}

struct Span {
    const char *p;
    size_t n;
};

Span trim(Span s) {
    while (s.n > 0 && blank(s.p[0])) ++s.p, --s.n;
    while (s.n > 0 && blank(s.p[s.n - 1])) --s.n;
    return s;
}

std::string text(Span s) { return std::string(s.p, s.n); }

// Records why the file is no unit, at `line`; gives 1, the status of a
// failed step, as every helper that records a failure does.
int fail(MtfError *error, long line, const char *format, ...) __attribute__((format(printf, 3, 4)));
int fail(MtfError *error, long line, const char *format, ...) {
    error->line = line;
    va_list args;
    va_start(args, format);
    error->why = formatStringList(format, args);
    va_end(args);
    return 1;
}

// The lengths of the sections' names, so that a name is compared only with
// those of its length.
struct SectionNameLengths {
    size_t biped[NumSections], quad[NumSections];
};
constexpr SectionNameLengths SectionNameLength = [] {
    SectionNameLengths l{};
    for (int i = 0; i < NumSections; ++i) {
        l.biped[i] = std::char_traits<char>::length(MtfSections[i].biped);
        l.quad[i] = std::char_traits<char>::length(MtfSections[i].quad);
    }
    return l;
}();

// The section a header names ("Left Arm:", "Front Left Leg:"), or -1;
// `quad` tells whether a quad's name was used.
int sectionOf(Span line, bool *quad) {
    Span s = trim(line);
    if (s.n < 2 || s.p[s.n - 1] != ':') return -1;
    Span name = trim(Span{s.p, s.n - 1});
    for (int i = 0; i < NumSections; ++i) {
        const MtfSectionRow &row = MtfSections[i];
        if (name.n == SectionNameLength.biped[i] && sameWord(name.p, name.n, row.biped)) return *quad = false, row.section;
        if (name.n == SectionNameLength.quad[i] && sameWord(name.p, name.n, row.quad)) return *quad = true, row.section;
    }
    return -1;
}

// The section a weapon line's location names, "None" -1, or -2 for no name.
int locationOf(Span name) {
    if (sameWord(name.p, name.n, "None")) return -1;
    for (int i = 0; i < NumSections; ++i) {
        const MtfSectionRow &row = MtfSections[i];
        if ((name.n == SectionNameLength.biped[i] && sameWord(name.p, name.n, row.biped)) ||
            (name.n == SectionNameLength.quad[i] && sameWord(name.p, name.n, row.quad)))
            return row.section;
    }
    return -2;
}

char firstOf(Span key) { return key.n > 0 ? lower(key.p[0]) : 0; }

enum class KeyKind { None, Field, Armour, Description, Other, Weapons };

// Every key this reader knows besides the armour keys, in lower case: the
// keys whose values the sheet reads (and where each goes), the weapons
// block's, the long texts, which may run on to a line without a key, and
// the keys that say nothing a sheet can carry.
struct KeyWord {
    const char *key;
    size_t len;
    KeyKind kind;
    MtfValue MtfUnit::*field;  // of a Field
};
constexpr KeyWord field(const char *key, MtfValue MtfUnit::*f) { return {key, std::char_traits<char>::length(key), KeyKind::Field, f}; }
constexpr KeyWord word(const char *key, KeyKind kind) { return {key, std::char_traits<char>::length(key), kind, nullptr}; }
constexpr KeyWord KeyWords[] = {
    field("chassis", &MtfUnit::chassis),     field("clanname", &MtfUnit::clanName),  field("model", &MtfUnit::model),
    field("config", &MtfUnit::config),       field("techbase", &MtfUnit::techBase),  field("era", &MtfUnit::era),
    field("mass", &MtfUnit::mass),           field("engine", &MtfUnit::engine),      field("structure", &MtfUnit::structure),
    field("myomer", &MtfUnit::myomer),       field("heat sinks", &MtfUnit::heatSinks), field("walk mp", &MtfUnit::walk),
    field("jump mp", &MtfUnit::jump),        field("armor", &MtfUnit::armour),       field("gyro", &MtfUnit::gyro),
    field("cockpit", &MtfUnit::cockpit),
    word("weapons", KeyKind::Weapons),
    word("overview", KeyKind::Description), word("capabilities", KeyKind::Description),
    word("deployment", KeyKind::Description), word("history", KeyKind::Description),
    word("manufacturer", KeyKind::Description), word("primaryfactory", KeyKind::Description),
    word("systemmanufacturer", KeyKind::Description), word("systemmode", KeyKind::Description),
    word("notes", KeyKind::Description),
    word("mul id", KeyKind::Other), word("source", KeyKind::Other), word("rules level", KeyKind::Other),
    word("role", KeyKind::Other), word("quirk", KeyKind::Other), word("weaponquirk", KeyKind::Other),
    word("ejection", KeyKind::Other), word("base chassis heat sinks", KeyKind::Other), word("nocrit", KeyKind::Other),
    word("generator", KeyKind::Other), word("lam", KeyKind::Other), word("motive", KeyKind::Other),
    word("version", KeyKind::Other),
};
constexpr size_t NumKeyWords = sizeof KeyWords / sizeof KeyWords[0];

// The key words by their first letter: those of letter c are
// KeyWordsOf.word[KeyWordsOf.from[c - 'a'] .. KeyWordsOf.from[c - 'a' + 1]].
struct KeyWordIndex {
    uint8_t from[27] = {};
    uint8_t word[NumKeyWords] = {};
    bool lowerCase = true;  // every key word a lower-case letter first, and none twice
};
constexpr KeyWordIndex makeKeyWordIndex() {
    KeyWordIndex x;
    size_t n = 0;
    for (int c = 0; c < 26; ++c) {
        x.from[c] = static_cast<uint8_t>(n);
        for (size_t i = 0; i < NumKeyWords; ++i)
            if (KeyWords[i].key[0] == 'a' + c) x.word[n++] = static_cast<uint8_t>(i);
    }
    x.from[26] = static_cast<uint8_t>(n);
    x.lowerCase = n == NumKeyWords;
    for (size_t i = 0; i < NumKeyWords; ++i)
        for (size_t j = 0; j < i; ++j) {
            const char *a = KeyWords[i].key, *b = KeyWords[j].key;
            while (*a != 0 && *a == *b) ++a, ++b;
            if (*a == *b) x.lowerCase = false;
        }
    return x;
}
constexpr KeyWordIndex KeyWordsOf = makeKeyWordIndex();
static_assert(KeyWordsOf.lowerCase, "each key word once, led by a lower-case letter");

// The key word that `key` is, without regard to case, or nullptr.
const KeyWord *keyWordOf(Span key) {
    const char first = firstOf(key);
    if (first < 'a' || first > 'z') return nullptr;
    for (size_t i = KeyWordsOf.from[first - 'a']; i < KeyWordsOf.from[first - 'a' + 1]; ++i) {
        const KeyWord &w = KeyWords[KeyWordsOf.word[i]];
        if (w.len == key.n && sameWord(key.p, key.n, w.key)) return &w;
    }
    return nullptr;
}

// Whether `key`, whose firstOf is `first`, is `word`: most words differ
// from a key in their first letter, which is looked at first.
bool isWord(Span key, char first, const char *word) {
    return lower(word[0]) == first && sameWord(key.p, key.n, word);
}

// The armour entry an armour key names ("LA", "RTC", "FLL"), or -1.
int armourEntryOf(Span key) {
    if (key.n < 2 || key.n > 3) return -1;
    const char first = firstOf(key);
    for (const MtfSectionRow &row : MtfSections) {
        int entry = row.section == CentreLeg ? CentreLegArmour : row.section;
        if (isWord(key, first, row.armour) || isWord(key, first, row.quadArmour)) return entry;
    }
    for (int i = 0; i < 3; ++i)
        if (isWord(key, first, MtfRearArmour[i])) return CTr + i;
    return -1;
}

struct Key {
    KeyKind kind;
    const KeyWord *field;
    int armour;
    bool quad;
    Span key;  // as written
    Span value;
};

// What a line is as a key: "key:value" with a key this reader knows.
Key keyOf(Span line) {
    Key k{KeyKind::None, nullptr, -1, false, {nullptr, 0}, {nullptr, 0}};
    const char *colon = static_cast<const char *>(memchr(line.p, ':', line.n));
    if (colon == nullptr) return k;
    Span key = trim(Span{line.p, static_cast<size_t>(colon - line.p)});
    k.key = key;
    k.value = trim(Span{colon + 1, line.n - static_cast<size_t>(colon + 1 - line.p)});
    // No other key ends in " armor": the armour keys are looked for first.
    if (key.n > 6 && sameWord(key.p + key.n - 6, 6, " armor")) {
        Span loc = trim(Span{key.p, key.n - 6});
        int entry = armourEntryOf(loc);
        if (entry >= 0) {
            k.kind = KeyKind::Armour, k.armour = entry;
            k.quad = sameWord(loc.p, loc.n, "FLL") || sameWord(loc.p, loc.n, "FRL") ||
                     sameWord(loc.p, loc.n, "RLL") || sameWord(loc.p, loc.n, "RRL");
            return k;
        }
    }
    if (const KeyWord *w = keyWordOf(key)) {
        k.kind = w->kind;
        if (w->kind == KeyKind::Field) k.field = w;
    }
    return k;
}

// Reads one weapons block line; false when it names no location.
bool weaponLine(Span line, long number, MtfWeaponLine *w) {
    Span s = trim(line);
    w->count = 1;
    w->rear = false;
    w->line = number;
    // A leading count: digits and a blank.
    size_t digits = 0;
    while (digits < s.n && s.p[digits] >= '0' && s.p[digits] <= '9') ++digits;
    if (digits > 0 && digits < s.n && digits <= 6 && blank(s.p[digits])) {
        int count = 0;
        for (size_t i = 0; i < digits; ++i) count = count * 10 + (s.p[i] - '0');
        w->count = count;
        s = trim(Span{s.p + digits, s.n - digits});
    }
    // The location follows the last comma that a location name follows.
    for (size_t at = s.n; at-- > 0;) {
        if (s.p[at] != ',') continue;
        Span rest = trim(Span{s.p + at + 1, s.n - at - 1});
        // Cut ", Ammo:N" and a rear mark off the location.
        const char *comma = static_cast<const char *>(memchr(rest.p, ',', rest.n));
        Span loc = trim(Span{rest.p, comma != nullptr ? static_cast<size_t>(comma - rest.p) : rest.n});
        if (comma != nullptr) {
            Span after = trim(Span{comma + 1, rest.n - static_cast<size_t>(comma + 1 - rest.p)});
            if (!startsWithWord(after.p, after.n, "ammo:")) continue;
        }
        bool rear = false;
        if (loc.n >= 3 && sameWord(loc.p + loc.n - 3, 3, "(R)")) rear = true, loc = trim(Span{loc.p, loc.n - 3});
        int section = locationOf(loc);
        if (section == -2) continue;
        Span name = trim(Span{s.p, at});
        if (name.n == 0) return false;
        if (name.n >= 4 && sameWord(name.p + name.n - 4, 4, " (R)")) rear = true;
        w->name = text(name);
        w->section = section;
        w->rear = rear;
        return true;
    }
    return false;
}

// The lines of a file, one after the other. A file holding no LF ends its
// lines with a CR alone; otherwise a line ends at an LF, and the CRs before
// it are no part of it (CR LF, and the CR CR LF of a file converted twice).
struct Lines {
    const char *bytes;
    size_t len, pos;
    char end;     // '\n' or '\r'
    long number;  // of the line last given
};

Lines linesOf(const char *bytes, size_t len) {
    // A byte order mark before the first line is no part of it.
    size_t pos = len >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    char end = memchr(bytes + pos, '\n', len - pos) != nullptr ? '\n' : '\r';
    return Lines{bytes, len, pos, end, 0};
}

// The next line without its line end; false at the end of the file.
bool nextLine(Lines &in, Span *line) {
    if (in.pos >= in.len) return false;
    const char *at = in.bytes + in.pos;
    const char *end = static_cast<const char *>(memchr(at, in.end, in.len - in.pos));
    size_t n = end != nullptr ? static_cast<size_t>(end - at) : in.len - in.pos;
    in.pos += n + (end != nullptr ? 1 : 0);
    ++in.number;
    if (in.end == '\n')
        while (n > 0 && at[n - 1] == '\r') --n;
    *line = Span{at, n};
    return true;
}

// A key as tools write them: a letter, then letters, digits, blanks, '_'
// and '-'; what a file of another kind holds before a colon is seldom one.
bool plainKey(Span key) {
    if (key.n == 0 || !((key.p[0] >= 'a' && key.p[0] <= 'z') || (key.p[0] >= 'A' && key.p[0] <= 'Z'))) return false;
    for (size_t i = 0; i < key.n; ++i) {
        char c = key.p[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool beginsAsUnit(const unsigned char *head, size_t len) {
    const char *p = reinterpret_cast<const char *>(head);
    Lines in = linesOf(p, len);
    Span line;
    // Keys the sheet does not read ("generator:") may stand before the chassis.
    while (nextLine(in, &line)) {
        Span t = trim(line);
        if (t.n == 0) continue;
        if (startsWithWord(t.p, t.n, "chassis:") || startsWithWord(t.p, t.n, "version:")) return true;
        Key k = keyOf(t);
        if (k.kind != KeyKind::Other && k.kind != KeyKind::Description && (k.kind != KeyKind::None || !plainKey(k.key)))
            return false;
    }
    return false;
}

namespace {

// Where the reader stands in the file: the caller's value, one per file.
struct Reading {
    MtfUnit *unit;
    MtfError *error;
    Lines in;
    bool identified = false;     // the chassis (or the older layout's first lines) read
    int section = -1;            // the section whose slot lines follow
    bool inDescription = false;  // a long text whose value may run on
    long weaponsLeft = 0;        // weapon lines still to come
    long armourLine[NumMtfArmour] = {};
    long lastKeyLine = 0;        // the last line that was a key
};

// The older layout's bare chassis and model lines after "Version:".
int bareLines(Reading &r, long versionLine) {
    for (MtfValue *v : {&r.unit->chassis, &r.unit->model}) {
        Span bare;
        if (!nextLine(r.in, &bare))
            return fail(r.error, r.in.number > versionLine ? r.in.number : versionLine,
                        "the file ends after 'Version:' (expected the %s on the next line)",
                        v == &r.unit->chassis ? "chassis" : "model");
        v->text = text(trim(bare));
        v->line = r.in.number;
    }
    return 0;
}

// A line before the unit's identification: blank, a key the sheet does not
// read (a tool's "generator:" line and the like), or the identification.
int headLine(Reading &r, Span t) {
    if (t.n == 0) return 0;
    const long number = r.in.number;
    bool quad = false;
    Key k = keyOf(t);
    if (k.kind == KeyKind::Other && sameWord(k.key.p, k.key.n, "version")) {
        r.identified = true;
        r.unit->oldLayout = true;
        return bareLines(r, number);
    }
    if (k.kind == KeyKind::Field && k.field->field == &MtfUnit::chassis) {
        r.identified = true;
        r.unit->chassis = MtfValue{text(k.value), number};
        return 0;
    }
    if ((k.kind == KeyKind::Other || k.kind == KeyKind::Description || k.kind == KeyKind::None) &&
        k.key.p != nullptr && plainKey(k.key) && sectionOf(t, &quad) < 0) {
        r.inDescription = k.kind == KeyKind::Description;
        return 0;
    }
    if (k.kind == KeyKind::None && r.inDescription) return 0;
    return fail(r.error, number, "expected 'chassis:' or 'Version:' (the first line of an MTF unit)");
}

int sectionHeader(Reading &r, int header, bool quad) {
    MtfUnit &u = *r.unit;
    if (u.sectionLine[header] != 0)
        return fail(r.error, r.in.number, "a second '%s:' section (the first is on line %ld)", MtfSections[header].biped,
                    u.sectionLine[header]);
    u.sectionLine[header] = r.in.number;
    u.quadNames |= quad;
    r.section = header;
    r.weaponsLeft = 0;
    r.inDescription = false;
    return 0;
}

int slotLine(Reading &r, Span t) {
    std::vector<MtfSlotLine> &slots = r.unit->slots[r.section];
    if (slots.size() == MtfSectionLines)
        return fail(r.error, r.in.number, "a %zuth slot line in '%s:' (a section holds %zu)", MtfSectionLines + 1,
                    MtfSections[r.section].biped, MtfSectionLines);
    if (slots.empty()) slots.reserve(MtfSectionLines);
    slots.push_back(MtfSlotLine{std::string_view(t.p, t.n), r.in.number});
    return 0;
}

int weaponsBlockLine(Reading &r, Span t) {
    MtfWeaponLine w;
    if (!weaponLine(t, r.in.number, &w))
        return fail(r.error, r.in.number, "expected a weapon line 'NAME, LOCATION' (the weapons block holds %s more)",
                    r.unit->weapons.text.c_str());
    r.unit->weaponLines.push_back(w);
    --r.weaponsLeft;
    return 0;
}

// A value of a key the sheet reads: a second one is refused with both lines.
int takeValue(Reading &r, MtfValue *value, Span key, Span v) {
    if (value->line != 0)
        return fail(r.error, r.in.number, "a second '%.*s:' line (the first is on line %ld)",
                    static_cast<int>(key.n < 60 ? key.n : 60), key.p, value->line);
    *value = MtfValue{text(v), r.in.number};
    return 0;
}

int keyLine(Reading &r, const Key &k, Span t) {
    MtfUnit &u = *r.unit;
    r.inDescription = k.kind == KeyKind::Description;
    switch (k.kind) {
        case KeyKind::Field: {
            // The table's spelling of the key names it in the line.
            Span name{k.field->key, strlen(k.field->key)};
            return takeValue(r, &(u.*(k.field->field)), name, k.value);
        }
        case KeyKind::Armour:
            u.quadNames |= k.quad;
            return takeValue(r, &u.armourValue[k.armour], k.key, k.value);
        case KeyKind::Weapons: {
            if (takeValue(r, &u.weapons, k.key, k.value) != 0) return 1;
            long count = 0;
            for (size_t i = 0; i < k.value.n && count < 1000000; ++i)
                if (k.value.p[i] >= '0' && k.value.p[i] <= '9') count = count * 10 + (k.value.p[i] - '0');
            r.weaponsLeft = count;
            // Room for the lines the block counts, as far as a unit holds.
            r.unit->weaponLines.reserve(static_cast<size_t>(count < 64 ? count : 64));
            return 0;
        }
        case KeyKind::Description:
        case KeyKind::Other: return 0;
        case KeyKind::None:
            // A key this reader does not know, or a long text run on to a line of its own.
            if (memchr(t.p, ':', t.n) != nullptr || r.inDescription) return 0;
            break;
    }
    return fail(r.error, r.in.number, "expected 'KEY:VALUE', a weapon line or a slot line");
}

// One line of the unit after its identification.
int unitLine(Reading &r, Span t) {
    if (t.n == 0) {
        // A blank line ends a section and the weapons block.
        r.section = -1;
        r.weaponsLeft = 0;
        return 0;
    }
    // Most lines hold no colon: no section header and no key.
    if (memchr(t.p, ':', t.n) == nullptr) {
        if (r.section >= 0) return slotLine(r, t);
        if (r.weaponsLeft > 0) return weaponsBlockLine(r, t);
        r.weaponsLeft = 0;
        r.lastKeyLine = r.in.number;
        if (r.inDescription) return 0;
        return fail(r.error, r.in.number, "expected 'KEY:VALUE', a weapon line or a slot line");
    }
    bool quad = false;
    int header = sectionOf(t, &quad);
    if (header >= 0) return sectionHeader(r, header, quad);
    Key k = keyOf(t);
    if (r.section >= 0 && k.kind == KeyKind::None) return slotLine(r, t);
    r.section = -1;
    if (r.weaponsLeft > 0 && k.kind == KeyKind::None) return weaponsBlockLine(r, t);
    r.weaponsLeft = 0;
    r.lastKeyLine = r.in.number;
    const bool ranOn = k.kind == KeyKind::None && r.inDescription;
    if (ranOn) return 0;
    return keyLine(r, k, t);
}

// The slot lines that make a section whole: twelve, or six for a head or a
// leg of six slots written short.
bool sectionWhole(const MtfUnit &u, int s) {
    size_t n = u.slots[s].size();
    if (n == MtfSectionLines) return true;
    // A quad's front legs stand where a sheet has arms of 12 slots.
    bool six = s == CentreLeg || (s < NumLocations && Locations[s].slots == 6);
    return six && n == 6;
}

// What every unit holds; the file's last line is where it was expected. A
// file that ends inside its last section before the section is whole is
// cut short: a cut download must not pass for a unit.
int checkWhole(Reading &r) {
    const MtfUnit &u = *r.unit;
    const long last = u.lines;
    const struct {
        const MtfValue *value;
        const char *key;
    } required[] = {{&u.chassis, "chassis:"},   {&u.model, "model:"},         {&u.config, "Config:"},
                    {&u.techBase, "TechBase:"}, {&u.mass, "Mass:"},           {&u.engine, "Engine:"},
                    {&u.heatSinks, "Heat Sinks:"}, {&u.walk, "Walk MP:"},     {&u.jump, "Jump MP:"},
                    {&u.armour, "Armor:"}};
    for (const auto &v : required)
        if (v.value->line == 0) return fail(r.error, last, "the file ends without a '%s' line", v.key);
    for (int s = 0; s < NumLocations; ++s)
        if (u.sectionLine[s] == 0)
            return fail(r.error, last, "the file ends without the section '%s:'",
                        u.quadNames ? MtfSections[s].quad : MtfSections[s].biped);
    int lastSection = 0;
    for (int s = 0; s < NumSections; ++s)
        if (u.sectionLine[s] > u.sectionLine[lastSection]) lastSection = s;
    if (r.lastKeyLine < u.sectionLine[lastSection] && !sectionWhole(u, lastSection)) {
        const std::vector<MtfSlotLine> &slots = u.slots[lastSection];
        return fail(r.error, slots.empty() ? u.sectionLine[lastSection] : slots.back().line,
                    "the file ends after %zu of the slot lines of '%s:' (a section holds 12, a head or leg 6 or 12): "
                    "it is cut short", slots.size(),
                    u.quadNames ? MtfSections[lastSection].quad : MtfSections[lastSection].biped);
    }
    return 0;
}

}  // namespace

int readMtfUnit(const char *bytes, size_t len, MtfUnit *unit, MtfError *error) {
    *unit = MtfUnit{};
    *error = MtfError{};
    if (len > MaxMtfFile) return fail(error, 1, "a file of %zu bytes is no unit (at most %zu are read)", len, MaxMtfFile);
    Reading r{unit, error, linesOf(bytes, len)};
    Span line;
    long lastLine = 0;
    int status = 0;
    while (status == 0 && nextLine(r.in, &line)) {
        Span t = trim(line);
        lastLine = r.in.number;
        status = r.identified ? unitLine(r, t) : headLine(r, t);
        lastLine = r.in.number;
    }
    unit->lines = lastLine;
    // Blanks after the last line end are no line of their own.
    if (len > 0 && bytes[len - 1] != '\n' && bytes[len - 1] != '\r') unit->unended = lastLine;
    if (status != 0) return 1;
    if (!r.identified) return fail(error, 1, "expected 'chassis:' or 'Version:' (the file holds no line)");
    return checkWhole(r);
}
