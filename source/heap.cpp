// Heap blocks: every line record, label entry and table a run allocates is
// one block, known to the run until it is released; the run frees what is
// left when it ends.
//
// Blocks come from slabs of one size class each (see Heap in model.h).  A
// block is preceded by a tag word; releasing a pointer checks that it is
// the start of a block in one of the run's slabs and that the block's tag
// says it is in use, so a stranger and a second release are both refused
// without touching memory the run does not own.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "source/model.h"

namespace tpx {

namespace {

constexpr uint32_t TAG_IN_USE = 0x5458'4842;
constexpr uint32_t TAG_SPARE = 0x5458'4846;
constexpr size_t TAG_BYTES = HEAP_UNIT;  // keeps every block aligned
constexpr size_t SLAB_BYTES = 16 * 1024;

[[noreturn]] void out_of_memory(SourceModel& run) {
    fatal_text(run, "\r\nInsufficient memory for heap!\r\n\a");
}

[[noreturn]] void not_allocated(SourceModel& run) {
    fatal_text(run, "\r\nAttempt to free unallocated memory!\r\n\a");
}

uint32_t& tag_of(char* block) { return *reinterpret_cast<uint32_t*>(block - TAG_BYTES); }

// The spare list is threaded through the blocks' own bytes.
void*& next_spare(void* block) { return *static_cast<void**>(block); }

HeapSlab& add_slab(SourceModel& run, size_t stride, size_t count, size_t size_class) {
    char* base = static_cast<char*>(std::malloc(stride * count));
    if (!base) out_of_memory(run);
    auto& slabs = run.heap.slabs;
    auto at = std::upper_bound(slabs.begin(), slabs.end(), base, [](char* p, const HeapSlab& s) {
        return reinterpret_cast<uintptr_t>(p) < reinterpret_cast<uintptr_t>(s.base);
    });
    return *slabs.insert(at, HeapSlab{base, stride, count, size_class});
}

// Puts a new slab's blocks on the class's spare list.
void grow_class(SourceModel& run, size_t size_class) {
    size_t stride = TAG_BYTES + size_class * HEAP_UNIT;
    size_t count = std::max<size_t>(4, SLAB_BYTES / stride);
    HeapSlab& slab = add_slab(run, stride, count, size_class);
    void*& spare = run.heap.spare[size_class];
    for (size_t i = count; i-- > 0;) {
        char* block = slab.base + i * stride + TAG_BYTES;
        tag_of(block) = TAG_SPARE;
        next_spare(block) = spare;
        spare = block;
    }
}

// The slab holding the block that starts at p, or null when p starts none.
HeapSlab* slab_of(SourceModel& run, char* p) {
    auto& slabs = run.heap.slabs;
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    auto it = std::upper_bound(slabs.begin(), slabs.end(), at, [](uintptr_t q, const HeapSlab& s) {
        return q < reinterpret_cast<uintptr_t>(s.base);
    });
    if (it == slabs.begin()) return nullptr;
    --it;
    uintptr_t offset = at - reinterpret_cast<uintptr_t>(it->base);
    if (offset >= it->stride * it->count || offset % it->stride != TAG_BYTES) return nullptr;
    return &*it;
}

}  // namespace

void* allocate(SourceModel& run, size_t size) {
    size_t size_class = size ? (size + HEAP_UNIT - 1) / HEAP_UNIT : 1;
    char* block;
    if (size_class < HEAP_CLASSES) {
        if (!run.heap.spare[size_class]) grow_class(run, size_class);
        block = static_cast<char*>(run.heap.spare[size_class]);
        run.heap.spare[size_class] = next_spare(block);
    } else {
        HeapSlab& slab = add_slab(run, TAG_BYTES + size_class * HEAP_UNIT, 1, size_class);
        block = slab.base + TAG_BYTES;
    }
    tag_of(block) = TAG_IN_USE;
    ++run.heap.live_blocks;
    return block;
}

void release(SourceModel& run, void* pointer) {
    char* block = static_cast<char*>(pointer);
    HeapSlab* slab = block ? slab_of(run, block) : nullptr;
    if (!slab || tag_of(block) != TAG_IN_USE) not_allocated(run);
    --run.heap.live_blocks;
    if (slab->size_class < HEAP_CLASSES) {
        tag_of(block) = TAG_SPARE;
        next_spare(block) = run.heap.spare[slab->size_class];
        run.heap.spare[slab->size_class] = block;
        return;
    }
    std::free(slab->base);
    run.heap.slabs.erase(run.heap.slabs.begin() + (slab - run.heap.slabs.data()));
}

void reset_heap(SourceModel& run, int /*stack_reserve*/) {
    for (HeapSlab& slab : run.heap.slabs) std::free(slab.base);
    run.heap.slabs.clear();
    for (void*& spare : run.heap.spare) spare = nullptr;
    run.heap.live_blocks = 0;
}

SourceModel::~SourceModel() { reset_heap(*this, 0); }

}  // namespace tpx
