// The companion programs as whole runs: mecdump on good and broken mech files,
// mepcheck on a sheet of typical slips, mepbatch on a folder of sheets.
#define JSON_NOEXCEPTION
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

using nlohmann::json;

const std::string Examples = EXAMPLES_DIR, Fixtures = FIXTURES_DIR;

RunResult tool(const ScratchDir &dir, const char *binary, const std::string &args) {
    return runIn(dir.path, "'" + std::string(binary) + "' " + args);
}

json dumpJson(const ScratchDir &dir, const std::string &file) {
    RunResult r = tool(dir, MECDUMP_BINARY, "--json '" + file + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out, nullptr, false);
}

// CASE and weapon locations come from the slot lists: the stored CASE sum of
// two CASE in the left torso (16) reads as the right arm as bits, and a rear
// weapon in the head is listed at 7, the left leg's number.
TEST(Mecdump, CaseAndRearHeadWeaponFromTheSlotLists) {
    struct Case {
        const char *what;
        std::vector<std::string> crits;
        const char *caseIn, *place;
        json caseJson, placeJson;
        bool both;
    } cases[] = {
        {"two CASE in LT, rear head weapon", {" 1 LT  CASE", " 2 LT  CASE", " 1 HD  (R) Medium Laser"}, "LT (2)",
         "HD (rear) (7)", json::array({"LT"}), {{"location", "HD"}, {"rear", true}}, false},
        {"forward left leg weapon", {" 1 RT  CASE", " 1 LL  Medium Laser"}, "RT", "LL (7)", json::array({"RT"}),
         {{"location", "LL"}, {"rear", false}}, false},
        {"both readings", {" 1 HD  (R) Medium Laser", " 1 LL  Medium Laser"}, "none", "LL or HD (rear) (7)",
         json::array(), {{"location", "LL"}, {"rear", false}}, true},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        Sheet sheet;
        sheet.crits = c.crits;
        writeFile(dir.file("s.mep"), sheet.text());
        ASSERT_EQ(runQuiet(dir.path, MEP2MEC_BINARY, "s"), 0) << c.what;
        RunResult text = tool(dir, MECDUMP_BINARY, "AB-1.mec");
        EXPECT_NE(text.out.find(std::string("CASE in         ") + c.caseIn + "\n"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find(std::string("Medium Laser       row  2  ") + c.place + "\n"), std::string::npos)
            << c.what << "\n" << text.out;
        json j = dumpJson(dir, "AB-1.mec");
        EXPECT_EQ(j["case_in"], c.caseJson) << c.what;
        const json &weapon = j["weapons"][0];
        EXPECT_EQ(weapon["location"], c.placeJson["location"]) << c.what;
        EXPECT_EQ(weapon["rear"], c.placeJson["rear"]) << c.what;
        EXPECT_EQ(weapon.contains("or"), c.both) << c.what;
        EXPECT_EQ(weapon["loc"], 7) << c.what;
    }
    // The stored sum stays as the file holds it.
    ScratchDir dir;
    Sheet sheet;
    sheet.crits = cases[0].crits;
    writeFile(dir.file("s.mep"), sheet.text());
    ASSERT_EQ(runQuiet(dir.path, MEP2MEC_BINARY, "s"), 0);
    EXPECT_EQ(dumpJson(dir, "AB-1.mec")["types"]["case_locations"], 16);
    EXPECT_NE(tool(dir, MECDUMP_BINARY, "AB-1.mec").out.find("  CASE locations      16\n"), std::string::npos);
}

TEST(Mecdump, ExampleAsJsonAndText) {
    ScratchDir dir;
    json j = dumpJson(dir, Examples + "/KTR-5S.mec");
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["code"], "KTR-5S");
    EXPECT_EQ(j["name"], "Kestrel Striker");
    EXPECT_EQ(j["tech_base"], 3);
    EXPECT_EQ(j["tons"], 55);
    EXPECT_EQ(j["left_arm"], 4);
    EXPECT_EQ(j["right_arm"], 2);
    EXPECT_EQ(j["armour"]["CTr"], 8);
    EXPECT_EQ(j["structure"]["CT"], 18);
    EXPECT_EQ(j["types"]["case_locations"], 12);
    EXPECT_EQ(j["case_in"], json({"RT", "LT"}));
    ASSERT_EQ(j["weapons"].size(), 7u);
    EXPECT_EQ(j["weapons"][1], json({{"row", 2}, {"name", "Medium Laser"}, {"loc", 8}, {"location", "CT"}, {"rear", true}}));
    ASSERT_EQ(j["slots"]["RT"].size(), 9u);
    EXPECT_EQ(j["slots"]["RT"][0]["size"], 4);  // XL Engine at 55 tons
    EXPECT_EQ(j["slots"]["RT"][4]["shots"], 12);
    EXPECT_EQ(j["slots"]["RT"][4]["name"], " Ammo LRM-10");
    // A slot's status reads as shots for ammunition (class 2), as the rear
    // flag for a weapon (class 1), and as nothing more for any other class.
    for (const auto &[loc, slots] : j["slots"].items()) {
        for (const json &slot : slots) {
            const int cls = slot["class"], status = slot["status"];
            EXPECT_EQ(slot.contains("shots"), cls == 2) << loc << " " << slot.dump();
            EXPECT_EQ(slot.contains("rear"), cls == 1) << loc << " " << slot.dump();
            if (cls == 2) EXPECT_EQ(slot["shots"], status == 255 ? -1 : status) << loc;
            if (cls == 1) EXPECT_EQ(slot["rear"], status == 255) << loc;
        }
    }
    EXPECT_EQ(j["slots"]["CT"][10]["rear"], true);

    RunResult text = tool(dir, MECDUMP_BINARY, "'" + Examples + "/KTR-5S.mec'");
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("   1  Medium Laser       row  2  CT (rear) (8)\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("CASE in         RT LT\n"), std::string::npos);
    EXPECT_NE(text.out.find("    10  weapon       Medium Laser       row  2  size 1  rear\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("     4  ammunition    Ammo LRM-10       row 11  size 1  shots 12\n"), std::string::npos);
    EXPECT_EQ(text.out.find("size 1  status 255"), std::string::npos);
}

// Every header number in its own place: the example with a distinct value in
// each byte of the header (tech base at 1, the seven numbers after the code,
// from offset 36) reads back field by field in the text, JSON and picture.
TEST(Mecdump, EachHeaderFieldFromItsOffset) {
    ScratchDir dir;
    std::string file = readFile(Examples + "/KTR-5S.mec");
    ASSERT_EQ(file.substr(29, 7), std::string("KTR-5S\0", 7));
    file[1] = 2;
    const char numbers[] = {1, 77, 4, 6, 13, 3, 5};  // type, tons, walk, jump, heat sinks, left arm, right arm
    file.replace(36, sizeof numbers, numbers, sizeof numbers);
    writeFile(dir.file("h.mec"), file);

    RunResult text = tool(dir, MECDUMP_BINARY, "h.mec");
    EXPECT_EQ(text.status, 0) << text.err;
    const std::string header = "h.mec: mech file, 389 bytes\n"
                               "tech base       2 (Inner Sphere 3050)\n"
                               "name            \"Kestrel Striker\"\n"
                               "code            \"KTR-5S\"\n"
                               "body type       1 (quad)\n"
                               "tons            77\n"
                               "walk / jump     4 / 6\n"
                               "heat sinks      13\n"
                               "left arm        3 (lower arm actuator)\n"
                               "right arm       5 (actuator 14 in slot 3)\n"
                               "armour          HD 9";
    EXPECT_EQ(text.out.substr(0, header.size()), header);

    json j = dumpJson(dir, "h.mec");
    const std::pair<const char *, int> keys[] = {{"tech_base", 2}, {"body_type", 1}, {"tons", 77},     {"walk", 4},
                                                 {"jump", 6},      {"heat_sinks", 13}, {"left_arm", 3}, {"right_arm", 5}};
    for (const auto &k : keys) EXPECT_EQ(j[k.first], k.second) << k.first;

    RunResult svg = tool(dir, MECDUMP_BINARY, "--svg h.mec");
    EXPECT_EQ(svg.status, 0) << svg.err;
    for (const char *fact : {"Tons <tspan font-weight=\"bold\">77<", "walk 4, jump 6", ">13 double<",
                             ">2 (Inner Sphere 3050)<", ">quad (1)<", ">3 (lower arm actuator)<",
                             ">5 (actuator 14 in slot 3)<"})
        EXPECT_NE(svg.out.find(fact), std::string::npos) << fact;
}

TEST(Mecdump, WorkedFiles) {
    ScratchDir dir;
    json minimal = dumpJson(dir, Fixtures + "/alpha-minimal.mec");
    EXPECT_EQ(minimal["size"], 79);
    EXPECT_EQ(minimal["name"], "Alpha");
    EXPECT_EQ(minimal["code"], "AB-1");
    EXPECT_EQ(minimal["weapons"], json::array());
    EXPECT_EQ(minimal["slots"]["RA"], json::array());
    EXPECT_EQ(minimal["types"]["engine"], 1);
    json one = dumpJson(dir, Fixtures + "/alpha-one-weapon.mec");
    EXPECT_EQ(one["size"], 101);
    EXPECT_EQ(one["right_arm"], 4);
    EXPECT_EQ(one["weapons"], json::array({{{"row", 2}, {"name", "Medium Laser"}, {"loc", 4}, {"location", "RA"}, {"rear", false}}}));
    EXPECT_EQ(one["slots"]["RA"].size(), 5u);
    EXPECT_EQ(one["slots"]["RA"][3]["name"], "Hand");
}

// The bytes of a text back from its hex form.
std::string fromHex(const std::string &hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(Mecdump, TextsAsDosWroteThem) {
    ScratchDir dir;
    std::string file = readFile(Fixtures + "/alpha-minimal.mec");
    // "Alpha" becomes é, ^A, quote, backslash, ß; the code "AB-1" becomes "ü\x7f-1".
    const std::string name("\x82\x01\"\\\xe1", 5), code("\x81\x7f-1", 4);
    file.replace(13, 5, name);
    file.replace(19, 4, code);
    writeFile(dir.file("odd.mec"), file);
    json j = dumpJson(dir, dir.file("odd.mec"));
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["name"], "é\x01\"\\ß");
    EXPECT_EQ(j["name_hex"], "8201225ce1");
    EXPECT_EQ(fromHex(j["name_hex"]), name);
    EXPECT_EQ(j["code"], "ü\x7f-1");
    EXPECT_EQ(fromHex(j["code_hex"]), code);
    EXPECT_EQ(j["size"], file.size());
    RunResult text = tool(dir, MECDUMP_BINARY, "odd.mec");
    EXPECT_NE(text.out.find("name            \"é\\x01\\\"\\\\ß\"\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("code            \"ü\\x7f-1\"\n"), std::string::npos) << text.out;
}

// The file's name in JSON: valid UTF-8 as it is, any other byte as the code
// point of its value, and the exact bytes beside.
TEST(Mecdump, JsonFileNameKeepsItsText) {
    struct Case {
        const char *name, *file, *hex;
    } cases[] = {
        {"\xc3\xa9.mec", "\xc3\xa9.mec", "c3a92e6d6563"},                    // é in UTF-8
        {"\xe9.mec", "\xc3\xa9.mec", "e92e6d6563"},                          // é in Latin-1
        {"a\xc3.mec", "a\xc3\x83.mec", "61c32e6d6563"},                      // a sequence cut short
        {"\xe2\x82\xac\xc0\xaf.mec", "\xe2\x82\xac\xc3\x80\xc2\xaf.mec", "e282acc0af2e6d6563"},  // €, an overlong '/'
        {"\xed\xa0\x80.mec", "\xc3\xad\xc2\xa0\xc2\x80.mec", "eda0802e6d6563"},  // a surrogate
    };
    ScratchDir dir;
    for (const Case &c : cases) {
        writeFile(dir.file(c.name), readFile(Examples + "/KTR-5S.mec"));
        json j = dumpJson(dir, c.name);
        EXPECT_EQ(j.value("file", ""), c.file) << c.hex;
        EXPECT_EQ(j.value("file_hex", ""), c.hex) << c.hex;
    }
}

TEST(Mecdump, BrokenFilesAreRefusedWithTheirOffset) {
    ScratchDir dir;
    const std::string good = readFile(Fixtures + "/alpha-one-weapon.mec");
    struct Case {
        const char *what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"marker", std::string(good).replace(50, 1, "\x03"), "offset 50: expected section marker 127, found 3"},
        {"trailing", good + "x", "offset 101: 1 bytes after the last section marker"},
        {"weapon count", std::string(good).replace(68, 1, "\x29"), "offset 68: weapon count 41 is more than 40"},
        {"weapon row", std::string(good).replace(69, 1, "\x34"), "offset 69: weapon row 52 is not in the catalogue (0 to 51)"},
        {"weapon location past the rear ones", std::string(good).replace(70, 1, "\x0f"),
         "offset 70: weapon location 15 is not 0 to 14 or 255"},
        {"weapon location just below none", std::string(good).replace(70, 1, "\xfe"),
         "offset 70: weapon location 254 is not 0 to 14 or 255"},
        {"slot count", std::string(good).replace(72, 1, "\x0d"), "offset 72: slot count 13 is more than 12"},
        {"slot class", std::string(good).replace(77, 1, "\x05"), "offset 77: slot class 5 is not 0 to 4 or 6"},
        {"slot row", std::string(good).replace(78, 1, "\x0f"), "offset 78: slot row 15 is outside its table of 15 rows"},
        {"mark", std::string(good).replace(2, 1, "J"), "offset 2: expected 75 of the file mark, found 74"},
    };
    for (const Case &c : cases) {
        writeFile(dir.file("bad.mec"), c.bytes);
        RunResult r = tool(dir, MECDUMP_BINARY, "bad.mec");
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, "mecdump: bad.mec: " + c.error + "\n") << c.what;
    }
    // Bytes after the last marker are counted to the end of the file, however
    // far it goes past what any mech file holds.
    for (size_t size : {good.size() + 1, size_t{65536}, size_t{65537}, size_t{1000000}}) {
        writeFile(dir.file("long.mec"), good + std::string(size - good.size(), '\x7f'));
        RunResult r = tool(dir, MECDUMP_BINARY, "long.mec");
        EXPECT_EQ(r.status, 1) << size;
        EXPECT_EQ(r.err, "mecdump: long.mec: offset " + std::to_string(good.size()) + ": " +
                             std::to_string(size - good.size()) + " bytes after the last section marker\n")
            << size;
    }
    // Every prefix of a good file ends early somewhere.
    const std::string example = readFile(Examples + "/KTR-5S.mec");
    for (size_t len = 0; len < example.size(); ++len) {
        writeFile(dir.file("cut.mec"), example.substr(0, len));
        RunResult r = tool(dir, MECDUMP_BINARY, "--json cut.mec");
        ASSERT_EQ(r.status, 1) << len;
        ASSERT_EQ(r.out, "") << len;
        ASSERT_EQ(r.err, "mecdump: cut.mec: offset " + std::to_string(len) + ": file ends early\n") << len;
    }
    RunResult missing = tool(dir, MECDUMP_BINARY, "none.mec");
    EXPECT_EQ(missing.err, "mecdump: cannot open 'none.mec': No such file or directory\n");
    // A folder opens, and its first read fails.
    ASSERT_EQ(mkdir(dir.file("sub.mec").c_str(), 0755), 0);
    RunResult folder = tool(dir, MECDUMP_BINARY, "sub.mec");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.out, "");
    EXPECT_EQ(folder.err, "mecdump: cannot read 'sub.mec': Is a directory\n");
    EXPECT_EQ(tool(dir, MECDUMP_BINARY, "").status, 1);
}

// `binary /dev/stdin` reading a pipe that is fed `pieces` with a pause
// between them; with `holdOpen` the pipe stays open after the last piece
// until the program has answered (or a minute has passed, a bound only a
// hang reaches, when `answered` is false and the program is killed).
struct Fed {
    int status;
    bool answered;
    std::string out, err;
};
Fed feed(const ScratchDir &dir, const char *binary, const std::vector<std::string> &pieces, bool holdOpen) {
    const std::string out = dir.file("fed.out"), err = dir.file("fed.err");
    int in[2];
    EXPECT_EQ(pipe(in), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        execl(binary, binary, "/dev/stdin", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    signal(SIGPIPE, SIG_IGN);
    for (const std::string &p : pieces) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (size_t done = 0; done < p.size();) {
            ssize_t n = write(in[1], p.data() + done, p.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    if (!holdOpen) close(in[1]);
    int raw = 0;
    bool answered = false;
    for (int i = 0; i < 6000 && !answered; ++i) {
        answered = waitpid(pid, &raw, WNOHANG) == pid;
        if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!answered) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
    }
    if (holdOpen) close(in[1]);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, answered, readFile(out), readFile(err)};
}

// A stream is read only as far as its verdict needs: bytes that already
// refuse the file are answered at once, even when more would follow without
// end; a file that is well formed so far is read to its end, whatever pauses
// the stream makes, and bytes after its last marker are counted exactly.
TEST(MechFileReaders, StreamsAreAnsweredOnceTheirBytesRefuse) {
    ScratchDir dir;
    const std::string good = readFile(Fixtures + "/alpha-one-weapon.mec");
    writeFile(dir.file("good.mec"), good);
    const std::string dump = tool(dir, MECDUMP_BINARY, "/dev/stdin <good.mec").out;
    ASSERT_NE(dump, "");
    const std::string tail(70000, '\0');
    struct Case {
        const char *what, *binary;
        std::vector<std::string> pieces;
        bool holdOpen;
        int status;
        std::string out, err;
    } cases[] = {
        {"mark refused, pipe left open", MECDUMP_BINARY, {std::string("\0\0J", 3)}, true, 1, "",
         "mecdump: /dev/stdin: offset 2: expected 75 of the file mark, found 74\n"},
        {"mark refused, for mec2mep", MEC2MEP_BINARY, {std::string("\0\0J", 3)}, true, 1, "",
         "mec2mep: /dev/stdin: offset 2: expected 75 of the file mark, found 74\n"},
        {"a name too long, over two pieces", MECDUMP_BINARY, {good.substr(0, 13), std::string(40, 'a')}, true, 1, "",
         "mecdump: /dev/stdin: offset 52: text longer than 39 characters\n"},
        {"a good file in pieces", MECDUMP_BINARY, {good.substr(0, 1), good.substr(1, 40), good.substr(41)}, false, 0,
         dump, ""},
        {"a good file, then bytes in pieces", MECDUMP_BINARY, {good, tail, tail}, false, 1, "",
         "mecdump: /dev/stdin: offset 101: 140000 bytes after the last section marker\n"},
        {"a file cut after a pause", MECDUMP_BINARY, {good.substr(0, 30), good.substr(30, 30)}, false, 1, "",
         "mecdump: /dev/stdin: offset 60: file ends early\n"},
    };
    for (const Case &c : cases) {
        Fed r = feed(dir, c.binary, c.pieces, c.holdOpen);
        EXPECT_TRUE(r.answered) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
    // Devices without end: the first bytes refuse them.
    struct Device {
        const char *binary, *args, *err;
    } devices[] = {
        {MECDUMP_BINARY, "/dev/zero", "mecdump: /dev/zero: offset 2: expected 75 of the file mark, found 0\n"},
        {MEC2MEP_BINARY, "/dev/zero", "mec2mep: /dev/zero: offset 2: expected 75 of the file mark, found 0\n"},
        {MECDUMP_BINARY, "--json /dev/zero", "mecdump: /dev/zero: offset 2: expected 75 of the file mark, found 0\n"},
        {MEC2MEP_BINARY, "--nearest /dev/urandom", "mec2mep: /dev/urandom: offset "},
    };
    for (const Device &d : devices) {
        RunResult r = tool(dir, "timeout", "60 '" + std::string(d.binary) + "' " + d.args);
        EXPECT_EQ(r.status, 1) << d.args;
        EXPECT_EQ(r.out, "") << d.args;
        EXPECT_EQ(r.err.compare(0, strlen(d.err), d.err), 0) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Typical slips get their suggestion. Texts as DOS wrote them: characters of
// code page 437 take one column each, a quote and a backslash are escaped,
// and byte 0xFA is told apart from a blank's dot.
TEST(Mepcheck, LinesAsReported) {
    Sheet dos;
    dos.crits = {" 1 RA  Medium L\x82ser", " 2 LA  \"Hand\\\xfa\x01", " 3 LT  \xe1\xb0 \xff"};
    struct Case {
        const char *what;
        std::string sheet;
        std::vector<const char *> lines;
    } cases[] = {
        {"typos", readFile(Fixtures + "/typos.mep"),
         {"   39  \"RA\"  \"Medium·Laser·\"           not recognised: only blanks differ; the catalogue holds "
          "\"Medium·Laser·····\" or \"Medium·Laser\"\n",
          "   40  \"LA\"  \"medium·laser\"            not recognised: only letter case differs from \"Medium·Laser\"\n",
          "   41  \"LA\"  \"Lower·Amr\"               not recognised: nearest is the actuator text \"Lower·Arm\" "
          "(2 characters differ)\n",
          "   42  \"LT\"  \"Plasma·Cannon\"           not recognised: no catalogue text is close\n",
          "   43  \"HD\"  \"Life·Support\"            actuator row 10 (Life Support)\n",
          "   44  \"RT\"  \"LRM-10\"                  continuation slot (item number 0): not registered\n",
          "   45  \"CT\"  \"Empty\"                   empty or structural row 0 (Empty)\n",
          "   46  \"HD\"  \"\"                        blank\n",
          "weapons 0, ammunition 0, equipment 0, actuators 1, empty or structural 1, continuations 0\n"
          "4 critical lines not recognised, at sheet lines 39 40 41 42\n"}},
        {"DOS text", dos.text(),
         {"   39  \"RA\"  \"Medium·Léser\"            not recognised: nearest is the weapon text \"Medium·Laser\" "
          "(1 character differs)\n",
          "   40  \"LA\"  \"\\\"Hand\\\\\\xfa\\x01\"        not recognised: no catalogue text is close\n",
          "   41  \"LT\"  \"ß░·\u00a0\"                    not recognised: no catalogue text is close\n"}},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        writeFile(dir.file("s.mep"), c.sheet);
        RunResult r = tool(dir, MEPCHECK_BINARY, "s");
        EXPECT_EQ(r.status, 2) << c.what << r.err;
        for (const char *line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
        EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"s.mep"}) << c.what;
    }
}

TEST(Mepcheck, ExampleIsAllRecognised) {
    ScratchDir dir;
    writeFile(dir.file("kestrel.mep"), readFile(Examples + "/kestrel.mep"));
    RunResult r = tool(dir, MEPCHECK_BINARY, "kestrel");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("   57  \"CT\"  \"(R)·Medium·Laser\"        weapon row 2 (Medium Laser), rear-mounted\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("weapons 7, ammunition 3, equipment 7, actuators 35, empty or structural 19, continuations 0\n"
                         "every critical line was recognised\n"),
              std::string::npos);
    EXPECT_EQ(tool(dir, MEPCHECK_BINARY, "missing").status, 1);
    EXPECT_EQ(listDir(dir.path), std::vector<std::string>{"kestrel.mep"});
}

TEST(Mepbatch, FolderWithAFailureAndADuplicateInTheMiddle) {
    ScratchDir dir;
    mkdir(dir.file("in").c_str(), 0755);
    mkdir(dir.file("out").c_str(), 0755);
    mkdir(dir.file("single").c_str(), 0755);
    const std::string example = readFile(Examples + "/kestrel.mep");
    Sheet other;
    other.crits = {" 1 RA  Medium Laser", " 2 RA  Shoulder", " 3 RA  Plasma Cannon"};
    Sheet refused;
    refused.name = "Mech ../x Escape";
    writeFile(dir.file("in/a.mep"), example);
    writeFile(dir.file("in/b.mep"), refused.text());
    writeFile(dir.file("in/c.mep"), example);  // the code of a.mep again
    writeFile(dir.file("in/d.mep"), other.text());
    writeFile(dir.file("in/notes.txt"), "not a sheet");
    RunResult r = tool(dir, MEPBATCH_BINARY, "-o out in");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "in/a.mep -> out/KTR-5S.mec: 7 weapons, 71 slots, 0 critical lines not recognised\n"
              "in/b.mep: failed\n"
              "in/c.mep: failed\n"
              "in/d.mep -> out/AB-1.mec: 1 weapons, 2 slots, 1 critical lines not recognised\n"
              "Converted 2 of 4 sheets, 1 with warnings\n"
              "Failed: in/b.mep\n"
              "Failed: in/c.mep\n"
              "Warned: in/d.mep\n");
    EXPECT_NE(r.err.find("mepbatch: 'in/c.mep' gives the code 'KTR-5S' of 'in/a.mep'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("mepbatch: design code '../x' holds '/'"), std::string::npos) << r.err;
    EXPECT_EQ(listDir(dir.file("out")), (std::vector<std::string>{"AB-1.mec", "KTR-5S.mec"}));

    // Each file is the one mep2mec writes for that sheet.
    writeFile(dir.file("single/d.mep"), other.text());
    ASSERT_EQ(runIn(dir.file("single"), std::string("'") + MEP2MEC_BINARY + "' d").status, 2);
    EXPECT_EQ(readFile(dir.file("out/AB-1.mec")), readFile(dir.file("single/AB-1.mec")));
    EXPECT_EQ(readFile(dir.file("out/KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));

    RunResult clean = tool(dir, MEPBATCH_BINARY, "in/a.mep in/d.mep");
    EXPECT_EQ(clean.status, 2);  // none failed; d.mep's plasma cannon is not recognised
    EXPECT_NE(clean.out.find("Converted 2 of 2 sheets, 1 with warnings\nWarned: in/d.mep\n"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));
    EXPECT_EQ(tool(dir, MEPBATCH_BINARY, "-o missing in").status, 1);
    // Nothing is left half done: no temporary file stays in either folder.
    for (const std::string &name : listDir(dir.file("out"))) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(tool(dir, MEPBATCH_BINARY, "").status, 1);
}

// A batch larger than one group of files made durable together: every file
// as mep2mec writes it, a code repeated across groups refused, the order of
// the lines kept.
TEST(Mepbatch, ManyGroups) {
    ScratchDir dir;
    mkdir(dir.file("in").c_str(), 0755);
    mkdir(dir.file("out").c_str(), 0755);
    mkdir(dir.file("single").c_str(), 0755);
    const std::string example = readFile(Examples + "/kestrel.mep");
    const size_t at = example.find("KTR-5S");
    const int n = 150;
    std::string expectedOut;
    for (int i = 1; i <= n; ++i) {
        char name[32], code[16];
        snprintf(name, sizeof name, "in/s%03d.mep", i);
        snprintf(code, sizeof code, "K%d", i == 100 ? 7 : i);  // sheet 100 repeats sheet 7's code
        std::string sheet = example;
        sheet.replace(at, 6, code);
        writeFile(dir.file(name), sheet);
        expectedOut += std::string(name) + (i == 100 ? ": failed\n" : " -> out/" + std::string(code) + ".mec: 7 weapons, 71 slots, 0 critical lines not recognised\n");
    }
    RunResult r = tool(dir, MEPBATCH_BINARY, "-o out in");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expectedOut + "Converted 149 of 150 sheets\nFailed: in/s100.mep\n");
    std::vector<std::string> files = listDir(dir.file("out"));
    EXPECT_EQ(files.size(), 149u);
    for (int i : {1, 64, 65, 128, 129, 150}) {
        std::string name = "s" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + ".mep";
        writeFile(dir.file("single/" + name), readFile(dir.file("in/" + name)));
        ASSERT_EQ(runIn(dir.file("single"), std::string("'") + MEP2MEC_BINARY + "' " + name.substr(0, 4) + " >/dev/null").status, 0);
        std::string code = "K" + std::to_string(i) + ".mec";
        EXPECT_EQ(readFile(dir.file("out/" + code)), readFile(dir.file("single/" + code))) << code;
    }

    // A sheet named twice keeps its code: its second naming, refused, does
    // not free it for a later sheet, though a group ends between them.
    mkdir(dir.file("out2").c_str(), 0755);
    std::string again = readFile(dir.file("in/s001.mep"));
    again.replace(again.find("Kestrel"), 7, "Another");
    writeFile(dir.file("again.mep"), again);
    std::string args = "-o out2 in/s001.mep in/s001.mep";
    for (int i = 2; i <= 64; ++i) args += " in/s" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".mep";
    RunResult twice = tool(dir, MEPBATCH_BINARY, args + " again.mep");
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.out.find("in/s001.mep: failed\n"), std::string::npos) << twice.out;
    EXPECT_NE(twice.out.find("again.mep: failed\nConverted 64 of 66 sheets\n"), std::string::npos) << twice.out;
    EXPECT_EQ(readFile(dir.file("out2/K1.mec")), readFile(dir.file("out/K1.mec")));
}

// A folder's entries named .mep in any letter case are the batch's sheets;
// those that are no file (a dangling link, a link loop, a FIFO, a device, a
// folder) fail with their reason, never opened; a folder without a sheet is
// said to be one.
TEST(Mepbatch, EveryEntryOfAFolderIsReported) {
    ScratchDir dir;
    mkdir(dir.file("in").c_str(), 0755);
    mkdir(dir.file("in/sub.mep").c_str(), 0755);
    mkdir(dir.file("empty").c_str(), 0755);
    writeFile(dir.file("in/KESTREL.MEP"), readFile(Examples + "/kestrel.mep"));
    writeFile(dir.file("in/notes.txt"), "not a sheet");
    ASSERT_EQ(symlink("missing.mep", dir.file("in/dangling.mep").c_str()), 0);
    ASSERT_EQ(symlink("loop.mep", dir.file("in/loop.mep").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("in/fifo.Mep").c_str(), 0644), 0);
    struct Odd {
        const char *name, *reason;
    } odd[] = {
        {"in/dangling.mep", "mepbatch: cannot open 'in/dangling.mep': No such file or directory\n"},
        {"in/dev.mep", "mepbatch: cannot read 'in/dev.mep': not a regular file (a character device)\n"},
        {"in/fifo.Mep", "mepbatch: cannot read 'in/fifo.Mep': not a regular file (a FIFO)\n"},
        {"in/loop.mep", "mepbatch: cannot open 'in/loop.mep': Too many levels of symbolic links\n"},
        {"in/sub.mep", "mepbatch: cannot read 'in/sub.mep': not a regular file (a folder)\n"},
    };
    bool device = geteuid() == 0 && mknod(dir.file("in/dev.mep").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    // A FIFO opened for reading would hold the batch until the timeout.
    RunResult r = tool(dir, "timeout", "60 '" + std::string(MEPBATCH_BINARY) + "' in empty");
    EXPECT_EQ(r.status, 1);
    std::string expected = "in/KESTREL.MEP -> KTR-5S.mec: 7 weapons, 71 slots, 0 critical lines not recognised\n";
    std::string failed;
    size_t n = 1;
    for (const Odd &o : odd) {
        if (!device && strcmp(o.name, "in/dev.mep") == 0) continue;
        ++n;
        expected += std::string(o.name) + ": failed\n";
        failed += std::string("Failed: ") + o.name + "\n";
        EXPECT_NE(r.err.find(o.reason), std::string::npos) << o.name << ": " << r.err;
    }
    EXPECT_EQ(r.out, expected + "Converted 1 of " + std::to_string(n) + " sheets\n" + failed);
    EXPECT_NE(r.err.find("mepbatch: the folder 'empty' holds no .mep sheet\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), static_cast<long>(n)) << r.err;
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));
    if (!device) ADD_FAILURE() << "not root: no device node was tried";

    RunResult none = tool(dir, MEPBATCH_BINARY, "empty");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "Converted 0 of 0 sheets\n");
    EXPECT_EQ(none.err, "mepbatch: the folder 'empty' holds no .mep sheet\n");
}

// A FIFO the user names, as a shell's process substitution gives one, is a
// sheet like any other: the batch waits for its writer and reads it, a unit
// as a design sheet.
TEST(Mepbatch, AFifoNamedOnTheCommandLineIsRead) {
    for (const char *example : {"kestrel.mep", "kestrel.mtf"}) {
        ScratchDir dir;
        std::string fifo = std::string("fifo") + strrchr(example, '.');
        ASSERT_EQ(mkfifo(dir.file(fifo).c_str(), 0644), 0);
        // The writer comes late: an open that did not wait would find none.
        RunResult r = runIn(dir.path, "(sleep 0.3; cat '" + Examples + "/" + example + "' > " + fifo + ") & timeout 10 '" +
                                          MEPBATCH_BINARY + "' " + fifo);
        EXPECT_EQ(r.status, 0) << example << ": " << r.err;
        EXPECT_EQ(r.out, fifo + " -> KTR-5S.mec: 7 weapons, 71 slots, 0 critical lines not recognised\n"
                                "Converted 1 of 1 sheets\n")
            << example;
        EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec")) << example;
    }
}

// When a sheet's file fails at its rename, its code is free again: a later
// sheet of the same group with that code is written.
TEST(Mepbatch, ACodeIsTakenOnlyOnceItsFileIsWritten) {
    ScratchDir dir;
    const std::string example = readFile(Examples + "/kestrel.mep");
    writeFile(dir.file("a.mep"), example);
    writeFile(dir.file("b.mep"), Sheet().text());
    writeFile(dir.file("c.mep"), example);
    // The first rename fails.
    RunResult r = runIn(dir.path, "strace -qq -o /dev/null -e trace=renameat,renameat2 "
                                  "-e inject=renameat,renameat2:error=EACCES:when=1 "
                                  "env ASAN_OPTIONS=detect_leaks=0 '" + std::string(MEPBATCH_BINARY) +
                                      "' a.mep b.mep c.mep");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "a.mep: failed\n") << r.out;
    EXPECT_NE(r.out.find("\nc.mep -> KTR-5S.mec: 7 weapons, 71 slots, 0 critical lines not recognised\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Converted 2 of 3 sheets\nFailed: a.mep\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("mepbatch: cannot replace 'KTR-5S.mec': Permission denied\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("gives the code"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir.file("KTR-5S.mec")), readFile(Examples + "/KTR-5S.mec"));
}

}  // namespace
