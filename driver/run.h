// The state of one optimizer run.
//
// Everything a run reads or changes lives here: the switches and names, the
// streams, the heap bookkeeping, the symbol table, the register records, the
// current-line context, the counters and the state of each subsystem.  The
// subsystems reach it through the reference they are given, so one process
// can make many independent runs (the tests and the fuzz target do).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/options.h"
#include "flow/state.h"
#include "registers/state.h"
#include "rules/state.h"
#include "source/line.h"
#include "source/symbols.h"
#include "streams/stream.h"

namespace tpx {

// How the run meets its platform: what main() would take from the process.
struct RunSetup {
    std::vector<std::string> args;         // words after the program name
    std::vector<std::string> environment;  // "NAME=value" entries
    bool stdin_is_terminal = false;
    long free_kilobytes = 640;             // the free-memory figure
    int input_fd = 0;                      // the standard handles
    int output_fd = 1;
    int error_fd = 2;
    std::string* console_capture = nullptr;  // tests: console text lands here
};

enum StreamId { INPUT_STREAM, CODE_STREAM, HEADER_STREAM, WORK_STREAM, DATA_STREAM, STREAM_COUNT };

struct Run {
    explicit Run(const RunSetup& setup);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    RunSetup setup;
    Options options;
    bool on(Switch s) const { return options.value[s] != 0; }

    // ---- memory ----
    long free_paragraphs = 0;
    long next_paragraph = 0;
    std::unordered_set<void*> heap_blocks;

    // ---- streams ----
    Stream streams[STREAM_COUNT];
    Stream& stream(StreamId id) { return streams[id]; }
    int temp_counter = 0;
    int last_error = 0;      // number of the last failed file operation
    int orphan_handle = -1;  // the input's handle once the stream is reused
    std::string temp_name_text;

    // ---- symbol table ----
    SymbolTable symbols;

    // ---- input pipeline ----
    bool in_code_segment = false;
    uint64_t next_sequence = 0;
    std::string line_buffer;

    // ---- current-line context ----
    Line* current_line = nullptr;
    Line* lookahead[4] = {nullptr, nullptr, nullptr, nullptr};
    const Opcode* current_opcode = nullptr;
    uint16_t current_props = 0;
    Operand* current_op1 = nullptr;
    Operand* current_op2 = nullptr;
    const char* op1_text = empty_text;
    const char* op2_text = empty_text;
    uint32_t op1_length = 0, op2_length = 0;
    uint16_t op1_flags = 0, op2_flags = 0;
    RegisterRecord* op1_reg = nullptr;
    RegisterRecord* op2_reg = nullptr;
    RegisterRecord* carried_flags = nullptr;
    int exit_code = 0;

    // ---- statistics (wide, so that long files count right) ----
    int64_t lines_read = 0;
    int64_t lines_added = 0;
    int64_t lines_removed = 0;
    int64_t lines_improved = 0;
    int64_t data_saved = 0;
    int64_t calls_saved = 0;
    uint32_t label_number = 0;

    // ---- subsystems ----
    RegisterState registers;
    RuleState rules;
    FlowState flow;
};

// Runs the whole program; returns the exit code.
int run_program(const RunSetup& setup);

// Heap blocks for line records and rule tables.
void* allocate(Run& run, size_t size);
void release(Run& run, void* block);
void reset_heap(Run& run, int stack_reserve);

}  // namespace tpx
