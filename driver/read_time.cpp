// The read-time rewrites, connected to the levels of the input pipeline.
//
// The pipeline (source/pipeline.cpp) applies one rewrite per level to each
// line without a label as the level first obtains it; here each level's
// rewrite picks the lines its rule-family steps apply to:
//
//   reading level   _CALL: floating-point call expansion (switch 7);
//                   MOV r,...: constant-pair merge
//   folded level    MOV/ADD... SI, DI or BX with a number: index-constant folding
//   expanded level  _CALL: library-call expansion
//   code level      MOV r / LEA / LES, PUSH: PUSH/POP pairing; store postponement
//
// Data lines (PUBLIC lines excepted) are shown to the floating-point
// constant scan.
#include "driver/read_time.h"

#include "combine/combine.h"
#include "driver/obligations.h"
#include "driver/run.h"
#include "expand/expand.h"

namespace tpx {

namespace {

// Every SourceModel the pipeline is given is the source part of a run.
Run& whole_run(SourceModel& model) { return static_cast<Run&>(model); }

bool register_first_operand(const Line* line) { return line->operand1.reg != nullptr; }

void data_line_scan(SourceModel& model, const std::string& line) {
    fp_constant_scan(whole_run(model), line);
}

void reading_level(SourceModel& model, Line* line) {
    Run& run = whole_run(model);
    RewriteBracket rewrite(run, RewriteStage::READ_TIME);
    if (is_opcode(line->opcode, OP_CALL)) {
        if (run.on(SW_7)) fp_call_expansion(run, line);
    } else if (is_opcode(line->opcode, OP_MOV) && register_first_operand(line)) {
        constant_pair_merge(run, line);
    }
}

void folded_level(SourceModel& model, Line* line) {
    Run& run = whole_run(model);
    RewriteBracket rewrite(run, RewriteStage::READ_TIME);
    RegisterRecord* r = line->operand1.reg;
    if ((line->operand2.flags & KIND_MASK) != KIND_NUMBER || line->operand2.reg) return;
    if (r == &run.registers.record[R_SI] || r == &run.registers.record[R_DI] ||
        r == &run.registers.record[R_BX])
        index_constant_folding(run, line);
}

void expanded_level(SourceModel& model, Line* line) {
    Run& run = whole_run(model);
    RewriteBracket rewrite(run, RewriteStage::READ_TIME);
    if (is_opcode(line->opcode, OP_CALL)) library_call_expansion(run, line);
}

void code_level(SourceModel& model, Line* line) {
    Run& run = whole_run(model);
    RewriteBracket rewrite(run, RewriteStage::READ_TIME);
    if ((is_opcode(line->opcode, OP_MOV) && register_first_operand(line)) ||
        is_opcode(line->opcode, OP_LEA) || is_opcode(line->opcode, OP_LES))
        push_pop_pairing_load(run, line);
    else if (is_opcode(line->opcode, OP_PUSH))
        push_pop_pairing_push(run, line);
    if (!line->label[0]) store_postponement(run, line);
}

}  // namespace

void connect_read_time_rewrites(Run& run) {
    run.level_rewrites = LevelRewrites{data_line_scan, reading_level, folded_level, expanded_level,
                                       code_level};
}

}  // namespace tpx
