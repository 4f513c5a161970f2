// Decoding a mech file for people and for scripts. The file is taken apart by
// the format's own reader; this part only names what it finds.
#include "mecdump/dump.h"

#define JSON_NOEXCEPTION  // the program has no exceptions; a misuse aborts
#include <nlohmann/json.hpp>

#include <string>

#include "catalogue/catalogue.h"
#include "base/console.h"
#include "driver/mech.h"
#include "output/mecfile.h"

namespace {

// Indexed by location: the first eight entries also label the structure values, and the last three
// are the rear plates of CT, RT and LT. printJson uses these strings as object keys, so changing
// one changes what scripts must look up.
const char *const ArmourNames[11] = {"HD", "CT", "RT", "LT", "RA", "LA", "RL", "LL", "CTr", "RTr", "LTr"};
// Runs parallel to TypeKeys, entry for entry: both label v.types[i], one for people and one for
// JSON. A type added or moved here must be added or moved there too.
const char *const TypeNames[16] = {"engine",      "gyro",         "cockpit",    "sensors",  "myomer",   "structure",
                                   "armour",      "heat sinks",   "null signature", "hatchet", "BAP", "ECM",
                                   "targeting computer", "Artemis", "CASE",   "CASE locations"};
const char *const TypeKeys[16] = {"engine", "gyro",    "cockpit", "sensors", "myomer",   "structure", "armour",
                                  "heat_sinks", "null_signature", "hatchet", "bap", "ecm", "targeting_computer",
                                  "artemis", "case", "case_locations"};
// Both printers index this with a slot's Class and no range check, so every class value the parser
// accepts needs an entry, even if only a placeholder.
const char *const ClassNames[7] = {"empty", "weapon", "ammunition", "equipment", "actuator", "?", "continuation"};

// Precondition: code is 0 to 3, as it indexes the table directly.
const char *techBaseText(int code) {
    static const char *const Texts[4] = {"other", "Inner Sphere 2750", "Inner Sphere 3050", "Inner Sphere 3055"};
    return Texts[code];
}

// Accepts any value, unlike techBaseText: codes outside 2 to 5 get the default text, and the
// caller prints the number beside it.
const char *armText(int code) {
    switch (code) {
        case 2: return "no lower arm actuator";
        case 3: return "lower arm actuator";
        case 4: return "lower arm and hand actuators";
        case 5: return "actuator 14 in slot 3";
        default: return "not an arm code";
    }
}

// Location of a weapon list entry: the location index, plus 7 when rear-mounted.
std::string weaponLocation(int loc, bool *rear) {
    *rear = loc >= 8 && loc != 255;
    // 255 has to be caught before the table below, which covers only 8 to 14. It counts as not
    // rear.
    if (loc == 255) return "--";
    if (loc < 8) return locationCode(loc);
    // Entry 8 maps to CT and 14 to LL. The head has no rear form, since 0 + 7 would be 7, which
    // already means LL at the front.
    static const int RearOf[7] = {CT, RT, LT, RA, LA, RL, LL};  // locations + 7 for 8..14
    return locationCode(RearOf[loc - 8]);
}

// A text with every byte outside printable ASCII shown as \xNN.
std::string visible(const char *text, size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char buf[8];
        // The backslash is escaped too, so that a name holding the four characters \x41 cannot be
        // confused with an escaped byte. The unsigned copy in c keeps the output to two hex
        // digits; a negative char would be widened to eight.
        if (c < 32 || c >= 127 || c == '\\') {
            snprintf(buf, sizeof buf, c == '\\' ? "\\\\" : "\\x%02x", c);
            s += buf;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

// A text as UTF-8 for JSON, each byte taken as the code point of its value
// (ISO-8859-1), so that any bytes give valid JSON and can be recovered.
std::string latin1(const char *text, size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else {
            // Values 0x80 to 0xff take two UTF-8 bytes: the top two bits go into the first, the
            // low six into the second. For example 0xe9 becomes 0xc3 0xa9.
            s += static_cast<char>(0xc0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return s;
}

// Bit n of sum stands for location n, so 12 (bits 2 and 3) lists RT and LT. Bits above 7 are
// ignored, and 0 gives "none" instead of an empty column.
std::string caseLocations(int sum) {
    std::string s;
    for (int loc = 0; loc < 8; ++loc)
        if (sum & (1 << loc)) s += std::string(s.empty() ? "" : " ") + locationCode(loc);
    return s.empty() ? "none" : s;
}

// Status is read according to the class: 255 means -1 shots for ammunition and rear-mounted for a
// weapon. In other classes it is shown as a plain number. printJson applies the same two readings,
// so keep them in step.
std::string slotDetail(const MechSlot &s) {
    if (s.Class == ClassAmmo) return "shots " + std::to_string(s.Status == 255 ? -1 : s.Status);
    if (s.Class == ClassWeapon && s.Status == 255) return "rear";
    return "status " + std::to_string(s.Status);
}

void printText(const char *name, size_t len, const MechFileView &v, FILE *out) {
    fprintf(out, "%s: mech file, %zu bytes\n", name, len);
    fprintf(out, "tech base       %d (%s)\n", v.techBase, techBaseText(v.techBase));
    // The name and code are passed with their lengths, so a zero byte inside them shows as \x00
    // and does not cut the text short.
    fprintf(out, "name            \"%s\"\n", visible(v.name, v.nameLen).c_str());
    fprintf(out, "code            \"%s\"\n", visible(v.code, v.codeLen).c_str());
    fprintf(out, "body type       %d (%s)\n", v.type, v.type == 1 ? "quad" : "biped");
    fprintf(out, "tons            %d\n", v.tons);
    fprintf(out, "walk / jump     %d / %d\n", v.walk, v.jump);
    fprintf(out, "heat sinks      %d\n", v.heatSinks);
    fprintf(out, "left arm        %d (%s)\n", v.leftArm, armText(v.leftArm));
    fprintf(out, "right arm       %d (%s)\n", v.rightArm, armText(v.rightArm));
    fprintf(out, "armour         ");
    for (int i = 0; i < 11; ++i) fprintf(out, " %s %d", ArmourNames[i], v.armour[i]);
    fprintf(out, "\nstructure      ");
    // Structure has no rear values, hence eight entries where armour has eleven.
    for (int i = 0; i < 8; ++i) fprintf(out, " %s %d", ArmourNames[i], v.structure[i]);
    fprintf(out, "\ntypes\n");
    for (int i = 0; i < 16; ++i) fprintf(out, "  %-19s %d\n", TypeNames[i], v.types[i]);
    fprintf(out, "CASE in         %s\n", caseLocations(v.types[15]).c_str());
    fprintf(out, "weapons         %d\n", v.weapons);
    for (int i = 0; i < v.weapons; ++i) {
        bool rear = false;
        std::string where = weaponLocation(v.weapon[i].loc, &rear);
        // The weapon's type is its row in WeaponRows. The raw location number is printed last, so
        // the stored value can still be read beside the decoded one.
        fprintf(out, "  %2d  %-17s  row %2d  %s%s (%d)\n", i, WeaponRows[v.weapon[i].type].weapon, v.weapon[i].type,
                where.c_str(), rear ? " (rear)" : "", v.weapon[i].loc);
    }
    fprintf(out, "slots\n");
    for (int loc = 0; loc < 8; ++loc) {
        fprintf(out, "  %s  %d\n", locationCode(loc), v.slots[loc]);
        for (int j = 0; j < v.slots[loc]; ++j) {
            const MechSlot &s = v.slot[loc][j];
            // Size is shown as a signed byte, so a stored 255 prints as -1.
            fprintf(out, "    %2d  %-12s %-17s  row %2d  size %d  %s\n", j, ClassNames[s.Class], slotText(s), s.Type,
                    static_cast<int8_t>(s.Size), slotDetail(s).c_str());
        }
    }
}

// Builds the whole document in memory and writes it once at the end. nlohmann::json keeps object
// keys sorted, so the order of the assignments does not affect the output; arrays keep the order
// of the file.
void printJson(const char *name, size_t len, const MechFileView &v, FILE *out) {
    using nlohmann::json;
    json j;
    // With its default settings dump() rejects strings that are not valid UTF-8, which here would
    // abort the program. Text of unknown bytes, the file name included, therefore goes through
    // latin1 first.
    j["file"] = latin1(name, strlen(name));
    j["size"] = len;
    j["tech_base"] = v.techBase;
    j["name"] = latin1(v.name, v.nameLen);
    j["code"] = latin1(v.code, v.codeLen);
    j["body_type"] = v.type;
    j["tons"] = v.tons;
    j["walk"] = v.walk;
    j["jump"] = v.jump;
    j["heat_sinks"] = v.heatSinks;
    j["left_arm"] = v.leftArm;
    j["right_arm"] = v.rightArm;
    for (int i = 0; i < 11; ++i) j["armour"][ArmourNames[i]] = v.armour[i];
    for (int i = 0; i < 8; ++i) j["structure"][ArmourNames[i]] = v.structure[i];
    for (int i = 0; i < 16; ++i) j["types"][TypeKeys[i]] = v.types[i];
    // Set to an array before the loop, so that a mech without CASE gives [] and the key is still
    // present. The weapons and slot lists below do the same.
    j["case_in"] = json::array();
    for (int loc = 0; loc < 8; ++loc)
        if (v.types[15] & (1 << loc)) j["case_in"].push_back(locationCode(loc));
    j["weapons"] = json::array();
    for (int i = 0; i < v.weapons; ++i) {
        bool rear = false;
        std::string where = weaponLocation(v.weapon[i].loc, &rear);
        // The braces become one JSON object because each inner pair starts with a string.
        j["weapons"].push_back({{"row", v.weapon[i].type},
                                {"name", WeaponRows[v.weapon[i].type].weapon},
                                {"loc", v.weapon[i].loc},
                                {"location", where},
                                {"rear", rear}});
    }
    for (int loc = 0; loc < 8; ++loc) {
        json &list = j["slots"][locationCode(loc)] = json::array();
        for (int k = 0; k < v.slots[loc]; ++k) {
            const MechSlot &s = v.slot[loc][k];
            json slot = {{"class", s.Class}, {"kind", ClassNames[s.Class]}, {"row", s.Type},
                         {"name", slotText(s)},  {"size", static_cast<int8_t>(s.Size)}, {"status", s.Status}};
            // Shots and rear are added only for the class they apply to, so a script has to test
            // for the key. The undecoded status is present in every slot.
            if (s.Class == ClassAmmo) slot["shots"] = s.Status == 255 ? -1 : s.Status;
            if (s.Class == ClassWeapon) slot["rear"] = s.Status == 255;
            list.push_back(slot);
        }
    }
    fprintf(out, "%s\n", j.dump(2).c_str());
}

}  // namespace

// Parses everything before printing, so a malformed file leaves nothing on out: the offset and
// reason are reported and the result is 1. The printers rely on this, as they use the view's
// counts and codes as indexes without checking them again.
int dumpMechFile(const char *name, const unsigned char *bytes, size_t len, bool json, FILE *out) {
    MechFileView view;
    MechFileError error{};
    if (parseMechFile(bytes, len, &view, &error) != 0) {
        report("%s: offset %zu: %s", name, error.offset, error.why);
        return 1;
    }
    if (json)
        printJson(name, len, view, out);
    else
        printText(name, len, view, out);
    return 0;
}
