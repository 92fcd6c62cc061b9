// Rewrites not written yet: each leaves its line alone and reports that it
// has not dealt with it.
#include "combine/combine.h"
#include "rules/run.h"
#include "rules/handlers.h"

namespace tpx {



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
