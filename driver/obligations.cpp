// Recording rewrites as obligations (see obligations.h).
//
// Each line the recorder has seen is kept by its sequence number (which no
// two records share) with its text as it was made and whether it was dead
// when last looked at; a line the main loop releases is dropped, so what
// is kept stays within the window of lines the run holds.
#include "driver/obligations.h"

#include <algorithm>
#include <exception>

#include "registers/contents.h"
#include "registers/predicates.h"
#include "rules/run.h"
#include "source/editing.h"
#include "source/symbols.h"

namespace tpx {

std::string instruction_text(const Line* line) {
    std::string text = line->mnemonic;
    if (line->operand1.length) {
        text += ' ';
        text.append(line->operand1.text, line->operand1.length);
    }
    if (line->operand2.length) {
        text += ',';
        text.append(line->operand2.text, line->operand2.length);
    }
    if (line->operand3[0]) {
        text += ',';
        text += line->operand3;
    }
    return text;
}

std::string annotation_name(const char* annotation) {
    std::string s = annotation;
    if (!s.empty() && s[0] == ';') s.erase(0, 1);
    if (s.size() >= 3 && s.compare(s.size() - 3, 3, "-->") == 0) s.erase(s.size() - 3);
    size_t first = s.find_first_not_of(' ');
    size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

namespace {

// LINE directives separate statements and do nothing on the machine.
bool is_directive(const Line* line) { return is_opcode(line->opcode, OP_LINE); }

}  // namespace

// ---- the lines seen -------------------------------------------------------

void ObligationRecorder::line_read(SourceModel& run, const Line* line) {
    Known k;
    k.label = line->label;
    k.instruction = instruction_text(line);
    k.line_number = run.stream(INPUT_STREAM).line_number;
    k.dead = is_dead(line);
    known_[line->sequence] = std::move(k);
    if (!first_) first_ = const_cast<Line*>(line);
}

void ObligationRecorder::line_inserted(SourceModel&, const Line* line) {
    Known k;
    k.label = is_dead(line) ? "" : line->label;
    k.instruction = instruction_text(line);
    k.dead = is_dead(line);
    known_[line->sequence] = std::move(k);
    if (is_directive(line)) return;
    Bracket& owner = open_.empty() ? loose_ : open_.back();
    owner.inserted.insert(line->sequence);
}

bool ObligationRecorder::holds_reading() {
    if (holding_ && !input_ended_) held_ = true;
    return holding_ && !input_ended_;
}

void ObligationRecorder::register_dead_after(const Line* line, int register_index) {
    // The recorder's own look-ahead is not a rule's.
    if (!holding_ && !open_.empty()) open_.back().dead_after.emplace_back(line->sequence, register_index);
}

void ObligationRecorder::line_done(Run& run, Line* line, bool input_ended) {
    if (input_ended) input_ended_ = true;
    known_.erase(line->sequence);
    if (first_ == line) first_ = line->next;
    if (!pending_.empty()) retry_pending(run);
    if (!pending_.empty()) {
        kept_.push_back(line);
        return;
    }
    for (Line* kept : kept_) release(run, kept);
    kept_.clear();
    release(run, line);
}

// Each waiting obligation looks again; one that gets a whole answer (or
// any answer once the input has ended) takes its facts.
void ObligationRecorder::retry_pending(Run& run) {
    for (size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        std::vector<std::string> facts;
        bool complete = look_ahead_facts(run, const_cast<Line*>(p.last), facts);
        if (complete || input_ended_) {
            std::vector<std::string>& to = obligations_[p.obligation].facts;
            to.insert(to.end(), facts.begin(), facts.end());
            pending_[i] = pending_.back();
            pending_.pop_back();
        } else {
            ++i;
        }
    }
}

void ObligationRecorder::line_begins(Run&, Line*) {}

Line* ObligationRecorder::head(Run& run) const {
    return run.current_line ? run.current_line : first_;
}

// The lines that died since the last look belong to `owner`.
void ObligationRecorder::sync(Run& run, Bracket& owner) {
    for (Line* l = head(run); l; l = l->next) {
        auto found = known_.find(l->sequence);
        if (found == known_.end()) {
            line_read(run, l);
            continue;
        }
        Known& k = found->second;
        if (is_dead(l) && !k.dead && !is_directive(l)) {
            k.dead = true;
            k.warning = (l->marks & MARK_WARNING) != 0;
            k.annotation = l->label;
            owner.killed.insert(l->sequence);
        }
    }
}

// ---- facts ------------------------------------------------------------------

// What the register model knows at the current line: each register's
// content, the zero flag when it describes a register, the direction flag.
void ObligationRecorder::register_facts(Run& run, std::vector<std::string>& facts) const {
    for (int i = 0; i < REGISTER_COUNT; ++i) {
        const RegisterRecord* r = &run.registers.record[i];
        if (!is_known(r) || !r->content_length) continue;
        std::string content(r->content_text, r->content_length);
        if (holds_number(r)) {
            unsigned v = content_value(r);
            if (is_byte_register(r)) v &= 0xFF;
            content = std::to_string(v);
        }
        facts.push_back(std::string(r->name) + " = " + content);
    }
    const RegisterState& s = run.registers;
    if (s.flags_register && (s.flags_setter & (OPC_CARRY | OPC_ZFLAG)))
        facts.push_back(std::string("ZF from ") + s.flags_register->name);
    if (run.rules.direction_clear) facts.push_back("DF = 0");
}

// ---- the halves and SP, which the look-ahead does not tell apart ------------

// The lines the run has read after `last`, live ones, up to the first one
// that may go elsewhere; each is asked `step` in turn: true ends the scan
// with its answer, false goes on.  A line the scan cannot judge answers no.
template <typename Step>
bool scan_after(const Line* last, Step step) {
    for (const Line* y = last->next; y; y = y->next) {
        if (is_dead(y) || is_directive(y)) continue;
        if (y->label[0] || is_hand_written(y) || !y->opcode || is_jump(y->opcode)) return false;
        bool answer = false;
        if (step(y, answer)) return answer;
    }
    return false;
}

// The byte half (AH, AL, ...) is written before any line reads it.  A
// line that names no register of its family reads and writes none of it
// when its marks say so; one that uses the family without naming it (a
// MUL, a return, a string instruction) ends the scan.
bool half_dead_after(const Line* last, RegisterIndex half) {
    RegisterIndex whole = register_table[half].whole;
    uint16_t reads = register_table[half].reads_bit;
    uint16_t writes = static_cast<uint16_t>(reads << WRITES_SHIFT);
    return scan_after(last, [&](const Line* y, bool& answer) {
        const RegisterRecord* r1 = y->operand1.reg;
        const RegisterRecord* r2 = y->operand2.reg;
        auto in_family = [&](const RegisterRecord* r) {
            return r && register_table[r->index].whole == whole;
        };
        bool named = in_family(r1) || in_family(r2);
        if (!named) {
            if (y->marks & (reads | writes)) return true;  // answer: no
            return false;
        }
        auto covers = [&](const RegisterRecord* r) { return r && (r->index == half || r->index == whole); };
        uint16_t p = y->opcode->properties;
        bool reads_first = (p & OPC_READS1) || ((p & OPC_WRITES1) && !(p & OPC_DEST1));
        bool writes_first = (p & (OPC_WRITES1 | OPC_DEST1)) != 0;
        if (covers(r2) || (covers(r1) && reads_first)) return true;  // read: no
        if (covers(r1) && writes_first) {
            answer = true;
            return true;
        }
        // The other half only: this half goes on as it was.
        return (p & OPC_EXCHANGE) != 0;
    });
}

// SP is set again before anything uses it: MOV SP,BP ends a frame.
bool sp_dead_after(const Line* last) {
    return scan_after(last, [](const Line* y, bool& answer) {
        std::string m = y->mnemonic;
        for (const char* user : {"PUSH", "POP", "_CALL", "CALL", "LCALL", "_RET", "RET", "LRET",
                                 "ENTER", "LEAVE", "INT", "PUSHF", "POPF", "IRET"})
            if (m == user) return true;  // uses the stack: no
        const Operand& op1 = y->operand1;
        std::string text = instruction_text(y);
        bool sets_sp = is_opcode(y->opcode, OP_MOV) && op1.reg && op1.reg->index == R_SP;
        if (sets_sp && text.find("SP", text.find(',')) == std::string::npos) {
            answer = true;
            return true;
        }
        return text.find("SP") != std::string::npos;
    });
}

// What the look-ahead says after the window's last line: the registers no
// later line reads before writing them (a byte half on its own when the
// whole register is read), and the flags no later line reads.  Only the
// lines the run has read are looked at; false when a walk wanted more.
// The two tests keep one answer each for the rules; those are put back.
bool ObligationRecorder::look_ahead_facts(Run& run, Line* last, std::vector<std::string>& facts) {
    RegisterState& s = run.registers;
    const uint64_t flags_key = s.flags_needed_key;
    const uint16_t flags_answer = s.flags_needed_answer;
    const uint64_t reader_key = s.reader_key;
    const RegisterRecord* reader_register = s.reader_register;
    Line* reader_answer = s.reader_answer;
    bool complete = true;
    holding_ = true;
    auto dead = [&](RegisterIndex i) {
        held_ = false;
        s.reader_key = RegisterState::NO_SEQUENCE;
        bool no_reader = !next_reader(run, &s.record[i], last);
        if (held_) complete = false;
        return no_reader && !held_;
    };
    constexpr RegisterIndex tracked[] = {R_AX, R_CX, R_DX, R_BX, R_SI, R_DI, R_ES};
    for (RegisterIndex i : tracked) {
        if (dead(i)) {
            facts.push_back(std::string("dead ") + register_table[i].name);
        } else if (register_table[i].high != R_NONE) {
            for (RegisterIndex half : {register_table[i].high, register_table[i].low})
                if (dead(half) || half_dead_after(last, half))
                    facts.push_back(std::string("dead ") + register_table[half].name);
        }
    }
    if (sp_dead_after(last)) facts.push_back("dead SP");
    held_ = false;
    s.flags_needed_key = RegisterState::NO_SEQUENCE;
    uint16_t read = flags_read(run, last);
    if (held_) {
        read = FLAGS_ALL;
        complete = false;
    }
    holding_ = false;
    struct FlagName {
        uint16_t bit;
        const char* name;
    };
    constexpr FlagName flag_names[] = {{FLAG_C, "CF"}, {FLAG_P, "PF"}, {FLAG_A, "AF"},
                                       {FLAG_Z, "ZF"}, {FLAG_S, "SF"}, {FLAG_O, "OF"}};
    std::string unneeded;
    for (const FlagName& f : flag_names)
        if (!(read & f.bit)) unneeded += std::string(" ") + f.name;
    if (!unneeded.empty()) facts.push_back("flags-unneeded" + unneeded);
    s.flags_needed_key = flags_key;
    s.flags_needed_answer = flags_answer;
    s.reader_key = reader_key;
    s.reader_register = reader_register;
    s.reader_answer = reader_answer;
    return complete;
}

// What a rule found dead after a line of a window holds after the window
// when no later line of that window reads or writes the register.
void ObligationRecorder::rule_facts(const Bracket& b, const std::vector<const Line*>& input,
                                    const std::vector<const Line*>& output,
                                    std::vector<std::string>& facts) const {
    for (const auto& entry : b.dead_after) {
        // Named copies: a lambda may not capture a structured binding.
        const auto sequence = entry.first;
        const auto index = entry.second;
        const RegisterInfo& info = register_table[index];
        uint16_t uses = static_cast<uint16_t>(info.reads_bit | (info.reads_bit << WRITES_SHIFT));
        if (!info.reads_bit) continue;
        for (const auto* lines : {&input, &output}) {
            auto at = std::find_if(lines->begin(), lines->end(),
                                   [&](const Line* l) { return l->sequence == sequence; });
            if (at == lines->end()) continue;
            bool untouched = std::none_of(at + 1, lines->end(), [&](const Line* l) {
                const RegisterRecord* r1 = l->operand1.reg;
                const RegisterRecord* r2 = l->operand2.reg;
                auto family = [&](const RegisterRecord* r) {
                    return r && register_table[r->index].whole == info.whole;
                };
                return (l->marks & uses) || family(r1) || family(r2) || !l->opcode ||
                       (l->opcode->properties & (OPC_IMPL_AX | OPC_IMPL_DX));
            });
            if (untouched) facts.push_back(std::string("dead ") + info.name);
            break;
        }
    }
}

// ---- brackets ---------------------------------------------------------------

void ObligationRecorder::begin(Run& run, RewriteStage stage) {
    if (open_.empty()) {
        if (stage == RewriteStage::MAIN_LOOP && !pending_.empty()) retry_pending(run);
        sync(run, loose_);
        if (!loose_.killed.empty() || !loose_.inserted.empty()) close(run, loose_);
        loose_ = Bracket(RewriteStage::OUTSIDE);
    } else {
        sync(run, open_.back());
    }
    Bracket b(stage);
    if (stage == RewriteStage::MAIN_LOOP) {
        b.start = run.current_line;
        b.unreachable = run.flow.code_unreachable && !run.current_line->label[0];
        register_facts(run, b.facts);
    }
    open_.push_back(std::move(b));
}

void ObligationRecorder::end(Run& run) {
    if (open_.empty()) return;
    sync(run, open_.back());
    Bracket b = std::move(open_.back());
    open_.pop_back();
    if (b.killed.empty() && b.inserted.empty()) return;
    close(run, b);
}

// The window runs from the first line the bracket changed to the last (a
// main-loop window from the current line, where its facts hold); a line
// between that no rewrite touched is in both windows.
void ObligationRecorder::close(Run& run, Bracket& b) {
    Obligation ob;
    ob.stage = b.stage;
    ob.facts = std::move(b.facts);
    Line* first = nullptr;
    Line* last = nullptr;
    bool started = false;
    std::vector<Line*> region;
    for (Line* l = head(run); l; l = l->next) {
        bool changed = b.killed.count(l->sequence) || b.inserted.count(l->sequence);
        if (l == b.start || changed) started = true;
        if (!started) continue;
        region.push_back(l);
        if (!first) first = l;
        if (changed) last = l;
    }
    if (!last) return;
    bool warning = false;
    std::vector<const Line*> input_lines, output_lines;
    for (Line* l : region) {
        const Known& k = known_[l->sequence];
        bool ours_inserted = b.inserted.count(l->sequence) != 0;
        bool ours_killed = b.killed.count(l->sequence) != 0;
        if (!is_directive(l)) {
            if (ours_killed && !ours_inserted) {
                ob.before.push_back({k.label, k.instruction});
                if (k.line_number) {
                    if (!ob.first_line) ob.first_line = k.line_number;
                    ob.last_line = k.line_number;
                }
                if (ob.rule.empty() && k.annotation) ob.rule = annotation_name(k.annotation);
                warning = warning || k.warning;
                input_lines.push_back(l);
            } else if (!is_dead(l)) {
                WindowLine w{l->label, instruction_text(l)};
                output_lines.push_back(l);
                if (!ours_inserted) {
                    input_lines.push_back(l);
                    ob.before.push_back(w);
                    if (k.line_number) {
                        if (!ob.first_line) ob.first_line = k.line_number;
                        ob.last_line = k.line_number;
                    }
                }
                ob.after.push_back(w);
            }
        }
        if (l == last) break;
    }
    rule_facts(b, input_lines, output_lines, ob.facts);
    if (ob.rule.empty()) ob.rule = "Instruction inserted";
    if (b.stage == RewriteStage::OUTSIDE) ob.not_encodable = "made outside the recorded rule steps";
    else if (warning) ob.not_encodable = "a warning (the run ends with exit code 255)";
    else if (b.unreachable) ob.not_encodable = "unreachable code after a jump";
    if (ob.not_encodable.empty()) {
        std::vector<std::string> facts;
        if (look_ahead_facts(run, last, facts))
            ob.facts.insert(ob.facts.end(), facts.begin(), facts.end());
        else
            pending_.push_back({obligations_.size(), last});
    }
    obligations_.push_back(std::move(ob));
}

void ObligationRecorder::pass_changed(const char* rule, const char* reason, int64_t count) {
    if (count <= 0) return;
    Obligation ob;
    ob.stage = RewriteStage::POST_PASS;
    ob.rule = rule;
    ob.not_encodable = std::string(reason) + " (" + std::to_string(count) + " lines)";
    obligations_.push_back(std::move(ob));
}

// ---- the bracket object -----------------------------------------------------

void RewriteBracket::open(RewriteStage stage) {
    recorder_ = dynamic_cast<ObligationRecorder*>(run_.recorder);
    if (recorder_) recorder_->begin(run_, stage);
}

// A run that ends by an exception (a fatal error) leaves its last rewrite
// unrecorded: the look-ahead must not read input while it unwinds.
void RewriteBracket::close() {
    if (!std::uncaught_exceptions()) recorder_->end(run_);
}

}  // namespace tpx
