// The input pipeline (see pipeline.h).
//
// Lines outside the code segment go to the data stream, PUBLIC lines of the
// code segment to the header stream, " CSEG" is dropped, and each code line
// becomes a record.  LINE lines are annotated as soon as they are read.
#include "source/pipeline.h"

#include <cstring>
#include <string>

#include "source/model.h"
#include "source/editing.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

bool is_segment_line(const std::string& s) {
    return s.size() >= 5 && s[0] == ' ' && s.compare(2, 3, "SEG") == 0;
}

// " CSEG" and nothing more: the header writes it again, so it is dropped.
// A line that only begins like it (" CSEGMENT", " CSEG X") still opens the
// code segment, but its text is kept as a code line.
bool is_plain_segment_line(const std::string& s) {
    return s.find_first_not_of(' ', 5) == std::string::npos;
}

// A code line is parsed as text that ends at its first NUL: one that holds
// a NUL would lose what follows it, so the run stops and names the line.
// (Data lines are copied byte for byte and keep theirs.)
void refuse_nul_in_code_line(SourceModel& run, const std::string& s) {
    if (s.find('\0') == std::string::npos) return;
    Stream& in = run.stream(INPUT_STREAM);
    std::string report = "\r\n*** NUL character in line " + std::to_string(in.line_number) +
                         " of " + in.name + " ***\r\n\a";
    fatal_text(run, report.c_str());
}

bool is_public_line(const std::string& s) { return same_prefix(s.c_str(), " PUBLIC", 7); }

// Where the operand field of a normalised line ends: before the comment (the
// first ";" outside quotes) and before the blanks that precede it.  The rest
// of the line is kept as it stands after the rewritten operand.
size_t operand_field_end(const char* text, size_t from) {
    bool quote = false;
    size_t end = from;
    for (size_t i = from; text[i]; ++i) {
        if (text[i] == '\'') quote = !quote;
        if (text[i] == ';' && !quote) break;
        if (text[i] != ' ') end = i + 1;
    }
    return end;
}

// The address part of the operand text between `from` and its end, followed
// by the rest of the line (blanks and comment) unchanged.
std::string address_and_rest(const char* text, size_t from) {
    size_t end = operand_field_end(text, from);
    std::string operand(text + from, end - from);
    return std::string(address_part(operand.c_str())) + (text + end);
}

// A LEA or LES written as the compiler writes it: " LEA SI," with the
// register and comma in their columns.
bool register_and_comma(const char* text, int n) { return n >= 8 && text[7] == ','; }

// A line that normalise() below rewrites.
bool is_normalised(const char* text, int n) {
    if (n < 8 || text[0] != ' ') return false;
    if (n >= 9 && std::strncmp(text, " MOV ", 5) == 0 && text[8] == '@') return true;
    return (std::strncmp(text, " LEA ", 5) == 0 || std::strncmp(text, " LES ", 5) == 0) &&
           register_and_comma(text, n);
}

// « MOV AX,@WORD _p_» becomes « MOV AX,@DWORD _p_»; « LEA SI,_buf_»
// becomes « LEA SI,WORD _buf_»; « LES BX,ES:WORD _fp_» gets "DWORD ".  A
// trailing comment is not part of the operand and stays as it was.
std::string normalise(const char* text, int n) {
    if (n >= 9 && std::strncmp(text, " MOV ", 5) == 0 && text[8] == '@')
        return std::string(text, 9) + "DWORD " + address_and_rest(text, 9);
    if (std::strncmp(text, " LEA ", 5) == 0 && register_and_comma(text, n))
        return std::string(text, 8) + "WORD " + address_and_rest(text, 8);
    if (std::strncmp(text, " LES ", 5) == 0 && register_and_comma(text, n)) {
        size_t source = 8;
        std::string out(text, 8);
        if (text[source] == '@') {
            out += '@';
            ++source;
        } else if (text[source] && text[source + 1] && text[source + 2] == ':') {
            out.append(text + source, 3);
            source += 3;
        }
        return out + "DWORD " + address_and_rest(text, source);
    }
    return std::string(text, static_cast<size_t>(n));
}

// A rewrite may read further lines, whose own rewrites read further still
// (MOV AL,1 / MOV AH,2 / MOV AL,3 ... each looks at the next).  Past this
// depth a line is left without the rewrites of the level reading it, so
// that no run of such lines can exhaust the stack; a rewrite is only ever
// a saving, so the code stays right.
constexpr int REWRITE_DEPTH_LIMIT = 64;

void apply_rewrite(SourceModel& run, LevelRewrite rewrite, Line* line) {
    if (!rewrite || run.rewrite_depth >= REWRITE_DEPTH_LIMIT) return;
    ++run.rewrite_depth;
    rewrite(run, line);
    --run.rewrite_depth;
}

void lowest_level_rewrites(SourceModel& run, Line* line) {
    if (is_opcode(line->opcode, OP_LINE)) {
        annotate(line, ANN_UNNECESSARY);
        return;
    }
    if (line->label[0]) return;
    apply_rewrite(run, run.level_rewrites.read, line);
}

Line* level_above(SourceModel& run, Line* after, Level below, LevelRewrite rewrite) {
    if (after && after->next) return after->next;
    Line* line = next_line_via(run, after, below);
    if (!line) return nullptr;
    if (!line->label[0]) apply_rewrite(run, rewrite, line);
    return line;
}

}  // namespace

Line* make_record(SourceModel& run, const char* text, int length) {
    Line* line;
    if (is_normalised(text, length)) {
        std::string normal = normalise(text, length);
        line = make_line(run, normal.c_str(), static_cast<int>(std::strlen(normal.c_str())));
    } else {
        line = make_line(run, text, static_cast<int>(::strnlen(text, static_cast<size_t>(length))));
    }
    if (line->opcode && !is_opcode(line->opcode, OP_LINE)) ++run.lines_read;
    if (run.recorder) run.recorder->line_read(run, line);
    return line;
}

Line* next_read_line(SourceModel& run, Line* after) {
    if (after && after->next) return after->next;
    if (run.recorder && run.recorder->holds_reading()) return nullptr;
    std::string& s = run.line_buffer;
    for (;;) {
        if (stream_read_line(run, s, run.stream(INPUT_STREAM)) == 0) return nullptr;
        if (is_segment_line(s)) {
            run.in_code_segment = s[1] == 'C';
            if (run.in_code_segment) {
                if (is_plain_segment_line(s)) continue;
                break;
            }
        } else if (run.in_code_segment) {
            if (is_public_line(s)) {
                Stream& header = run.stream(HEADER_STREAM);
                stream_write_bytes(run, s.data(), s.size(), header);
                stream_write_bytes(run, "\r\n", 2, header);
                continue;
            }
            break;
        }
        if (!is_public_line(s) && run.level_rewrites.data) run.level_rewrites.data(run, s);
        Stream& data = run.stream(DATA_STREAM);
        stream_write_bytes(run, s.data(), s.size(), data);
        stream_write_bytes(run, "\r\n", 2, data);
    }
    refuse_nul_in_code_line(run, s);
    Line* line = make_record(run, s.c_str(), static_cast<int>(s.size()));
    if (after) after->next = line;
    lowest_level_rewrites(run, line);
    return line;
}

Line* next_folded_line(SourceModel& run, Line* after) {
    return level_above(run, after, LEVEL_READ, run.level_rewrites.folded);
}

Line* next_expanded_line(SourceModel& run, Line* after) {
    return level_above(run, after, LEVEL_FOLDED, run.level_rewrites.expanded);
}

Line* obtain_code_line(SourceModel& run, Line* after) {
    return level_above(run, after, LEVEL_EXPANDED, run.level_rewrites.code);
}

Line* next_line_via(SourceModel& run, Line* after, Level level) {
    switch (level) {
    case LEVEL_READ: return next_read_line(run, after);
    case LEVEL_FOLDED: return next_folded_line(run, after);
    case LEVEL_EXPANDED: return next_expanded_line(run, after);
    case LEVEL_CODE: break;
    }
    return next_code_line(run, after);
}

Line* next_live_line_via(SourceModel& run, Line* after, Level level) {
    Line* l = after;
    while (l) {
        Line* m = l->next ? l->next : next_line_via(run, l, level);
        if (!m) return nullptr;
        l = m;
        if (is_dead(m)) continue;
        if (m->label[0]) return nullptr;
        if (is_hand_written(m)) return nullptr;
        if (!m->opcode) continue;
        return m;
    }
    return nullptr;
}

Line* next_live_line(SourceModel& run, Line* after) { return next_live_line_via(run, after, LEVEL_CODE); }

}  // namespace tpx
