// Multiplication by a constant as shifts, additions and subtractions: the
// signed-digit recoding of the constant, the cost of the two variants (the
// constant n and -n followed by NEG AX), the choice between them, and the
// instruction sequence of the chosen one.  Nothing here reads the run; the
// rule that uses it (multiply.cpp) gathers the switches and the state of CL.
#pragma once

#include <cstdint>

namespace tpx {

// Digits 0, +1 or -1, lowest bit position first, below an implicit leading
// 1: v = 2^count + sum of digit * 2^position (modulo 65536, for v != 0).
struct Recoding {
    int8_t digit[16] = {};
    uint16_t count = 0;
};

Recoding recode(uint16_t v);

// What the cost of the shifts depends on.
struct CostSetting {
    bool switch_1 = false;  // shifts by an immediate count
    bool switch_t = false;  // optimise for time
    // A shift by CL may be used for every count (the multiply's operand is
    // CX, or CL is free), or for the one count CL already holds (-1: none).
    bool cl_free = false;
    int cl_holds = -1;
    bool cl_usable(int count) const { return cl_free || cl_holds == count; }
};

struct Variant {
    Recoding recoding;
    uint16_t number = 0;  // 0: the digits of n; 1: those of -n, then NEG AX
    uint16_t time = 0;    // clocks
    uint16_t size = 0;    // bytes
};

// The variant of the given number (0 or 1) with its estimated cost.
Variant cost_variant(uint16_t n, uint16_t number, const CostSetting& setting);

// The accepted variant for n; false when the multiply instruction stays.
bool choose_variant(uint16_t n, const CostSetting& setting, Variant& chosen);

// One instruction of a replacement, operands as texts ("" when absent).
struct Instruction {
    const char* mnemonic;
    const char* op1;
    const char* op2;
};

// MOV AX,x / MOV DX,AX / 16 times SHL and ADD or SUB / NEG AX / CWD.
constexpr int MULTIPLY_SEQUENCE_CAPACITY = 36;

struct MultiplySequence {
    Instruction line[MULTIPLY_SEQUENCE_CAPACITY];
    int count = 0;
};

// The lines that replace the multiply, in the order they run.  factor is
// the text of the other factor to load into AX first (the constant was in
// AX), or null when AX already holds it; sign_extend adds the CWD that
// gives DX the high word of a signed product.
MultiplySequence multiply_sequence(uint16_t n, const Variant& chosen, const char* factor,
                                   bool sign_extend);

}  // namespace tpx
