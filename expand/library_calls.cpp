// Library calls written in line: a call of a small run-time routine
// (block move, memory fill, port access, far peek and poke, rotation) is
// replaced by the routine's own instructions as its line is read.
//
//    PUSH AX                  PUSH AX
//    _CALL _inb_        ->    POP DX
//    ADD SP,2                 IN AL,DX
//                             XOR AH,AH
//
// The in-line code takes the arguments off the stack with POPs, so the
// caller's stack adjustment after the call goes; the push-pop pairing later
// turns each PUSH and its POP into one MOV.  A call whose adjustment does
// not match the routine's argument bytes is expanded all the same and
// becomes a warning line.  Relies on the library rows entered into the
// symbol table for switches E and M, and on the input pipeline, which calls
// this once per unlabelled _CALL line at its call level.
#include "rules/run.h"
#include "expand/expand.h"
#include "expand/library.h"
#include "registers/registers.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/symbols.h"
#include "source/text.h"

#include <string>

namespace tpx {

namespace {

// The in-line code of a space-saving run may not be longer than the call.
constexpr int16_t SPACE_LIMIT = 10;

// "_inb_" and the like; the floating-point routines "_F..." are expanded
// elsewhere.
bool may_be_library_name(const char* n) { return n[0] == '_' && n[1] != 'F'; }

const LibraryVariant* variant_for(const Run& run, const LibraryRow* row) {
    const LibraryVariant* v = run.on(SW_B) ? &row->big : &row->small;
    return v->replacement ? v : nullptr;
}

bool too_big_for_space(const Run& run, const LibraryVariant* v) {
    return !run.on(SW_T) && v->code_size > SPACE_LIMIT;
}

bool adjusts_sp(const Run& run, const Line* x) {
    return x && !x->label[0] && x->operand1.reg == &run.registers.record[R_SP];
}

void warn_wrong_arguments(Line* call) {
    annotate_warning(call, ANN_WRONG_ARGS);
}

//    _CALL _inb_  / ADD SP,2   the ADD goes: the POPs take the argument off
//    _CALL _inb_  / ADD SP,4   warning, the ADD stays
//    _CALL _inb_  / anything   warning: the caller pushed 2 bytes
// MOV SP,BP stays: it resets the frame whatever the POPs took off, and the
// frame may hold locals below the arguments.
void stack_adjustment(Run& run, Line* call, const LibraryVariant* v) {
    Line* x = call->next ? call->next : next_folded_line(run, call);
    if (!adjusts_sp(run, x)) {
        if (v->argument_bytes != 0) warn_wrong_arguments(call);
        return;
    }
    if (!is_opcode(x->opcode, OP_ADD)) return;
    int16_t bytes = number_value(x->operand2.text, static_cast<int>(x->operand2.length));
    if (bytes == v->argument_bytes) {
        annotate(x, ANN_UNNECESSARY);
        ++run.lines_removed;
    } else {
        warn_wrong_arguments(call);
    }
}

}  // namespace

// "MOV,AX,ES:WORD [DI]" is inserted as « MOV AX,ES:WORD [DI]»: the text
// before the first comma is the mnemonic, the rest the operand field.
void insert_replacement(Run& run, Line* call, const LibraryVariant* v, bool count_8087_twice) {
    Line* after = call;
    for (int i = 0; i < v->replacement_count; ++i) {
        std::string text = v->replacement[i];
        size_t comma = text.find(',');
        std::string mnemonic = text.substr(0, comma);
        std::string field = comma == std::string::npos ? std::string() : text.substr(comma + 1);
        after = insert_line(run, after, "", mnemonic.c_str(), field.c_str(), "");
        ++run.lines_added;
        if (count_8087_twice && mnemonic[0] == 'F') ++run.lines_added;
        if (mnemonic == "POP") call->marks |= MARK_CLEANED;
    }
}

void library_call_expansion(Run& run, Line* call) {
    const char* name = call->operand1.text;
    if (!may_be_library_name(name)) return;
    const LibraryRow* row = lookup_library(run, name);
    if (!row) return;
    const LibraryVariant* v = variant_for(run, row);
    if (!v || too_big_for_space(run, v)) return;
    annotate(call, ANN_REPLACED);
    stack_adjustment(run, call, v);
    insert_replacement(run, call, v, false);
    ++run.calls_saved;
    ++run.lines_removed;
}

}  // namespace tpx
