// The run: the state of one optimizer run, as the rule families see it.
//
// Each layer adds its part: the stream set (setup, switches, streams), the
// source model (symbol table, heap, pipeline, counters), the register model
// (register state, current-line context) and here the rule families' state.
// A lower layer's functions take the run as the part they work on; the rule
// handlers take it whole, since a rule reads the current line, the
// registers and the flow state together.  Nothing here is process-wide, so
// one process can make many independent runs (the tests and the fuzz target
// do).
#pragma once

#include "registers/model.h"
#include "rules/state.h"

namespace tpx {

struct Run : RegisterModel {
    explicit Run(const RunSetup& setup) : RegisterModel(setup) {}

    RuleState rules;
    FlowState flow;
};

}  // namespace tpx
