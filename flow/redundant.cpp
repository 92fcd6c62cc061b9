// Redundant-code removal: a post-pass over the finished code lines
// (switch R).
//
// Two straight-line blocks that end with the same JMP line or with the same
// return, and whose last instructions agree, keep one copy of the common
// tail: the later copy becomes a jump to a generated label in front of the
// earlier one.
//
//    MOV AX,1                    _TPX_1:
//    _RET                         MOV AX,1
//   L3:                   ->      _RET
//    MOV AX,1                    L3:
//    _RET                         JMP _TPX_1
//
// A block is the run of lines after the last label, conditional jump or
// block end, up to and including its JMP or _RET line, at most 64 lines (the
// window the lines pass through).  Only the last 64 lines of a block are
// compared.  The blocks are taken in order: each is compared with every
// later block, and a later block that shares at least its last two
// instructions loses them (its new JMP may in turn match a later block).
//
// Comparing every block with every later one is quadratic; the same result
// comes from comparing a block only with the later blocks whose last two
// instructions are its own (any other later block shares less than two
// lines with it), found through an index of those pairs.  Blocks whose pair
// no other block has take no part at all: nothing can match them, now or
// after a rewrite (a rewritten block ends with a newly made label's JMP),
// so only the blocks of repeated pairs are held in memory.  Which pairs
// repeat is counted in a table of fixed size (PairCounts), so the split
// holds nothing per block; the blocks held stop at a fixed number of bytes,
// and the blocks after them take no part (their lines stay).
//
// The code stream is split into a main file, with the marker line ":TPX" in
// place of every block, and a block file of the blocks, each followed by a
// marker; the merge puts the blocks, rewritten, back in place of the
// markers.  Relies on the stream layer and the shared generated-label
// counter `label_number`.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/run.h"
#include "flow/flow.h"
#include "source/editing.h"

namespace tpx {

namespace {

constexpr const char MARKER[] = ":TPX";
constexpr size_t WINDOW_LINES = 64;
constexpr uint64_t NO_PAIR = 0;

bool starts_with(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

bool is_block_end(const std::string& line) {
    return starts_with(line, " JMP") || starts_with(line, " _RET");
}

bool is_conditional_jump(const std::string& line) { return starts_with(line, " J"); }

// A label line or a marker: it ends whatever the window holds.
bool ends_window(const std::string& line) { return line[0] != ';' && line[0] != ' '; }

bool is_comment(std::string_view line) { return line[0] == ';'; }

bool is_marker(const std::string& line) { return line == MARKER; }

// First line of the last `WINDOW_LINES` of a block: only they are compared.
template <class Lines>
size_t window_start(const Lines& lines) {
    return lines.size() > WINDOW_LINES ? lines.size() - WINDOW_LINES : 0;
}

// The pair of the block: its last two instructions (comment lines passed),
// hashed; NO_PAIR when the window holds fewer than two.
template <class Lines>
uint64_t pair_of(const Lines& lines) {
    const typename Lines::value_type* found[2] = {nullptr, nullptr};
    int have = 0;
    size_t start = window_start(lines);
    for (size_t i = lines.size(); i > start && have < 2;) {
        --i;
        if (!is_comment(lines[i])) found[have++] = &lines[i];
    }
    if (have < 2) return NO_PAIR;
    std::hash<std::string_view> h;
    uint64_t a = h(*found[0]);
    uint64_t b = h(*found[1]);
    uint64_t pair = a ^ (b * 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    return pair == NO_PAIR ? 1 : pair;
}

// How many blocks have each pair, as far as telling one from two or more:
// each pair counts in two cells of a fixed table, each cell stopping at 2.
// A pair that two blocks have finds both its cells at 2; a pair of one
// block may too when others share its cells, which only holds one more
// block in memory that no other block's pair matches.
class PairCounts {
public:
    void add(uint64_t pair) {
        bump(cell_of(pair));
        bump(cell_of(pair >> 32 | pair << 32));
    }
    bool repeated(uint64_t pair) const {
        if (pair == NO_PAIR) return false;
        return count(cell_of(pair)) >= 2 && count(cell_of(pair >> 32 | pair << 32)) >= 2;
    }

private:
    static constexpr size_t CELLS = size_t{1} << 20;  // two bits each: 256 KB
    static size_t cell_of(uint64_t h) { return (h * 0x9E3779B97F4A7C15ull) >> 44; }
    unsigned count(size_t cell) const { return (bits_[cell / 4] >> (cell % 4 * 2)) & 3u; }
    void bump(size_t cell) {
        if (count(cell) < 2) bits_[cell / 4] = static_cast<uint8_t>(bits_[cell / 4] + (1u << (cell % 4 * 2)));
    }
    std::vector<uint8_t> bits_ = std::vector<uint8_t>(CELLS / 4, 0);
};

// ---- split ------------------------------------------------------------

// Lines on their way from the code stream: a label line, a conditional jump
// or an overflow sends what is held to the main file; a JMP or _RET line
// makes what is held a block.
class SplitWindow {
public:
    SplitWindow(Run& run, Stream& main) : run_(run), main_(main) {}

    void add(const std::string& line) {
        if (held_.size() == WINDOW_LINES) {
            stream_write_line(run_, held_.front().c_str(), main_);
            held_.erase(held_.begin());
        }
        held_.push_back(line);
    }
    void to_main() {
        for (const std::string& l : held_) stream_write_line(run_, l.c_str(), main_);
        held_.clear();
    }
    std::vector<std::string>& held() { return held_; }

private:
    Run& run_;
    Stream& main_;
    std::vector<std::string> held_;
};

// Splits the code stream into `main` and `blocks`; counts the blocks' pairs.
void split(Run& run, Stream& code, Stream& main, Stream& blocks, PairCounts& pairs) {
    SplitWindow window(run, main);
    std::string line;
    while (stream_read_line(run, line, code)) {
        window.add(line);
        if (ends_window(line)) {
            window.to_main();
        } else if (is_block_end(line)) {
            stream_write_line(run, MARKER, main);
            uint64_t pair = pair_of(window.held());
            if (pair != NO_PAIR) pairs.add(pair);
            for (const std::string& l : window.held()) stream_write_line(run, l.c_str(), blocks);
            stream_write_line(run, MARKER, blocks);
            window.held().clear();
        } else if (is_conditional_jump(line)) {
            window.to_main();
        }
    }
    window.to_main();
}

// ---- the blocks that can take part -------------------------------------

// The lines of a block in one text, each ended by a NUL, so that a block
// costs little more than its characters.
using LineViews = std::vector<std::string_view>;

LineViews lines_of(const std::string& text) {
    LineViews lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\0', start);
        lines.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    return lines;
}

// A generated label and the line (of the block's lines) it stands in front of.
struct BlockLabel {
    uint32_t line;
    uint32_t number;
};

struct ActiveBlock {
    size_t order;  // position among all blocks
    uint64_t pair;
    std::string text;
    std::vector<BlockLabel> labels;  // in line order; most blocks have none
};

// In block order; a deque, so that the list grows without copying what it
// holds.
using ActiveBlocks = std::deque<ActiveBlock>;

// What holding a block may come to cost: its lines, its entry, the heap's
// bookkeeping, and what rewrites may add.  Each rewrite takes at least two
// instructions for its one JMP line, so a block takes fewer rewrites than
// it has instructions; with switch C each instruction taken stays, behind
// its annotation.
size_t held_cost(const Run& run, const std::string& text) {
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\0'));
    size_t per_line = sizeof(" JMP _TPX_65535") + (run.on(SW_C) ? std::strlen(ANN_REDUNDANT) : 0);
    return sizeof(ActiveBlock) + 32 + text.size() + lines * per_line;
}

// Blocks whose pair some other block has too (the block file holds the
// lines the split took the pair of), as long as they fit in `held_limit`.
ActiveBlocks active_blocks(Run& run, Stream& blocks, const PairCounts& pairs, size_t held_limit) {
    ActiveBlocks active;
    std::string text, line;
    size_t order = 0, held = 0;
    bool full = false;
    while (stream_read_line(run, line, blocks)) {
        if (!is_marker(line)) {
            text += line;
            text += '\0';
            continue;
        }
        uint64_t pair = pair_of(lines_of(text));
        if (!full && pairs.repeated(pair)) {
            held += held_cost(run, text);
            full = held > held_limit;
            if (!full) active.push_back(ActiveBlock{order, pair, std::string(text), {}});
        }
        text.clear();
        ++order;
    }
    return active;
}

// ---- comparing and rewriting ---------------------------------------------

// Identical instructions at the ends of the two blocks, comment lines passed.
int common_tail(const LineViews& a, const LineViews& b) {
    size_t ia = a.size(), ib = b.size();
    size_t sa = window_start(a), sb = window_start(b);
    int n = 0;
    for (;;) {
        while (ia > sa && is_comment(a[ia - 1])) --ia;
        while (ib > sb && is_comment(b[ib - 1])) --ib;
        if (ia == sa || ib == sb) return n;
        std::string_view la = a[ia - 1];
        std::string_view lb = b[ib - 1];
        if (la[0] != ' ' || lb[0] != ' ' || la != lb) return n;
        ++n;
        --ia;
        --ib;
    }
}

// The label in front of the first line of the block's last n instructions;
// made when that line has none yet.
uint32_t label_for(Run& run, ActiveBlock& a, int n) {
    LineViews lines = lines_of(a.text);
    size_t i = lines.size();
    for (int counted = 0; counted < n;) {
        --i;
        if (lines[i][0] == ' ') ++counted;
    }
    auto at = std::lower_bound(a.labels.begin(), a.labels.end(), i,
                               [](const BlockLabel& l, size_t line) { return l.line < line; });
    if (at != a.labels.end() && at->line == i) return at->number;
    return a.labels.insert(at, BlockLabel{static_cast<uint32_t>(i), ++run.label_number})->number;
}

//    MOV AX,1       ;        Redundant, eliminated --> MOV AX,1   (switch C)
//    _RET     ->    ;        Redundant, eliminated --> _RET
//                    JMP _TPX_1
void replace_tail(Run& run, ActiveBlock& b, int n, uint32_t k) {
    bool keep = run.on(SW_C);
    LineViews old = lines_of(b.text);
    int left = n;
    std::vector<bool> removed(old.size(), false);
    for (size_t i = old.size(); i > 0 && left > 0;) {
        --i;
        if (old[i][0] == ' ') {
            removed[i] = true;
            --left;
        }
    }
    std::string text;
    std::vector<BlockLabel> labels;
    uint32_t kept = 0;
    auto label = b.labels.begin();
    for (size_t i = 0; i < old.size(); ++i) {
        bool labelled = label != b.labels.end() && label->line == i;
        uint32_t number = labelled ? (label++)->number : 0;
        if (removed[i] && !keep) continue;
        if (removed[i]) text += ANN_REDUNDANT;
        text += old[i];
        text += '\0';
        if (labelled) labels.push_back(BlockLabel{kept, number});
        ++kept;
    }
    text += " JMP _TPX_" + std::to_string(k);
    text += '\0';
    b.text = std::move(text);
    b.labels = std::move(labels);
    b.pair = pair_of(lines_of(b.text));
    run.lines_removed += n;
    ++run.lines_added;
}

// Each block in turn, compared with the later blocks of its pair.
void remove_common_tails(Run& run, ActiveBlocks& active) {
    std::unordered_map<uint64_t, std::vector<size_t>> by_pair;
    for (size_t i = 0; i < active.size(); ++i)
        if (active[i].pair != NO_PAIR) by_pair[active[i].pair].push_back(i);
    std::vector<size_t> later;
    for (size_t a = 0; a < active.size(); ++a) {
        uint64_t pair = active[a].pair;
        if (pair == NO_PAIR) continue;
        auto it = by_pair.find(pair);
        if (it == by_pair.end()) continue;
        later.clear();
        for (size_t j : it->second)
            if (j > a && active[j].pair == pair) later.push_back(j);
        std::sort(later.begin(), later.end());
        later.erase(std::unique(later.begin(), later.end()), later.end());
        std::vector<size_t> kept;
        for (size_t j : later) {
            int n = common_tail(lines_of(active[a].text), lines_of(active[j].text));
            if (n < 2) {  // a pair that only hashes alike
                kept.push_back(j);
                continue;
            }
            uint32_t k = label_for(run, active[a], n);
            replace_tail(run, active[j], n, k);
            if (active[j].pair == pair)
                kept.push_back(j);
            else if (active[j].pair != NO_PAIR)
                by_pair[active[j].pair].push_back(j);
        }
        by_pair[pair] = std::move(kept);
    }
}

// ---- merge ----------------------------------------------------------------

void write_block(Run& run, const ActiveBlock& b, Stream& out) {
    LineViews lines = lines_of(b.text);
    auto label = b.labels.begin();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (label != b.labels.end() && label->line == i) {
            std::string text = "_TPX_" + std::to_string((label++)->number) + ":";
            stream_write_line(run, text.c_str(), out);
        }
        stream_write_line(run, lines[i].data(), out);  // the NUL ends it
    }
}

// The main file with each marker replaced by its block.
void merge(Run& run, Stream& main, Stream& blocks, const ActiveBlocks& active,
           Stream& out) {
    size_t order = 0, next_active = 0;
    std::string line, block_line;
    while (stream_read_line(run, line, main)) {
        if (!is_marker(line)) {
            stream_write_line(run, line.c_str(), out);
            continue;
        }
        bool rewritten = next_active < active.size() && active[next_active].order == order;
        if (rewritten) write_block(run, active[next_active++], out);
        while (stream_read_line(run, block_line, blocks) && !is_marker(block_line))
            if (!rewritten) stream_write_line(run, block_line.c_str(), out);
        ++order;
    }
}

void fresh_temporary(Run& run, Stream& s) {
    stream_retarget(run, s, temp_name(run));
    s.temporary = true;
}

void discard(Run& run, Stream& s) {
    stream_close_input(run, s);
    stream_delete_file(run, s);
}

}  // namespace

void remove_redundant_code(Run& run, size_t held_limit) {
    Stream& code = run.stream(CODE_STREAM);
    Stream& main = run.stream(WORK_STREAM);
    Stream& blocks = run.stream(INPUT_STREAM);
    stream_to_reading(run, code);
    fresh_temporary(run, main);
    fresh_temporary(run, blocks);
    ActiveBlocks active;
    {
        PairCounts pairs;
        split(run, code, main, blocks, pairs);
        discard(run, code);
        stream_to_reading(run, blocks);
        active = active_blocks(run, blocks, pairs, held_limit);
    }
    remove_common_tails(run, active);

    stream_rewind(run, blocks);
    stream_to_reading(run, main);
    fresh_temporary(run, code);
    merge(run, main, blocks, active, code);
    discard(run, main);
    discard(run, blocks);
}

}  // namespace tpx
