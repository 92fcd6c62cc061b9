// Rewrites not written yet: each leaves its line alone and reports that it
// has not dealt with it.
#include "combine/combine.h"
#include "rules/run.h"
#include "rules/handlers.h"

namespace tpx {

void constant_pair_merge(Run&, Line*) { NOT_BUILT("constant-pair merge (read time)"); }
void index_constant_folding(Run&, Line*) { NOT_BUILT("index-constant folding (read time)"); }
void push_pop_pairing_load(Run&, Line*) { NOT_BUILT("PUSH/POP pairing of loads (read time)"); }
void push_pop_pairing_push(Run&, Line*) { NOT_BUILT("PUSH/POP pairing of pushes (read time)"); }
void store_postponement(Run&, Line*) { NOT_BUILT("store postponement (read time)"); }


int address_forms(Run&) {
    NOT_BUILT("MOV address forms");
    return 0;
}
int three_line_renaming(Run&) {
    NOT_BUILT("three-line renaming");
    return 0;
}
int switch_table_displacement(Run&) {
    NOT_BUILT("switch-table displacement");
    return 0;
}

}  // namespace tpx
