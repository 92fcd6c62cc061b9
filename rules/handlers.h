// Rule handlers named by the opcode tables.
//
// A handler works on the run's current-line context and returns 1 when it
// has dealt with the line completely (register update included), or 0 when
// the driver is still to apply the general register update.
#pragma once

#include "source/symbols.h"

// Marks code that is still to be written: a placeholder that declines its
// line (or does nothing) names what it stands for, so that it cannot pass
// for the real step.  tools/not_built.sh lists every one; README.md keeps
// the table of switches and rule families that are built.
#define NOT_BUILT(what) static_cast<void>(what)

namespace tpx {

struct Run;

// The two shared handlers.
int rule_done(Run&);     // line left unchanged, registers not updated
int rule_general(Run&);  // only the general register update

// The general register update, applied when a handler returns 0: the
// undefined-read warning, the flags tracker and the writes of the line.
void general_update(Run&);

// Instruction rules (rules/).
int rule_mov(Run&);
int rule_cmp(Run&);
int rule_add(Run&);
int rule_test(Run&);
int rule_or(Run&);
int rule_and(Run&);
int rule_xor(Run&);
int rule_inc(Run&);
int rule_sub(Run&);
int rule_shift(Run&);
int rule_imul(Run&);
int rule_dec(Run&);
int rule_div(Run&);
int rule_cwd(Run&);
int rule_lea(Run&);
int rule_les(Run&);
int rule_xchg(Run&);
int rule_sahf(Run&);
int rule_rep(Run&);
int rule_cld(Run&);
int rule_movs(Run&);
int rule_stos(Run&);

// Combining and strength reduction (combine/).
int rule_push(Run&);  // ENTER combining
int rule_pop(Run&);
int rule_mul(Run&);

// Calls and floating point (expand/).
int rule_call(Run&);
int rule_fld(Run&);
int rule_fstp(Run&);
int rule_fst(Run&);
int rule_fstsw(Run&);
int rule_fild(Run&);
int rule_fistp(Run&);

// Control flow (flow/).
int rule_jump(Run&);
int rule_ret(Run&);

}  // namespace tpx
