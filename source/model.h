// The source layer's part of a run: the symbol table, the heap blocks that
// hold line records and rule tables, the input pipeline's state (with the
// read-time rewrites connected to its levels) and the line counters of the
// summary.
//
// Built on the stream set; the register model and the run are built on it
// in turn, so the functions of this layer take the run as a SourceModel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "source/pipeline.h"
#include "source/recording.h"
#include "source/symbols.h"
#include "streams/stream.h"

namespace tpx {

// The run's heap: blocks are carved from slabs, each slab holding blocks of
// one size class; a released block waits on its class's spare list for the
// next allocation of that class, so the window of lines reuses the same few
// slabs however long the input.  Every block starts with a tag that says
// whether it is in use; a block too large for any class has a slab of its
// own, freed when the block is released.
struct HeapSlab {
    char* base;       // first block
    size_t stride;    // bytes per block, tag included
    size_t count;     // blocks in the slab
    size_t size_class;
};

constexpr size_t HEAP_UNIT = 16;      // bytes per size-class step
constexpr size_t HEAP_CLASSES = 129;  // classes 1..128 are pooled (up to 2 KB)

struct Heap {
    std::vector<HeapSlab> slabs;  // ordered by address
    void* spare[HEAP_CLASSES] = {};
    size_t live_blocks = 0;
};

struct SourceModel : StreamSet {
    explicit SourceModel(const RunSetup& setup) : StreamSet(setup) {}
    ~SourceModel();

    // ---- heap ----
    Heap heap;

    // ---- symbol table ----
    SymbolTable symbols;

    // ---- input pipeline ----
    bool in_code_segment = false;
    uint64_t next_sequence = 0;
    std::string line_buffer;
    std::string write_buffer;  // the text of the line being written
    LevelRewrites level_rewrites;
    int rewrite_depth = 0;  // read-time rewrites running inside one another
    // Null unless a tool records the run's rewrites (source/recording.h).
    RewriteRecorder* recorder = nullptr;

    // ---- statistics (wide, so that long files count right) ----
    int64_t lines_read = 0;
    int64_t lines_added = 0;
    int64_t lines_removed = 0;
    int64_t lines_improved = 0;
    int64_t data_saved = 0;
    int64_t calls_saved = 0;
    uint32_t label_number = 0;
};

// Heap blocks for line records and rule tables.
void* allocate(SourceModel& run, size_t size);
void release(SourceModel& run, void* block);
void reset_heap(SourceModel& run, int stack_reserve);

}  // namespace tpx
