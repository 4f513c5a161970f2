// Test helpers that every system's build shares: files, sheets, mech files
// and a conversion in this process.
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/run.h"
#include "output/mecfile.h"
#include "sheet/header.h"
#include "sheet/layout.h"

// A file that cannot be opened reads as "<missing>", so a comparison with expected bytes shows it
// apart from an empty file.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Sheet::text() const {
    // The header: every line the layout names, the others empty but the title.
    std::vector<std::string> lines(FirstLocationLine - 1);
    // Sheet line numbers count from 1 and the vector from 0, hence each minus one.
    lines[TitleLine - 1] = "Design sheet";
    lines[NameLine - 1] = name, lines[OriginLine - 1] = origin, lines[YearLine - 1] = year;
    // Applied after the named fields, so a value given for the name, origin or year line replaces
    // that field. An unsuitable line number is recorded as a test failure, and the loop goes on.
    for (const auto &[line, value] : values) {
        EXPECT_GE(headerLineIndex(line), 0) << "line " << line << " gives no value";
        lines[static_cast<size_t>(line - 1)] = value;
    }
    std::vector<std::string> locs = locations;
    if (locs.empty())
        locs = {"HD09        03", "LA10        08", "LT15        12", "LT05", "CT20        16", "CT06",
                "RT15        12", "RT05", "RA10        08", "LL12        12", "RL12        12"};
    lines.insert(lines.end(), locs.begin(), locs.end());
    lines.push_back(count);
    lines.insert(lines.end(), counted.begin(), counted.end());
    lines.insert(lines.end(), {"====", "Critical hits", "----"});
    // Exactly CritLines lines are written: with three entries in crits, the rest are blank, and
    // entries past CritLines are dropped.
    for (size_t i = 0; i < CritLines; ++i) lines.push_back(i < crits.size() ? crits[i] : "");
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

// Returns an empty string for a well-formed file, otherwise the first problem found.
std::string mechFileProblem(const std::string &bytes) {
    MechFileView view;
    MechFileError error{};
    auto data = reinterpret_cast<const unsigned char *>(bytes.data());
    if (parseMechFile(data, bytes.size(), &view, &error) != 0)
        return "offset " + std::to_string(error.offset) + ": " + error.why;
    size_t slots = 0;
    for (int n : view.slots) slots += static_cast<size_t>(n);
    // The length is worked out again from the parsed counts, as a check apart from the parser's
    // own acceptance.
    if (bytes.size() != layoutOf(view.nameLen, view.codeLen, static_cast<size_t>(view.weapons), slots).size)
        return "length " + std::to_string(bytes.size()) + " does not follow the counts";
    size_t marker[4];
    sectionMarkers(view, marker);
    for (size_t m : marker)
        if (data[m] != 127) return "no section marker at " + std::to_string(m);
    return "";
}

// The working directory belongs to the whole process, so nothing else may rely on relative paths
// while this runs.
InProcessRun convertInside(const std::string &dir, const char *name, const std::function<void()> &start) {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    EXPECT_FALSE(error) << error.message();
    std::filesystem::current_path(dir, error);
    EXPECT_FALSE(error) << error.message();
    InProcessRun r;
    testing::internal::CaptureStderr();
    {
        CapturedStdout captured;
        // Runs inside both captures and in dir; an empty function is skipped, since calling one
        // would throw.
        if (start) start();
        // Being static, one object serves every call and stays off the stack.
        static Conversion run;  // large
        r.status = convertDesign(&run, name);
        r.out = captured.text();
    }
    r.err = testing::internal::GetCapturedStderr();
    std::filesystem::current_path(cwd, error);
    EXPECT_FALSE(error) << error.message();
    return r;
}
