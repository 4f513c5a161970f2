// sheet_gen OUTDIR COUNT SEED SHEET...: writes COUNT design sheets g000.mep,
// g001.mep, ... into OUTDIR, each a variation of one of the given sheets:
// another code and name (with DOS letters from 128 on), other header values,
// armour and structure, critical lines taken from any of the sheets, LF or
// CR LF line ends, now and then a sheet cut short. The same seed gives the
// same sheets. Every code starts with "G<number>-", so no two sheets give
// the same file name, not even on a file system blind to letter case.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sheet/layout.h"
#include "support.h"

namespace {

// The index of sheet line `line` (numbered from 1) in a vector of lines.
constexpr size_t at(int line) { return static_cast<size_t>(line - 1); }
static_assert(ArmourColumn == 2 && StructureColumn == 12, "the location line format below");

// The index of the first critical line of a sheet's lines, after the count
// its count line holds.
size_t firstCrit(const std::vector<std::string> &l) {
    return at(static_cast<int>(firstCritLine(0))) + static_cast<size_t>(atoi(l[at(CountLine)].c_str()));
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: sheet_gen OUTDIR COUNT SEED SHEET...\n");
        return 2;
    }
    const std::string outDir = argv[1];
    const int count = atoi(argv[2]);
    std::mt19937 rng(static_cast<unsigned>(strtoul(argv[3], nullptr, 10)));
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };

    std::vector<std::vector<std::string>> bases;
    std::vector<std::string> crits;  // every critical line of every sheet
    for (int i = 4; i < argc; ++i) {
        std::vector<std::string> l = lines(readFile(argv[i]));
        if (l.size() < at(CountLine) + 1) continue;
        const size_t first = firstCrit(l);
        for (size_t k = first; k < l.size() && k < first + CritLines; ++k)
            crits.push_back(l[k]);
        bases.push_back(l);
    }
    if (bases.empty() || crits.empty()) return 2;

    static const char *const Letters[] = {"A", "B", "K", "X", "Z", "7", "3", "-", "\x82", "\x81", "\x8e", "\x99", "\xe1", "\xa4"};
    static const char *const Words[] = {"Kestrel", "Striker", "G\x94tterd\x84mmerung", "Night", "Hawk", "Ca\xa4on", "Wolf"};
    static const char *const Origins[][2] = {{"Inner Sphere", "2750"}, {"Inner Sphere", "3050"}, {"Inner Sphere", "3055"},
                                            {"Clan", "3050"}};
    static const char *const Tons[] = {"20", "25", "35", "50", "55", "65", "75", "85", "100"};
    for (int g = 0; g < count; ++g) {
        std::vector<std::string> l = bases[pick(bases.size())];
        std::string code = "G" + std::to_string(g) + "-";
        for (size_t k = pick(5); k > 0; --k) code += Letters[pick(sizeof Letters / sizeof *Letters)];
        std::string name = std::string(Words[pick(7)]) + " " + Words[pick(7)];
        l[at(NameLine)] = "Mech " + code + " " + name;
        const char *const *origin = Origins[pick(4)];
        l[at(OriginLine)] = origin[0];
        l[at(YearLine)] = origin[1];
        l[at(BodyLine)] = pick(6) == 0 ? "Quad" : "Biped";
        l[at(TonsLine)] = Tons[pick(sizeof Tons / sizeof *Tons)];
        l[at(EngineLine)] = pick(3) == 0 ? "XL" : "Fusion";
        l[at(HeatSinkTypeLine)] = pick(2) == 0 ? "Double" : "Single";
        l[at(StructureLine)] = pick(3) == 0 ? "Endo Steel" : "Standard";
        l[at(ArmourTypeLine)] = pick(3) == 0 ? "Ferro Fibre" : "Standard";
        l[at(WalkLine)] = std::to_string(1 + pick(8));
        l[at(JumpLine)] = std::to_string(pick(7));
        l[at(HeatSinksLine)] = std::to_string(10 + pick(11));
        for (size_t k = at(FirstLocationLine); k < at(FirstLocationLine) + NumArmour; ++k) {
            char loc[16];
            snprintf(loc, sizeof loc, "%.2s%02zu        %02zu", l[k].c_str(), pick(100), pick(40));
            if (!l[k].empty()) l[k] = loc;
        }
        const size_t first = firstCrit(l);
        for (size_t k = first; k < l.size() && k < first + CritLines; ++k)
            if (pick(2) == 0) l[k] = crits[pick(crits.size())];
        if (pick(20) == 0) l.resize(pick(l.size()));
        const char *end = pick(2) == 0 ? "\r\n" : "\n";
        std::string text;
        for (const std::string &line : l) text += line + end;
        char file[32];
        snprintf(file, sizeof file, "/g%03d.mep", g);
        writeFile(outDir + file, text);
    }
    return 0;
}
