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

// The list is doubly linked through `previous`, so an entry found by name
// moves to the front without a walk.
static void unlink_entry(RegisterState& s, LabelEntry* e) {
    if (e->previous)
        e->previous->next = e->next;
    else
        s.labels = e->next;
    if (e->next) e->next->previous = e->previous;
    e->next = e->previous = nullptr;
}

static void push_front(RegisterState& s, LabelEntry* e) {
    e->previous = nullptr;
    e->next = s.labels;
    if (s.labels) s.labels->previous = e;
    s.labels = e;
}

static void label_remove(RegisterModel& run, LabelEntry* e) {
    unlink_entry(run.registers, e);
    run.registers.label_index.erase(e->name());
    label_release_snapshots(run, e);
    release(run, e);
}

void label_passed(RegisterModel& run, const char* name) {
    RegisterState& s = run.registers;
    if (!s.passed_set.insert(name).second) return;
    s.passed_labels.push(name, STALE_LABELS_KEPT,
                         [&](const std::string& oldest) { s.passed_set.erase(oldest); });
}

// An entry made by a jump back to a passed label: the oldest such entries
// go, as long as nothing but jumps has marked them.
static void note_stale(RegisterModel& run, LabelEntry* e) {
    RegisterState& s = run.registers;
    s.stale_labels.push(e->name(), STALE_LABELS_KEPT, [&](const std::string& oldest) {
        auto it = s.label_index.find(oldest);
        if (it != s.label_index.end() && it->second != e && (it->second->flags & ~LABEL_SNAPSHOT) == 0)
            label_remove(run, it->second);
    });
}

LabelEntry* label_find(RegisterModel& run, const char* name) {
    RegisterState& s = run.registers;
    auto it = s.label_index.find(name);
    if (it == s.label_index.end()) return nullptr;
    LabelEntry* e = it->second;
    if (e != s.labels) {
        unlink_entry(s, e);
        push_front(s, e);
    }
    return e;
}

LabelEntry* label_peek(RegisterModel& run, const char* name) {
    const RegisterState& s = run.registers;
    auto it = s.label_index.find(name);
    return it == s.label_index.end() ? nullptr : it->second;
}

LabelEntry* label_create(RegisterModel& run, const char* name) {
    size_t n = std::strlen(name);
    void* block = allocate(run, sizeof(LabelEntry) + n + 1);
    LabelEntry* e = new (block) LabelEntry{};
    std::memcpy(e->name(), name, n + 1);
    push_front(run.registers, e);
    RegisterState& s = run.registers;
    s.label_index[e->name()] = e;
    if (s.passed_set.count(e->name())) note_stale(run, e);
    return e;
}

void label_defined(RegisterModel& run, LabelEntry* e) {
    RegisterState& s = run.registers;
    e->flags |= LABEL_DEFINED;
    s.defined_labels.push(e->name(), DEFINED_LABELS_KEPT, [&](const std::string& oldest) {
        auto it = s.label_index.find(oldest);
        // Only jumps back (which take no snapshots) may have marked it since.
        if (it != s.label_index.end() && !has_snapshots(it->second) &&
            !(it->second->flags & LABEL_DEAD_REF))
            label_remove(run, it->second);
    });
}

void label_release_snapshots(RegisterModel& run, LabelEntry* e) {
    if (!has_snapshots(e)) return;
    for (RegisterSnapshot*& s : e->snapshot) {
        if (s) release(run, s);
        s = nullptr;
    }
}

int label_drop_first(RegisterModel& run) {
    LabelEntry* e = run.registers.labels;
    if (!e) return 0;
    label_remove(run, e);
    return run.registers.labels ? 1 : 0;
}

void label_clear(RegisterModel& run) {
    while (label_drop_first(run)) {
    }
    RegisterState& s = run.registers;
    s.defined_labels.clear();
    s.passed_labels.clear();
    s.passed_set.clear();
    s.stale_labels.clear();
}

void label_forget_passed_flags(RegisterModel& run) {
    for (LabelEntry* e = run.registers.labels; e; e = e->next) e->passed_flags_known = false;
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
