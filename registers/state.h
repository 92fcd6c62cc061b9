// What the register subsystem keeps for one run: the twenty register
// records, the flags tracker, the comparison record, the label table and
// the look-ahead caches.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "registers/registers.h"

namespace tpx {

struct LabelEntry;

// Names in the order they came, no more than `kept` of them: a push past
// that takes the oldest off and hands each to `dropped`.
struct BoundedNames {
    std::deque<std::string> names;

    template <class Dropped>
    void push(const char* name, size_t kept, Dropped&& dropped) {
        names.emplace_back(name);
        while (names.size() > kept) {
            std::string oldest = std::move(names.front());
            names.pop_front();
            dropped(oldest);
        }
    }
    void clear() { names.clear(); }
};

struct RegisterState {
    RegisterRecord record[REGISTER_COUNT];

    // Flags tracker: the properties of the last instruction whose flags
    // still describe its first operand, and that operand when a register.
    uint16_t flags_setter = 0;
    RegisterRecord* flags_register = nullptr;

    // How many bytes SP stands below BP, while that is known: from MOV BP,SP
    // on, through the pushes, pops and adjustments of SP.
    bool stack_depth_known = false;
    int stack_depth = 0;

    // Comparison record, offered to the one line after a CMP, AND or OR.
    RegisterRecord* compare_register = nullptr;
    uint16_t compare_flags = 0;
    char compare_text[80] = {};
    uint16_t compare_length = 0;

    // One-entry caches of the two look-ahead tests, keyed by the sequence
    // number of the line asked about (and, for liveness, the register).
    static constexpr uint64_t NO_SEQUENCE = UINT64_MAX;
    uint64_t flags_needed_key = NO_SEQUENCE;
    uint16_t flags_needed_answer = FLAGS_ALL;
    uint64_t reader_key = NO_SEQUENCE;
    const RegisterRecord* reader_register = nullptr;
    Line* reader_answer = nullptr;
    int64_t walk_lines = 0;  // lines the two tests have walked, over the whole run

    // Scratch texts of the operand forms; each holds the result of the last
    // call of its form.
    std::string byte_text;
    std::string displaced_text;
    std::string constant_text;
    std::string offset_word;
    std::string segment_word;

    // The label table (registers/labels.h), most recently found first, and
    // its entries by name, so that a lookup does not walk the list.
    LabelEntry* labels = nullptr;
    std::unordered_map<std::string, LabelEntry*> label_index;
    // The labels defined before any jump to them, oldest first (only so
    // many are kept).
    BoundedNames defined_labels;
    // Labels whose line has been passed and whose entry is done with (and
    // the same names as a set), and the entries that jumps back to such a
    // label made since, oldest first.
    BoundedNames passed_labels;
    std::unordered_set<std::string> passed_set;
    BoundedNames stale_labels;

    RegisterState();
};


}  // namespace tpx
