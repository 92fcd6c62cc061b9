// The label table (see labels.h).
#include "flow/labels.h"

#include <cstring>
#include <new>

#include "driver/run.h"
#include "source/text.h"

namespace tpx {

LabelEntry* label_find(Run& run, const char* name) {
    LabelEntry** link = &run.flow.labels;
    for (LabelEntry* e = *link; e; link = &e->next, e = e->next) {
        if (!same_text(e->name(), name)) continue;
        if (link != &run.flow.labels) {
            *link = e->next;
            e->next = run.flow.labels;
            run.flow.labels = e;
        }
        return e;
    }
    return nullptr;
}

LabelEntry* label_create(Run& run, const char* name) {
    size_t n = std::strlen(name);
    void* block = allocate(run, sizeof(LabelEntry) + n + 1);
    LabelEntry* e = new (block) LabelEntry{};
    std::memcpy(e->name(), name, n + 1);
    e->next = run.flow.labels;
    run.flow.labels = e;
    return e;
}

int label_drop_first(Run& run) {
    LabelEntry* e = run.flow.labels;
    if (!e) return 0;
    run.flow.labels = e->next;
    if ((e->flags & LABEL_SNAPSHOT) && e->snapshot[0])
        for (RegisterSnapshot*& s : e->snapshot) {
            if (s) release(run, s);
            s = nullptr;
        }
    release(run, e);
    return run.flow.labels ? 1 : 0;
}

void label_clear(Run& run) {
    while (label_drop_first(run)) {
    }
}

}  // namespace tpx
