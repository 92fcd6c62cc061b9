// What the rule families keep for one run, beside the register state: the
// instruction rules' direction flag, and the control-flow state that the
// label step, the jump and call rules and the driver share.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace tpx {

// A real constant of the data segment whose value an 8087 instruction
// loads without reading memory (FLDZ, FLD1, FLDPI, ...).
struct KnownConstant {
    std::string label;
    const char* instruction;
};

struct RuleState {
    uint16_t direction_clear = 0;  // a CLD is in force
    // The constants read so far and not yet loaded, the most recent last.
    std::vector<KnownConstant> known_constants;
};

struct Opcode;

// What a look ahead over the rest of a function found about one label name:
// where (in lines from the start of the look) its line stands and where the
// last line that may jump to it stands.
struct LabelReach {
    int64_t defined_at = -1;
    uint64_t defining_sequence = 0;  // the label line's sequence number
    int64_t last_jump_at = -1;
};

// The functions that remove their own arguments, read from the stack
// clean-up file: name -> argument bytes.  A name whose presence byte (the
// sum of its characters, modulo 256) is 0 is not looked up.
struct CleanupList {
    std::unordered_map<std::string, uint16_t> argument_bytes;
    uint8_t presence[256] = {};
};

// The look ahead of the loop-head test (flow/loop_heads.cpp) over the rest
// of a function: what it found about each label name, and where it stands,
// so that a label further on extends it instead of starting again.
struct LoopLook {
    std::unordered_map<std::string, LabelReach> reach;
    std::deque<std::pair<int64_t, std::string>> defined;  // in the order met
    Line* last = nullptr;  // the last line it read; null: no look
    int64_t at = 0;        // that line's position
    bool ended = false;    // it met the function's end
    // The reachability state of the lines it passed.
    bool before_label_only = false;
    bool dead = false;
    int table = 0;
    int64_t lines = 0;  // lines the looks have read, over the whole run
};

struct FlowState {
    uint16_t code_unreachable = 1;
    uint16_t switch_table_count = 0;
    const Opcode* previous_opcode = nullptr;

    CleanupList cleanup;
    // The operand of « _RET n» while the function being optimised is listed;
    // empty otherwise.
    std::string return_operand;
    // A line that took over the label of a line a rule replaced: the label
    // was defined when that line came, and is not defined again.
    uint64_t label_handed_on = UINT64_MAX;

    // The last look ahead from a label line to the end of its function.
    LoopLook look;
};

}  // namespace tpx
