// Jump-chain collapse: a post-pass over the finished code lines (switch J).
//
// A JMP whose target label is directly followed by another JMP is sent
// straight to the end of that chain, and so are the entries of a jump table
// (the lines after « _CALL _SWITCH» or an indirect JMP):
//
//    JMP L1                  JMP L3
//   L1:                     L1:
//    JMP L2         ->       JMP L2
//   L2:                     L2:
//    JMP L3                  JMP L3
//
// Conditional jumps are left alone.  The code stream is read twice: the
// first pass collects every label that stands directly before a JMP, the
// second copies the stream to the output with the jumps redirected.  Works
// on the text lines the main loop wrote; relies on the stream layer only.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/run.h"
#include "flow/flow.h"
#include "source/editing.h"

namespace tpx {

namespace {

bool is_comment_line(const std::string& line) { return !line.empty() && line[0] == ';'; }

template <size_t N>
bool starts_with(const std::string& line, const char (&prefix)[N]) {
    return line.size() >= N - 1 && std::memcmp(line.data(), prefix, N - 1) == 0;
}

// The line as stream_write_line writes a text: up to a NUL, if it holds one.
void write_text_line(Run& run, const std::string& line, Stream& output) {
    const void* nul = std::memchr(line.data(), '\0', line.size());
    size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - line.data()) : line.size();
    stream_write_bytes(run, line.data(), n, output);
    stream_write_bytes(run, "\r\n", 2, output);
}

bool is_jmp_line(const std::string& line) {
    return starts_with(line, " JMP") || starts_with(line, " jmp");
}

// The text from `from` up to the first ";", trailing blanks removed.
std::string operand_name(const std::string& line, size_t from) {
    if (from >= line.size()) return std::string();
    size_t end = line.find(';', from);
    if (end == std::string::npos) end = line.size();
    while (end > from && line[end - 1] == ' ') --end;
    return line.substr(from, end - from);
}

// «L5:» is a label line that may start a chain; «L5: INC WORD _c_» is not:
// a jump sent past it would skip the INC.  Gives the label's name, or false
// for a line that holds anything but a label (and perhaps a comment).
bool plain_label(const std::string& line, std::string& name) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    size_t rest = line.find_first_not_of(' ', colon + 1);
    if (rest != std::string::npos && line[rest] != ';') return false;
    size_t end = colon;
    while (end > 0 && line[end - 1] == ' ') --end;
    name = line.substr(0, end);
    return !name.empty();
}

// A jump target that a jump table may name too: « JMP WORD [BX]» after a
// label is no link, since « DW L1» cannot be sent to « WORD [BX]».
bool names_a_label(const std::string& target) {
    return !target.empty() && target.find_first_of(" [") == std::string::npos;
}

// Labels that stand directly before a JMP, each with that JMP's target.
struct ChainLinks {
    std::unordered_map<std::string, std::string> target;
};

// First pass:
//   L1:            L1 and L2 both lead to L3;
//   L2:            a label followed by any other instruction, or by a
//    JMP L3        label line that holds an instruction, is forgotten.
ChainLinks collect_links(Run& run, Stream& code) {
    ChainLinks links;
    std::vector<std::string> waiting;  // labels since the last instruction
    std::string line, name;
    while (stream_read_line(run, line, code)) {
        if (is_comment_line(line)) continue;
        if (line[0] != ' ') {
            if (plain_label(line, name)) {
                waiting.push_back(name);
                continue;
            }
            waiting.clear();
            continue;
        }
        if (!waiting.empty() && is_jmp_line(line)) {
            size_t from = line.find_first_not_of(' ', 4);
            std::string target = from == std::string::npos ? std::string() : operand_name(line, from);
            if (names_a_label(target))
                for (const std::string& label : waiting) links.target[label] = target;
        }
        waiting.clear();
    }
    return links;
}

// Where the lines after « _CALL _SWITCH» or an indirect JMP stand: the line
// right after is passed over, the unlabelled lines after that are the table.
struct JumpTable {
    int state = 0;

    // Updates the state for one line; true when the line is a table entry.
    bool entry(const std::string& line) {
        if (state != 0) {
            ++state;
            if (state > 2 && line[0] != ' ') state = 0;
        }
        if (starts_with(line, " _CALL _SWITC") ||
            (starts_with(line, " JMP") && line.find('[') != std::string::npos))
            state = 1;
        return state > 2;
    }
};

// Position of the operand to follow: a table entry's label (« DW L1» or
// the part after the comma of « DW 3,L1»), a JMP's operand; npos for a
// line that names no jump target.
size_t operand_position(JumpTable& table, const std::string& line) {
    if (table.entry(line)) {
        size_t comma = line.find(',', 4);
        return comma == std::string::npos ? 4 : comma + 1;
    }
    if (is_jmp_line(line)) return 5;
    return std::string::npos;
}

// Follows the chain from `name`; a chain that comes back to itself (an
// endless loop) stops at the first label met a second time.  `name`
// becomes the final target; gives the number of links between the jump's
// own target and it.
int follow_chain(const ChainLinks& links, std::string& name) {
    // Chains are short: the labels met are looked for in a short list, and
    // in a table once the chain grows long.
    constexpr size_t SHORT_CHAIN = 16;
    std::vector<std::pair<std::string, int>> met;  // label, links to reach it
    std::unordered_map<std::string, int> long_chain;
    int followed = 0;
    for (;;) {
        if (long_chain.empty()) {
            for (const auto& [label, links_to] : met)
                if (label == name) return links_to;
        } else if (auto seen = long_chain.find(name); seen != long_chain.end()) {
            return seen->second;
        }
        auto it = links.target.find(name);
        if (it == links.target.end()) return followed;
        if (long_chain.empty() && met.size() < SHORT_CHAIN) {
            met.emplace_back(name, followed);
        } else {
            for (auto& [label, links_to] : met) long_chain.emplace(std::move(label), links_to);
            met.clear();
            long_chain.emplace(name, followed);
        }
        name = it->second;
        ++followed;
    }
}

//    JMP L1              ;    Jump destination replaced --> JMP L1  (switch C)
//                 ->      JMP L3
void write_redirected(Run& run, Stream& output, const ChainLinks& links, JumpTable& table,
                      const std::string& line) {
    size_t at = operand_position(table, line);
    if (at == std::string::npos) {
        write_text_line(run, line, output);
        return;
    }
    std::string original = operand_name(line, at);
    std::string name = original;
    int followed = follow_chain(links, name);
    if (followed == 0 || name == original) {
        write_text_line(run, line, output);
        return;
    }
    run.lines_improved += followed;
    if (run.on(SW_C)) {
        std::string comment = std::string(ANN_JUMP_REPLACED) + line;
        stream_write_line(run, comment.c_str(), output);
    }
    std::string redirected = line.substr(0, at) + name;
    stream_write_line(run, redirected.c_str(), output);
}

}  // namespace

void collapse_jump_chains(Run& run, Stream& output) {
    Stream& code = run.stream(CODE_STREAM);
    stream_to_reading(run, code);
    ChainLinks links = collect_links(run, code);
    stream_rewind(run, code);
    if (links.target.empty()) {
        stream_copy(run, code, output);
        return;
    }
    JumpTable table;
    std::string line;
    while (stream_read_line(run, line, code)) {
        if (is_comment_line(line)) {
            write_text_line(run, line, output);
            continue;
        }
        write_redirected(run, output, links, table, line);
    }
    stream_close_input(run, code);
    stream_delete_file(run, code);
}

}  // namespace tpx
