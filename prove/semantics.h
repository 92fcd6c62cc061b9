// 8086 semantics over bit-vectors, for proving rewrites.
//
// A State is the machine as Z3 terms: the twelve 16-bit registers, the
// seven flags with a "defined" bit each, memory as an array from 20-bit
// physical addresses to bytes, and `ok`, which is false once the code has
// read something undefined (a flag an instruction left undefined, say), hit
// a divide error, or computed something on which the 8086 and its
// successors disagree (a shift count of 32 or more).
// `step` applies one instruction line, written as this program writes
// lines (mnemonic, then operands, e.g. "MOV AX,WORD _x_[BX+2]"), to a
// state; `value` reads an operand of a state.  Data names ("_x_",
// "OFFSET _x_") stand for offsets that are the same in every state of one
// Semantics, so two windows run from one initial state see one layout.
//
// Every form `step` knows is run against the emulator by the test suite;
// a form it does not know is reported, never guessed.
#pragma once

#include <z3++.h>

#include <map>
#include <string>
#include <vector>

namespace tpx::prove {

// Word registers in machine encoding order, then the segment registers.
enum Reg : int { AX, CX, DX, BX, SP, BP, SI, DI, ES, CS, SS, DS, REG_COUNT };
enum Flag : int { CF, PF, AF, ZF, SF, OF, DF, FLAG_COUNT };

struct State {
    std::vector<z3::expr> reg;           // REG_COUNT bit-vectors of 16 bits
    std::vector<z3::expr> flag;          // FLAG_COUNT bit-vectors of 1 bit
    std::vector<z3::expr> flag_defined;  // FLAG_COUNT booleans
    z3::expr memory;                     // array: bv20 -> bv8
    z3::expr ok;                         // boolean: nothing undefined was read
};

class Semantics {
public:
    explicit Semantics(z3::context& ctx);

    // A state of fresh variables named after `prefix` (every flag defined).
    State initial(const std::string& prefix);

    // Applies one instruction line to `state`.  Returns "" when the line was
    // encoded, otherwise why it cannot be (the state is then unspecified).
    std::string step(State& state, const std::string& line);

    // The value of an operand ("AX", "AL", "WORD _x_[BP-2]", "5",
    // "OFFSET _x_") in `state`, `bits` wide (8 or 16; a register or a sized
    // memory operand gives its own width and must agree).  Sets `reason` and
    // returns a zero of that width when the operand cannot be encoded.
    z3::expr value(const State& state, const std::string& operand, int bits, std::string* reason);

    // The offset a data name stands for (one constant per name).  "SEG _x_"
    // (and the segment half of "@DWORD _x_+2") is the constant named
    // "SEG _x_".
    z3::expr symbol(const std::string& name);

    // Applies a window of lines in order, like `step` line by line, except
    // that a conditional jump or JMP to a label further down the window is
    // followed on both paths, which join at the label ("SHR CX,1 / JAE L1 /
    // MOVSB / L1: / REP MOVSW").  A jump out of the window or backwards is
    // refused.  Returns "" or why the window cannot be encoded.
    std::string run(State& state, const std::vector<std::string>& lines);

    // A conditional jump (or JMP, JCXZ) as the last line of a window: the
    // condition under which it is taken.  Reads its flags (an undefined one
    // makes `ok` false) and changes nothing else.  `step` refuses jumps,
    // since a jump inside a window leaves straight-line code.  Sets `reason`
    // and returns false when the line is not a jump it knows.
    z3::expr branch_taken(State& state, const std::string& line, std::string* reason);

    // The byte at `offset` in segment `segment` (both 16 bits), and a word
    // (little-endian; the second byte's offset wraps within the segment, as
    // on the 8086).
    z3::expr load8(const State& state, const z3::expr& segment, const z3::expr& offset);
    z3::expr load16(const State& state, const z3::expr& segment, const z3::expr& offset);

    // A fresh unconstrained value of `bits` bits (the value of an undefined
    // flag, say); every call gives a new one.
    z3::expr fresh(const std::string& what, unsigned bits);

    // A REP whose count is not a number in the state is unrolled `count`
    // times, with `ok` false where CX is larger (the loop would go on); 0,
    // the default, refuses such a REP.  A proof through it holds only for
    // counts up to the limit.
    void set_repeat_limit(unsigned count) { repeat_limit_ = count; }
    unsigned repeat_limit() const { return repeat_limit_; }

    z3::context& context() { return ctx_; }

private:
    std::string step_under(State& state, const std::string& line, const z3::expr* guard);

    z3::context& ctx_;
    std::map<std::string, z3::expr> symbols_;
    unsigned fresh_count_ = 0;
    unsigned repeat_limit_ = 0;
};

}  // namespace tpx::prove
