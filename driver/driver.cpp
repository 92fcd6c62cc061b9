// The driver: start-up, the main loop and the end sequence.
//
// The main loop takes the code lines one at a time from the top of the
// input pipeline, loads the current-line context, lets the steps of the
// other subsystems work on the line and the four live lines after it, then
// writes the line to the code stream and releases it.  Rules never edit a
// line in place: they annotate it and insert lines after it, which the loop
// reaches in their turn.
#include "driver/driver.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "driver/obligations.h"
#include "driver/run.h"
#include "driver/summary.h"
#include "expand/expand.h"
#include "combine/combine.h"
#include "combine/encode_186.h"
#include "flow/flow.h"
#include "registers/contents.h"
#include "rules/handlers.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/symbols.h"
#include "driver/output.h"
#include "driver/read_time.h"

namespace tpx {

long buffer_kilobytes(long free_paragraphs, bool allocate_maximum) {
    long k = free_paragraphs / 64 - 2;
    if (k < 7) return -1;
    k -= 5;
    if (!allocate_maximum && k > 20) k -= 20;
    return k;
}

namespace {

using Recorder = ObligationRecorder;

// The run's recorder of rewrites; null in a normal run.
Recorder* recorder_of(Run& run) {
    return run.recorder ? dynamic_cast<Recorder*>(run.recorder) : nullptr;
}

void create_streams(Run& run, long k) {
    int half = static_cast<int>(k / 2 > MAX_BUFFER_KB ? MAX_BUFFER_KB : k / 2);
    stream_init(run, run.stream(INPUT_STREAM), run.options.input_name, half);
    StreamId temporaries[] = {CODE_STREAM, HEADER_STREAM, WORK_STREAM, DATA_STREAM};
    for (StreamId id : temporaries) {
        Stream& s = run.stream(id);
        stream_init(run, s, temp_name(run), id == CODE_STREAM ? half : 1);
        s.temporary = true;
    }
}

void write_header_lines(Run& run) {
    Stream& header = run.stream(HEADER_STREAM);
    stream_write_line(run, " CSEG", header);
    if (run.on(SW_B)) {
        stream_write_line(run, "_CALL EQU LCALL", header);
        stream_write_line(run, "_RET EQU LRET", header);
    } else {
        stream_write_line(run, "_CALL EQU CALL", header);
        stream_write_line(run, "_RET EQU RET", header);
    }
    if (run.on(SW_H)) stream_write_line(run, " PUBLIC _HELP_", header);
}

// Main-loop step 5: the operand context, with a register operand's flags
// refreshed from its record.
void load_operand(Operand* d, Operand*& op, const char*& text, uint32_t& length,
                  uint16_t& flags, RegisterRecord*& reg) {
    op = d;
    text = d->text;
    length = d->length;
    reg = d->reg;
    if (reg) d->flags = static_cast<uint16_t>(reg->flags & ~0x00F0);
    flags = d->flags;
}

}  // namespace

void load_operand_context(Run& run, Line* line) {
    load_operand(&line->operand1, run.current_op1, run.op1_text, run.op1_length,
                 run.op1_flags, run.op1_reg);
    load_operand(&line->operand2, run.current_op2, run.op2_text, run.op2_length,
                 run.op2_flags, run.op2_reg);
}

namespace {

void clear_context(Run& run) {
    run.current_props = 0;
    run.current_op1 = run.current_op2 = nullptr;
    run.op1_text = run.op2_text = empty_text;
    run.op1_length = run.op2_length = 0;
    run.op1_flags = run.op2_flags = 0;
    run.op1_reg = run.op2_reg = nullptr;
    for (Line*& l : run.lookahead) l = nullptr;
}

// Steps 3 to 16 for a live line; returns when the line is dealt with.
void process_line(Run& run, Line* line) {
    run.current_props = run.current_opcode ? run.current_opcode->properties : 0;
    if (is_hand_written(line)) {
        reset_registers(run, REG_UNDEFINED, REG_UNDEFINED);
        run.registers.flags_setter = 0;
        run.registers.flags_register = nullptr;
        // A comparison made before hand-written code says nothing after it.
        run.registers.compare_register = nullptr;
        // « L9: mov ax,bx» can be jumped to: the lines after it are reachable.
        if (line->label[0]) run.flow.code_unreachable = 0;
        return;
    }
    load_operand_context(run, line);
    run.carried_flags = run.registers.compare_register;
    run.registers.compare_register = nullptr;

    run.lookahead[0] = next_live_line(run, line);
    if (label_step(run)) return;
    for (int i = 1; i < 4; ++i)
        run.lookahead[i] = run.lookahead[i - 1] ? next_live_line(run, run.lookahead[i - 1]) : nullptr;
    if (dead_code_step(run)) return;
    if (!run.current_opcode) {
        note_unlisted_instruction(run, line);
        return;
    }
    if (run.on(SW_7)) fp_step(run);
    if (is_opcode(run.current_opcode, OP_XOR) || is_opcode(run.current_opcode, OP_CWD)) {
        if (divide_rewrite(run)) return;
    }
    if (is_redundant(run)) {
        annotate(line, ANN_REDUNDANT);
        ++run.lines_removed;
        return;
    }
    if (eliminate_memory_reference(run, run.current_op2, OPC_READS2)) return;
    if (eliminate_memory_reference(run, run.current_op1, OPC_READS1)) return;
    if (run.current_opcode->handler(run)) return;
    general_update(run);
}

}  // namespace

void start_up(Run& run) {
    reset_heap(run, 3000);
    read_configuration(run, run.setup.args);
    run.free_paragraphs = run.setup.free_kilobytes * 64;
    run.next_paragraph = 0x1000;
    long k = buffer_kilobytes(run.free_paragraphs, run.on(SW_A));
    if (k < 0) fatal_text(run, "\r\nInsufficient DOS memory!\r\n\a");
    create_streams(run, k);
    if (run.options.input_name == "STDIN") {
        Stream& in = run.stream(INPUT_STREAM);
        in.handle = run.setup.input_fd;
        in.mode = MODE_OPEN | MODE_READING;
    }
    write_header_lines(run);
    load_cleanup_list(run);
    fill_symbol_table(run);
    connect_read_time_rewrites(run);
}

namespace {

// The direction flag is known clear after a CLD only while the rules see
// every line: an instruction the opcode table does not list (STD, POPF,
// INT ...) or code written by hand may set it.
void forget_direction_at_unknown_code(Run& run, const Line* line) {
    if (is_dead(line)) return;
    if (is_hand_written(line) || (!line->opcode && line->mnemonic[0])) run.rules.direction_clear = 0;
}

}  // namespace

void main_loop(Run& run) {
    run.current_line = next_code_line(run, nullptr);
    while (Line* line = run.current_line) {
        run.current_opcode = line->opcode;
        clear_context(run);
        if (!is_dead(line)) {
            RewriteBracket rewrite(run, RewriteStage::MAIN_LOOP);
            if (Recorder* r = recorder_of(run)) r->line_begins(run, line);
            if (!is_dead(line)) {
                process_line(run, line);
                after_line(run, line);
            }
            forget_direction_at_unknown_code(run, line);
        }
        if (is_opcode(run.current_opcode, OP_LINE)) line_step(run);
        // With switch 1 an 80186 instruction is written as its bytes.
        Encoding186 encoded;
        Recorder* recorder = recorder_of(run);
        Line as_processed = recorder ? *line : Line{};
        if (run.on(SW_1)) encode_80186(line, encoded);
        write_line(run, line);
        Line* next = next_code_line(run, line);
        if (Recorder* r = recorder) {
            // The recorder may look at the line again: it gets the line as
            // the rules saw it, not its bytes in the scratch of this turn.
            if (run.on(SW_1)) {
                as_processed.next = line->next;
                *line = as_processed;
            }
            r->line_done(run, line, next == nullptr);
        } else {
            release(run, line);
        }
        run.current_line = next;
    }
}

void end_sequence(Run& run) {
    clear_label_table(run);
    release_cleanup_list(run);
    Stream& in = run.stream(INPUT_STREAM);
    if (in.mode & MODE_OPEN) run.orphan_handle = in.handle;
    in.mode = static_cast<uint8_t>(in.mode & ~MODE_OPEN);
    Recorder* recorder = recorder_of(run);
    int64_t removed = run.lines_removed;
    if (run.on(SW_R)) remove_redundant_code(run);
    int64_t improved = run.lines_improved, saved = run.data_saved;
    assemble_output(run);
    if (recorder) {
        recorder->pass_changed(annotation_name(ANN_REDUNDANT).c_str(),
                               "changes control flow (common tails joined by a jump)",
                               run.lines_removed - removed);
        recorder->pass_changed(annotation_name(ANN_JUMP_REPLACED).c_str(),
                               "changes control flow (jump chains collapsed)",
                               run.lines_improved - improved);
        // The 8-byte _FTEMP that switch 7 adds is not a folding.
        int64_t folded = run.data_saved - saved + (run.on(SW_7) ? 8 : 0);
        recorder->pass_changed(annotation_name(ANN_DUPLICATE).c_str(),
                               "data segment (duplicate strings and reals folded)", folded);
    }
    print_summary(run);
}

int run_program(const RunSetup& setup, ObligationRecorder* recorder) {
    Run run(setup);
    run.recorder = recorder;
    try {
        start_up(run);
        main_loop(run);
        end_sequence(run);
        return run.exit_code;
    } catch (const ProgramExit& e) {
        return e.code;
    }
}

}  // namespace tpx
