// The record sheet picture. Layout numbers stand together at the top; the
// drawing is plain <g>, <rect>, <line>, <text> and <tspan> with presentation
// attributes only (no style sheet), so the picture looks the same as a file,
// inside a page under a strict Content-Security-Policy, and on paper.
#include "render/svg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "catalogue/catalogue.h"

namespace {

// Layout, in viewBox units. The page is five location columns wide: left arm,
// left torso, centre torso, right torso, right arm, as the sheet faces its
// reader; the head stands over the centre torso and the legs under the side
// torsos.
constexpr int PageW = 800, PageH = 1100;
constexpr const char *PageWidth = "190mm", *PageHeight = "261.25mm";  // 800 x 1100 within A4 and Letter margins
constexpr int Margin = 20;
constexpr int ColW = 144, ColGap = 10;
constexpr int colX(int col) { return Margin + col * (ColW + ColGap); }
static_assert(colX(4) + ColW == PageW - Margin, "five columns fill the page");
constexpr int NameY = 42, NameSize = 20;
constexpr int CodeY = 64, CodeSize = 14;
constexpr int FactsY = 86, FactLine = 15, FactSize = 10;
constexpr int FactColX[3] = {Margin, 280, 540};
constexpr int HeaderRule = 128;
constexpr int BodyTop = 138;  // top of the head band
constexpr int BandGap = 12;   // between the bands of boxes and the weapon list
constexpr int RowH = 14;      // one critical slot, one key or type code line
constexpr int BoxTitleY = 15, BoxArmourY = 29, BoxStructureY = 42, BoxSlotsTop = 50, BoxPad = 6;
constexpr int TitleSize = 11, LineSize = 9, SlotSize = 9, SmallSize = 8;
constexpr int SlotNumX = 18, MarkerX = 22, MarkerSize = 10, SlotTextX = 36, SlotRightX = ColW - 5;
constexpr int PanelTitleY = 15, PanelRowsTop = 30;
constexpr int TypeColW = 149;       // two columns of eight type codes beside the head
constexpr int KeyColW = 149;        // two columns of the key beside the head
constexpr int WeaponsPerColumn = 14, WeaponColW = 253;  // 42 places for at most 40 weapons
constexpr int WeaponNumX = 18, WeaponTextX = 24, WeaponPlaceX = 140;
constexpr const char *Ink = "#000000", *Paper = "#ffffff", *Grey = "#666666", *Frame = "#333333", *Faint = "#bbbbbb";
constexpr const char *CaseFill = "#2e7d32", *RearFill = "#c62828";

// Format facts this picture needs, kept in one block until the core holds a
// shared table of them: the slot classes and the location indices.
struct Kind {
    const char *name;    // in the key
    const char *key;     // class attribute of a slot row
    const char *fill;    // marker colour
    const char *ink;     // marker letter colour
    const char *letter;  // marker letter, for black-and-white prints
};
constexpr int SlotClasses = 7;
constexpr Kind Kinds[SlotClasses] = {
    {"empty or structural", "empty", "#ffffff", "#000000", ""},              // 0
    {"weapon", "weapon", "#c62828", "#ffffff", "W"},                          // 1
    {"ammunition", "ammunition", "#ef6c00", "#ffffff", "A"},                  // 2
    {"equipment", "equipment", "#1565c0", "#ffffff", "E"},                    // 3
    {"actuator or fixed system", "actuator", "#616161", "#ffffff", "S"},      // 4
    {"unknown", "unknown", "#ffffff", "#000000", "?"},                        // 5, never written
    {"continuation", "continuation", "#8e24aa", "#ffffff", "+"},              // 6
};
constexpr int SlotWeapon = 1, SlotAmmo = 2, SlotEquipment = 3;
constexpr int Head = 0, LeftLeg = 7, Locations = 8;

struct Place {
    const char *code, *name;
    int slots;       // critical slots on the sheet; the file may hold more
    int rearArmour;  // armour entry of the rear, or -1
    int band, col;   // 0 head, 1 torsos and arms, 2 legs; column 0..4
};
constexpr Place Places[Locations] = {
    {"HD", "Head", 6, -1, 0, 2},           // 0
    {"CT", "Centre torso", 12, 8, 1, 2},   // 1
    {"RT", "Right torso", 12, 9, 1, 3},    // 2
    {"LT", "Left torso", 12, 10, 1, 1},    // 3
    {"RA", "Right arm", 12, -1, 1, 4},     // 4
    {"LA", "Left arm", 12, -1, 1, 0},      // 5
    {"RL", "Right leg", 6, -1, 2, 3},      // 6
    {"LL", "Left leg", 6, -1, 2, 1},       // 7
};

// The sixteen type codes in file order, with the reading of 0 and of 1.
struct TypeCode {
    const char *name, *zero, *one;
};
constexpr TypeCode TypeCodes[16] = {
    {"engine", "standard", "XL"},          {"gyro", "standard", "special"},
    {"cockpit", "standard", "special"},    {"sensors", "standard", "special"},
    {"myomer", "standard", "special"},     {"structure", "standard", "Endo Steel"},
    {"armour", "standard", "Ferro Fibre"}, {"heat sinks", "single", "double"},
    {"null signature", "none", "fitted"},  {"hatchet", "not set", "set"},
    {"BAP", "none", "fitted"},             {"ECM", "none", "fitted"},
    {"targeting computer", "none", "fitted"}, {"Artemis", "none", "fitted"},
    {"CASE", "none", "fitted"},            {"CASE locations", nullptr, nullptr},  // a sum of 1 << location
};

const Kind &kindOf(int cls) { return Kinds[cls >= 0 && cls < SlotClasses ? cls : 5]; }

int slotCount(const MechFileView &v, int loc) { return v.slots[loc] < 0 ? 0 : v.slots[loc] > 12 ? 12 : v.slots[loc]; }
int weaponCount(const MechFileView &v) { return v.weapons < 0 ? 0 : v.weapons > 40 ? 40 : v.weapons; }
int rowsOf(const MechFileView &v, int loc) { return Places[loc].slots > slotCount(v, loc) ? Places[loc].slots : slotCount(v, loc); }
int boxHeight(const MechFileView &v, int loc) { return BoxSlotsTop + rowsOf(v, loc) * RowH + BoxPad; }

std::string bare(const char *text) { return xmlText(text, strlen(text)); }

// A catalogue text without its padding blanks, escaped.
std::string itemText(const char *text) {
    if (text == nullptr) return "?";
    size_t start = 0, end = strlen(text);
    while (start < end && text[start] == ' ') ++start;
    while (end > start && text[end - 1] == ' ') --end;
    return xmlText(text + start, end - start);
}

std::string number(int n) { return std::to_string(n); }

// A fill attribute, to follow other attributes.
std::string fill(const char *colour) { return std::string(" fill=\"") + colour + "\""; }

// CASE items in location `loc`, from its slot list.
int caseItems(const MechFileView &v, int loc) {
    int n = 0;
    for (int j = 0; j < slotCount(v, loc); ++j)
        if (v.slot[loc][j].Class == SlotEquipment && v.slot[loc][j].Type == EquipCASE) ++n;
    return n;
}

bool hasWeaponSlot(const MechFileView &v, int loc, int row, bool rear) {
    for (int j = 0; j < slotCount(v, loc); ++j) {
        const MechSlot &s = v.slot[loc][j];
        if (s.Class == SlotWeapon && s.Type == row && (s.Status == 255) == rear) return true;
    }
    return false;
}

// The picture as it is put together. Attribute texts passed in `extra` begin
// with a blank; `content` is character data already escaped.
struct Svg {
    std::string out;

    void rect(int x, int y, int w, int h, const char *fill, const char *stroke, const char *extra = "") {
        char b[256];
        snprintf(b, sizeof b, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"%s\"%s/>\n", x, y,
                 w, h, fill, stroke, extra);
        out += b;
    }
    void line(int x1, int y1, int x2, int y2, const char *stroke) {
        char b[160];
        snprintf(b, sizeof b, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\"/>\n", x1, y1, x2, y2, stroke);
        out += b;
    }
    void text(int x, int y, int size, const std::string &extra, const std::string &content) {
        char b[64];
        snprintf(b, sizeof b, "<text x=\"%d\" y=\"%d\" font-size=\"%d\"", x, y, size);
        out += b;
        out += extra;
        out += ">";
        out += content;
        out += "</text>\n";
    }
    void open(const std::string &attrs) { out += "<g" + attrs + ">\n"; }
    void close() { out += "</g>\n"; }
};

// A "label value" text with the value in bold.
std::string labelled(const char *label, const std::string &value) {
    return bare(label) + " <tspan font-weight=\"bold\">" + value + "</tspan>";
}

std::string techBaseText(int code) {
    static const char *const Texts[4] = {"other", "Inner Sphere 2750", "Inner Sphere 3050", "Inner Sphere 3055"};
    return number(code) + (code <= 3 ? std::string(" (") + Texts[code] + ")" : "");
}

std::string armText(int code) {
    static const char *const Texts[4] = {"no lower arm actuator", "lower arm actuator", "lower arm and hand actuators",
                                         "actuator 14 in slot 3"};
    return number(code) + (code >= 2 && code <= 5 ? std::string(" (") + Texts[code - 2] + ")" : " (not an arm code)");
}

std::string typeValue(int i, int code) {
    const TypeCode &t = TypeCodes[i];
    if (t.zero == nullptr) return "sum " + number(code);
    const char *reading = code == 0 ? t.zero : code == 1 ? t.one : "code";
    return std::string(reading) + " (" + number(code) + ")";
}

// CASE as the slot lists place it: "RT, LT", "LT x2", or "none".
std::string caseText(const MechFileView &v) {
    std::string s;
    for (int loc = 0; loc < Locations; ++loc) {
        int n = caseItems(v, loc);
        if (n == 0) continue;
        if (!s.empty()) s += ", ";
        s += Places[loc].code;
        if (n > 1) s += " \xc3\x97" + number(n);  // U+00D7 multiplication sign
    }
    return s.empty() ? "none" : s;
}

void header(Svg &svg, const MechFileView &v) {
    svg.open(" class=\"header\"");
    svg.text(Margin, NameY, NameSize, " font-weight=\"bold\" class=\"name\"", xmlText(v.name, v.nameLen));
    svg.text(Margin, CodeY, CodeSize, " font-weight=\"bold\" class=\"code\"", xmlText(v.code, v.codeLen));
    const std::string facts[3][3] = {
        {labelled("Tons", number(v.tons)),
         labelled("Movement", "walk " + number(v.walk) + ", jump " + number(v.jump)),
         labelled("Heat sinks", number(v.heatSinks) + " " + (v.types[7] == 1 ? "double" : v.types[7] == 0 ? "single" : "?"))},
        {labelled("Tech base", techBaseText(v.techBase)),
         labelled("Body", v.type == 1 ? "quad (1)" : v.type == 0 ? "biped (0)" : "code " + number(v.type)),
         labelled("Engine", v.types[0] == 1 ? "XL" : v.types[0] == 0 ? "standard" : "code " + number(v.types[0]))},
        {labelled("Left arm", armText(v.leftArm)), labelled("Right arm", armText(v.rightArm)),
         labelled("CASE", caseText(v))},
    };
    for (int col = 0; col < 3; ++col)
        for (int line = 0; line < 3; ++line)
            svg.text(FactColX[col], FactsY + line * FactLine, FactSize, "", facts[col][line]);
    svg.line(Margin, HeaderRule, PageW - Margin, HeaderRule, Frame);
    svg.close();
}

void marker(Svg &svg, int x, int y, const Kind &k, bool dashed) {
    svg.rect(x, y, MarkerSize, MarkerSize, dashed ? "none" : k.fill, dashed ? Faint : Frame,
             dashed ? " stroke-dasharray=\"2 2\"" : "");
    if (k.letter[0] != 0)
        svg.text(x + MarkerSize / 2, y + MarkerSize - 2, SmallSize,
                 " font-weight=\"bold\" text-anchor=\"middle\"" + fill(k.ink), k.letter);
}

// A small filled badge with a white word, right-aligned at `right`.
void badge(Svg &svg, int right, int y, int w, const char *colour, const char *word, const char *cls) {
    svg.open(std::string(" class=\"") + cls + "\"");
    svg.rect(right - w, y, w, MarkerSize + 1, colour, colour, " rx=\"2\"");
    svg.text(right - w / 2, y + MarkerSize - 1, SmallSize, " font-weight=\"bold\" text-anchor=\"middle\"" + fill(Paper), word);
    svg.close();
}

void slotRow(Svg &svg, int x, int y, int n, const MechSlot *s) {
    const Kind &k = s != nullptr ? kindOf(s->Class) : Kinds[0];
    svg.open(std::string(" class=\"slot ") + (s != nullptr ? k.key : "unused") + "\"");
    svg.text(x + SlotNumX, y + MarkerSize - 1, SmallSize, " text-anchor=\"end\"" + fill(Grey), number(n));
    marker(svg, x + MarkerX, y, k, s == nullptr);
    if (s != nullptr) {
        svg.text(x + SlotTextX, y + MarkerSize - 1, SlotSize, " class=\"item\"", itemText(slotText(*s)));
        if (s->Class == SlotWeapon && s->Status == 255) badge(svg, x + SlotRightX, y - 1, 11, RearFill, "R", "rear");
        if (s->Class == SlotAmmo)
            svg.text(x + SlotRightX, y + MarkerSize - 1, SmallSize, " text-anchor=\"end\" class=\"shots\"",
                     "\xc3\x97" + number(s->Status == 255 ? -1 : s->Status));
    }
    svg.close();
}

void locationBox(Svg &svg, const MechFileView &v, int loc, int y) {
    const Place &p = Places[loc];
    int x = colX(p.col);
    svg.open(std::string(" class=\"location\" data-loc=\"") + p.code + "\"");
    svg.rect(x, y, ColW, boxHeight(v, loc), Paper, Frame);
    svg.text(x + 6, y + BoxTitleY, TitleSize, " font-weight=\"bold\" class=\"title\"",
             std::string(p.code) + "  " + p.name);
    int cases = caseItems(v, loc);
    if (cases > 0) {
        std::string word = cases > 1 ? "CASE \xc3\x97" + number(cases) : "CASE";
        badge(svg, x + ColW - 5, y + 5, cases > 1 ? 42 : 30, CaseFill, word.c_str(), "case");
    }
    std::string armour = labelled("Armour", number(v.armour[loc]));
    if (p.rearArmour >= 0) armour += " \xc2\xb7 " + labelled("Rear", number(v.armour[p.rearArmour]));  // U+00B7
    svg.text(x + 6, y + BoxArmourY, LineSize, " class=\"armour\"", armour);
    svg.text(x + 6, y + BoxStructureY, LineSize, " class=\"structure\"", labelled("Structure", number(v.structure[loc])));
    for (int j = 0; j < rowsOf(v, loc); ++j)
        slotRow(svg, x, y + BoxSlotsTop + j * RowH, j + 1, j < slotCount(v, loc) ? &v.slot[loc][j] : nullptr);
    svg.close();
}

int keyPanel(Svg &svg, int y) {
    int x = colX(0);
    svg.open(" class=\"key\"");
    svg.text(x, y + PanelTitleY, TitleSize, " font-weight=\"bold\"", "Key");
    static const int Order[] = {1, 2, 3, 4, 0, 6};
    int i = 0;
    for (int cls : Order) {
        int ky = y + PanelRowsTop + (i % 5) * RowH, kx = x + (i / 5) * KeyColW;
        marker(svg, kx, ky, Kinds[cls], false);
        svg.text(kx + MarkerSize + 4, ky + MarkerSize - 1, LineSize, "", bare(Kinds[cls].name));
        ++i;
    }
    int kx = x + KeyColW, ky = y + PanelRowsTop + RowH;
    marker(svg, kx, ky, Kinds[0], true);
    svg.text(kx + MarkerSize + 4, ky + MarkerSize - 1, LineSize, "", "no slot entry in the file");
    ky += RowH;
    badge(svg, kx + 11, ky - 1, 11, RearFill, "R", "rear");
    svg.text(kx + MarkerSize + 4, ky + MarkerSize - 1, LineSize, "", "rear-mounted weapon");
    ky += RowH;
    svg.text(kx, ky + MarkerSize - 1, SmallSize, "", "\xc3\x97" "12");
    svg.text(kx + MarkerSize + 10, ky + MarkerSize - 1, LineSize, "", "shots per ammunition slot");
    ky += RowH;
    badge(svg, kx + 30, ky - 1, 30, CaseFill, "CASE", "case");
    svg.text(kx + 34, ky + MarkerSize - 1, LineSize, "", "CASE in the location");
    svg.close();
    return PanelRowsTop + 5 * RowH;
}

int typePanel(Svg &svg, const MechFileView &v, int y) {
    int x = colX(3);
    svg.open(" class=\"types\"");
    svg.text(x, y + PanelTitleY, TitleSize, " font-weight=\"bold\"", "Type codes");
    for (int i = 0; i < 16; ++i)
        svg.text(x + (i / 8) * TypeColW, y + PanelRowsTop + (i % 8) * RowH + MarkerSize - 1, LineSize, "",
                 labelled((std::string(TypeCodes[i].name) + ":").c_str(), typeValue(i, v.types[i])));
    svg.close();
    return PanelRowsTop + 8 * RowH;
}

int weaponList(Svg &svg, const MechFileView &v, int y) {
    int n = weaponCount(v);
    svg.open(" class=\"weapons\"");
    svg.text(Margin, y + PanelTitleY, TitleSize, " font-weight=\"bold\"", "Weapons (" + number(n) + ")");
    if (n == 0) svg.text(Margin, y + PanelRowsTop + MarkerSize - 1, LineSize, fill(Grey), "none");
    for (int i = 0; i < n; ++i) {
        int x = Margin + (i / WeaponsPerColumn) * WeaponColW, wy = y + PanelRowsTop + (i % WeaponsPerColumn) * RowH;
        int row = v.weapon[i].type;
        svg.open(" class=\"weapon\"");
        svg.text(x + WeaponNumX, wy + MarkerSize - 1, SmallSize, " text-anchor=\"end\"" + fill(Grey), number(i + 1));
        svg.text(x + WeaponTextX, wy + MarkerSize - 1, LineSize, " class=\"item\"", row < Weaps ? bare(WeaponRows[row].weapon) : "?");
        svg.text(x + WeaponPlaceX, wy + MarkerSize - 1, LineSize, " class=\"place\"", weaponPlace(v, i));
        svg.close();
    }
    svg.close();
    int rows = n < WeaponsPerColumn ? (n == 0 ? 1 : n) : WeaponsPerColumn;
    return PanelRowsTop + rows * RowH;
}

}  // namespace

std::string xmlText(const char *bytes, size_t len) {
    std::string utf8 = dosText(bytes, len), s;
    s.reserve(utf8.size());
    for (char ch : utf8) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&': s += "&amp;"; break;
            case '<': s += "&lt;"; break;
            case '>': s += "&gt;"; break;
            case '"': s += "&quot;"; break;
            case '\'': s += "&apos;"; break;
            default:
                // XML 1.0 admits no control character but tab and line ends,
                // and those would fold into blanks: each is shown as itself.
                if (c < 32 || c == 127) {
                    s += '^';
                    s += c == 127 ? '?' : static_cast<char>(c + 64);
                } else {
                    s += ch;
                }
        }
    }
    return s;
}

std::string weaponPlace(const MechFileView &v, int i) {
    int loc = v.weapon[i].loc, row = v.weapon[i].type;
    if (loc == 255) return "none";
    if (loc < LeftLeg) return Places[loc].code;
    if (loc > LeftLeg && loc < LeftLeg + Locations) return std::string(Places[loc - 7].code) + " (rear)";
    if (loc == LeftLeg) {
        bool headRear = hasWeaponSlot(v, Head, row, true), legForward = hasWeaponSlot(v, LeftLeg, row, false);
        if (headRear && !legForward) return "HD (rear)";
        if (legForward && !headRear) return "LL";
        return "LL or HD (rear)";
    }
    return "code " + number(loc);
}

std::string renderSvg(const MechFileView &v) {
    Svg svg;
    svg.out.reserve(48 * 1024);
    char root[400];
    snprintf(root, sizeof root,
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%s\" height=\"%s\" viewBox=\"0 0 %d %d\""
             " font-family=\"'Liberation Sans', Arial, Helvetica, sans-serif\" fill=\"%s\">\n",
             PageWidth, PageHeight, PageW, PageH, Ink);
    svg.out += root;
    svg.out += "<title>" + xmlText(v.name, v.nameLen) + " " + xmlText(v.code, v.codeLen) + ": record sheet</title>\n";
    svg.rect(0, 0, PageW, PageH, Paper, "none");
    header(svg, v);

    // Three bands of boxes, each as tall as its tallest box (a file may hold
    // up to 12 slots where the sheet has 6), then the weapon list.
    int y = BodyTop;
    int keyH = keyPanel(svg, y), typeH = typePanel(svg, v, y);
    int headH = boxHeight(v, Head);
    locationBox(svg, v, Head, y);
    y += std::max(headH, std::max(keyH, typeH)) + BandGap;
    for (int band = 1; band <= 2; ++band) {
        int h = 0;
        for (int loc = 0; loc < Locations; ++loc) {
            if (Places[loc].band != band) continue;
            locationBox(svg, v, loc, y);
            h = std::max(h, boxHeight(v, loc));
        }
        y += h + BandGap;
    }
    weaponList(svg, v, y);
    svg.out += "</svg>\n";
    return svg.out;
}
