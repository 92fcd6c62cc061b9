// What the register subsystem keeps for one run: the twenty register
// records, the flags tracker, the comparison record and the look-ahead
// caches.
#pragma once

#include <cstdint>

#include "registers/registers.h"

namespace tpx {

struct RegisterState {
    RegisterRecord record[REGISTER_COUNT];

    // Flags tracker: the properties of the last instruction whose flags
    // still describe its first operand, and that operand when a register.
    uint16_t flags_setter = 0;
    RegisterRecord* flags_register = nullptr;

    // Comparison record, offered to the one line after a CMP, AND or OR.
    RegisterRecord* compare_register = nullptr;
    uint16_t compare_flags = 0;
    char compare_text[80] = {};
    uint16_t compare_length = 0;

    RegisterState();
};

inline int register_index(const RegisterState& s, const RegisterRecord* r) {
    return r ? static_cast<int>(r - s.record) : R_NONE;
}

}  // namespace tpx
