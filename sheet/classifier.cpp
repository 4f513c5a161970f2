// The critical line classifier: each line is matched against the catalogue
// and the item entered in the registry (record/registry.h).
#include "sheet/classifier.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "catalogue/catalogue.h"
#include "catalogue/locations.h"
#include "catalogue/lookup.h"
#include "base/bytes.h"
#include "base/console.h"
#include "base/formatter.h"
#include "sheet/decoders.h"
#include "sheet/layout.h"

namespace {

constexpr int TraceAttribute = 2;

// Appends (row, loc) to the list of `kind`, with its rear flag. A 78th entry
// has no place: it is dropped with a warning and the counter stays at 77.
bool enter(ItemRegistry *registry, ItemKind kind, int row, int loc, bool rear, const char *text) {
    RegistryList &list = listOf(*registry, kind);
    if (list.count + 1 >= RegistrySize) {
        report("more than %d %s lines; '%s' is dropped", RegistrySize - 1, kindName(kind), text);
        return false;
    }
    ++list.count;
    list.row[list.count] = static_cast<int16_t>(row);
    list.loc[list.count] = static_cast<int16_t>(loc);
    list.rear[list.count] = rear ? -1 : 0;
    return true;
}

// True when the item text begins "(R) ", the mark of a rear-mounted weapon;
// the tests stop at the text's end.
bool hasRearMark(const char *text) { return text[0] == '(' && text[1] == 'R' && text[2] == ')' && text[3] == ' '; }

// The end of a row's trace line: ">", the row's rear text and "<\r\n", each
// held in a slot of fixed size so that it is copied in one piece.
constexpr size_t TraceEndLen = 1 + RearTextLen + 3, TraceEndRoom = 32;
static_assert(TraceEndLen <= TraceEndRoom);
struct alignas(16) TraceEnds {  // each row's end read in aligned halves
    char row[Weaps][TraceEndRoom];
};
constexpr TraceEnds TraceEnd = [] {
    TraceEnds ends{};
    for (int row = 0; row < Weaps; ++row) {
        char *at = ends.row[row];
        *at++ = '>';
        for (int i = 0; i < RearTextLen; ++i) *at++ = RearText[row][i];
        *at++ = '<', *at++ = '\r', *at++ = '\n';
    }
    return ends;
}();

// The trace lines of rows 0 to rows - 1 into `lines`, each the lead (`len`
// bytes, copied at the fixed size LeadCopy) and its row's end (copied at
// its slot's size), each piece written over what the one before left past
// its end. Gives the end of the lines.
template <size_t LeadCopy>
char *traceLines(char *lines, const char *lead, size_t len, int rows) {
    char *at = lines;
    for (int row = 0; row < rows; ++row) {
        memcpy(at, lead, LeadCopy);
        memcpy(at + len, TraceEnd.row[row], TraceEndRoom);
        at += len + TraceEndLen;
    }
    return at;
}

#if defined(__SSE2__)
// The same for a lead of at most 32 bytes, the common one: the lead held in
// two registers, each row's end read in its two aligned halves, four rows a
// turn, every line's pieces stored in line order.
template <>
char *traceLines<32>(char *lines, const char *lead, size_t len, int rows) {
    static_assert(TraceEndRoom == 32, "a row's end is two halves");
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lead));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lead + 16));
    auto line = [&](char *at, const __m128i *end) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at), first);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at + 16), second);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at + len), _mm_load_si128(end));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(at + len + 16), _mm_load_si128(end + 1));
    };
    const size_t step = len + TraceEndLen;
    const __m128i *end = reinterpret_cast<const __m128i *>(TraceEnd.row[0]);
    char *at = lines;
    int row = 0;
    for (; row + 4 <= rows; row += 4, at += 4 * step, end += 8) {
        line(at, end);
        line(at + step, end + 2);
        line(at + 2 * step, end + 4);
        line(at + 3 * step, end + 6);
    }
    for (; row < rows; ++row, at += step, end += 2) line(at, end);
    return at;
}
#endif

// The rear search: each row examined prints a trace line first, rows 0 to
// `match` (the first row whose rear form the text is, from the index) or all
// of them when there is none; a match prints the confirmation line in the
// row number taken as an attribute. The lines differ only in the row's rear
// text, so they are copied together from their pieces and printed at once.
int rearSearch(int number, const char *text, int match) {
    if (!consoleShows()) return match;
    const int rows = match >= 0 ? match + 1 : Weaps;
    constexpr size_t MaxText = 64;
    const size_t textLen = strlen(text);
    if (textLen > MaxText) {
        for (int row = 0; row < rows; ++row) consolePrint(TraceAttribute, "%d >%s<>%s<\r\n", number, text, RearText[row]);
        if (match >= 0) consolePrint(match, "%d >%s<\r\n", number, text);
        return match;
    }
    // "<number> >" text "<", the start of both lines, with room past its end
    // for the fixed-size copies.
    constexpr size_t ShortLead = 32;
    char lead[24 + MaxText] = {};
    char *end = putBytes(putBytes(putDecimal(lead, number), " >", 2), text, textLen);
    *end++ = '<';
    const size_t leadLen = static_cast<size_t>(end - lead);
    constexpr size_t LineRoom = sizeof lead + TraceEndRoom;
    char lines[Weaps * LineRoom];
    char *at = leadLen <= ShortLead ? traceLines<ShortLead>(lines, lead, leadLen, rows)
                                    : traceLines<sizeof lead>(lines, lead, leadLen, rows);
    consolePrintLines(TraceAttribute, lines, static_cast<size_t>(at - lines));
    if (match >= 0) {
        at = putBytes(putBytes(lines, lead, leadLen), "\r\n", 2);
        consolePrintLines(match, lines, static_cast<size_t>(at - lines));
    }
    return match;
}

}  // namespace

bool isItemText(const char *text) {
    const TextRows &at = lookUp(text);
    for (int step = 0; step < NumSteps; ++step) {
        if (!kindRow(SearchSteps[step].kind)->continued) continue;
        if (isRearStep(SearchSteps[step])) {
            // Every rear form without the "(R) " mark is a padded weapon
            // text, which the first step has looked for already.
            if (hasRearMark(text) && at.row[step] >= 0) return true;
        } else if (at.held & 1u << step) {
            return true;
        }
    }
    return false;
}

// A traced kind's trace line shows the text of its step's table: the rear
// search has none.
constexpr bool tracedStepsHaveTables() {
    for (const SearchStep &step : SearchSteps)
        if (kindRow(step.kind)->traced && isRearStep(step)) return false;
    return true;
}
static_assert(tracedStepsHaveTables(), "a traced kind is searched in tables only");

int16_t readCrit(ItemRegistry *registry, char *line, Classified *what) {
    return readCrit(registry, line, static_cast<int>(strlen(line)), what);
}

int16_t readCrit(ItemRegistry *registry, char *line, int len, Classified *what) {
    // The item number: the digits of its columns, read as ConvertString
    // reads a text (every other character passed over).
    int16_t number = 0;
    auto digit = [&](int i) {
        const char c = line[CritNumberColumn + i];
        if (c >= '0' && c <= '9') number = static_cast<int16_t>(number * 10 + (c - '0'));
    };
    if (len >= CritNumberWidth) {
        for (int i = 0; i < CritNumberWidth; ++i) digit(i);  // the common line, at a fixed width
    } else {
        for (int i = 0; i < len; ++i) digit(i);
    }
    const int locEnd = CritLocationColumn + CritLocationWidth;
    int16_t loc = len >= locEnd ? locationOf(line[CritLocationColumn], line[CritLocationColumn + 1]) : -1;
    if (len > CritTextColumn)
        moveBytes(line, line + CritTextColumn, static_cast<size_t>(len - CritTextColumn + 1));
    else
        line[0] = 0;
    const char *text = line;
    // The first row holding the text in each table, as a walk of it would find.
    const TextRows &at = lookUp(text, len > CritTextColumn ? static_cast<size_t>(len - CritTextColumn) : 0);

    Classified c = {ItemKind::None, -1, loc, false, number, false};
    int16_t result = 0;
    // The steps in their order, each taken only where it can match: its table
    // holds the text, or the text bears the rear mark; a line with item
    // number 0 only takes the steps that are not numbered.
    unsigned steps = (at.held & ~RearStep) | (hasRearMark(text) ? RearStep : 0u);
    if (number == 0) steps &= UnnumberedSteps;
    for (; steps != 0; steps &= steps - 1) {
        const int i = __builtin_ctz(steps);
        const SearchStep &step = SearchSteps[i];
        const bool rear = isRearStep(step);
        const int row = rear ? rearSearch(number, text, at.row[i]) : at.row[i];
        if (row < 0) continue;
        c.kind = step.kind;
        c.row = static_cast<int16_t>(row);
        c.rear = rear;
        c.registered = enter(registry, step.kind, row, loc, rear, text);
        if (kindRow(step.kind)->traced) consoleLine("%2d <%s>\n", 0, step.texts[row]);
        result = step.result;
        break;
    }
    if (what != nullptr) *what = c;
    return result;
}
