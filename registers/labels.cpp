// The label table (see labels.h).
#include "registers/labels.h"

#include <cstring>
#include <new>
#include <string>

#include "registers/model.h"
#include "source/text.h"

namespace tpx {

std::string label_name(const Line* line) {
    size_t n = std::strlen(line->label);
    return std::string(line->label, n ? n - 1 : 0);
}

LabelEntry* label_find(RegisterModel& run, const char* name) {
    LabelEntry** link = &run.registers.labels;
    for (LabelEntry* e = *link; e; link = &e->next, e = e->next) {
        if (!same_text(e->name(), name)) continue;
        if (link != &run.registers.labels) {
            *link = e->next;
            e->next = run.registers.labels;
            run.registers.labels = e;
        }
        return e;
    }
    return nullptr;
}

LabelEntry* label_create(RegisterModel& run, const char* name) {
    size_t n = std::strlen(name);
    void* block = allocate(run, sizeof(LabelEntry) + n + 1);
    LabelEntry* e = new (block) LabelEntry{};
    std::memcpy(e->name(), name, n + 1);
    e->next = run.registers.labels;
    run.registers.labels = e;
    return e;
}

int label_drop_first(RegisterModel& run) {
    LabelEntry* e = run.registers.labels;
    if (!e) return 0;
    run.registers.labels = e->next;
    if (has_snapshots(e))
        for (RegisterSnapshot*& s : e->snapshot) {
            if (s) release(run, s);
            s = nullptr;
        }
    release(run, e);
    return run.registers.labels ? 1 : 0;
}

void label_clear(RegisterModel& run) {
    while (label_drop_first(run)) {
    }
}

// Undefined on either side stays undefined; a difference anywhere but in the
// barrier bit makes the register unknown; otherwise the record's own state,
// with the barrier of either side.
uint16_t merged_state(const RegisterRecord& r, const RegisterSnapshot& s) {
    uint16_t barrier = (r.flags | s.flags) & REG_BARRIER;
    if ((r.flags | s.flags) & REG_UNDEFINED) return REG_UNDEFINED;
    bool differ = ((r.flags ^ s.flags) & ~REG_BARRIER) != 0 ||
                  r.content_length != s.content_length ||
                  !same_text(r.content_text, s.content_text);
    if ((r.flags | s.flags) & REG_UNKNOWN || differ)
        return static_cast<uint16_t>(REG_UNKNOWN | barrier);
    return static_cast<uint16_t>(r.flags | barrier);
}

}  // namespace tpx
