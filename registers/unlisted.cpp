// Instructions that the opcode table does not list still change registers
// and flags: CBW sets AH, LODSB loads AL and moves SI, LOOP counts CX down.
// The driver passes such a line through without a rule; here the registers
// it may write become unknown and the flags tracker forgets its setter, so
// that no later line is taken for redundant on the strength of a content
// the line changed (MOV AH,7 / MOV AL,BYTE _c_ / CBW / MOV AH,7 keeps the
// second MOV AH,7).  Directives and instructions that write no register
// (NOP, JNC, PUSHF, ...) leave the registers alone.
//
// Relies on forget_register and forget_overlaps of the register contents
// and on the parser keeping the operand field of such a line whole.
#include <cstring>

#include "registers/contents.h"
#include "registers/model.h"
#include "source/symbols.h"
#include "source/text.h"

namespace tpx {

namespace {

constexpr uint8_t W_AX = 0x01, W_AH = 0x02, W_AL = 0x04, W_CX = 0x08, W_SI = 0x10, W_DI = 0x20,
                  W_OPERAND = 0x40,  // the register named first in the operand field
                  W_ALL = 0x80;      // every general register

struct UnlistedWrites {
    const char* mnemonic;
    uint8_t writes;
};

constexpr UnlistedWrites unlisted_writes[] = {
    {"CBW", W_AH},     {"LAHF", W_AH},    {"XLAT", W_AL},    {"XLATB", W_AL},
    {"AAA", W_AX},     {"AAS", W_AX},     {"AAM", W_AX},     {"AAD", W_AX},
    {"DAA", W_AL},     {"DAS", W_AL},     {"LODSB", W_AL | W_SI},
    {"LODSW", W_AX | W_SI},               {"SCASB", W_DI},   {"SCASW", W_DI},
    {"CMPSB", W_SI | W_DI},               {"CMPSW", W_SI | W_DI},
    {"INSB", W_DI},    {"INSW", W_DI},    {"OUTSB", W_SI},   {"OUTSW", W_SI},
    {"LOOP", W_CX},    {"LOOPE", W_CX},   {"LOOPZ", W_CX},   {"LOOPNE", W_CX},
    {"LOOPNZ", W_CX},  {"RCL", W_OPERAND}, {"RCR", W_OPERAND}, {"SAL", W_OPERAND},
    {"POPA", W_ALL},   {"INT", W_ALL},    {"INTO", W_ALL},
};

uint8_t writes_of(const char* mnemonic) {
    for (const UnlistedWrites& u : unlisted_writes)
        if (same_text(mnemonic, u.mnemonic)) return u.writes;
    return 0;
}

void forget(RegisterModel& run, RegisterIndex i) {
    RegisterRecord* r = &run.registers.record[i];
    forget_register(run, r);
    forget_overlaps(run, r);
}

// "AX,1" names AX: the register before the first comma, if any.
RegisterRecord* first_operand_register(RegisterModel& run, const char* field) {
    char name[3] = {};
    if (!field[0] || !field[1] || (field[2] != '\0' && field[2] != ',')) return nullptr;
    name[0] = field[0];
    name[1] = field[1];
    return lookup_register(run, name);
}

}  // namespace

void note_unlisted_instruction(RegisterModel& run, Line* line) {
    run.registers.flags_setter = 0;
    run.registers.flags_register = nullptr;
    uint8_t w = writes_of(line->mnemonic);
    if (w & W_ALL) {
        for (int i = 0; i < GENERAL_REGISTERS; ++i) forget(run, static_cast<RegisterIndex>(i));
        return;
    }
    if (w & W_AX) forget(run, R_AX);
    if (w & W_AH) forget(run, R_AH);
    if (w & W_AL) forget(run, R_AL);
    if (w & W_CX) forget(run, R_CX);
    if (w & W_SI) forget(run, R_SI);
    if (w & W_DI) forget(run, R_DI);
    if (w & W_OPERAND) {
        RegisterRecord* r = first_operand_register(run, line->operand1.text);
        if (r && !(r->flags & OPND_SEGREG)) forget(run, register_index(r));
    }
}

}  // namespace tpx
