// Rewrites not written yet: each leaves its line alone and reports that it
// has not dealt with it.
#include "combine/combine.h"
#include "driver/run.h"
#include "rules/handlers.h"

namespace tpx {

void constant_pair_merge(Run&, Line*) {}
void index_constant_folding(Run&, Line*) {}
void push_pop_pairing_load(Run&, Line*) {}
void push_pop_pairing_push(Run&, Line*) {}
void store_postponement(Run&, Line*) {}
int divide_rewrite(Run&) { return 0; }
int constant_multiply_reduction(Run&, Line*, RegisterRecord*, uint16_t) { return 0; }
void encode_80186(Run&, Line*) {}

int rule_push(Run&) { return 0; }
int rule_pop(Run&) { return 0; }
int rule_mul(Run&) { return 0; }

int register_substitution(Run&) { return 0; }
int index_register_preservation(Run&) { return 0; }
int mov_forms_186(Run&) { return 0; }
int mov_combining(Run&) { return 0; }
int switch_table_displacement(Run&) { return 0; }
int shift_run_compression(Run&) { return 0; }
int shift_run_merge(Run&) { return 0; }
int shl_shr_pair(Run&) { return 0; }
RegisterRecord* register_choice(Run&, const char*, RegisterRecord*) { return nullptr; }

}  // namespace tpx
