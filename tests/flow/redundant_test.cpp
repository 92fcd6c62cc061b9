// Redundant-code removal: the pass gives what the sweeps over the block file
// give, read step by step (two 64-line windows, one block compared with all
// later ones per sweep, sweeps until nothing changes), on code of many
// functions; and it leaves no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/run.h"
#include "driver/run_fixture.h"
#include "flow/flow.h"
#include "source/editing.h"

namespace tpx {
namespace {

using testing::ScratchFolder;
using Lines = std::vector<std::string>;

// ---- the sweeps, step by step ---------------------------------------------

struct File {
    Lines lines;
    size_t at = 0;
    bool read(std::string& out) {
        if (at == lines.size()) return false;
        out = lines[at++];
        return true;
    }
};

struct Slot {
    uint32_t label = 0;
    bool annotated = false;
    std::string text;
};

struct Window {
    Slot slot[64];
    int write = 0, read = 0, count = 0;
};

int back(int i) { return (i + 63) % 64; }

bool begins(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

struct SweepModel {
    bool comments = false;
    uint32_t label_number = 0;
    int64_t removed = 0, added = 0;
    std::unordered_map<std::string, int> targets;  // name -> extra count

    void emit_oldest(Window& w, File& out) {
        Slot& s = w.slot[w.read];
        w.read = (w.read + 1) % 64;
        --w.count;
        if (s.annotated && !comments) return;
        if (s.label) out.lines.push_back("_TPX_" + std::to_string(s.label) + ":");
        out.lines.push_back((s.annotated ? std::string(ANN_REDUNDANT) : std::string()) + s.text);
    }
    void empty(Window& w, File& out) {
        while (w.count) emit_oldest(w, out);
    }
    bool read_into(Window& w, File& source, File& spill, std::string& line) {
        if (w.count == 64) emit_oldest(w, spill);
        if (!source.read(line)) return false;
        Slot& s = w.slot[w.write];
        s = Slot{0, false, line};
        w.write = (w.write + 1) % 64;
        ++w.count;
        if (line[0] != ';' && line[0] != ' ') empty(w, spill);
        return true;
    }
    void count_target(const std::string& name) {
        auto it = targets.find(name);
        if (it == targets.end())
            targets[name] = 0;
        else
            ++it->second;
    }
    uint32_t label_for(Window& a, int n) {
        int i = a.write;
        for (int counted = 0; counted < n;) {
            i = back(i);
            if (a.slot[i].text[0] == ' ') ++counted;
        }
        if (!a.slot[i].label) a.slot[i].label = ++label_number;
        return a.slot[i].label;
    }
    int common_tail(const Window& a, const Window& b) {
        int ia = a.write, ca = a.count, ib = b.write, cb = b.count, n = 0;
        for (;;) {
            while (ca && a.slot[back(ia)].text[0] == ';') ia = back(ia), --ca;
            while (cb && b.slot[back(ib)].text[0] == ';') ib = back(ib), --cb;
            if (!ca || !cb) return n;
            const std::string& la = a.slot[back(ia)].text;
            const std::string& lb = b.slot[back(ib)].text;
            if (la[0] != ' ' || lb[0] != ' ' || la != lb) return n;
            ++n;
            ia = back(ia), --ca;
            ib = back(ib), --cb;
        }
    }
    void mark(Window& b, int n) {
        int i = b.write;
        for (int counted = 0; counted < n;) {
            i = back(i);
            if (b.slot[i].text[0] == ' ') b.slot[i].annotated = true, ++counted;
        }
    }

    bool sweep(File& input, File& done, File& next) {
        Window a, b;
        std::string line;
        for (;;) {
            if (!read_into(a, input, done, line)) {
                empty(a, done);
                return false;
            }
            if (line[0] != ' ' || !(begins(line, " JMP") || begins(line, " _RET"))) continue;
            if (begins(line, " JMP")) {
                auto it = targets.find(line.substr(5));
                if (it != targets.end() && it->second == 0) continue;
            }
            break;
        }
        std::string end = line, key = line.substr(1, 2), q;
        while (read_into(b, input, next, q)) {
            if (q[0] == ';' || q.compare(1, 2, key) != 0) continue;
            int n = common_tail(a, b);
            if (n < 2) continue;
            mark(b, n);
            removed += n;
            empty(b, next);
            std::string label = "_TPX_" + std::to_string(label_for(a, n));
            next.lines.push_back(" JMP " + label);
            ++added;
            count_target(label);
        }
        if (begins(end, " JMP")) targets.erase(end.substr(5));
        empty(a, done);
        empty(b, next);
        return true;
    }

    Lines run(const Lines& code) {
        File in{code}, main, blocks;
        Window a;
        std::string line;
        while (read_into(a, in, main, line)) {
            if (begins(line, " JMP") || begins(line, " _RET")) {
                main.lines.push_back(":TPX");
                empty(a, blocks);
                blocks.lines.push_back(":TPX");
                if (begins(line, " JMP")) count_target(line.substr(5));
            } else if (begins(line, " J")) {
                empty(a, main);
            }
        }
        empty(a, main);
        File input = blocks, done;
        for (;;) {
            File next;
            if (!sweep(input, done, next)) break;
            input = next;
        }
        Lines out;
        for (const std::string& l : main.lines) {
            if (l != ":TPX") {
                out.push_back(l);
                continue;
            }
            std::string d;
            while (done.read(d) && d != ":TPX") out.push_back(d);
        }
        return out;
    }
};

// ---- the pass itself, on a code stream -------------------------------------

struct PassResult {
    Lines lines;
    int64_t removed = 0, added = 0;
    uint32_t label_number = 0;
    std::vector<std::string> left_behind;
};

PassResult run_pass(const Lines& code, bool comments, uint32_t label_number,
                    size_t held_limit = REDUNDANT_BLOCKS_HELD) {
    ScratchFolder folder;
    std::string console;
    RunSetup setup;
    setup.console_capture = &console;
    PassResult result;
    {
        Run run(setup);
        run.options.value[SW_C] = comments ? 1 : 0;
        run.options.temp_prefix = folder.path() + "/";
        run.label_number = label_number;
        // Small buffers, so that every stream spills to its file.
        stream_init(run, run.stream(INPUT_STREAM), "STDIN", 1);
        for (StreamId id : {CODE_STREAM, HEADER_STREAM, WORK_STREAM, DATA_STREAM}) {
            stream_init(run, run.stream(id), temp_name(run), 1);
            run.stream(id).temporary = true;
        }
        Stream& stream = run.stream(CODE_STREAM);
        for (const std::string& l : code) stream_write_line(run, l.c_str(), stream);
        remove_redundant_code(run, held_limit);
        stream_to_reading(run, stream);
        std::string line;
        while (stream_read_line(run, line, stream)) result.lines.push_back(line);
        stream_close_input(run, stream);
        stream_delete_file(run, stream);
        result.removed = run.lines_removed;
        result.added = run.lines_added;
        result.label_number = run.label_number;
    }
    result.left_behind = folder.names();
    return result;
}

void expect_as_sweeps(const Lines& code, bool comments, uint32_t label_number = 0) {
    SweepModel model;
    model.comments = comments;
    model.label_number = label_number;
    Lines want = model.run(code);
    PassResult got = run_pass(code, comments, label_number);
    size_t common = std::min(want.size(), got.lines.size());
    for (size_t i = 0; i < common; ++i) {
        if (want[i] == got.lines[i]) continue;
        std::string around;
        for (size_t k = i > 8 ? i - 8 : 0; k < std::min(common, i + 4); ++k)
            around += want[k] + "   |   " + got.lines[k] + "\n";
        FAIL() << "line " << i << " differs (expected | got):\n" << around;
    }
    ASSERT_EQ(want.size(), got.lines.size());
    EXPECT_EQ(model.removed, got.removed);
    EXPECT_EQ(model.added, got.added);
    EXPECT_EQ(model.label_number, got.label_number);
    EXPECT_TRUE(got.left_behind.empty()) << got.left_behind.front();
}

// ---- code of many functions ------------------------------------------------

// Functions as the compiler writes them, from small pools so that block
// tails often agree in one, two or more lines: epilogues, early returns,
// jumps to shared labels, comment lines, over-long blocks, labels that
// share their line with an instruction, jump tables; with `generated`,
// a label _TPX_2 and jumps to it as the REP rule makes them (the pass's
// own labels then start at 3).
Lines many_functions(unsigned seed, int functions, bool generated) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* pool[] = {" MOV AX,1", " MOV AX,WORD [BP-2]", " INC WORD _c_", " XOR AX,AX",
                          " MOV WORD _x_,AX", " POP SI", " ADD SP,4", " MOV SP,BP"};
    const char* remarks[] = {";        Redundant, eliminated --> MOV AX,2", "; a comment"};
    Lines code;
    int label = 0;
    for (int f = 0; f < functions; ++f) {
        code.push_back("f" + std::to_string(f) + "_: PUSH BP");
        code.push_back(" MOV BP,SP");
        int blocks = 1 + pick(6);
        int first = label;
        for (int b = 0; b < blocks; ++b) {
            int length = pick(10) == 0 ? 60 + pick(20) : pick(5);
            for (int i = 0; i < length; ++i) {
                int r = pick(20);
                if (r == 0)
                    code.push_back(remarks[pick(2)]);
                else if (r == 1)
                    code.push_back(" JZ L" + std::to_string(first + pick(4)));
                else
                    code.push_back(pool[pick(8)]);
            }
            switch (pick(8)) {
            case 0: code.push_back(" _RET 4"); break;
            case 1: code.push_back(" JMP L" + std::to_string(first + pick(3))); break;
            case 2: code.push_back(" JMP L" + std::to_string(pick(label + 1))); break;
            case 3: code.push_back(" JMP WORD [BX]"); code.push_back(" DW L1"); break;
            case 4: code.push_back(generated ? " JMP _TPX_2" : " _RET 4"); break;
            default: code.push_back(" POP BP"); code.push_back(" _RET"); break;
            }
            int r = pick(6);
            if (r == 0)
                code.push_back("L" + std::to_string(label++) + ": INC AX");
            else if (r == 1 && generated)
                code.push_back("_TPX_2:");
            else
                code.push_back("L" + std::to_string(label++) + ":");
        }
        code.push_back(" MOV SP,BP");
        code.push_back(" POP BP");
        code.push_back(" _RET");
    }
    return code;
}

TEST(RedundantCode, ManyFunctionsAsTheSweepsGive) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        bool generated = seed % 3 == 0;
        Lines code = many_functions(seed, 5 + static_cast<int>(seed % 7) * 10, generated);
        expect_as_sweeps(code, seed % 2 == 0, generated ? 2 : 0);
    }
}

// Rewritten blocks meet again: the first block's last three lines are
// shared by the three blocks after it, which then all end in MOV AX,2 /
// JMP _TPX_1; the second of them keeps that pair for the other two.
TEST(RedundantCode, RewrittenBlocksMatchAgain) {
    Lines code = {"a_: PUSH BP", " MOV AX,1", " INC WORD _c_", " POP BP", " _RET",
                  "L1:",         " MOV AX,2", " INC WORD _c_", " POP BP", " _RET",
                  "L2:",         " MOV AX,2", " INC WORD _c_", " POP BP", " _RET",
                  "L3:",         " XOR AX,AX", " MOV AX,2", " INC WORD _c_", " POP BP", " _RET"};
    for (bool comments : {false, true}) expect_as_sweeps(code, comments);
    PassResult got = run_pass(code, false, 0);
    Lines want = {"a_: PUSH BP", " MOV AX,1", "_TPX_1:", " INC WORD _c_", " POP BP", " _RET",
                  "L1:",         "_TPX_2:",   " MOV AX,2", " JMP _TPX_1",
                  "L2:",         " JMP _TPX_2",
                  "L3:",         " XOR AX,AX", " JMP _TPX_2"};
    EXPECT_EQ(want, got.lines);
}

// The blocks held fill their bytes: the blocks after that keep their lines,
// while those held before still share their tails.  With no room at all
// nothing changes; with room for two of the three blocks that end alike,
// the second jumps to the first and the third stays.
TEST(RedundantCode, BlocksPastTheHeldBytesStay) {
    Lines code = {"a_: PUSH BP", " MOV AX,1", " POP BP", " _RET",
                  "L1:",         " MOV AX,1", " POP BP", " _RET",
                  "L2:",         " MOV AX,1", " POP BP", " _RET"};
    for (bool comments : {false, true}) {
        SCOPED_TRACE(comments ? "switch C" : "no switch C");
        PassResult none = run_pass(code, comments, 0, 0);
        EXPECT_EQ(code, none.lines);
        EXPECT_EQ(0, none.removed);
        size_t limit = 0;
        PassResult got;
        while (got.removed == 0 && limit < REDUNDANT_BLOCKS_HELD) got = run_pass(code, comments, 0, limit += 8);
        Lines want = {"a_: PUSH BP", "_TPX_1:", " MOV AX,1", " POP BP", " _RET", "L1:"};
        if (comments)
            for (const char* l : {" MOV AX,1", " POP BP", " _RET"}) want.push_back(std::string(ANN_REDUNDANT) + l);
        for (const char* l : {" JMP _TPX_1", "L2:", " MOV AX,1", " POP BP", " _RET"}) want.push_back(l);
        EXPECT_EQ(want, got.lines);
        EXPECT_EQ(3, got.removed);
        EXPECT_EQ(1, got.added);
        EXPECT_EQ(2, run_pass(code, comments, 0).added);  // both, with the default room
    }
}

// Only the last 64 lines of a block are compared: two blocks of 70 equal
// lines share a tail of 64 instructions, the first six stay.
TEST(RedundantCode, TailsEndAtTheWindow) {
    Lines code = {"a_: PUSH BP"};
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 0; i < 69; ++i) code.push_back(" MOV AX," + std::to_string(i));
        code.push_back(" _RET");
        code.push_back("L" + std::to_string(copy) + ":");
    }
    expect_as_sweeps(code, false);
    expect_as_sweeps(code, true);
    PassResult got = run_pass(code, false, 0);
    EXPECT_EQ(64, got.removed);
}

}  // namespace
}  // namespace tpx
