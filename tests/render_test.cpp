// The record sheet picture: every picture is read back with libxml2, so each
// test first proves the SVG well formed, then reads what it shows location by
// location: slot rows with their kind, text, rear mark and shots, CASE, armour
// and the weapon list.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "catalogue/kinds.h"
#include "output/mecfile.h"
#include "render/svg.h"
#include "driver/picture.h"
#include "driver/run.h"
#include "support.h"

namespace {

const std::string Examples = EXAMPLES_DIR;

// What a picture shows, read back from its XML.
struct Box {
    std::string title, armour, structure, caseBadge;
    std::vector<std::string> rows;  // "S XL Engine", "A Ammo LRM-10 ×12", "W Medium Laser R", "." unused,
                                    // "~ LRM-10" a further slot of the item above, "? Medum Laser" unrecognised
    std::vector<std::string> numbers{};  // each row's number: "5" a critical slot, "#5" an entry of the file
    int spans = 0;                     // frames over an item of several slots
};
struct Picture {
    bool wellFormed = false;
    std::string title, name, code;
    std::vector<std::string> headerFacts, typeCodes;
    std::map<std::string, Box> boxes;  // by location code
    std::vector<std::string> weapons;  // "Medium Laser @ CT (rear)"
    std::set<std::string> elements, attributes;
};

std::string attr(xmlNode *n, const char *name) {
    xmlChar *v = xmlGetProp(n, reinterpret_cast<const xmlChar *>(name));
    std::string s = v != nullptr ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return s;
}

std::string content(xmlNode *n) {
    xmlChar *v = xmlNodeGetContent(n);
    std::string s = v != nullptr ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return s;
}

// The first descendant element (or `n` itself) whose class is `cls`.
xmlNode *find(xmlNode *n, const std::string &cls) {
    if (n->type == XML_ELEMENT_NODE && attr(n, "class") == cls) return n;
    for (xmlNode *c = n->children; c != nullptr; c = c->next)
        if (xmlNode *hit = find(c, cls)) return hit;
    return nullptr;
}
std::string textOf(xmlNode *n, const std::string &cls) {
    xmlNode *hit = find(n, cls);
    return hit != nullptr ? content(hit) : "";
}

const std::map<std::string, std::string> KindLetters = {{"weapon", "W"},   {"ammunition", "A"}, {"equipment", "E"},
                                                        {"actuator", "S"}, {"empty", "-"},      {"continuation", "+"}};

void walk(xmlNode *n, Picture &p, Box *box) {
    for (; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        p.elements.insert(reinterpret_cast<const char *>(n->name));
        for (xmlAttr *a = n->properties; a != nullptr; a = a->next) p.attributes.insert(reinterpret_cast<const char *>(a->name));
        std::string cls = attr(n, "class"), name = reinterpret_cast<const char *>(n->name);
        if (name == "title") p.title = content(n);
        if (cls == "name") p.name = content(n);
        if (cls == "code") p.code = content(n);
        if (cls == "location") {
            Box &b = p.boxes[attr(n, "data-loc")];
            b.title = textOf(n, "title");
            b.armour = textOf(n, "armour");
            b.structure = textOf(n, "structure");
            walk(n->children, p, &b);
            continue;
        }
        if (cls == "span" && box != nullptr) ++box->spans;
        if (cls == "case" && box != nullptr) {
            for (char ch : content(n))  // the badge's text, without the line ends between its shapes
                if (ch != '\n') box->caseBadge += ch;
        }
        if (cls.rfind("slot ", 0) == 0 && box != nullptr) {
            std::string kind = cls.substr(5);
            box->numbers.push_back(attr(n, "data-slot"));
            if (kind == "unused") {
                box->rows.push_back(".");
            } else if (kind == "continued") {
                box->rows.push_back("~ " + textOf(n, "item"));
            } else if (kind == "unrecognised") {
                box->rows.push_back("? " + textOf(n, "item"));
            } else {
                std::string row = (KindLetters.count(kind) ? KindLetters.at(kind) : "?" + kind) + " " + textOf(n, "item");
                if (find(n, "rear") != nullptr) row += " R";
                if (find(n, "shots") != nullptr) row += " " + textOf(n, "shots");
                if (find(n, "size") != nullptr) row += " [" + textOf(n, "size") + "]";
                box->rows.push_back(row);
            }
        }
        if (cls == "weapon") p.weapons.push_back(textOf(n, "item") + " @ " + textOf(n, "place"));
        if (cls == "header" || cls == "types") {
            for (xmlNode *c = n->children; c != nullptr; c = c->next)
                if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char *>(c->name)) == "text")
                    (cls == "header" ? p.headerFacts : p.typeCodes).push_back(content(c));
        }
        walk(n->children, p, box);
    }
}

Picture read(const std::string &svg) {
    Picture p;
    xmlDoc *doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "sheet.svg", nullptr, XML_PARSE_NONET);
    if (doc == nullptr) return p;
    xmlNode *root = xmlDocGetRootElement(doc);
    p.wellFormed = root != nullptr && std::string(reinterpret_cast<const char *>(root->name)) == "svg";
    if (root != nullptr) walk(root, p, nullptr);
    xmlFreeDoc(doc);
    return p;
}

MechFileView view(const std::string &bytes) {
    MechFileView v;
    MechFileError error{};
    EXPECT_EQ(parseMechFile(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &v, &error), 0)
        << "offset " << error.offset << ": " << error.why;
    return v;
}

// Keeps `bytes` (which must outlive the view) and gives its picture.
Picture picture(const std::string &bytes) { return read(renderSvg(view(bytes))); }

bool contains(const std::vector<std::string> &texts, const std::string &text) {
    for (const std::string &t : texts)
        if (t == text) return true;
    return false;
}

// The example file with other name and code bytes.
std::string withTexts(const std::string &name, const std::string &code) {
    const std::string example = readFile(Examples + "/KTR-5S.mec");
    const size_t nameAt = 13, after = nameAt + strlen("Kestrel Striker") + 1 + strlen("KTR-5S") + 1;
    return example.substr(0, nameAt) + name + '\0' + code + '\0' + example.substr(after);
}

// Converts `sheet` with mep2mec and gives the mech file AB-1.mec.
std::string converted(const Sheet &sheet) {
    ScratchDir dir;
    writeFile(dir.file("t.mep"), sheet.text());
    EXPECT_EQ(runQuiet(dir.path, MEP2MEC_BINARY, "t"), 0);
    return readFile(dir.file("AB-1.mec"));
}

TEST(RecordSheet, ExampleShowsEveryLocationAndSlot) {
    const std::string bytes = readFile(Examples + "/KTR-5S.mec");
    Picture p = picture(bytes);
    ASSERT_TRUE(p.wellFormed);
    EXPECT_EQ(p.name, "Kestrel Striker");
    EXPECT_EQ(p.code, "KTR-5S");
    EXPECT_EQ(p.title, "Kestrel Striker KTR-5S: record sheet");
    // A mech file alone: each location's entries in the file's order, with
    // their sizes, numbered as entries.
    const std::map<std::string, Box> expected = {
        {"HD", {"HD  Head", "Armour 9", "Structure 3", "",
                {"S Life Support", "S Sensors", "S CockPit", "S Sensors", "S Life Support", "W Small Laser"}}},
        {"CT", {"CT  Centre torso", "Armour 26 · Rear 8", "Structure 18", "",
                {"S Engine", "S Engine", "S Engine", "S Gyro", "S Gyro", "S Gyro", "S Gyro", "S Engine", "S Engine",
                 "S Engine", "W Medium Laser R", "- Empty"}}},
        {"RT", {"RT  Right torso", "Armour 18 · Rear 6", "Structure 13", "CASE",
                {"S XL Engine [4 slots]", "S XL Engine [4 slots]", "S XL Engine [4 slots]", "W LRM-10 [2 slots]", "A Ammo LRM-10 ×12", "A Ammo LRM-10 ×12",
                 "E CASE", "E Heat Sink [3 slots]", "- Empty"}}},
        {"LT", {"LT  Left torso", "Armour 18 · Rear 6", "Structure 13", "CASE",
                {"S XL Engine [4 slots]", "S XL Engine [4 slots]", "S XL Engine [4 slots]", "W SRM-6 [2 slots]", "A Ammo SRM-6 ×15", "E CASE",
                 "E Heat Sink [3 slots]", "E Jump Jet", "- Ferro Fibre"}}},
        {"RA", {"RA  Right arm", "Armour 16", "Structure 9", "",
                {"S Shoulder", "S Upper Arm", "W Large Laser [2 slots]", "- Ferro Fibre", "- Ferro Fibre", "- Empty",
                 "- Empty", "- Empty", "- Empty", "- Empty", "- Empty"}}},
        {"LA", {"LA  Left arm", "Armour 16", "Structure 9", "",
                {"S Shoulder", "S Upper Arm", "S Lower Arm", "S Hand", "W Medium Laser", "W ER Medium Laser",
                 "- Ferro Fibre", "- Ferro Fibre", "- Empty", "- Empty", "- Empty", "- Empty"}}},
        {"RL", {"RL  Right leg", "Armour 22", "Structure 13", "",
                {"S Hip", "S Upper Leg", "S Lower Leg", "S Foot", "E Jump Jet", "E Jump Jet"}}},
        {"LL", {"LL  Left leg", "Armour 22", "Structure 13", "",
                {"S Hip", "S Upper Leg", "S Lower Leg", "S Foot", "- Ferro Fibre", "- Empty"}}},
    };
    ASSERT_EQ(p.boxes.size(), 8u);
    for (const auto &[loc, want] : expected) {
        const Box &got = p.boxes[loc];
        EXPECT_EQ(got.title, want.title) << loc;
        EXPECT_EQ(got.armour, want.armour) << loc;
        EXPECT_EQ(got.structure, want.structure) << loc;
        EXPECT_EQ(got.caseBadge, want.caseBadge) << loc;
        EXPECT_EQ(got.rows, want.rows) << loc;
        ASSERT_EQ(got.numbers.size(), got.rows.size()) << loc;
        for (size_t i = 0; i < got.numbers.size(); ++i) EXPECT_EQ(got.numbers[i], "#" + std::to_string(i + 1)) << loc;
    }
    EXPECT_EQ(p.weapons, (std::vector<std::string>{"Small Laser @ HD", "Medium Laser @ CT (rear)", "LRM-10 @ RT",
                                                    "SRM-6 @ LT", "Large Laser @ RA", "Medium Laser @ LA",
                                                    "ER Medium Laser @ LA"}));
    for (const char *fact : {"Tons 55", "Movement walk 5, jump 3", "Heat sinks 12 double", "Tech base 3 (Inner Sphere 3055)",
                             "Body biped (0)", "Engine XL", "Left arm 4 (lower arm and hand actuators)",
                             "Right arm 2 (no lower arm actuator)", "CASE RT, LT"})
        EXPECT_TRUE(contains(p.headerFacts, fact)) << fact;
    for (const char *code : {"engine: XL (1)", "structure: standard (0)", "armour: Ferro Fibre (1)",
                             "heat sinks: double (1)", "CASE: fitted (1)", "CASE locations: sum 12"})
        EXPECT_TRUE(contains(p.typeCodes, code)) << code;
    EXPECT_EQ(p.typeCodes.size(), 17u);  // the panel's heading and the sixteen codes
}

// Nothing in the picture can run, load or reach outside it.
TEST(RecordSheet, OnlyPlainShapesAndTexts) {
    Picture p = picture(readFile(Examples + "/KTR-5S.mec"));
    ASSERT_TRUE(p.wellFormed);
    const std::set<std::string> shapes = {"svg", "title", "g", "rect", "line", "text", "tspan"};
    for (const std::string &e : p.elements) EXPECT_TRUE(shapes.count(e)) << e;
    for (const std::string &a : p.attributes) {
        EXPECT_NE(a.rfind("on", 0), 0u) << a;
        EXPECT_EQ(a.find("href"), std::string::npos) << a;
        EXPECT_NE(a, "style") << a;
    }
    std::string svg = renderSvg(view(readFile(Examples + "/KTR-5S.mec")));
    // 800 units wide, as tall as its content, drawn 190 mm wide.
    int height = 0;
    double mm = 0;
    ASSERT_EQ(sscanf(svg.c_str(), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"190mm\" height=\"%lfmm\" viewBox=\"0 0 800 %d\"",
                     &mm, &height), 2);
    EXPECT_NEAR(mm, height * 190.0 / 800, 0.01);
    EXPECT_GT(height, 800);
    EXPECT_LT(height, 1100);
    EXPECT_NE(svg.find("font-family=\"'Liberation Sans', Arial, Helvetica, sans-serif\""), std::string::npos);
    EXPECT_EQ(svg.find("url("), std::string::npos);
    EXPECT_EQ(svg.find("@import"), std::string::npos);
}

TEST(RecordSheet, HostileTextsAreShownAsCharacters) {
    struct Case {
        const char *what;
        std::string bytes, shown;
    } cases[] = {
        {"markup", "<img src=x onerror=alert(1)>", "<img src=x onerror=alert(1)>"},
        {"entities and quotes", "A&amp; \"q\" 'x' ]]>", "A&amp; \"q\" 'x' ]]>"},
        {"control bytes", "a\x01" "b\x1b[1m\x7f\t\n\r", "a^Ab^[[1m^?^I^J^M"},
        {"code page 437", "Caf\x82 \xe1 \xb0\xdb \xff", "Café ß ░█ \u00a0"},
        {"cut markup", "</text></g><script>", "</text></g><script>"},
    };
    for (const Case &c : cases) {
        const std::string file = withTexts(c.bytes, "X" + c.bytes);
        Picture p = picture(file);
        ASSERT_TRUE(p.wellFormed) << c.what;
        EXPECT_EQ(p.name, c.shown) << c.what;
        EXPECT_EQ(p.code, "X" + c.shown) << c.what;
        EXPECT_EQ(p.title, c.shown + " X" + c.shown + ": record sheet") << c.what;
        EXPECT_EQ(p.elements.count("img") + p.elements.count("script"), 0u) << c.what;
        EXPECT_EQ(p.boxes.size(), 8u) << c.what;
    }
    // Every byte a text can hold, 39 at a time, gives well-formed XML that
    // reads as its code page 437 character, or a control byte in caret form.
    for (int first = 1; first < 256; first += 39) {
        std::string name, shown;
        for (int b = first; b < first + 39 && b < 256; ++b) {
            char ch = static_cast<char>(b);
            name += ch;
            shown += b < 32 ? std::string{'^', static_cast<char>(b + 64)} : b == 127 ? "^?" : dosText(&ch, 1);
        }
        Picture p = picture(withTexts(name, "C"));
        ASSERT_TRUE(p.wellFormed) << first;
        EXPECT_EQ(p.name, shown) << first;
    }
}

TEST(RecordSheet, RearWeaponInTheHeadAndTwoCaseInOneTorso) {
    Sheet sheet;
    sheet.crits = {" 1 HD  (R) Medium Laser", " 1 LL  Small Laser", " 1 LT  CASE", " 2 LT  CASE"};
    const std::string file = converted(sheet);
    Picture p = picture(file);
    ASSERT_TRUE(p.wellFormed);
    // The weapon list gives both weapons location 7; the slot lists tell them apart.
    EXPECT_EQ(p.weapons, (std::vector<std::string>{"Medium Laser @ HD (rear)", "Small Laser @ LL"}));
    EXPECT_EQ(p.boxes["HD"].rows, (std::vector<std::string>{"W Medium Laser R"}));
    EXPECT_EQ(p.boxes["LL"].rows[0], "W Small Laser");
    // Two CASE in the left torso are stored as 16, which a bit reading takes
    // for the right arm.
    EXPECT_EQ(p.boxes["LT"].caseBadge, "CASE ×2");
    for (const char *loc : {"HD", "CT", "RT", "RA", "LA", "RL", "LL"}) EXPECT_EQ(p.boxes[loc].caseBadge, "") << loc;
    EXPECT_TRUE(contains(p.headerFacts, "CASE LT ×2"));
    EXPECT_TRUE(contains(p.typeCodes, "CASE locations: sum 16"));
    EXPECT_TRUE(contains(p.typeCodes, "hatchet: not set (0)"));
}

TEST(RecordSheet, LocationSevenReadByTheSlotLists) {
    struct Case {
        const char *what;
        std::vector<std::string> crits;
        std::vector<std::string> weapons;
    } cases[] = {
        {"rear in the head", {" 1 HD  (R) Medium Laser"}, {"Medium Laser @ HD (rear)"}},
        {"left leg", {" 1 LL  Medium Laser"}, {"Medium Laser @ LL"}},
        {"both, same row", {" 1 HD  (R) Medium Laser", " 1 LL  Medium Laser"},
         {"Medium Laser @ LL or HD (rear)", "Medium Laser @ LL or HD (rear)"}},
        {"forward in the head", {" 1 HD  Medium Laser", " 1 LL  Medium Laser"}, {"Medium Laser @ HD", "Medium Laser @ LL"}},
        {"rear elsewhere", {" 1 RA  (R) Medium Laser", " 1 LL  (R) Medium Laser", " 1 LT  (R) Medium Laser"},
         {"Medium Laser @ RA (rear)", "Medium Laser @ LL (rear)", "Medium Laser @ LT (rear)"}},
    };
    for (const Case &c : cases) {
        Sheet sheet;
        sheet.crits = c.crits;
        const std::string file = converted(sheet);
        Picture p = picture(file);
        ASSERT_TRUE(p.wellFormed) << c.what;
        EXPECT_EQ(p.weapons, c.weapons) << c.what;
    }
    // A list entry the slot lists do not account for gets both readings; one
    // without a location says so.
    std::string file = withTexts("N", "C");
    MechFileView v = view(file);
    v.weapon[0].loc = 7;  // Small Laser, whose only slot is forward in the head
    EXPECT_EQ(weaponPlaceText(v, 0), "LL or HD (rear)");
    v.weapon[0].loc = 255;
    EXPECT_EQ(weaponPlaceText(v, 0), "--");
}

// The fullest file the format allows: longest texts, twelve slots in every
// location, forty weapons. Everything stays on the page.
TEST(RecordSheet, FullestFileStaysOnThePage) {
    const std::string example = readFile(Examples + "/KTR-5S.mec");
    const size_t v = 15 + 15 + 6;  // just after the example's code
    std::string file = example.substr(0, 13) + std::string(39, 'W') + '\0' + std::string(39, 'M') + '\0' +
                       example.substr(v, 44) + '\x28';
    for (int i = 0; i < 40; ++i) file += std::string("\x1a\x07", 2);  // Heavy Gauss Rifle at location 7
    file += '\x7f';
    for (int loc = 0; loc < 8; ++loc) {
        file += '\x0c';
        for (int j = 0; j < 12; ++j) file += std::string(j % 2 ? "\x02\x1a\x01\xc8" : "\x01\x1a\x0b\xff", 4);
        if (loc == 7) file.back() = '\xff';  // shots 255 in the last slot: -1, as a weapon without ammunition holds
    }
    file += '\x7f';
    ASSERT_EQ(mechFileProblem(file), "");
    std::string svg = renderSvg(view(file));
    Picture p = read(svg);
    ASSERT_TRUE(p.wellFormed);
    for (const auto &[loc, box] : p.boxes) EXPECT_EQ(box.rows.size(), 12u) << loc;
    EXPECT_EQ(p.boxes["HD"].rows[0], "W Heavy Gauss Rifle R [11 slots]");
    EXPECT_EQ(p.boxes["HD"].rows[1], "A Ammo Heavy Gauss ×200");
    EXPECT_EQ(p.boxes["LL"].rows[11], "A Ammo Heavy Gauss ×-1");
    ASSERT_EQ(p.weapons.size(), 40u);
    EXPECT_EQ(p.weapons[39], "Heavy Gauss Rifle @ HD (rear)");  // every weapon slot is rear
    // Every shape and baseline lies within the page, 800 units wide and as
    // tall as its content.
    int height = 0;
    ASSERT_NE(svg.find("viewBox=\"0 0 800 "), std::string::npos);
    height = std::stoi(svg.substr(svg.find("viewBox=\"0 0 800 ") + 17));
    xmlDoc *doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "full.svg", nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    int lowest = 0, rightmost = 0;
    std::vector<xmlNode *> todo = {xmlDocGetRootElement(doc)->children};
    while (!todo.empty()) {
        xmlNode *n = todo.back();
        todo.pop_back();
        for (; n != nullptr; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            std::string name = reinterpret_cast<const char *>(n->name);
            if (name == "rect" || name == "text") {
                int y = std::stoi(attr(n, "y")) + (name == "rect" ? std::stoi(attr(n, "height")) : 0);
                int x = std::stoi(attr(n, "x")) + (name == "rect" ? std::stoi(attr(n, "width")) : 0);
                lowest = std::max(lowest, y);
                rightmost = std::max(rightmost, x);
            }
            if (n->children != nullptr) todo.push_back(n->children);
        }
    }
    xmlFreeDoc(doc);
    EXPECT_LE(lowest, height);
    EXPECT_GT(lowest, height - 40);  // the weapon list's last rows are drawn, and nothing below them
    EXPECT_LE(rightmost, 800);
}

// The picture of a sheet's conversion: `sheet` converted in the process, its
// file parsed and drawn with the sheet's slot positions.
std::string sheetPicture(const std::string &sheet) {
    static Conversion run;
    static MechFile file;
    EXPECT_EQ(convertBytes(&run, "t.mep", reinterpret_cast<const unsigned char *>(sheet.data()), sheet.size(), &file), 0);
    static MechFileView v;
    MechFileError error{};
    EXPECT_EQ(parseMechFile(file.bytes, static_cast<size_t>(file.len), &v, &error), 0);
    static SheetSlots slots;
    sheetSlotsOf(run.outcome, v, &slots);
    return renderSvg(v, &slots);
}

// The key names every kind once, each with its marker, in columns that
// stand clear of the head's box however many kinds there are: in the
// picture of a file, and in that of a sheet with a line not recognised,
// whose mark the key explains too.
void expectKeyBesideTheHead(const std::string &svg, size_t signs) {
    xmlDoc *doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "key.svg", nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    // The shapes of the group with class `cls` (and data-loc `loc`, if given).
    struct Shapes {
        std::vector<std::string> texts;
        std::vector<int> textX, rectX, markers;  // markers: rects of a marker's size
    };
    std::function<void(xmlNode *, bool, Shapes &, const std::string &, const std::string &)> collect =
        [&](xmlNode *n, bool inside, Shapes &out, const std::string &cls, const std::string &loc) {
            for (; n != nullptr; n = n->next) {
                if (n->type != XML_ELEMENT_NODE) continue;
                bool in = inside || (attr(n, "class") == cls && (loc.empty() || attr(n, "data-loc") == loc));
                std::string name = reinterpret_cast<const char *>(n->name);
                if (in && name == "text") out.texts.push_back(content(n)), out.textX.push_back(std::stoi(attr(n, "x")));
                if (in && name == "rect") {
                    out.rectX.push_back(std::stoi(attr(n, "x")));
                    if (attr(n, "width") == "12" && attr(n, "height") == "12") out.markers.push_back(out.rectX.back());
                }
                collect(n->children, in, out, cls, loc);
            }
        };
    Shapes key, head;
    collect(xmlDocGetRootElement(doc), false, key, "key", "");
    collect(xmlDocGetRootElement(doc), false, head, "location", "HD");
    xmlFreeDoc(doc);
    int drawn = 0;
    for (const KindRow &k : Kinds) {
        const auto n = std::count(key.texts.begin(), key.texts.end(), k.name);
        EXPECT_EQ(n, 1) << k.name;
        drawn += n == 1 ? 1 : 0;
    }
    EXPECT_EQ(drawn, NumKinds);
    EXPECT_EQ(key.markers.size(), static_cast<size_t>(NumKinds) + signs);  // and the dashed one, and "?"
    ASSERT_FALSE(head.rectX.empty());
    const int headLeft = *std::min_element(head.rectX.begin(), head.rectX.end());
    for (int x : key.textX) EXPECT_LT(x, headLeft);
    for (int x : key.rectX) EXPECT_LT(x, headLeft);
}

TEST(RecordSheet, KeyShowsEveryKindBesideTheHead) {
    expectKeyBesideTheHead(renderSvg(view(readFile(Examples + "/KTR-5S.mec"))), 1);
    std::string sheet = readFile(Examples + "/kestrel.mep");
    const size_t at = sheet.find(" 7 RA  Empty");
    ASSERT_NE(at, std::string::npos);
    sheet.replace(at, 12, " 7 RA  Medum Laser");
    static Conversion run;
    static MechFile file;
    {
        CapturedStdout quiet;
        testing::internal::CaptureStderr();
        EXPECT_EQ(convertBytes(&run, "t.mep", reinterpret_cast<const unsigned char *>(sheet.data()), sheet.size(), &file), 0);
        testing::internal::GetCapturedStderr();
    }
    static MechFileView v;
    MechFileError error{};
    ASSERT_EQ(parseMechFile(file.bytes, static_cast<size_t>(file.len), &v, &error), 0);
    static SheetSlots slots;
    sheetSlotsOf(run.outcome, v, &slots);
    const std::string svg = renderSvg(v, &slots);
    ASSERT_NE(svg.find("sheet line not recognised"), std::string::npos);
    expectKeyBesideTheHead(svg, 2);
}

// Drawn from a sheet's conversion, a location shows its critical slots as
// the sheet numbers them: an item of several slots over all of them, a line
// the converter did not recognise in its own place.
TEST(RecordSheet, SlotsNumberedAsTheSheetCountsThem) {
    std::string svg;
    {
        CapturedStdout quiet;
        svg = sheetPicture(readFile(Examples + "/kestrel.mep"));
    }
    Picture p = read(svg);
    ASSERT_TRUE(p.wellFormed);
    const std::vector<std::string> twelve = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    struct Case {
        const char *loc;
        std::vector<std::string> rows;
        int spans;
    };
    const Case cases[] = {
        {"RT", {"S XL Engine", "S XL Engine", "S XL Engine", "W LRM-10", "~ LRM-10", "A Ammo LRM-10 ×12",
                "A Ammo LRM-10 ×12", "E CASE", "E Heat Sink", "~ Heat Sink", "~ Heat Sink", "- Empty"}, 2},
        {"LT", {"S XL Engine", "S XL Engine", "S XL Engine", "W SRM-6", "~ SRM-6", "A Ammo SRM-6 ×15", "E CASE",
                "E Heat Sink", "~ Heat Sink", "~ Heat Sink", "E Jump Jet", "- Ferro Fibre"}, 2},
        {"RA", {"S Shoulder", "S Upper Arm", "W Large Laser", "~ Large Laser", "- Ferro Fibre", "- Ferro Fibre",
                "- Empty", "- Empty", "- Empty", "- Empty", "- Empty", "- Empty"}, 1},
        {"CT", {"S Engine", "S Engine", "S Engine", "S Gyro", "S Gyro", "S Gyro", "S Gyro", "S Engine", "S Engine",
                "S Engine", "W Medium Laser R", "- Empty"}, 0},
    };
    for (const Case &c : cases) {
        const Box &box = p.boxes[c.loc];
        EXPECT_EQ(box.rows, c.rows) << c.loc;
        EXPECT_EQ(box.numbers, twelve) << c.loc;
        EXPECT_EQ(box.spans, c.spans) << c.loc;
    }
    EXPECT_NE(svg.find("class=\"sheet-slots\""), std::string::npos);
    EXPECT_EQ(p.boxes["HD"].numbers, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));

    // A sheet with typos: the lines not recognised keep their slots, with
    // the sheet's text, and every other item stays where the sheet put it.
    {
        CapturedStdout quiet;
        svg = sheetPicture(readFile(std::string(FIXTURES_DIR) + "/typos.mep"));
    }
    p = read(svg);
    ASSERT_TRUE(p.wellFormed);
    std::vector<std::string> missing;
    for (const auto &[loc, box] : p.boxes) {
        EXPECT_GE(box.rows.size(), 6u) << loc;
        for (size_t i = 0; i < box.rows.size(); ++i)
            if (box.rows[i][0] == '?') missing.push_back(loc + " " + box.numbers[i] + " " + box.rows[i]);
    }
    // Its blank lines are empty slots, not further slots of the item above.
    for (const std::string &row : p.boxes["HD"].rows) EXPECT_NE(row[0], '~') << row;
    EXPECT_EQ(missing, (std::vector<std::string>{"LA 1 ? medium laser", "LA 2 ? Lower Amr", "LT 1 ? Plasma Cannon",
                                                 "RA 1 ? Medium Laser"}));
}

TEST(RecordSheet, MecdumpSvg) {
    ScratchDir dir;
    const std::string example = Examples + "/KTR-5S.mec";
    RunResult r = runIn(dir.path, std::string("'") + MECDUMP_BINARY + "' --svg '" + example + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("<svg ", 0), 0u);
    const std::string bytes = readFile(example);
    EXPECT_EQ(r.out, renderSvg(view(bytes)));
    EXPECT_TRUE(read(r.out).wellFormed);

    std::string broken = bytes;
    broken[62] = 3;  // the marker after the header
    writeFile(dir.file("bad.mec"), broken);
    r = runIn(dir.path, std::string("'") + MECDUMP_BINARY + "' --svg bad.mec");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mecdump: bad.mec: offset 62: expected section marker 127, found 3\n");
    for (const char *args : {"--svg", "--svg --json bad.mec", "--svgx bad.mec"}) {
        r = runIn(dir.path, std::string("'") + MECDUMP_BINARY + "' " + args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

}  // namespace
