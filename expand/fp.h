// Shared helpers of the floating-point expansion and its rules: the tests
// on 8087 opcode entries, the operand tail, and the compare-jump mirror.
#pragma once

#include "source/line.h"
#include "source/symbols.h"

namespace tpx {

inline bool is_fp_opcode(const Opcode* entry, Opcode8087 op) {
    return entry == &opcodes_8087[op];
}

// An 8087 instruction: its mnemonic begins with "F".
inline bool is_8087_line(const Line* l) { return l->mnemonic[0] == 'F'; }

// The text after the last blank of an operand, or after its first colon,
// or the whole text: "QWORD [SI]", "ES:QWORD [SI]" -> "[SI]";
// "DWORD _FTEMP" -> "_FTEMP".
const char* operand_tail(const char* text);

// The jump that reads the flags of a compare made with its operands the
// other way round: JA <-> JB, JAE <-> JBE, JZ and JNZ as they are; null for
// any other line.
const char* mirrored_jump(const Opcode* jump);

}  // namespace tpx
