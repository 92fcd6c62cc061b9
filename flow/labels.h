// The label table: per function, one entry per label name that a jump or a
// label line has named, with what is known about the paths that reach it.
// Every lookup moves the entry it finds to the front.
#pragma once

#include <cstdint>

#include "registers/registers.h"

namespace tpx {

struct Run;

constexpr uint16_t LABEL_DEFINED = 1;   // the label line came before any jump to it
constexpr uint16_t LABEL_SNAPSHOT = 2;  // jumps seen first; snapshots hold their merge
constexpr uint16_t LABEL_DEAD_REF = 4;  // a jump to it stood in dead code

// A register's state as a jump to the label left it.
struct RegisterSnapshot {
    uint16_t flags;
    uint16_t content_length;
    char content_text[CONTENT_CAPACITY + 1];
};

struct LabelEntry {
    LabelEntry* next;
    uint16_t flags;
    RegisterSnapshot* snapshot[GENERAL_REGISTERS];
    char* name() { return reinterpret_cast<char*>(this + 1); }
};

LabelEntry* label_find(Run& run, const char* name);
LabelEntry* label_create(Run& run, const char* name);
int label_drop_first(Run& run);
void label_clear(Run& run);

}  // namespace tpx
