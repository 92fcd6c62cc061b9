// Stack clean-up by the called function (switch S with a clean-up file).
//
// The compiler leaves the removal of a call's arguments to the caller.  For
// the functions the clean-up file lists, the work moves into the function:
//
//   foo_: PUSH BP                 foo_: PUSH BP
//    ...                 ->        ...
//    _RET                          _RET 4
//
//    _CALL foo_                    _CALL foo_
//    ADD SP,4            ->
//
// A call of a listed function followed by anything else is a conflict and
// a warning line, since the function now removes its arguments itself; one
// followed by « MOV SP,BP» needs nothing: that line resets the stack from
// the frame whatever the function removed.  The file is read through the
// work stream; the function entry comes from the label step, the return
// rule from the dead-code step and as the rule handler of _RET, the call
// site from the call rule.
#include <string>

#include "rules/run.h"
#include "flow/flow.h"
#include "registers/contents.h"
#include "rules/handlers.h"
#include "source/editing.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

uint8_t presence_index(const std::string& name) {
    unsigned sum = 0;
    for (unsigned char c : name) sum += c;
    return static_cast<uint8_t>(sum);
}

// One line of the file: «  foo_   4» or « bar_ 0AH»; a line without a
// blank after the name is ignored.
void read_cleanup_line(Run& run, std::string& line) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return;
    size_t blank = line.find(' ', start);
    if (blank == std::string::npos) return;
    std::string name = line.substr(start, blank - start);
    size_t count_at = line.find_first_not_of(' ', blank);
    if (count_at == std::string::npos) count_at = line.size();
    char* count_text = line.data() + count_at;
    int length = trim_length(count_text, static_cast<int>(line.size() - count_at));
    CleanupList& list = run.flow.cleanup;
    list.argument_bytes[name] = static_cast<uint16_t>(number_value(count_text, length));
    list.presence[presence_index(name)] = 1;
}

// The argument bytes of a listed function, or false.
bool listed(Run& run, const std::string& name, uint16_t& bytes) {
    CleanupList& list = run.flow.cleanup;
    if (!list.presence[presence_index(name)]) return false;
    auto it = list.argument_bytes.find(name);
    if (it == list.argument_bytes.end()) return false;
    bytes = it->second;
    return true;
}

bool is_register(const Operand& d, const Run& run, RegisterIndex r) {
    return d.reg == &run.registers.record[r];
}

bool is_number(const Operand& d) { return (d.flags & KIND_MASK) == KIND_NUMBER; }

// « MOV SP,BP»
bool resets_stack_from_frame(const Run& run, const Line* l) {
    return is_opcode(l->opcode, OP_MOV) && is_register(l->operand1, run, R_SP) &&
           is_register(l->operand2, run, R_BP);
}

// « ADD SP,n» with the listed n, whose flags no later line reads.
bool removes_arguments(Run& run, Line* l, uint16_t bytes) {
    if (!is_opcode(l->opcode, OP_ADD) || !is_register(l->operand1, run, R_SP)) return false;
    const Operand& count = l->operand2;
    if (!is_number(count)) return false;
    int length = static_cast<int>(count.length);
    if (static_cast<uint16_t>(number_value(count.text, length)) != bytes) return false;
    return !flags_needed(run, l);
}

//    _CALL foo_      ;      Stack clean-up conflict --> _CALL foo_
//    ADD SP,6         ADD SP,6
void report_conflict(Line* call) {
    annotate_warning(call, ANN_CLEANUP_CONFLICT);
}

// The label of a line that is replaced goes to the line put in its place
// (« L9: _RET» becomes « L9: _RET 4»).
const char* own_label(const Line* line) { return is_dead(line) ? "" : line->label; }

//    _CALL foo_      ;    Function now cleans stack --> _CALL foo_
//    ADD SP,4   ->   ;    Function now cleans stack --> ADD SP,4
//                     _CALL foo_
void drop_argument_removal(Run& run, Line* call, Line* adjustment) {
    std::string callee(run.op1_text, run.op1_length);
    Line* again = insert_line(run, adjustment, own_label(call), "_CALL", callee.c_str(), "");
    again->marks |= MARK_CLEANED;
    if (own_label(call)[0]) label_handed_on(run, again);
    annotate(call, ANN_CLEANS_STACK);
    annotate(adjustment, ANN_CLEANS_STACK);
    ++run.lines_removed;
}

}  // namespace

void load_cleanup_list(Run& run) {
    if (!run.on(SW_S) || !run.options.cleanup_file_set || run.options.cleanup_file.empty()) return;
    Stream& work = run.stream(WORK_STREAM);
    std::string own_name = work.name;
    bool temporary = work.temporary;
    stream_retarget(run, work, run.options.cleanup_file);
    std::string line;
    while (stream_read_line(run, line, work)) read_cleanup_line(run, line);
    stream_retarget(run, work, own_name);
    work.temporary = temporary;
}

void release_cleanup_list(Run& run) {
    CleanupList& list = run.flow.cleanup;
    list.argument_bytes.clear();
    for (uint8_t& b : list.presence) b = 0;
}

void cleanup_function_entry(Run& run, const char* name) {
    uint16_t bytes = 0;
    std::string& operand = run.flow.return_operand;
    if (!listed(run, name, bytes)) {
        operand.clear();
        return;
    }
    char digits[6];
    digits[5] = '\0';
    operand = decimal_into(bytes, digits + 4);
}

// The return rule:
//    _RET      ->   ;    Function now cleans stack --> _RET
//                    _RET 4
// Every return it has seen is marked, so that the second call (the rule
// handler after the dead-code step) and the inserted return pass.
int rule_ret(Run& run) {
    Line* ret = run.current_line;
    if (ret->marks & MARK_CLEANED) return 0;
    const std::string& operand = run.flow.return_operand;
    if (operand.empty()) {
        ret->marks |= MARK_CLEANED;
        return 0;
    }
    Line* cleaned = insert_line(run, ret, own_label(ret), "_RET", operand.c_str(), "");
    cleaned->marks |= MARK_CLEANED;
    if (own_label(ret)[0]) label_handed_on(run, cleaned);
    annotate(ret, ANN_CLEANS_STACK);
    return 1;
}

// The call-site step of the call rule: 1 when the call was replaced; 0 when
// the call rule is to go on (also after a conflict, so that the registers
// are reset for the call as for any other).
int call_site_cleanup(Run& run) {
    Line* call = run.current_line;
    if (call->marks & MARK_CLEANED) return 0;
    uint16_t bytes = 0;
    if (!listed(run, std::string(run.op1_text, run.op1_length), bytes)) return 0;
    Line* after = run.lookahead[0];
    if (after && resets_stack_from_frame(run, after)) return 0;
    if (after && removes_arguments(run, after, bytes)) {
        drop_argument_removal(run, call, after);
        return 1;
    }
    report_conflict(call);
    return 0;
}

}  // namespace tpx
