// Sheet reading: the line reader's input rules, the field decoders and the
// critical line classifier with its registry and console lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/console.h"
#include "catalogue/catalogue.h"
#include "catalogue/kinds.h"
#include "catalogue/lookup.h"
#include "driver/run.h"
#include "sheet/classifier.h"
#include "sheet/decoders.h"
#include "sheet/header.h"
#include "sheet/layout.h"
#include "sheet/reader.h"
#include "support.h"

namespace {

// Reads every line of `bytes` with a buffer of `size` until `lines` reads.
std::vector<std::string> readLines(const std::string &bytes, int size, int lines) {
    ScratchDir dir;
    const std::string path = dir.file("s.mep");  // the stream keeps the name for warnings
    writeFile(path, bytes);
    static SheetStream in;
    EXPECT_EQ(openSheet(&in, path.c_str()), 0);
    std::vector<std::string> got;
    std::vector<char> buf(size);
    for (int i = 0; i < lines; ++i) {
        int r = readString(buf.data(), size, &in);
        EXPECT_EQ(r, static_cast<int>(strlen(buf.data())) + 1);
        got.push_back(buf.data());
    }
    closeSheet(&in);
    return got;
}

TEST(Reader, InputRules) {
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"LF", "ab\ncd\n", {"ab", "cd", "", ""}},
        {"CRLF", "ab\r\ncd\r\n", {"ab", "cd", "", ""}},
        {"lone CR joins", "a\rb\nc\n", {"ab", "c", "", ""}},
        {"empty line", "a\n\nb", {"a", "", "b", ""}},
        {"no last line end", "a\nend", {"a", "end", "", ""}},
        {"Ctrl-Z ends input", "a\nb\x1a" "c\nd\n", {"a", "b", "", ""}},
        {"Ctrl-Z in a skipped rest", "abcdefgh\x1ai\nj\n", {"abc", "", "", ""}},
        {"too long: rest skipped", "abcdefgh\nij\n", {"abc", "ij", "", ""}},
        {"NUL ends the text", std::string("ab\0cd\nef\n", 9), {"ab", "ef", "", ""}},
        {"high bytes kept", "\xff\x80\n", {"\xff\x80", "", "", ""}},
    };
    for (const Case &c : cases) EXPECT_EQ(readLines(c.bytes, 4, 4), c.lines) << c.what;
}

// The text rules byte by byte, as the reader must keep them however it
// passes its blocks: what the next read of `bytes` from `at` stores (at most
// `room` characters) and whether it warns; `at` moves to the next line.
struct RuleRead {
    std::string text;
    bool cut, nul, ended;
};
RuleRead ruleRead(const std::string &bytes, size_t *at, size_t room) {
    RuleRead r = {"", false, false, false};
    for (; *at < bytes.size(); ++*at) {
        const char c = bytes[*at];
        if (c == '\n') {
            ++*at;
            return r;
        }
        if (c == '\x1a') {
            *at = bytes.size();
            r.ended = true;
            return r;
        }
        if (c == '\r' || r.cut || r.nul) continue;
        if (c == 0)
            r.nul = true;
        else if (r.text.size() == room)
            r.cut = true;
        else
            r.text += c;
    }
    return r;
}

void keepReport(void *context, const PieceLine &line) { *static_cast<std::string *>(context) += joinPieces(line); }

// Every special byte and a control byte that is text, at every column of a
// line around the reader's blocks and the room of the text, in a line that
// ends with a line feed, with a DOS line end, or with the input: the text
// and the warning are those of the rules above.
TEST(Reader, EverySpecialByteAtEveryColumn) {
    const std::string bytesAt[] = {"\r", "\n", std::string(1, '\0'), "\x1a", "\t", "\x1b", "\r\r\r", "\r\n"};
    const std::string line = "Mech AB-1 Alpha Bravo Charlie Delta Echo Foxtrot Golf";
    const int sizes[] = {4, 20, 30, 40};
    const std::string ends[] = {"\n", "\r\n", ""};
    for (const std::string &b : bytesAt) {
        for (size_t col = 0; col <= 41; ++col) {
            for (int size : sizes) {
                for (const std::string &end : ends) {
                    const std::string bytes = "x\n" + line.substr(0, col) + b + line.substr(col) + end + "z\n";
                    static SheetStream in;
                    openSheetBytes(&in, "s.mep", reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
                    std::vector<char> buf(static_cast<size_t>(size));
                    size_t at = 0;
                    bool ended = false;
                    for (int n = 0; n < 4; ++n) {
                        RuleRead expected = ruleRead(bytes, &at, static_cast<size_t>(size - 1));
                        ended = ended || expected.ended;
                        std::string err;
                        const ConsoleSink sink = {nullptr, keepReport, &err};
                        consoleCapture(&sink);
                        int r = readString(buf.data(), size, &in);
                        consoleCapture(nullptr);
                        const std::string where = "byte " + std::to_string(b[0]) + " at " + std::to_string(col) +
                                                  ", size " + std::to_string(size) + ", read " + std::to_string(n);
                        ASSERT_EQ(std::string(buf.data()), expected.text) << where;
                        EXPECT_EQ(r, static_cast<int>(expected.text.size()) + 1) << where;
                        EXPECT_EQ(err.find("too long") != std::string::npos, expected.cut) << where;
                        EXPECT_EQ(err.find("NUL") != std::string::npos, expected.nul) << where;
                        EXPECT_EQ(in.ctrlZLine != 0, ended) << where;
                    }
                    closeSheet(&in);
                }
            }
        }
    }
}

// A file's lines that stand across the end of the reader's buffer, the
// line end and a DOS line end's two bytes split at every place: each read
// stores what the rules give, and the last line that holds input is noted.
TEST(Reader, LinesAcrossTheBuffersEnd) {
    ScratchDir dir;
    const std::string path = dir.file("s.mep");
    const size_t bufferSize = sizeof(SheetStream{}.buf);
    // Lines of 15 and 16 characters: a block of the reader's may end at
    // the buffer's end on their carriage return or their line feed.
    const std::string tail = "Mech AB-1 Alpha\r\nMech AB-1 Alpha!\nMech AB-1 Alpha Bravo\r\nab\rc\r\n" + std::string(39, 'y') +
                             "\r\n\r\nend";
    for (size_t shift = 0; shift <= 64; ++shift) {
        // Filler lines of 32 bytes, then two that make the filler end `shift` bytes before the buffer's end.
        std::string bytes;
        while (bufferSize - shift - bytes.size() >= 64) bytes += std::string(30, 'f') + "\r\n";
        const size_t rest = bufferSize - shift - bytes.size();
        bytes += std::string(rest / 2 - 2, 'g') + "\r\n" + std::string(rest - rest / 2 - 2, 'h') + "\r\n";
        bytes += tail;
        writeFile(path, bytes);
        static SheetStream in;
        ASSERT_EQ(openSheet(&in, path.c_str()), 0);
        char buf[40];
        size_t at = 0;
        long lines = 0;
        while (at < bytes.size()) {
            RuleRead expected = ruleRead(bytes, &at, sizeof buf - 1);
            testing::internal::CaptureStderr();
            int r = readString(buf, sizeof buf, &in);
            const std::string err = testing::internal::GetCapturedStderr();
            ++lines;
            ASSERT_EQ(std::string(buf), expected.text) << "shift " << shift << ", line " << lines;
            EXPECT_EQ(r, static_cast<int>(expected.text.size()) + 1);
            EXPECT_EQ(err.find("too long") != std::string::npos, expected.cut) << "shift " << shift << ", line " << lines;
        }
        readString(buf, sizeof buf, &in);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(in.lastLine, lines) << "shift " << shift;
        EXPECT_EQ(in.line, lines + 2) << "shift " << shift;
        closeSheet(&in);
    }
}

TEST(Reader, LongLinesKeepLineNumbersAndWarn) {
    std::string big(200000, 'x');
    ScratchDir dir;
    const std::string path = dir.file("s.mep");
    writeFile(path, big + "\nnext\n");
    static SheetStream in;
    ASSERT_EQ(openSheet(&in, path.c_str()), 0);
    char buf[40];
    testing::internal::CaptureStderr();
    readString(buf, sizeof buf, &in);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(buf), std::string(39, 'x'));
    EXPECT_NE(err.find("line 1 is too long"), std::string::npos) << err;
    readString(buf, sizeof buf, &in);
    EXPECT_STREQ(buf, "next");
    closeSheet(&in);
}

TEST(Decoders, ConvertString) {
    struct Case {
        const char *text;
        int32_t value;
    } cases[] = {{"0050", 50}, {"3/5", 35}, {"-12", 12}, {"123456789", 12345678}, {"abc", 0}, {"", 0},
                 {"99999999", 99999999}, {"\xb5" "7", 7}, {"1 2 3", 123}};
    for (const Case &c : cases) EXPECT_EQ(ConvertString(c.text), c.value) << c.text;
    EXPECT_EQ(isDigit('0'), 1);
    EXPECT_EQ(isDigit('9'), 1);
    EXPECT_EQ(isDigit('/'), 0);
    EXPECT_EQ(isDigit(static_cast<char>(0xb9)), 0);
}

TEST(Decoders, ArmourAndStructure) {
    struct Case {
        const char *line;
        int16_t armour, structure;
    } cases[] = {
        {"HD09        03", 9, 3},
        {"LA12        07", 12, 7},
        {"HD 7        1x", -153, 10 * 1 + ('x' - 48)},
        {"HD", -528, -528},                           // both positions beyond the end count as 0
        {"HD1", 10 - 48, -528},                       // position 3 is the terminator
        {"HD\xff\xff", 10 * (-1 - 48) + (-1 - 48), -528},  // high bytes are negative
    };
    for (const Case &c : cases) {
        EXPECT_EQ(getArmour(c.line), c.armour) << c.line;
        EXPECT_EQ(getStruct(c.line), c.structure) << c.line;
    }
}

TEST(Decoders, CodeAndName) {
    struct Case {
        const char *line, *code, *name;
    } cases[] = {
        {"Mech ABC-1D Sample Walker  ", "ABC-1D", "Sample Walker"},
        {"Mech ABC-1D Sample Walker", "ABC-1D", "Sample Walker"},
        {"Mech ABC-1D Sample Walker ", "ABC-1D", "Sample Walker "},
        {"abcd AB1 Tiny Walker  ", "AB1", "AB1 Tiny Walker"},  // a leading blank is found first
        {"Mech XYZ-9", "XYZ-9", ""},  // no blank after position 5
        {"Mech", "", ""},
        {"", "", ""},
        {"Mech  Lone", "", " Lone"},  // empty code; the name keeps its blank
        {"12345ABCD Two  Blanks here", "ABCD", "Two"},
    };
    for (const Case &c : cases) {
        char buf[40];
        strcpy(buf, c.line);
        int len = static_cast<int>(strlen(buf));
        std::string code = getCode(buf);
        std::string name = getName(buf, len);
        EXPECT_EQ(code, c.code) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

TEST(Decoders, TypeTestsAndTechBase) {
    EXPECT_EQ(getType("Quad"), 1);
    EXPECT_EQ(getType("quad"), 0);
    EXPECT_EQ(getType("Quad "), 0);
    EXPECT_EQ(getEngine("XL"), 1);
    EXPECT_EQ(getEngine("XL Engine"), 0);
    EXPECT_EQ(getHeatSink("Double"), 1);
    EXPECT_EQ(getArmourType("Ferro Fibre"), 1);
    EXPECT_EQ(getStructType("Endo Steel"), 1);
    EXPECT_EQ(getStructType("Endo-Steel"), 0);
    struct Case {
        const char *origin, *year;
        int16_t code;
    } cases[] = {{"Inner Sphere", "2750", 1}, {"Inner Sphere", "3050", 2}, {"Inner Sphere", "3055", 3},
                 {"Inner Sphere", "3056", 0}, {"Inner Sphere ", "3050", 0}, {"Clan", "3050", 0},
                 {"Inner Sphere", "68286", 0},  // 2750 + 65536: the whole value counts
                 {"Inner Sphere", "Year 3,050", 2}};
    for (const Case &c : cases) EXPECT_EQ(getTechBase(c.origin, c.year), c.code) << c.origin << c.year;
}

// One classified critical line: its result, what it became and what it printed.
struct Outcome {
    int16_t result;
    Classified what;
    std::string out;
};

// The registry the classifier tests fill, as a run holds it.
ItemRegistry Registry;

void resetConversion() { Registry = ItemRegistry{}; }

Outcome classify(const std::string &line) {
    char buf[30];
    snprintf(buf, sizeof buf, "%s", line.c_str());
    CapturedStdout captured;
    Outcome o;
    o.result = readCrit(&Registry, buf, &o.what);
    o.out = captured.text();
    return o;
}

// The trace lines of the rear search over rows 0 .. rows-1, each rear text
// formed here from the bare weapon text.
std::string traces(int number, const std::string &text, int rows) {
    std::string s;
    for (int i = 0; i < rows; ++i) {
        std::string rear = std::string("(R) ") + ShortWeap[i];
        rear.resize(21, ' ');
        s += std::to_string(number) + " >" + text + "<>" + rear + "<\r\n";
    }
    return s;
}

std::string confirmation(int number, const std::string &text) {
    return std::to_string(number) + " >" + text + "<\r\n";
}

// A line longer than the sheet's (as a caller other than the reader may
// hand in): the trace lines of leads of every length, below and above the
// short copy and past the longest text copied whole, keep their bytes.
TEST(Classifier, RearSearchTracesOfLongTexts) {
    for (size_t len : {20, 22, 23, 40, 60, 61, 80}) {
        resetConversion();
        // Letters that vary, so that a byte moved to the wrong place shows.
        std::string text = "(R) ";
        for (size_t i = 0; i < len; ++i) text += static_cast<char>('b' + i % 25);
        std::string line = "999CT  " + text;
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back(0);
        Classified what{};
        int16_t result;
        std::string out;
        {
            CapturedStdout captured;
            result = readCrit(&Registry, buf.data(), &what);
            out = captured.text();
        }
        EXPECT_EQ(result, 0) << len;
        EXPECT_EQ(out, traces(999, text, 52)) << len;
        EXPECT_EQ(what.kind, ItemKind::None) << len;
    }
}

TEST(Classifier, Table) {
    using K = ItemKind;
    const std::string ml = "Medium Laser     ";
    const std::string rearLarge = "(R) Large Laser      ", rearFlamer = "(R) Flamer           ";
    struct Case {
        std::string line;
        int16_t result;
        K kind;
        int row, loc;
        bool rear;
        std::string out;
    } cases[] = {
        {" 1 RA  " + ml, 1, K::Weapon, 2, 4, false, ""},
        {" 1 RA  Medium Laser", 2, K::Weapon, 2, 4, false, ""},
        {" 1 RA  Medium Laser ", 0, K::None, -1, 4, false, ""},
        {"12 LT  Heavy Gauss Rifle", 1, K::Weapon, 26, 3, false, ""},
        {"1 2LL  Flamer", 2, K::Weapon, 0, 7, false, ""},
        {" 1 CT  Flamer           ", 1, K::Weapon, 0, 1, false, ""},  // before Continue rows 0 and 9
        {" 3 CT  (C)Auto Cannon/20", 2, K::Continuation, 8, 1, false, " 0 <(C)Auto Cannon/20>\n"},
        {" 1 RT   Ammo Heavy Gauss", 0, K::Ammunition, 26, 2, false, ""},
        {" 1 RT   Ammo AC/2", 0, K::Ammunition, 5, 2, false, ""},
        {" 1 RT   Ammo AC/2       ", 0, K::Ammunition, 5, 2, false, ""},
        {" 1 RT   Ammo MG - Full", 0, K::Ammunition, 9, 2, false, ""},
        {" 1 RT  Pulse Med Laser  ", 1, K::Weapon, 22, 2, false, ""},
        {" 1 LT  Heat Sink", 0, K::Gear, 0, 3, false, ""},
        {" 1 LT  Heat Sink        ", 0, K::Gear, 0, 3, false, ""},
        {" 1 LT  CASE", 0, K::Gear, 2, 3, false, ""},
        {" 1 LT  Artemis IV FCS   ", 0, K::Gear, 3, 3, false, ""},
        {" 1 HD  Life Support", 0, K::Fixed, 10, 0, false, ""},
        {"   HD  Life Support", 0, K::Fixed, 10, 0, false, ""},
        {"00 RL  Foot", 0, K::Fixed, 7, 6, false, ""},
        {" 1 CT  XL Engine", 0, K::Fixed, 14, 1, false, ""},
        {" 1 HD  Empty", 0, K::NullSlot, 0, 0, false, ""},
        {" 1 LA  Ferro Fibre      ", 0, K::NullSlot, 1, 5, false, ""},
        {" 1 LA  Ferro Fibre", 0, K::None, -1, 5, false, ""},
        {" 1 LA  Endo Steel       ", 0, K::NullSlot, 2, 5, false, ""},
        {" 1 LA  TSM", 0, K::NullSlot, 3, 5, false, ""},
        // Item number 0: only actuators and null entries are looked for.
        {"   RA  " + ml, 0, K::None, -1, 4, false, ""},
        {"000RA  Medium Laser", 0, K::None, -1, 4, false, ""},
        {"   RA  (C)Auto Cannon/20", 0, K::None, -1, 4, false, ""},
        {"   CT  (R) Medium Laser", 0, K::None, -1, 1, false, ""},
        {"   LT  CASE", 0, K::None, -1, 3, false, ""},
        // Location codes are exact.
        {" 1 ra  Hip", 0, K::Fixed, 4, -1, false, ""},
        {" 1 R   Hip", 0, K::Fixed, 4, -1, false, ""},
        {" 1 XX  Hip", 0, K::Fixed, 4, -1, false, ""},
        // Short lines.
        {" 1 HD  ", 0, K::None, -1, 0, false, ""},
        {" 1 HD", 0, K::None, -1, 0, false, ""},
        {" 1 H", 0, K::None, -1, -1, false, ""},
        {"", 0, K::None, -1, -1, false, ""},
        // The rear search: a trace line for every row examined, then the confirmation.
        {" 7 CT  (R) Medium Laser", 0, K::Weapon, 2, 1, true,
         traces(7, "(R) Medium Laser", 3) + confirmation(7, "(R) Medium Laser")},
        {"10 LT  (R) Pulse Med Las", 0, K::Weapon, 22, 3, true,
         traces(10, "(R) Pulse Med Las", 23) + confirmation(10, "(R) Pulse Med Las")},
        {" 2 CT  " + rearLarge, 0, K::Weapon, 1, 1, true, traces(2, rearLarge, 2) + confirmation(2, rearLarge)},
        {" 2 CT  " + rearFlamer, 0, K::Weapon, 0, 1, true, traces(2, rearFlamer, 1) + confirmation(2, rearFlamer)},
        {" 4 CT  (R) Medium Laser ", 0, K::None, -1, 1, false, traces(4, "(R) Medium Laser ", 52)},
        {" 4 CT  (R) ", 0, K::None, -1, 1, false, traces(4, "(R) ", 52)},
        {" 4 CT  (R)Flamer", 0, K::None, -1, 1, false, ""},
    };
    for (const Case &c : cases) {
        resetConversion();
        Outcome o = classify(c.line);
        EXPECT_EQ(o.result, c.result) << c.line;
        EXPECT_EQ(o.what.kind, c.kind) << c.line;
        EXPECT_EQ(o.what.row, c.row) << c.line;
        EXPECT_EQ(o.what.loc, c.loc) << c.line;
        EXPECT_EQ(o.what.rear, c.rear) << c.line;
        EXPECT_EQ(o.out, c.out) << c.line;
        int16_t total = 0;
        for (const RegistryList &list : Registry.list) total = static_cast<int16_t>(total + list.count);
        EXPECT_EQ(total, c.kind == K::None ? 0 : 1) << c.line;
        // In the list of its own kind, with its row, location and rear flag.
        if (c.kind != K::None) {
            const RegistryList &list = listOf(Registry, c.kind);
            ASSERT_EQ(list.count, 1) << c.line;
            EXPECT_EQ(list.row[1], c.row) << c.line;
            EXPECT_EQ(list.loc[1], c.loc) << c.line;
            EXPECT_EQ(list.rear[1], c.rear ? -1 : 0) << c.line;
        }
    }
}

TEST(Classifier, RegistryIsNumberedFromOneInSheetOrder) {
    resetConversion();
    classify(" 1 RA  Medium Laser");
    classify(" 2 CT  (R) Medium Laser");
    classify(" 3 LA  PPC");
    const RegistryList &r = listOf(Registry, ItemKind::Weapon);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.row[0], 0);
    EXPECT_EQ(r.loc[0], 0);
    int16_t rows[] = {2, 2, 4}, locs[] = {4, 1, 5}, rears[] = {0, -1, 0};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(r.row[k], rows[k - 1]) << k;
        EXPECT_EQ(r.loc[k], locs[k - 1]) << k;
        EXPECT_EQ(r.rear[k], rears[k - 1]) << k;
    }
}

TEST(Classifier, SeventyEighthEntryIsDropped) {
    resetConversion();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 78; ++i) classify(" 1 HD  Empty");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listOf(Registry, ItemKind::NullSlot).count, 77);
    EXPECT_NE(err.find("more than 77 empty or structural lines"), std::string::npos) << err;
}

TEST(Classifier, LeavesOnlyTheItemText) {
    char line[30] = " 1 RA  Hand";
    ItemRegistry registry{};
    readCrit(&registry, line);
    EXPECT_STREQ(line, "Hand");
}

}  // namespace

namespace {

// Every text that any table holds, and near misses of them, gives the same
// row of each search step's table through the index as a walk of that table
// from row 0 upward; for the rear search, a walk over both rear forms of
// each row.
void expectIndexAgreesWithWalk(const std::vector<std::string> &texts) {
    for (int step = 0; step < NumSteps; ++step) {
        const SearchStep &s = SearchSteps[step];
        for (const std::string &text : texts) {
            int walked = -1;
            for (int row = 0; row < s.rows && walked < 0; ++row) {
                bool rearForm = text == RearWeap[row] || text == RearText[row];
                if (isRearStep(s) ? rearForm : text == s.texts[row]) walked = row;
            }
            EXPECT_EQ(lookUp(text.c_str()).row[step], walked) << s.name << " '" << text << "'";
        }
    }
}

// Adds the texts of `table` with a blank more, a character less and their
// trailing blanks cut.
template <int N, int W>
void addTexts(std::vector<std::string> &texts, const TextColumn<N, W> &table) {
    for (int row = 0; row < N; ++row) {
        std::string t = table[row];
        texts.insert(texts.end(), {t, t + " ", t.substr(0, t.size() - 1), t.substr(0, t.find_last_not_of(' ') + 1)});
    }
}

TEST(Catalogue, IndexGivesTheFirstRowOfAWalk) {
    std::vector<std::string> texts = {"", " ", "(R) Medium Laser", std::string(40, 'x')};
    addTexts(texts, Weap), addTexts(texts, ShortWeap), addTexts(texts, Continue), addTexts(texts, Ammo);
    addTexts(texts, ShortAmmo), addTexts(texts, Equipment), addTexts(texts, ShortEquipment);
    addTexts(texts, Actuator), addTexts(texts, Null), addTexts(texts, RearWeap), addTexts(texts, RearText);
    expectIndexAgreesWithWalk(texts);
    const int continueStep = 2;
    ASSERT_STREQ(SearchSteps[continueStep].name, "Continue");
    EXPECT_EQ(lookUp(Continue[9]).row[continueStep], 0);  // rows 9..11 repeat rows 0..2
}

}  // namespace

namespace {

// The whole catalogue as a listing: every row of every kind with its bare
// text (and for weapons the slots, ammunition text and shots), then every
// text each search step and the rear search look for, as the classifier
// holds them. Compared with the checked-in listing, so a slip in any row,
// padding or derived form fails.
std::string catalogueListing() {
    std::string out;
    char line[160];
    for (const KindRow &k : Kinds) {
        for (int row = 0; row < k.rows; ++row) {
            int n = snprintf(line, sizeof line, "%-19s %2d  \"%s\"", k.key, row, k.text(row));
            if (k.kind == ItemKind::Weapon)
                snprintf(line + n, sizeof line - n, "  slots %d  ammunition \"%s\"  shots %d", WeaponRows[row].size,
                         WeaponRows[row].ammo, WeaponRows[row].shots);
            out += std::string(line) + "\n";
        }
    }
    for (const SearchStep &step : SearchSteps) {
        if (isRearStep(step)) {
            for (int row = 0; row < Weaps; ++row) {
                snprintf(line, sizeof line, "%-15s %2d  \"%s\"  \"%s\"", "rear search", row, RearWeap[row], RearText[row]);
                out += std::string(line) + "\n";
            }
            continue;
        }
        for (int row = 0; row < step.rows; ++row) {
            snprintf(line, sizeof line, "%-15s %2d  \"%s\"", step.name, row, step.texts[row]);
            out += std::string(line) + "\n";
        }
    }
    return out;
}

TEST(Catalogue, EveryRowAsListed) {
    const std::string listed = readFile(std::string(FIXTURES_DIR) + "/catalogue.txt");
    const std::string now = catalogueListing();
    EXPECT_EQ(now, listed) << "the catalogue differs from tests/fixtures/catalogue.txt";
    if (getenv("MEP2MEC_WRITE_LISTING") != nullptr) writeFile(std::string(FIXTURES_DIR) + "/catalogue.txt", now);
}

}  // namespace

namespace {

// The manual's table of the sheet's lines (docs/sheet.md), as (line, holds)
// pairs, and its
// text with every run of blanks and line ends made one blank.
struct ManualLayout {
    std::vector<std::pair<std::string, std::string>> rows;
    std::string text;
};

ManualLayout manualLayout() {
    ManualLayout r;
    const std::string manual = readFile(std::string(EXAMPLES_DIR) + "/../docs/sheet.md");
    size_t at = manual.find("| Line | Holds |");
    EXPECT_NE(at, std::string::npos);
    for (size_t end; at != std::string::npos && (end = manual.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string row = manual.substr(at, end - at);
        if (row.empty() || row[0] != '|') break;
        size_t bar = row.find(" | ");
        if (bar == std::string::npos || row.compare(0, 2, "| ") != 0) continue;
        r.rows.push_back({row.substr(2, bar - 2), row.substr(bar + 3, row.size() - bar - 5)});
    }
    for (char c : manual) {
        if (c == '\n') c = ' ';
        if (c != ' ' || r.text.empty() || r.text.back() != ' ') r.text += c;
    }
    return r;
}

std::string holds(const ManualLayout &r, const std::string &line) {
    for (const auto &row : r.rows)
        if (row.first == line) return row.second;
    return "<no row for line " + line + ">";
}

std::string n(long value) { return std::to_string(value); }

std::string columns(int from, int width) { return n(from) + "-" + n(from + width - 1); }

// What the manual says of the sheet's lines is the layout the reader, the
// printer and the tests use.
TEST(Layout, TheManualsTableIsTheLayout) {
    ManualLayout r = manualLayout();
    EXPECT_NE(holds(r, n(NameLine)).find("the design code"), std::string::npos) << holds(r, n(NameLine));
    EXPECT_EQ(holds(r, n(OriginLine) + ", " + n(YearLine)).rfind("origin and year", 0), 0u);

    // One entry per value line, in line order: its name, and a type line's word.
    const HeaderLine &first = HeaderLines[0], &last = HeaderLines[NumHeaderLines - 1];
    std::string values = holds(r, n(first.line) + " to " + n(last.line));
    std::vector<std::string> entries;
    for (size_t at = 0, comma; at <= values.size(); at = comma + 2) {
        comma = values.find(", ", at);
        if (comma == std::string::npos) comma = values.size();
        entries.push_back(values.substr(at, comma - at));
    }
    ASSERT_EQ(entries.size(), static_cast<size_t>(last.line - first.line + 1)) << values;
    for (const HeaderLine &h : HeaderLines)
        EXPECT_EQ(entries[static_cast<size_t>(h.line - first.line)],
                  std::string(h.listed) + (h.word != nullptr ? std::string(" (\"") + h.word + "\")" : ""))
            << h.listed << " in " << values;

    std::string locations = "location lines ";
    for (int i = 0; i < NumArmour; ++i) locations += std::string(i > 0 ? ", " : "") + armourCode(LocationLines[i].armour);
    locations += ": armour in columns " + columns(ArmourColumn, 2) + ", structure in columns " + columns(StructureColumn, 2);
    EXPECT_EQ(holds(r, n(FirstLocationLine) + " to " + n(CountLine - 1)), locations);

    const char *const counted[] = {"none", "one", "two", "three", "four"};
    EXPECT_NE(holds(r, n(CountLine)).find(std::string("then ") + counted[SkippedAfterCount] + " more, are skipped"),
              std::string::npos) << holds(r, n(CountLine));

    EXPECT_EQ(holds(r, n(firstCritLine(0)) + "+n to " + n(firstCritLine(0) + CritLines - 1) + "+n"),
              "the " + n(CritLines) + " critical lines: item number in columns " + columns(CritNumberColumn, CritNumberWidth) +
                  ", location code in " + columns(CritLocationColumn, CritLocationWidth) + ", item text from column " +
                  n(CritTextColumn));

    // The lengths each kind of line keeps.
    std::string lengths = "hold up to " + n(LineSize - 1) + " characters, the count line " + n(CountLineSize - 1) +
                          ", critical lines " + n(CritLineSize - 1) + ", and every line it skips";
    EXPECT_NE(r.text.find(lengths), std::string::npos) << lengths;
    EXPECT_NE(r.text.find("and the three after them) " + n(OtherLineSize - 1) + ";"), std::string::npos);
}

}  // namespace
