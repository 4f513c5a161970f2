// The MTF unit reader: one pass over the file's lines, each taken as a key,
// a line of the weapons block, or a slot line of the current section.
#include "mtf/unit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the `len` bytes at `text` are `word`, without regard to case.
bool sameWord(const char *text, size_t len, const char *word) {
    size_t n = strlen(word);
    if (n != len) return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(text[i]) != lower(word[i])) return false;
    return true;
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

bool fail(MtfError *error, long line, const char *format, ...) __attribute__((format(printf, 3, 4)));
bool fail(MtfError *error, long line, const char *format, ...) {
    error->line = line;
    va_list args;
    va_start(args, format);
    vsnprintf(error->why, sizeof error->why, format, args);
    va_end(args);
    return true;
}

// The section a header names ("Left Arm:", "Front Left Leg:"), or -1;
// `quad` tells whether a quad's name was used.
int sectionOf(Span line, bool *quad) {
    Span s = trim(line);
    if (s.n < 2 || s.p[s.n - 1] != ':') return -1;
    Span name = trim(Span{s.p, s.n - 1});
    for (const MtfSectionRow &row : MtfSections) {
        if (sameWord(name.p, name.n, row.biped)) return *quad = false, row.section;
        if (sameWord(name.p, name.n, row.quad)) return *quad = true, row.section;
    }
    return -1;
}

// The section a weapon line's location names, "None" -1, or -2 for no name.
int locationOf(Span name) {
    if (sameWord(name.p, name.n, "None")) return -1;
    for (const MtfSectionRow &row : MtfSections)
        if (sameWord(name.p, name.n, row.biped) || sameWord(name.p, name.n, row.quad)) return row.section;
    return -2;
}

// The keys whose values the sheet reads, and where each goes.
struct KeyField {
    const char *key;
    MtfValue MtfUnit::*field;
};
const KeyField KeyFields[] = {
    {"chassis", &MtfUnit::chassis},     {"clanname", &MtfUnit::clanName},   {"model", &MtfUnit::model},
    {"config", &MtfUnit::config},       {"techbase", &MtfUnit::techBase},   {"era", &MtfUnit::era},
    {"mass", &MtfUnit::mass},           {"engine", &MtfUnit::engine},       {"structure", &MtfUnit::structure},
    {"myomer", &MtfUnit::myomer},       {"heat sinks", &MtfUnit::heatSinks}, {"walk mp", &MtfUnit::walk},
    {"jump mp", &MtfUnit::jump},        {"armor", &MtfUnit::armour},
};

// Keys whose values are long texts, which may run on to a line without a key.
const char *const DescriptionKeys[] = {"overview", "capabilities", "deployment", "history", "manufacturer",
                                       "primaryfactory", "systemmanufacturer", "systemmode", "notes"};

// Keys a unit file may hold that say nothing a sheet can carry.
const char *const OtherKeys[] = {"mul id", "source", "rules level", "role", "quirk", "weaponquirk", "cockpit",
                                 "gyro", "ejection", "base chassis heat sinks", "nocrit", "generator", "lam",
                                 "motive", "version"};

bool inList(Span key, const char *const *list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (sameWord(key.p, key.n, list[i])) return true;
    return false;
}

// The armour entry an armour key names ("LA", "RTC", "FLL"), or -1.
int armourEntryOf(Span key) {
    for (const MtfSectionRow &row : MtfSections) {
        int entry = row.section == CentreLeg ? CentreLegArmour : row.section;
        if (sameWord(key.p, key.n, row.armour) || sameWord(key.p, key.n, row.quadArmour)) return entry;
    }
    for (int i = 0; i < 3; ++i)
        if (sameWord(key.p, key.n, MtfRearArmour[i])) return CTr + i;
    return -1;
}

enum class KeyKind { None, Field, Armour, Description, Other, Weapons };

struct Key {
    KeyKind kind;
    const KeyField *field;
    int armour;
    bool quad;
    Span value;
};

// What a line is as a key: "key:value" with a key this reader knows.
Key keyOf(Span line) {
    Key k{KeyKind::None, nullptr, -1, false, {nullptr, 0}};
    const char *colon = static_cast<const char *>(memchr(line.p, ':', line.n));
    if (colon == nullptr) return k;
    Span key = trim(Span{line.p, static_cast<size_t>(colon - line.p)});
    k.value = trim(Span{colon + 1, line.n - static_cast<size_t>(colon + 1 - line.p)});
    for (const KeyField &f : KeyFields)
        if (sameWord(key.p, key.n, f.key)) return k.kind = KeyKind::Field, k.field = &f, k;
    if (sameWord(key.p, key.n, "weapons")) return k.kind = KeyKind::Weapons, k;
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
    if (inList(key, DescriptionKeys, sizeof DescriptionKeys / sizeof DescriptionKeys[0])) return k.kind = KeyKind::Description, k;
    if (inList(key, OtherKeys, sizeof OtherKeys / sizeof OtherKeys[0])) return k.kind = KeyKind::Other, k;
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

}  // namespace

bool beginsAsUnit(const unsigned char *head, size_t len) {
    const char *p = reinterpret_cast<const char *>(head);
    if (len >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3, len -= 3;
    while (len > 0 && (blank(*p) || *p == '\r' || *p == '\n')) ++p, --len;
    return startsWithWord(p, len, "chassis:") || startsWithWord(p, len, "version:");
}

int readMtfUnit(const char *bytes, size_t len, MtfUnit *unit, MtfError *error) {
    *unit = MtfUnit{};
    *error = MtfError{};
    if (len > MaxMtfFile) return fail(error, 1, "a file of %zu bytes is no unit (at most %zu are read)", len, MaxMtfFile), 1;
    // A byte order mark before the first line is no part of it.
    size_t pos = len >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    long number = 0;
    bool first = true;
    int section = -1;          // the section whose slot lines follow
    bool inDescription = false;
    long weaponsLeft = 0;      // weapon lines still to come
    long lastLine = 0;
    bool failed = false;
    while (pos < len && !failed) {
        const char *end = static_cast<const char *>(memchr(bytes + pos, '\n', len - pos));
        size_t n = end != nullptr ? static_cast<size_t>(end - (bytes + pos)) : len - pos;
        Span line{bytes + pos, n};
        pos += n + (end != nullptr ? 1 : 0);
        ++number;
        while (line.n > 0 && line.p[line.n - 1] == '\r') --line.n;
        Span t = trim(line);
        lastLine = number;
        if (first) {
            if (t.n == 0) continue;
            first = false;
            Key k = keyOf(t);
            if (startsWithWord(t.p, t.n, "version:")) {
                // The older layout: the chassis and the model on the next two lines, bare.
                unit->oldLayout = true;
                for (MtfValue *v : {&unit->chassis, &unit->model}) {
                    if (pos >= len) {
                        failed = fail(error, number, "the file ends after 'Version:' (expected the %s on the next line)",
                                      v == &unit->chassis ? "chassis" : "model");
                        break;
                    }
                    const char *e = static_cast<const char *>(memchr(bytes + pos, '\n', len - pos));
                    size_t m = e != nullptr ? static_cast<size_t>(e - (bytes + pos)) : len - pos;
                    Span bare{bytes + pos, m};
                    pos += m + (e != nullptr ? 1 : 0);
                    ++number;
                    while (bare.n > 0 && bare.p[bare.n - 1] == '\r') --bare.n;
                    v->text = text(trim(bare));
                    v->line = lastLine = number;
                }
                continue;
            }
            if (k.kind != KeyKind::Field || k.field->field != &MtfUnit::chassis) {
                failed = fail(error, number, "expected 'chassis:' or 'Version:' (the first line of an MTF unit)");
                break;
            }
        }
        if (t.n == 0) {
            // A blank line ends a section and the weapons block.
            section = -1;
            weaponsLeft = 0;
            continue;
        }
        bool quad = false;
        int header = sectionOf(t, &quad);
        if (header >= 0) {
            if (unit->sectionLine[header] != 0) {
                failed = fail(error, number, "a second '%s:' section (the first is on line %ld)",
                              MtfSections[header].biped, unit->sectionLine[header]);
                break;
            }
            unit->sectionLine[header] = number;
            unit->quadNames |= quad;
            section = header;
            weaponsLeft = 0;
            inDescription = false;
            continue;
        }
        Key k = keyOf(t);
        if (section >= 0 && k.kind == KeyKind::None) {
            if (unit->slots[section].size() == MtfSectionLines) {
                failed = fail(error, number, "a %zuth slot line in '%s:' (a section holds %zu)", MtfSectionLines + 1,
                              MtfSections[section].biped, MtfSectionLines);
                break;
            }
            unit->slots[section].push_back(MtfSlotLine{text(t), number});
            continue;
        }
        section = -1;
        if (weaponsLeft > 0 && k.kind == KeyKind::None) {
            MtfWeaponLine w;
            if (!weaponLine(t, number, &w)) {
                failed = fail(error, number, "expected a weapon line 'NAME, LOCATION' (the weapons block holds %s more)",
                              unit->weapons.text.c_str());
                break;
            }
            unit->weaponLines.push_back(w);
            --weaponsLeft;
            continue;
        }
        weaponsLeft = 0;
        switch (k.kind) {
            case KeyKind::Field:
                inDescription = false;
                if ((unit->*(k.field->field)).line != 0) {
                    failed = fail(error, number, "a second '%s:' line (the first is on line %ld)", k.field->key,
                                  (unit->*(k.field->field)).line);
                    break;
                }
                unit->*(k.field->field) = MtfValue{text(k.value), number};
                break;
            case KeyKind::Armour:
                inDescription = false;
                unit->armourValue[k.armour] = MtfValue{text(k.value), number};
                unit->quadNames |= k.quad;
                break;
            case KeyKind::Weapons: {
                inDescription = false;
                unit->weapons = MtfValue{text(k.value), number};
                long count = 0;
                for (size_t i = 0; i < k.value.n && count < 1000000; ++i)
                    if (k.value.p[i] >= '0' && k.value.p[i] <= '9') count = count * 10 + (k.value.p[i] - '0');
                weaponsLeft = count;
                break;
            }
            case KeyKind::Description: inDescription = true; break;
            case KeyKind::Other: inDescription = false; break;
            case KeyKind::None:
                // A long text that ran on to a line of its own.
                if (inDescription) break;
                if (memchr(t.p, ':', t.n) != nullptr) break;  // a key this reader does not know
                failed = fail(error, number, "expected 'KEY:VALUE', a weapon line or a slot line");
                break;
        }
    }
    unit->lines = lastLine;
    if (failed) return 1;
    if (first) return fail(error, 1, "expected 'chassis:' or 'Version:' (the file holds no line)"), 1;
    // What every unit holds; the file's last line is where it was expected.
    const struct {
        const MtfValue *value;
        const char *key;
    } required[] = {{&unit->chassis, "chassis:"},   {&unit->model, "model:"},         {&unit->config, "Config:"},
                    {&unit->techBase, "TechBase:"}, {&unit->mass, "Mass:"},           {&unit->engine, "Engine:"},
                    {&unit->heatSinks, "Heat Sinks:"}, {&unit->walk, "Walk MP:"},     {&unit->jump, "Jump MP:"},
                    {&unit->armour, "Armor:"}};
    for (const auto &r : required)
        if (r.value->line == 0)
            return fail(error, lastLine, "the file ends without a '%s' line", r.key), 1;
    for (int s = 0; s < NumLocations; ++s)
        if (unit->sectionLine[s] == 0)
            return fail(error, lastLine, "the file ends without the section '%s:'",
                        unit->quadNames ? MtfSections[s].quad : MtfSections[s].biped), 1;
    return 0;
}
