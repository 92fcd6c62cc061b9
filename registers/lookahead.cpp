// The two look-ahead tests: does a later line read the flags this line
// leaves, and which later line next needs a register's value.
//
// Both walk the code lines after the line asked about with next_code_line,
// which reads further input on demand and skips nothing; both stop at the
// first line that decides.  Each keeps a one-entry cache keyed by the
// line's sequence number, which no two records share.  The liveness search
// reads the label table (find only) for what is known at jump targets.
#include <string>

#include "registers/model.h"
#include "registers/labels.h"
#include "registers/contents.h"
#include "source/text.h"
#include "source/pipeline.h"
#include "source/symbols.h"

namespace tpx {

namespace {

bool is_line_directive(const Line* y) { return is_opcode(y->opcode, OP_LINE); }

bool has_property(const Line* y, uint16_t property) {
    return y->opcode && (y->opcode->properties & property);
}

// ---- flags read -----------------------------------------------------------------

// The flags each reader looks at: the conditional jumps by their condition,
// the carry readers.  A mnemonic not listed here that may read the flags
// (another J..., PUSHF, LAHF, INTO, the decimal adjustments) reads them all.
struct FlagsReader {
    const char* mnemonic;
    uint16_t reads;
};
constexpr uint16_t CZ = FLAG_C | FLAG_Z;
constexpr uint16_t SO = FLAG_S | FLAG_O;
constexpr FlagsReader flags_readers[] = {
    {"JZ", FLAG_Z},     {"JE", FLAG_Z},     {"JNZ", FLAG_Z},    {"JNE", FLAG_Z},
    {"JA", CZ},         {"JNBE", CZ},       {"JBE", CZ},        {"JNA", CZ},
    {"JAE", FLAG_C},    {"JNB", FLAG_C},    {"JNC", FLAG_C},    {"JB", FLAG_C},
    {"JC", FLAG_C},     {"JNAE", FLAG_C},   {"JG", FLAG_Z | SO}, {"JNLE", FLAG_Z | SO},
    {"JLE", FLAG_Z | SO}, {"JNG", FLAG_Z | SO}, {"JGE", SO},    {"JNL", SO},
    {"JL", SO},         {"JNGE", SO},       {"JS", FLAG_S},     {"JNS", FLAG_S},
    {"JO", FLAG_O},     {"JNO", FLAG_O},    {"JP", FLAG_P},     {"JPE", FLAG_P},
    {"JNP", FLAG_P},    {"JPO", FLAG_P},    {"JCXZ", 0},        {"LOOP", 0},
    {"LOOPZ", FLAG_Z},  {"LOOPE", FLAG_Z},  {"LOOPNZ", FLAG_Z}, {"LOOPNE", FLAG_Z},
    {"ADC", FLAG_C},    {"SBB", FLAG_C},    {"RCL", FLAG_C},    {"RCR", FLAG_C},
    {"CMC", FLAG_C},
};

constexpr const char* every_flag_readers[] = {"PUSHF", "LAHF", "INTO", "DAA", "DAS", "AAA", "AAS"};

bool reads_every_flag(const char* m) {
    if (m[0] == 'J') return true;
    for (const char* r : every_flag_readers)
        if (same_text(m, r)) return true;
    return false;
}

// Only a mnemonic that begins like one of the readers above may read a
// flag: most lines (MOV, PUSH, a label alone) are told at the first letter.
constexpr bool may_read_flags(char first) {
    switch (first) {
    case 'A': case 'C': case 'D': case 'I': case 'J': case 'L': case 'P': case 'R': case 'S':
        return true;
    default:
        return false;
    }
}

constexpr bool every_reader_passes_the_first_letter() {
    for (const FlagsReader& r : flags_readers)
        if (!may_read_flags(r.mnemonic[0])) return false;
    for (const char* r : every_flag_readers)
        if (!may_read_flags(r[0])) return false;
    return may_read_flags('J');
}
static_assert(every_reader_passes_the_first_letter());

uint16_t flags_read_by(const Line* y) {
    const char* m = y->mnemonic;
    if (!may_read_flags(m[0])) return 0;
    for (const FlagsReader& r : flags_readers)
        if (r.mnemonic[0] == m[0] && same_text(m, r.mnemonic)) return r.reads;
    return !y->opcode && reads_every_flag(y->mnemonic) ? FLAGS_ALL : 0;
}

// SHL AX,CL leaves every flag as it was when CL is 0, and so may SAR AX,0:
// only a count known to be at least 1 sets them.
bool count_may_be_zero(const Line* y) {
    const Operand& count = y->operand2;
    if (count.reg || (count.flags & KIND_MASK) != KIND_NUMBER) return true;
    return (number_value(count.text, static_cast<int>(count.length)) & 31) == 0;
}

bool is_shift(const Opcode* op) {
    return is_opcode(op, OP_SHL) || is_opcode(op, OP_SHR) || is_opcode(op, OP_SAR);
}

// The flags line Y sets.  INC and DEC leave the carry; SAHF leaves the
// overflow; a string instruction after REP leaves them all (REPE CMPSB is
// not in the table and is skipped).
uint16_t flags_set_by(const Line* y) {
    const Opcode* op = y->opcode;
    if (!op) return 0;
    if (is_opcode(op, OP_INC) || is_opcode(op, OP_DEC)) return FLAGS_ALL & ~FLAG_C;
    if (is_opcode(op, OP_SAHF)) return FLAGS_ALL & ~FLAG_O;
    if (is_opcode(op, OP_REP)) return 0;
    if (is_shift(op) && count_may_be_zero(y)) return 0;
    if (op->properties & (OPC_CARRY | OPC_FLAGS_LOST | OPC_ZFLAG)) return FLAGS_ALL;
    return 0;
}

// A jump of the table, or one it does not list (JS, JCXZ, LOOP, ...).
bool is_any_jump(const Line* y) {
    if (y->opcode) return is_jump(y->opcode);
    return y->mnemonic[0] == 'J' || same_prefix(y->mnemonic, "LOOP", 4);
}

struct PendingTargets;
void follow_jump(RegisterModel& run, const Line* y, uint16_t live, PendingTargets& targets);

// The flags that a jump hands to its target.  A forward target is looked
// for further down: where the walk reaches it, those flags are live again
// (CMP AX,200 / JNZ L1 / SUB BX,0 / L1: JL L2 reads CMP's sign at L1).  A
// backward target, or one the walk gives up on, may read all of them.
struct PendingTargets {
    static constexpr int CAPACITY = 8;
    const char* name[CAPACITY] = {};
    uint16_t flags[CAPACITY] = {};
    int count = 0;
    uint16_t unresolved = 0;  // flags handed to targets that are not followed

    void add(const char* target, uint16_t live) {
        if (!live) return;
        for (int i = 0; i < count; ++i) {
            if (same_text(name[i], target)) {
                flags[i] = static_cast<uint16_t>(flags[i] | live);
                return;
            }
        }
        if (count == CAPACITY) {
            unresolved = static_cast<uint16_t>(unresolved | live);
            return;
        }
        name[count] = target;
        flags[count++] = live;
    }

    // The flags that jumps hand to the label of line Y.
    uint16_t arrive(const std::string& label) {
        uint16_t live = 0;
        for (int i = 0; i < count;) {
            if (label == name[i]) {
                live = static_cast<uint16_t>(live | flags[i]);
                name[i] = name[count - 1];
                flags[i] = flags[--count];
            } else {
                ++i;
            }
        }
        return live;
    }

    uint16_t left() const {
        uint16_t all = unresolved;
        for (int i = 0; i < count; ++i) all = static_cast<uint16_t>(all | flags[i]);
        return all;
    }
};

// The walk goes on past a conditional jump along the path that does not
// jump, and through a label: the line that falls into it hands its flags on
// (CMP AX,5 / JZ L1 / SUB AX,0 / L1: JB L2 reads SUB's carry on that path).
// The fall-through path ends at a JMP, a return, or when every flag has
// been set again; the walk then only looks for the targets still to come.
// A LINE directive ends it all: the compiler carries no flags into another
// statement.  Code written by hand may read any flag.  Past a few dozen
// lines a target still to come counts as reading what it was handed.
constexpr int TARGET_SEARCH_LINES = 48;

// A jump hands the live flags to its target.  One behind us (a loop head)
// reads what the walk from its label found when the label was passed, or
// all of them when that is not known; one further down is looked for.
void follow_jump(RegisterModel& run, const Line* y, uint16_t live, PendingTargets& targets) {
    const char* target = y->operand1.text;
    LabelEntry* e = label_find(run, target);
    if (!e || !(e->flags & LABEL_DEFINED)) {
        targets.add(target, live);
        return;
    }
    uint16_t reads = e->passed_flags_known ? e->passed_flags : FLAGS_ALL;
    targets.unresolved = static_cast<uint16_t>(targets.unresolved | (reads & live));
}

constexpr int FLAGS_WALK_IDLE_LINES = 256;

uint16_t walk_for_flags(RegisterModel& run, Line* first) {
    uint16_t live = FLAGS_ALL;
    uint16_t read = 0;
    PendingTargets targets;
    int lines_without_flags = 0;
    int lines_unchanged = 0;
    for (Line* y = first; y; y = next_code_line(run, y)) {
        ++run.registers.walk_lines;
        // A long stretch that neither reads nor sets a flag (a file of labels,
        // a long run of moves) ends the walk: every flag still live counts as
        // read, so that the walk from each label costs a bounded number of
        // lines.
        if (++lines_unchanged > FLAGS_WALK_IDLE_LINES)
            return static_cast<uint16_t>(read | live | targets.left());
        uint16_t live_before = live, read_before = read;
        if (is_line_directive(y)) return static_cast<uint16_t>(read | targets.unresolved);
        if (is_dead(y)) continue;
        if (is_hand_written(y)) return static_cast<uint16_t>(read | live | targets.left());
        if (y->label[0] && targets.count) live = static_cast<uint16_t>(live | targets.arrive(label_name(y)));
        if (!live) {
            if (!targets.count) break;
            if (++lines_without_flags > TARGET_SEARCH_LINES) return static_cast<uint16_t>(read | targets.left());
            continue;
        }
        lines_without_flags = 0;
        if (is_opcode(y->opcode, OP_RET)) {
            live = 0;
            continue;
        }
        if (is_any_jump(y)) {
            read = static_cast<uint16_t>(read | (flags_read_by(y) & live));
            follow_jump(run, y, live, targets);
            if (is_opcode(y->opcode, OP_JMP)) live = 0;
            continue;
        }
        read = static_cast<uint16_t>(read | (flags_read_by(y) & live));
        live &= static_cast<uint16_t>(~flags_set_by(y));
        if (live != live_before || read != read_before) lines_unchanged = 0;
    }
    return static_cast<uint16_t>(read | targets.unresolved);
}

// ---- liveness -------------------------------------------------------------------

uint16_t reads_bit_of(const RegisterModel&, const RegisterRecord* r) {
    return register_info(r).reads_bit;
}

// What the label entry's snapshot says of r: its value may still be needed
// unless the paths into the label left it undefined or behind a barrier.
// Without a snapshot of r nothing is known, so it may be needed.
bool needed_by_snapshot(const RegisterModel&, const LabelEntry* e, const RegisterRecord* r) {
    int i = register_index(r);
    if (i >= GENERAL_REGISTERS || !e->snapshot[i]) return true;
    return !(e->snapshot[i]->flags & (REG_UNDEFINED | REG_BARRIER));
}

Line* walk_for_reader(RegisterModel& run, const RegisterRecord* r, Line* x, bool from_x);

// A conditional jump back to a label already passed: the value is not
// wanted there (a loop head loads what it reads), but the path that does
// not jump goes on, and the search with it (MOV CL,3 / CMP AL,CL / JZ L0 /
// MOV BYTE _m_,CL reads CL after the jump, so CL is needed at the JZ).
bool is_conditional_jump_back(RegisterModel& run, const Line* y) {
    if (!has_property(y, OPC_CONDJUMP)) return false;
    LabelEntry* e = label_peek(run, y->operand1.text);
    return e && (e->flags & LABEL_DEFINED);
}

// A jump ends the search: the value is needed unless the target is behind
// us (a backward jump) or its snapshot says otherwise.  A conditional jump
// whose target does not need the value also falls through: the answer is
// then the jump when the value is read on that path (JZ L / MOV WORD _h_,DX
// needs DX even when the jumps to L recorded it undefined).
Line* at_jump(RegisterModel& run, Line* y, const RegisterRecord* r) {
    LabelEntry* e = label_find(run, y->operand1.text);
    if (!e) return y;
    if (e->flags & LABEL_DEFINED) return nullptr;
    if (!(e->flags & LABEL_SNAPSHOT) || needed_by_snapshot(run, e, r)) return y;
    if (!has_property(y, OPC_CONDJUMP)) return nullptr;
    return walk_for_reader(run, r, y, false) ? y : nullptr;
}

// The search meets a labelled line Y.  Sets AfterLabel when the label is
// reached only from dead code: the search then goes on after Y.  Gives
// AtLabel when no jump into the label says anything about r (a label that
// no jump names, or one whose name does not begin with "_"): the value that
// falls through into the label is still the one the code after it sees,
// and a return there reads it (MOV AX,WORD [BP-2] / L9_: / RET hands AX
// back, so XOR AX,AX / MOV WORD [BP-2],AX / L9_: / RET must keep AX).  The
// search then looks on from Y, and the answer is Y itself when r is read
// there or later: a line after the label is reached by other paths too, so
// no rule may treat it as the one reader of the value.
enum class AtLabel { Answer, AfterLabel, AtLabel };

AtLabel at_label(RegisterModel& run, Line* y, const Opcode* before, const RegisterRecord* r,
                 Line*& answer) {
    answer = nullptr;
    if (y->label[0] != '_') return AtLabel::AtLabel;
    LabelEntry* e = label_find(run, label_name(y).c_str());
    if (!e) {
        if (is_opcode(before, OP_JMP)) {
            answer = y;
            return AtLabel::Answer;
        }
        return AtLabel::AtLabel;
    }
    if (e->flags & LABEL_DEAD_REF) return AtLabel::AfterLabel;
    answer = needed_by_snapshot(run, e, r) ? y : nullptr;
    return AtLabel::Answer;
}

// The line writes r's family: all of r, or only one byte of it.  MOV AL,3
// writes the AX family but leaves AH, so after MOV AX,5 the value of AX is
// still wanted in part; the search ends at MOV AL,3 with that line as the
// answer (r is live there, and no rule may carry the value of AX past the
// byte load, as XOR AX,AX / MOV AL,BYTE _c_ / MOV WORD _n_,AX shows).  A
// write of r itself, of its whole register or a word write ends it with
// none.
enum class Write { Whole, Part };

Write write_of(const RegisterModel&, const Line* y, const RegisterRecord* r) {
    const RegisterRecord* written = y->operand1.reg;
    if (!written || !(written->flags & OPND_BYTE)) return Write::Whole;
    if (!y->opcode || !(y->opcode->properties & (OPC_WRITES1 | OPC_DEST1))) return Write::Whole;
    int w = register_index(written);
    int family = register_info(r).whole;
    if (register_table[w].whole != family) return Write::Whole;  // an implied write
    return is_part(written, r) ? Write::Whole : Write::Part;
}

// The search goes on from the labelled line Y, Y's own instruction included.
Line* beyond_label(RegisterModel& run, const RegisterRecord* r, Line* y) {
    return walk_for_reader(run, r, y, true) ? y : nullptr;
}

// What the search found past a conditional jump back: the jump itself, so
// that no rule takes a line beyond it for the one reader of the value.
Line* past_jump_back(Line* jump_back, Line* answer) { return answer && jump_back ? jump_back : answer; }

Line* walk_for_reader(RegisterModel& run, const RegisterRecord* r, Line* x, bool from_x) {
    uint16_t reads = reads_bit_of(run, r);
    uint16_t writes = static_cast<uint16_t>(reads << WRITES_SHIFT);
    const Opcode* before = x->opcode;
    Line* y = from_x ? x : next_code_line(run, x);
    bool label_seen = from_x;  // x's own label has been dealt with
    Line* jump_back = nullptr;  // the first conditional jump back passed
    while (y) {
        ++run.registers.walk_lines;
        if (is_hand_written(y) || is_line_directive(y)) return nullptr;
        if (!is_dead(y)) {
            AtLabel go_on = AtLabel::AtLabel;
            if (y->label[0] && !label_seen) {
                Line* answer = nullptr;
                go_on = at_label(run, y, before, r, answer);
                if (go_on == AtLabel::Answer) return past_jump_back(jump_back, answer);
                if (go_on == AtLabel::AtLabel) return past_jump_back(jump_back, beyond_label(run, r, y));
            }
            label_seen = false;
            // A jump the table does not list may take the value to its target.
            if (go_on == AtLabel::AtLabel && !y->opcode && is_any_jump(y)) return past_jump_back(jump_back, y);
            if (go_on == AtLabel::AtLabel && y->opcode) {
                if (is_conditional_jump_back(run, y)) {
                    if (!jump_back) jump_back = y;
                } else if (is_jump(y->opcode)) {
                    return past_jump_back(jump_back, at_jump(run, y, r));
                } else if (y->marks & reads) {
                    return past_jump_back(jump_back, y);
                } else if (y->marks & writes) {
                    return write_of(run, y, r) == Write::Whole ? nullptr : past_jump_back(jump_back, y);
                }
            }
            before = y->opcode;
        }
        y = next_code_line(run, y);
    }
    return nullptr;
}

}  // namespace

uint16_t flags_read(RegisterModel& run, Line* line) {
    RegisterState& s = run.registers;
    if (!line) return FLAGS_ALL;
    if (line->sequence == s.flags_needed_key) return s.flags_needed_answer;
    // The walk reads further lines, whose read-time rewrites may ask about
    // other lines: the answer is stored once the walk is over.
    uint16_t answer = walk_for_flags(run, next_code_line(run, line));
    s.flags_needed_key = line->sequence;
    s.flags_needed_answer = answer;
    return answer;
}

int flags_needed(RegisterModel& run, Line* line) { return flags_read(run, line) != 0; }

void note_label_flags(RegisterModel& run, Line* line) {
    if (is_dead(line) || is_hand_written(line) || !line->label[0]) return;
    uint16_t reads = walk_for_flags(run, line);
    // Only a jump to a label the table holds as defined asks for these
    // flags, so they are kept in its entry (and go with it).  A label with
    // no entry by now gets a defined one only from another line of the same
    // name, which the assembler refuses.
    LabelEntry* e = label_peek(run, label_name(line).c_str());
    if (!e) return;
    e->passed_flags = reads;
    e->passed_flags_known = true;
}

Line* next_reader(RegisterModel& run, RegisterRecord* r, Line* line) {
    RegisterState& s = run.registers;
    if (!r || !line) return nullptr;
    if (line->sequence == s.reader_key && r == s.reader_register) return s.reader_answer;
    Line* answer = walk_for_reader(run, r, line, false);
    s.reader_key = line->sequence;
    s.reader_register = r;
    s.reader_answer = answer;
    // A tool that records the run's rewrites keeps what a rule may rely on.
    if (!answer && run.recorder) run.recorder->register_dead_after(line, r->index);
    return answer;
}

}  // namespace tpx
