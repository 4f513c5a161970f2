// The record sheet picture. Layout numbers stand together at the top; the
// drawing is plain <g>, <rect>, <line>, <text> and <tspan> with presentation
// attributes only (no style sheet), so the picture looks the same as a file,
// inside a page under a strict Content-Security-Policy, and on paper.
#include "render/svg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "catalogue/catalogue.h"
#include "catalogue/kinds.h"
#include "catalogue/locations.h"

namespace {

// Layout, in viewBox units. The page is five location columns wide: left arm,
// left torso, centre torso, right torso, right arm, as the sheet faces its
// reader; the head stands over the centre torso and the legs under the side
// torsos. Printed 800 units wide on A4 or Letter (about 194 mm), one unit is
// about 0.69 pt, so the slot texts (12 units) stay above 8 pt; the picture
// is as tall as its content, which fills the page's height.
constexpr int PageW = 800;
constexpr double MmPerUnit = 190.0 / PageW;  // the picture's size as a file
constexpr int Margin = 20;
constexpr int ColW = 144, ColGap = 10;
constexpr int colX(int col) { return Margin + col * (ColW + ColGap); }
static_assert(colX(4) + ColW == PageW - Margin, "five columns fill the page");
constexpr int NameY = 42, NameSize = 22;
constexpr int CodeY = 66, CodeSize = 15;
constexpr int FactsY = 90, FactLine = 16, FactSize = 11;
constexpr int FactColX[3] = {Margin, 280, 540};
constexpr int HeaderRule = 134;
constexpr int BodyTop = 144;  // top of the head band
constexpr int BandGap = 12;   // between the bands of boxes and the weapon list
constexpr int RowH = 20;      // one critical slot, one key or weapon line
constexpr int PanelRowH = 14; // one type code line
constexpr int BoxTitleY = 17, BoxArmourY = 33, BoxStructureY = 47, BoxCaptionY = 61, BoxSlotsTop = 67, BoxPad = 6;
constexpr int TitleSize = 13, LineSize = 11, SlotSize = 12, SmallSize = 10, PanelSize = 9;
constexpr int SlotNumX = 19, MarkerX = 22, MarkerSize = 12, SlotTextX = 38, SlotRightX = ColW - 5;
constexpr int SpanNumGap = 2;  // a sheet's slot numbers stand this much further left, clear of a frame
constexpr int PanelTitleY = 15, PanelRowsTop = 30;
constexpr int TypeColW = 149;       // two columns of eight type codes beside the head
constexpr int KeyColumns = 2, KeyColW = 149;  // the key's columns beside the head
constexpr int KeySigns = 4;                   // its entries after the kinds' (and the mark of a line not recognised)
static_assert(colX(0) + KeyColumns * KeyColW <= colX(2), "the key stands clear of the head");
constexpr int WeaponsPerColumn = 14, WeaponColW = 253;  // 42 places for at most 40 weapons
constexpr int WeaponNumX = 18, WeaponTextX = 24, WeaponPlaceX = 150;
// Every grey and colour reaches 3:1 on the paper (texts 4.5:1), so the
// picture reads in black and white too.
constexpr const char *Ink = "#000000", *Paper = "#ffffff", *Grey = "#595959", *Frame = "#333333", *Faint = "#767676";
constexpr const char *CaseFill = "#2e7d32", *RearFill = "#c62828", *Missing = "#a00000";

// How the picture marks each kind of slot is the kind's (KindRow::marker);
// a slot of no kind is marked so.
constexpr KindMarker UnknownMarker = {Paper, Ink, "?"};

const KindMarker &markerOf(ItemKind kind) { return kind == ItemKind::None ? UnknownMarker : kindRow(kind)->marker; }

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
int sheetLines(const SheetSlots &sheet, int loc) { return std::clamp(sheet.lines[loc], 0, MaxSlots); }

// The file's entries of a location that no sheet line took (none, as a rule).
int unplaced(const MechFileView &v, const SheetSlots &sheet, int loc, bool *placed) {
    std::fill(placed, placed + MaxSlots, false);
    for (int j = 0; j < sheetLines(sheet, loc); ++j) {
        int e = sheet.slot[loc][j].entry;
        if (e >= 0 && e < slotCount(v, loc)) placed[e] = true;
    }
    int n = 0;
    for (int e = 0; e < slotCount(v, loc); ++e) n += placed[e] ? 0 : 1;
    return n;
}

// Rows of a location's box: the sheet's critical slots (at least the
// location's own number) and any entry no line took; or the file's entries.
int rowsOf(const MechFileView &v, const SheetSlots *sheet, int loc) {
    if (sheet == nullptr) return std::max(slotCount(v, loc), 1);
    bool placed[MaxSlots];
    return std::max<int>(Locations[loc].slots, sheetLines(*sheet, loc)) + unplaced(v, *sheet, loc, placed);
}
int boxHeight(const MechFileView &v, const SheetSlots *sheet, int loc) {
    return BoxSlotsTop + rowsOf(v, sheet, loc) * RowH + BoxPad;
}

// UTF-8 text as XML character data: the five markup characters as
// entities, and each control byte (below 32, and 127) in caret form, since
// XML 1.0 admits no control character but tab and line ends, and those would
// fold into blanks.
std::string escaped(const std::string &utf8) {
    std::string s;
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

std::string bare(const char *text) { return xmlText(text, strlen(text)); }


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

void marker(Svg &svg, int x, int y, const KindMarker &k, bool dashed) {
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

// One row of a location's box: its number (a critical slot, or an entry of
// the file), the kind's marker and the item's text; `s` is the file's entry
// shown, or nullptr.
struct Row {
    const MechSlot *s = nullptr;
    std::string number;      // "5", or "#5" for an entry of the file
    bool continues = false;  // a further slot of the item above
    bool unrecognised = false;
    std::string text;        // shown for a row without an entry (UTF-8)
};

// About how wide `text` (UTF-8) stands at `size`: Liberation Sans has the
// widths of Arial, here in thousandths of the size for ' ' to '~'; any other
// character counts as a wide one.
constexpr short Advance[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  //  !"#$%&'()*+,-./
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0-9 :;<=>?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @A-O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,   // P-Z [\]^_
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,   // `a-o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,        // p-z {|}~
};
int textWidth(const std::string &text, int size) {
    long w = 0;
    for (unsigned char c : text) {
        if ((c & 0xc0) == 0x80) continue;  // within a character
        w += c >= 32 && c < 127 ? Advance[c - 32] : 800;
    }
    return static_cast<int>((w * size + 999) / 1000);
}

// A slot's text, squeezed to `room` units when it would run into what
// stands to its right (a badge, the shots, the size, the box's edge).
std::string fitted(const std::string &plain, int room) {
    if (room <= 0 || textWidth(plain, SlotSize) <= room) return "";
    return " textLength=\"" + number(room) + "\" lengthAdjust=\"spacingAndGlyphs\"";
}

// A catalogue text without its padding blanks.
std::string trimmed(const char *text) {
    if (text == nullptr) return "?";
    size_t start = 0, end = strlen(text);
    while (start < end && text[start] == ' ') ++start;
    while (end > start && text[end - 1] == ' ') --end;
    return dosText(text + start, end - start);
}

void slotRow(Svg &svg, int x, int y, const Row &r, const std::string &continued) {
    const MechSlot *s = r.s;
    const KindRow *kind = s != nullptr ? classRow(s->Class) : nullptr;
    const char *cls = r.continues ? "continued" : r.unrecognised ? "unrecognised" : s == nullptr ? "unused"
                      : kind != nullptr ? kind->key : "unknown";
    svg.open(std::string(" class=\"slot ") + cls + "\" data-slot=\"" + r.number + "\"");
    int base = y + MarkerSize - 1;
    // A sheet's slot numbers stand clear of the frame of an item of several slots.
    const int numX = r.number[0] == '#' ? SlotNumX : SlotNumX - SpanNumGap;
    svg.text(x + numX, base, SmallSize, " text-anchor=\"end\"" + fill(Grey), r.number);
    const int edge = ColW - 4 - SlotTextX;  // room up to the box's edge
    if (r.continues) {
        svg.text(x + SlotTextX, base, SlotSize, " class=\"item\"" + fill(Grey) + fitted(continued, edge), escaped(continued));
    } else if (r.unrecognised) {
        marker(svg, x + MarkerX, y, UnknownMarker, false);
        svg.text(x + SlotTextX, base, SlotSize, " class=\"item\" font-style=\"italic\"" + fill(Missing) + fitted(r.text, edge),
                 escaped(r.text));
    } else if (s == nullptr) {
        marker(svg, x + MarkerX, y, markerOf(ItemKind::NullSlot), true);
        if (!r.text.empty())
            svg.text(x + SlotTextX, base, SlotSize, " class=\"item\"" + fill(Grey) + fitted(r.text, edge), escaped(r.text));
    } else {
        marker(svg, x + MarkerX, y, kind != nullptr ? markerOf(kind->kind) : UnknownMarker, false);
        // What stands at the right, from the edge inwards: the rear badge,
        // then the shots or the size.
        bool rear = statusIsRearFlag(s->Class) && s->Status == RearStatus;
        int right = SlotRightX - (rear ? 16 : 0);
        std::string tail, tailClass;
        int tailSize = SmallSize;
        if (statusIsShots(s->Class)) {
            tail = "\xc3\x97" + number(s->Status == NoShotsStatus ? -1 : s->Status);
            tailClass = " text-anchor=\"end\" class=\"shots\"";
        } else if (r.number[0] == '#' && s->Size > 1) {
            tail = number(s->Size) + " slots";
            tailClass = " text-anchor=\"end\" class=\"size\"" + fill(Grey);
            tailSize = PanelSize;
        }
        int room = (tail.empty() ? right : right - textWidth(tail, tailSize) - 4) - SlotTextX;
        std::string item = trimmed(slotText(*s));
        svg.text(x + SlotTextX, base, SlotSize, " class=\"item\"" + fitted(item, std::min(room, edge)), escaped(item));
        if (rear) badge(svg, x + SlotRightX, y - 1, 13, RearFill, "R", "rear");
        if (!tail.empty()) svg.text(x + right, base, tailSize, tailClass, tail);
    }
    svg.close();
}

// The rows of location `loc`: from the sheet's lines when it is known, else
// the file's entries in order.
std::vector<Row> rowsFor(const MechFileView &v, const SheetSlots *sheet, int loc) {
    std::vector<Row> rows;
    if (sheet == nullptr) {
        for (int e = 0; e < slotCount(v, loc); ++e) {
            Row r;
            r.s = &v.slot[loc][e];
            r.number = "#" + number(e + 1);
            rows.push_back(r);
        }
        if (rows.empty()) {
            Row r;
            r.number = "#1";
            r.text = "no entries";
            rows.push_back(r);
        }
        return rows;
    }
    int n = sheetLines(*sheet, loc);
    for (int j = 0; j < std::max<int>(Locations[loc].slots, n); ++j) {
        Row r;
        r.number = number(j + 1);
        if (j < n) {
            const SheetSlot &l = sheet->slot[loc][j];
            if (l.entry >= 0 && l.entry < slotCount(v, loc)) r.s = &v.slot[loc][l.entry];
            r.continues = r.s == nullptr && l.continues && j > 0;
            r.unrecognised = r.s == nullptr && !r.continues && l.unrecognised;
            if (r.s == nullptr && !r.continues) r.text = dosText(l.text, strnlen(l.text, sizeof l.text));
        }
        rows.push_back(r);
    }
    // An entry no line took stands below, unnumbered.
    bool placed[MaxSlots];
    unplaced(v, *sheet, loc, placed);
    for (int e = 0; e < slotCount(v, loc); ++e) {
        if (placed[e]) continue;
        Row r;
        r.s = &v.slot[loc][e];
        r.number = "\xe2\x80\x93";  // U+2013 en dash
        rows.push_back(r);
    }
    return rows;
}

void locationBox(Svg &svg, const MechFileView &v, const SheetSlots *sheet, int loc, int y) {
    const LocationRow &p = Locations[loc];
    int x = colX(Spots[loc].col);
    svg.open(std::string(" class=\"location\" data-loc=\"") + p.code + "\"");
    svg.rect(x, y, ColW, boxHeight(v, sheet, loc), Paper, Frame);
    svg.text(x + 6, y + BoxTitleY, TitleSize, " font-weight=\"bold\" class=\"title\"",
             std::string(p.code) + "  " + Locations[loc].name);
    int cases = caseItems(v, loc);
    if (cases > 0) {
        std::string word = cases > 1 ? "CASE \xc3\x97" + number(cases) : "CASE";
        badge(svg, x + ColW - 5, y + 5, cases > 1 ? 46 : 34, CaseFill, word.c_str(), "case");
    }
    std::string armour = labelled("Armour", number(v.armour[loc]));
    if (p.rearCode != nullptr) armour += " \xc2\xb7 " + labelled("Rear", number(v.armour[loc + RearOffset]));  // U+00B7
    svg.text(x + 6, y + BoxArmourY, LineSize, " class=\"armour\"", armour);
    svg.text(x + 6, y + BoxStructureY, LineSize, " class=\"structure\"", labelled("Structure", number(v.structure[loc])));
    svg.text(x + 6, y + BoxCaptionY, SmallSize, " class=\"caption\"" + fill(Grey),
             sheet != nullptr ? "critical slots, as on the sheet" : "entries, in file order");
    std::vector<Row> rows = rowsFor(v, sheet, loc);
    // An item of several slots: one frame over its first slot and those
    // that continue it, each of them showing the item's text.
    for (size_t j = 0; j < rows.size(); ++j) {
        size_t end = j + 1;
        while (end < rows.size() && rows[end].continues) ++end;
        if (end - j > 1 && rows[j].s != nullptr) {
            int top = y + BoxSlotsTop + static_cast<int>(j) * RowH - 3;
            svg.rect(x + MarkerX - 2, top, ColW - MarkerX - 1, static_cast<int>(end - j) * RowH, "none", Faint,
                     " rx=\"3\" class=\"span\"");
        }
    }
    std::string item;
    for (size_t j = 0; j < rows.size(); ++j) {
        if (!rows[j].continues) item = rows[j].s != nullptr ? trimmed(slotText(*rows[j].s)) : rows[j].text;
        slotRow(svg, x, y + BoxSlotsTop + static_cast<int>(j) * RowH, rows[j], item);
    }
    svg.close();
}

// The key; `unrecognised` when the picture marks a sheet's line not
// recognised, whose mark it explains too.
int keyPanel(Svg &svg, int y, bool unrecognised) {
    int x = colX(0);
    svg.open(" class=\"key\"");
    svg.text(x, y + PanelTitleY, TitleSize, " font-weight=\"bold\"", "Key");
    // The entries in columns as long as they need: a marker for each kind,
    // then the other signs, and the mark of a line not recognised.
    const int rows = (NumKinds + KeySigns + (unrecognised ? 1 : 0) + KeyColumns - 1) / KeyColumns;
    int i = 0, kx = 0, ky = 0;
    auto next = [&] {
        ky = y + PanelRowsTop + (i % rows) * RowH, kx = x + (i / rows) * KeyColW;
        ++i;
    };
    for (const KindRow &kind : Kinds) {
        next();
        marker(svg, kx, ky, markerOf(kind.kind), false);
        svg.text(kx + MarkerSize + 4, ky + MarkerSize - 2, PanelSize, "", bare(kind.name));
    }
    next();
    marker(svg, kx, ky, markerOf(ItemKind::NullSlot), true);
    svg.text(kx + MarkerSize + 4, ky + MarkerSize - 2, PanelSize, "", "no slot entry in the file");
    next();
    badge(svg, kx + 13, ky - 1, 13, RearFill, "R", "rear");
    svg.text(kx + MarkerSize + 4, ky + MarkerSize - 2, PanelSize, "", "rear-mounted weapon");
    next();
    svg.text(kx, ky + MarkerSize - 2, SmallSize, "", "\xc3\x97" "12");
    svg.text(kx + MarkerSize + 10, ky + MarkerSize - 2, PanelSize, "", "shots per ammunition slot");
    next();
    badge(svg, kx + 34, ky - 1, 34, CaseFill, "CASE", "case");
    svg.text(kx + 38, ky + MarkerSize - 2, PanelSize, "", "CASE in the location");
    if (unrecognised) {
        next();
        svg.open(" class=\"unrecognised\"");
        marker(svg, kx, ky, UnknownMarker, false);
        svg.text(kx + MarkerSize + 4, ky + MarkerSize - 2, PanelSize, "", "sheet line not recognised");
        svg.close();
    }
    svg.close();
    return PanelRowsTop + rows * RowH;
}

int typePanel(Svg &svg, const MechFileView &v, int y) {
    int x = colX(3);
    svg.open(" class=\"types\"");
    svg.text(x, y + PanelTitleY, TitleSize, " font-weight=\"bold\"", "Type codes");
    for (int i = 0; i < static_cast<int>(TypeCodes); ++i)
        svg.text(x + (i / 8) * TypeColW, y + PanelRowsTop + (i % 8) * PanelRowH + 9, PanelSize, "",
                 labelled((std::string(TypeFields[i].name) + ":").c_str(), typeValue(i, v.types[i])));
    svg.close();
    return PanelRowsTop + 8 * PanelRowH;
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

std::string xmlText(const char *bytes, size_t len) { return escaped(dosText(bytes, len)); }

std::string renderSvg(const MechFileView &v, const SheetSlots *sheet) {
    Svg svg;
    svg.out.reserve(48 * 1024);
    svg.out += "<title>" + xmlText(v.name, v.nameLen) + " " + xmlText(v.code, v.codeLen) + ": record sheet</title>\n";
    size_t paperAt = svg.out.size();
    header(svg, v);

    // Three bands of boxes, each as tall as its tallest box (a file may hold
    // up to 12 slots where the sheet has 6), then the weapon list.
    int y = BodyTop;
    bool unrecognised = false;
    for (int loc = 0; loc < NumLocations && sheet != nullptr; ++loc)
        for (const Row &r : rowsFor(v, sheet, loc)) unrecognised = unrecognised || r.unrecognised;
    int keyH = keyPanel(svg, y, unrecognised), typeH = typePanel(svg, v, y);
    int headH = boxHeight(v, sheet, HD);
    locationBox(svg, v, sheet, HD, y);
    y += std::max(headH, std::max(keyH, typeH)) + BandGap;
    for (int band = 1; band <= 2; ++band) {
        int h = 0;
        for (int loc = 0; loc < NumLocations; ++loc) {
            if (Spots[loc].band != band) continue;
            locationBox(svg, v, sheet, loc, y);
            h = std::max(h, boxHeight(v, sheet, loc));
        }
        y += h + BandGap;
    }
    y += weaponList(svg, v, y) + Margin;

    // The page, now that its height is known.
    char root[480];
    snprintf(root, sizeof root,
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"190mm\" height=\"%.2fmm\" viewBox=\"0 0 %d %d\""
             " font-family=\"'Liberation Sans', Arial, Helvetica, sans-serif\" fill=\"%s\" class=\"%s\">\n",
             y * MmPerUnit, PageW, y, Ink, sheet != nullptr ? "sheet-slots" : "file-entries");
    Svg paper;
    paper.rect(0, 0, PageW, y, Paper, "none");
    svg.out.insert(paperAt, paper.out);
    svg.out.insert(0, root);
    svg.out += "</svg>\n";
    return svg.out;
}
