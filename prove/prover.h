// Proving one recorded rewrite with the Z3 solver.
//
// From one initial state that satisfies the rewrite's facts, the input
// window and the output window are run through the 8086 semantics; the
// solver looks for a state where something a later line can observe
// differs: a register not stated dead after the window, memory (the two
// arrays at a free address), a flag not stated unneeded (its value, or its
// being left undefined where the input left it defined), the output
// reading something undefined where the input did not, and for a window
// that ends in a conditional jump, whether it jumps.  Such a state refutes
// the rewrite; none proves it.
#pragma once

#include <string>

#include "driver/obligations.h"

namespace tpx::prove {

enum class Verdict { PROVED, REFUTED, NOT_ENCODABLE, UNKNOWN };

struct Outcome {
    Verdict verdict = Verdict::NOT_ENCODABLE;
    std::string reason;          // not encodable or unknown: why
    std::string counterexample;  // refuted: the state and both results, lines of text
};

// The solver gives up on one obligation after `timeout_ms` (the verdict
// is then UNKNOWN).
Outcome prove_obligation(const Obligation& obligation, unsigned timeout_ms);

const char* verdict_name(Verdict v);

}  // namespace tpx::prove
