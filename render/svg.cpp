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
#include "catalogue/kinds.h"
#include "catalogue/locations.h"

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

// How the picture marks each kind of slot (the kinds themselves, their class
// numbers and names, are the catalogue's), with a letter for black-and-white
// prints.
struct Marker {
    ItemKind kind;
    const char *fill, *ink, *letter;
};
constexpr Marker Markers[] = {
    {ItemKind::Weapon, "#c62828", Paper, "W"},
    {ItemKind::Ammunition, "#ef6c00", Paper, "A"},
    {ItemKind::Gear, "#1565c0", Paper, "E"},
    {ItemKind::Fixed, "#616161", Paper, "S"},
    {ItemKind::NullSlot, Paper, Ink, ""},
    {ItemKind::Continuation, "#8e24aa", Paper, "+"},
};
static_assert(sizeof Markers / sizeof Markers[0] == NumKinds, "a marker for every kind");
constexpr Marker UnknownMarker = {ItemKind::None, Paper, Ink, "?"};

const Marker &markerOf(ItemKind kind) {
    for (const Marker &m : Markers)
        if (m.kind == kind) return m;
    return UnknownMarker;
}

// Where each location stands on the page.
struct Spot {
    int band, col;  // band 0 head, 1 torsos and arms, 2 legs; column 0..4
};
constexpr Spot Spots[NumLocations] = {
    {0, 2},  // HD
    {1, 2},  // CT
    {1, 3},  // RT
    {1, 1},  // LT
    {1, 4},  // RA
    {1, 0},  // LA
    {2, 3},  // RL
    {2, 1},  // LL
};

int slotCount(const MechFileView &v, int loc) { return std::clamp(v.slots[loc], 0, MaxSlots); }
int weaponCount(const MechFileView &v) { return std::clamp(v.weapons, 0, MaxWeapons); }
int rowsOf(const MechFileView &v, int loc) { return std::max<int>(Locations[loc].slots, slotCount(v, loc)); }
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

// A header code with its reading: "4 (lower arm and hand actuators)".
std::string codeText(int code, const char *reading) { return number(code) + " (" + reading + ")"; }

std::string typeValue(int i, int code) {
    const TypeField &t = TypeFields[i];
    if (i == CaseLocationsCode) return "sum " + number(code);
    const char *reading = code == 0 ? t.zero : code == 1 ? t.one : "code";
    return std::string(reading) + " (" + number(code) + ")";
}

// CASE as the slot lists place it: "RT, LT", "LT x2", or "none".
std::string caseText(const MechFileView &v) {
    std::string s;
    for (int loc = 0; loc < NumLocations; ++loc) {
        int n = caseItems(v, loc);
        if (n == 0) continue;
        if (!s.empty()) s += ", ";
        s += locationCode(loc);
        if (n > 1) s += " \xc3\x97" + number(n);  // U+00D7 multiplication sign
    }
    return s.empty() ? "none" : s;
}

// A header field as the picture shows it: its label and its number, or its
// code with its reading ("Left arm 4 (lower arm and hand actuators)").
std::string headerFact(const MechFileView &v, int16_t rMech::*field) {
    const HeaderField &h = headerField(field);
    const int code = v.*h.view;
    return labelled(h.label, h.reading == nullptr ? number(code) : codeText(code, h.reading(code)));
}

// A type code 0 or 1 by its reading, anything else as `other`.
std::string typeReading(const MechFileView &v, int16_t rMech::*field, const std::string &other) {
    const int i = typeCode(field), code = v.types[i];
    return code == 0 ? TypeFields[i].zero : code == 1 ? TypeFields[i].one : other;
}

void header(Svg &svg, const MechFileView &v) {
    svg.open(" class=\"header\"");
    svg.text(Margin, NameY, NameSize, " font-weight=\"bold\" class=\"name\"", xmlText(v.name, v.nameLen));
    svg.text(Margin, CodeY, CodeSize, " font-weight=\"bold\" class=\"code\"", xmlText(v.code, v.codeLen));
    const HeaderField &walk = headerField(&rMech::Walk), &jump = headerField(&rMech::Jump),
                      &heatSinks = headerField(&rMech::HeatSinks), &body = headerField(&rMech::Type);
    const int bodyCode = v.*body.view, engine = v.types[typeCode(&rMech::EngineType)];
    const std::string facts[3][3] = {
        {headerFact(v, &rMech::Tons),
         labelled("Movement", std::string(walk.name) + " " + number(v.*walk.view) + ", " + jump.name + " " +
                                  number(v.*jump.view)),
         labelled(heatSinks.label,
                  number(v.*heatSinks.view) + " " + typeReading(v, &rMech::HeatSinkType, "?"))},
        {headerFact(v, &rMech::TechBase),
         labelled(body.label, bodyCode <= 1 ? std::string(body.reading(bodyCode)) + " (" + number(bodyCode) + ")"
                                            : "code " + number(bodyCode)),
         labelled("Engine", typeReading(v, &rMech::EngineType, "code " + number(engine)))},
        {headerFact(v, &rMech::LeftArm), headerFact(v, &rMech::RightArm), labelled("CASE", caseText(v))},
    };
    for (int col = 0; col < 3; ++col)
        for (int line = 0; line < 3; ++line)
            svg.text(FactColX[col], FactsY + line * FactLine, FactSize, "", facts[col][line]);
    svg.line(Margin, HeaderRule, PageW - Margin, HeaderRule, Frame);
    svg.close();
}

void marker(Svg &svg, int x, int y, const Marker &k, bool dashed) {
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
    const KindRow *kind = s != nullptr ? classRow(s->Class) : nullptr;
    const Marker &k = kind != nullptr ? markerOf(kind->kind) : s != nullptr ? UnknownMarker : markerOf(ItemKind::NullSlot);
    svg.open(std::string(" class=\"slot ") + (s == nullptr ? "unused" : kind != nullptr ? kind->key : "unknown") + "\"");
    svg.text(x + SlotNumX, y + MarkerSize - 1, SmallSize, " text-anchor=\"end\"" + fill(Grey), number(n));
    marker(svg, x + MarkerX, y, k, s == nullptr);
    if (s != nullptr) {
        svg.text(x + SlotTextX, y + MarkerSize - 1, SlotSize, " class=\"item\"", itemText(slotText(*s)));
        if (s->Class == ClassWeapon && s->Status == RearStatus) badge(svg, x + SlotRightX, y - 1, 11, RearFill, "R", "rear");
        if (s->Class == ClassAmmo)
            svg.text(x + SlotRightX, y + MarkerSize - 1, SmallSize, " text-anchor=\"end\" class=\"shots\"",
                     "\xc3\x97" + number(s->Status == NoShotsStatus ? -1 : s->Status));
    }
    svg.close();
}

void locationBox(Svg &svg, const MechFileView &v, int loc, int y) {
    const LocationRow &p = Locations[loc];
    int x = colX(Spots[loc].col);
    svg.open(std::string(" class=\"location\" data-loc=\"") + p.code + "\"");
    svg.rect(x, y, ColW, boxHeight(v, loc), Paper, Frame);
    svg.text(x + 6, y + BoxTitleY, TitleSize, " font-weight=\"bold\" class=\"title\"",
             std::string(p.code) + "  " + Locations[loc].name);
    int cases = caseItems(v, loc);
    if (cases > 0) {
        std::string word = cases > 1 ? "CASE \xc3\x97" + number(cases) : "CASE";
        badge(svg, x + ColW - 5, y + 5, cases > 1 ? 42 : 30, CaseFill, word.c_str(), "case");
    }
    std::string armour = labelled("Armour", number(v.armour[loc]));
    if (p.rearCode != nullptr) armour += " \xc2\xb7 " + labelled("Rear", number(v.armour[loc + RearOffset]));  // U+00B7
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
    int i = 0;
    for (const KindRow &kind : Kinds) {
        int ky = y + PanelRowsTop + (i % 5) * RowH, kx = x + (i / 5) * KeyColW;
        marker(svg, kx, ky, markerOf(kind.kind), false);
        svg.text(kx + MarkerSize + 4, ky + MarkerSize - 1, LineSize, "", bare(kind.name));
        ++i;
    }
    int kx = x + KeyColW, ky = y + PanelRowsTop + RowH;
    marker(svg, kx, ky, markerOf(ItemKind::NullSlot), true);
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
    for (int i = 0; i < static_cast<int>(TypeCodes); ++i)
        svg.text(x + (i / 8) * TypeColW, y + PanelRowsTop + (i % 8) * RowH + MarkerSize - 1, LineSize, "",
                 labelled((std::string(TypeFields[i].name) + ":").c_str(), typeValue(i, v.types[i])));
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
        svg.text(x + WeaponPlaceX, wy + MarkerSize - 1, LineSize, " class=\"place\"", weaponPlaceText(v, i));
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
    int headH = boxHeight(v, HD);
    locationBox(svg, v, HD, y);
    y += std::max(headH, std::max(keyH, typeH)) + BandGap;
    for (int band = 1; band <= 2; ++band) {
        int h = 0;
        for (int loc = 0; loc < NumLocations; ++loc) {
            if (Spots[loc].band != band) continue;
            locationBox(svg, v, loc, y);
            h = std::max(h, boxHeight(v, loc));
        }
        y += h + BandGap;
    }
    weaponList(svg, v, y);
    svg.out += "</svg>\n";
    return svg.out;
}
