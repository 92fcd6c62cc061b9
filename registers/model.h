// The register layer's part of a run: the register state and the
// current-line context that the main loop loads for each line (its opcode,
// properties, operands with a register operand's flags refreshed from its
// record, the comparison carried from the line before, the look-ahead
// lines).
//
// Built on the source model; the run is built on it in turn, so the
// functions of this layer take the run as a RegisterModel.
#pragma once

#include <cstdint>

#include "registers/state.h"
#include "source/line.h"
#include "source/model.h"

namespace tpx {

struct RegisterModel : SourceModel {
    explicit RegisterModel(const RunSetup& setup) : SourceModel(setup) {}

    RegisterState registers;

    // ---- current-line context ----
    Line* current_line = nullptr;
    Line* lookahead[4] = {nullptr, nullptr, nullptr, nullptr};
    const Opcode* current_opcode = nullptr;
    uint16_t current_props = 0;
    Operand* current_op1 = nullptr;
    Operand* current_op2 = nullptr;
    const char* op1_text = empty_text;
    const char* op2_text = empty_text;
    uint32_t op1_length = 0, op2_length = 0;
    uint16_t op1_flags = 0, op2_flags = 0;
    RegisterRecord* op1_reg = nullptr;
    RegisterRecord* op2_reg = nullptr;
    RegisterRecord* carried_flags = nullptr;
};

}  // namespace tpx
