// nearest_order SEED COUNT FILE.mec...: how often the nearest sheet moves a
// weapon list entry. Of the files that a sheet gives exactly, COUNT times
// one weapon list entry of one of them gets another location byte (0 to 14
// or 255, chosen at random); of the changed files that no sheet gives, it
// counts those whose nearest sheet
// converts to a file whose weapon list holds the same weapons in another
// order (an entry moved), and those whose list lost or gained an entry.
// Build it against a release build (see the line printed by `--help`).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../tests/fuzz/convert.h"
#include "driver/reverse.h"
#include "output/mecfile.h"

namespace {

std::string readAll(const char *path) {
    std::string s;
    FILE *f = fopen(path, "rb");
    if (f == nullptr) return s;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    fclose(f);
    return s;
}

bool parse(const std::string &bytes, MechFileView *v) {
    MechFileError error{};
    return parseMechFile(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), v, &error) == 0;
}

std::vector<int> rows(const MechFileView &v) {
    std::vector<int> r;
    for (int i = 0; i < v.weapons; ++i) r.push_back(v.weapon[i].type);
    return r;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: nearest_order SEED COUNT FILE.mec...\n"
                        "build: g++ -O2 -std=c++17 -I. bench/nearest_order.cpp build/libmepcore.a -o build/nearest_order\n");
        return 2;
    }
    std::mt19937 rng(static_cast<unsigned>(strtoul(argv[1], nullptr, 10)));
    const long count = atol(argv[2]);
    std::vector<std::string> files;
    for (int i = 3; i < argc; ++i) {
        std::string bytes = readAll(argv[i]);
        MechFileView v;
        static MechSheet exact;
        if (parse(bytes, &v) && v.weapons > 0 && sheetFromMechFile(v, &exact) == 0) files.push_back(bytes);
    }
    if (files.empty()) return fprintf(stderr, "nearest_order: no mech file with a weapon list that a sheet gives\n"), 1;
    long refused = 0, moved = 0, other = 0;
    static MechSheet sheet;
    for (long t = 0; t < count; ++t) {
        std::string bytes = files[rng() % files.size()];
        MechFileView v;
        parse(bytes, &v);
        const int e = static_cast<int>(rng() % static_cast<unsigned>(v.weapons));
        int loc;
        do loc = static_cast<int>(rng() % 16); while (loc == v.weapon[e].loc || (loc == 15 && v.weapon[e].loc == 255));
        const size_t at = layoutOf(v.nameLen, v.codeLen, static_cast<size_t>(v.weapons), 0).weapons + 2 + 2 * static_cast<size_t>(e);
        bytes[at] = static_cast<char>(loc == 15 ? 255 : loc);
        if (!parse(bytes, &v) || sheetFromMechFile(v, &sheet) == 0) continue;
        ++refused;
        std::string back;
        MechFileView got;
        if (fuzz::convertSheet(sheet.sheet, &back) != 0 || !parse(back, &got)) return fprintf(stderr, "no conversion\n"), 1;
        std::vector<int> was = rows(v), now = rows(got);
        if (was == now) continue;
        std::sort(was.begin(), was.end());
        std::sort(now.begin(), now.end());
        ++(was == now ? moved : other);
    }
    printf("%ld changed files refused: %ld with an entry moved, %ld with an entry lost or gained\n", refused, moved,
           other);
    return 0;
}
