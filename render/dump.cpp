// Decoding a mech file for people and for scripts. The file is taken apart by
// the format's own reader; this part only names what it finds.
#include "render/dump.h"

#define JSON_NOEXCEPTION  // the program has no exceptions; a misuse aborts
#include <nlohmann/json.hpp>

#include <string>

#include "catalogue/catalogue.h"
#include "base/console.h"
#include "base/text.h"
#include "record/mech.h"
#include "output/mecfile.h"
#include "render/svg.h"

namespace {

// mecdump's name of a slot's class; the parser admits only real classes.
const char *className(int cls) { return classRow(cls)->key; }


// The length of the valid UTF-8 sequence at `p` (of `len` bytes left), or 0
// when none begins there.
size_t utf8Sequence(const unsigned char *p, size_t len) {
    unsigned char c = p[0];
    size_t n = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (n == 0 || n > len) return 0;
    // The second byte's range rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    unsigned char low = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
    unsigned char high = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
    if (n > 1 && (p[1] < low || p[1] > high)) return 0;
    for (size_t i = 2; i < n; ++i)
        if ((p[i] & 0xc0) != 0x80) return 0;
    return n;
}

// A file name as UTF-8 for JSON: its valid UTF-8 as it is, and every other
// byte taken as the code point of its value (ISO-8859-1), so that any name
// gives valid JSON. File names are the system's, not DOS text; their exact
// bytes stand beside, in hex.
std::string fileNameText(const char *text, size_t len) {
    std::string s;
    auto p = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; i < len;) {
        size_t n = utf8Sequence(p + i, len - i);
        if (n > 0) {
            s.append(text + i, n);
            i += n;
            continue;
        }
        s += static_cast<char>(0xc0 | (p[i] >> 6));
        s += static_cast<char>(0x80 | (p[i] & 0x3f));
        ++i;
    }
    return s;
}

// The locations that hold CASE, from the slot lists, with a count where one
// holds more than one: "RT LT", "LT (2)", "none".
std::string caseLocations(const MechFileView &v) {
    std::string s;
    for (int loc = 0; loc < NumLocations; ++loc) {
        int n = caseItems(v, loc);
        if (n == 0) continue;
        s += std::string(s.empty() ? "" : " ") + locationCode(loc);
        if (n > 1) s += " (" + std::to_string(n) + ")";
    }
    return s.empty() ? "none" : s;
}

std::string slotDetail(const MechSlot &s) {
    if (statusIsShots(s.Class)) return "shots " + std::to_string(s.Status == NoShotsStatus ? -1 : s.Status);
    if (statusIsRearFlag(s.Class) && s.Status == RearStatus) return "rear";
    return "status " + std::to_string(s.Status);
}

// The text form's lines of the header fields before or after the texts:
// "tons            50", "walk / jump     5 / 3", "left arm        4 (...)".
void printHeader(const MechFileView &v, bool afterTexts, FILE *out) {
    for (size_t i = 0; i < NumHeaderFields; ++i) {
        const HeaderField &h = HeaderFields[i];
        if (h.afterTexts != afterTexts || h.textLine == nullptr) continue;
        fprintf(out, "%-16s%d", h.textLine, v.*h.view);
        for (size_t next = i + 1; next < NumHeaderFields && HeaderFields[next].textLine == nullptr; ++next)
            fprintf(out, " / %d", v.*HeaderFields[next].view);
        if (h.reading != nullptr) fprintf(out, " (%s)", h.reading(v.*h.view));
        fprintf(out, "\n");
    }
}

void printText(const char *name, size_t len, const MechFileView &v, FILE *out) {
    fprintf(out, "%s: mech file, %zu bytes\n", messageText(name).c_str(), len);
    printHeader(v, false, out);
    fprintf(out, "name            %s\n", quotedText(v.name, v.nameLen, false).c_str());
    fprintf(out, "code            %s\n", quotedText(v.code, v.codeLen, false).c_str());
    printHeader(v, true, out);
    fprintf(out, "armour         ");
    for (int i = 0; i < NumArmour; ++i) fprintf(out, " %s %d", armourCode(i), v.armour[i]);
    fprintf(out, "\nstructure      ");
    for (int i = 0; i < NumLocations; ++i) fprintf(out, " %s %d", armourCode(i), v.structure[i]);
    fprintf(out, "\ntypes\n");
    for (size_t i = 0; i < TypeCodes; ++i) fprintf(out, "  %-19s %d\n", TypeFields[i].name, v.types[i]);
    fprintf(out, "CASE in         %s\n", caseLocations(v).c_str());
    fprintf(out, "weapons         %d\n", v.weapons);
    for (int i = 0; i < v.weapons; ++i) {
        fprintf(out, "  %2d  %-17s  row %2d  %s (%d)\n", i, WeaponRows[v.weapon[i].type].weapon, v.weapon[i].type,
                weaponPlaceText(v, i).c_str(), v.weapon[i].loc);
    }
    fprintf(out, "slots\n");
    for (int loc = 0; loc < NumLocations; ++loc) {
        fprintf(out, "  %s  %d\n", locationCode(loc), v.slots[loc]);
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            fprintf(out, "    %2d  %-12s %-17s  row %2d  size %d  %s\n", j, className(s.Class), slotText(s), s.Type,
                    static_cast<int8_t>(s.Size), slotDetail(s).c_str());
        }
    }
}

// `json` with its control characters written as \u escapes, for a terminal:
// the serializer escapes C0 controls already, so what is left are DEL and the
// C1 controls U+0080 to U+009F (C2 80 to C2 9F; JSON text is UTF-8, so those
// bytes stand for nothing else, and they stand only inside strings).
std::string controlsEscaped(const std::string &json) {
    std::string s;
    s.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(json[i]);
        unsigned code = c == 0x7f ? c : 0;
        if (c == 0xc2 && i + 1 < json.size() && (static_cast<unsigned char>(json[i + 1]) & 0xe0) == 0x80)
            code = static_cast<unsigned char>(json[++i]);
        if (code == 0) {
            s += json[i];
            continue;
        }
        s += "\\u00";
        s += "0123456789abcdef"[code >> 4];
        s += "0123456789abcdef"[code & 15];
    }
    return s;
}

void printJson(const char *name, size_t len, const MechFileView &v, bool terminal, FILE *out) {
    using nlohmann::json;
    json j;
    j["file"] = fileNameText(name, strlen(name));
    j["file_hex"] = hexBytes(name, strlen(name));
    j["size"] = len;
    for (const HeaderField &h : HeaderFields) j[h.key] = v.*h.view;
    // The texts as DOS shows them, and their exact bytes beside them.
    j["name"] = dosText(v.name, v.nameLen);
    j["name_hex"] = hexBytes(v.name, v.nameLen);
    j["code"] = dosText(v.code, v.codeLen);
    j["code_hex"] = hexBytes(v.code, v.codeLen);
    for (int i = 0; i < NumArmour; ++i) j["armour"][armourCode(i)] = v.armour[i];
    for (int i = 0; i < NumLocations; ++i) j["structure"][armourCode(i)] = v.structure[i];
    for (size_t i = 0; i < TypeCodes; ++i) j["types"][TypeFields[i].key] = v.types[i];
    j["case_in"] = json::array();
    for (int loc = 0; loc < NumLocations; ++loc)
        if (caseItems(v, loc) > 0) j["case_in"].push_back(locationCode(loc));
    j["weapons"] = json::array();
    for (int i = 0; i < v.weapons; ++i) {
        WeaponPlace place = weaponPlace(v, i);
        json weapon = {{"row", v.weapon[i].type},
                       {"name", WeaponRows[v.weapon[i].type].weapon},
                       {"loc", v.weapon[i].loc},
                       {"location", locationCode(place.loc)},
                       {"rear", place.rear}};
        // Where the file alone cannot tell, the other reading stands beside.
        if (place.orHeadRear) weapon["or"] = {{"location", "HD"}, {"rear", true}};
        j["weapons"].push_back(weapon);
    }
    for (int loc = 0; loc < NumLocations; ++loc) {
        json &list = j["slots"][locationCode(loc)] = json::array();
        for (int k = 0; k < v.slots[loc]; ++k) {
            const MechSlot &s = v.slot[loc][k];
            json slot = {{"class", s.Class}, {"kind", className(s.Class)}, {"row", s.Type},
                         {"name", slotText(s)},  {"size", static_cast<int8_t>(s.Size)}, {"status", s.Status}};
            if (statusIsShots(s.Class)) slot["shots"] = s.Status == NoShotsStatus ? -1 : s.Status;
            if (statusIsRearFlag(s.Class)) slot["rear"] = s.Status == RearStatus;
            list.push_back(slot);
        }
    }
    // A terminal that does not read UTF-8 gets the characters beyond ASCII as
    // \u escapes; any terminal gets the control characters so, none of them raw.
    const std::string text = j.dump(2, ' ', highBytesQuoted());
    fprintf(out, "%s\n", terminal ? controlsEscaped(text).c_str() : text.c_str());
}

}  // namespace

void printMechFile(const char *name, size_t size, const MechFileView &view, DumpFormat format, bool terminal,
                   FILE *out) {
    switch (format) {
        case DumpFormat::Text: printText(name, size, view, out); break;
        case DumpFormat::Json: printJson(name, size, view, terminal, out); break;
        case DumpFormat::Svg: {
            const std::string svg = renderSvg(view);
            fputs((highBytesQuoted() ? c1BytesEscaped(svg) : svg).c_str(), out);
            break;
        }
    }
}

int dumpMechFile(const char *name, const unsigned char *bytes, size_t len, size_t size, DumpFormat format, FILE *out) {
    MechFileView view;
    if (parseMechFileNamed(name, bytes, len, size, &view) != 0) return 1;
    printMechFile(name, size, view, format, false, out);
    return 0;
}
