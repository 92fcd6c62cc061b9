// Heap blocks: every line record, label entry and table a run allocates is
// one block, known to the run until it is released; the run frees what is
// left when it ends.
#include <cstdlib>

#include "source/model.h"

namespace tpx {

void* allocate(SourceModel& run, size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) fatal_text(run, "\r\nInsufficient memory for heap!\r\n\a");
    run.heap_blocks.insert(block);
    return block;
}

void release(SourceModel& run, void* block) {
    auto it = run.heap_blocks.find(block);
    if (it == run.heap_blocks.end())
        fatal_text(run, "\r\nAttempt to free unallocated memory!\r\n\a");
    run.heap_blocks.erase(it);
    std::free(block);
}

void reset_heap(SourceModel& run, int /*stack_reserve*/) {
    for (void* block : run.heap_blocks) std::free(block);
    run.heap_blocks.clear();
}

SourceModel::~SourceModel() { reset_heap(*this, 0); }

}  // namespace tpx
