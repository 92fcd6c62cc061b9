// Control flow: labels, jumps and dead code in the main loop, the stack
// clean-up list, and the two post-passes over the finished code.
#pragma once

#include <cstddef>

namespace tpx {

struct Run;
struct Stream;
struct Line;

int label_step(Run& run);      // main-loop step 8: 1 when it dealt with the line
// A rule gave the label of the current line to the line it inserted.
void label_handed_on(Run& run, const Line* line);
int dead_code_step(Run& run);  // main-loop step 10
void clear_label_table(Run& run);

// Stack clean-up by the called function.
void load_cleanup_list(Run& run);
void release_cleanup_list(Run& run);
void cleanup_function_entry(Run& run, const char* name);  // at each function entry
int call_site_cleanup(Run& run);  // first step of the call rule: 1 when it dealt with the line
// The return rule is the rule handler of _RET (rule_ret, rules/handlers.h);
// the dead-code step calls it first for a reachable return.

// Post-passes.
// Switch R, on the code stream.  The blocks whose tails may be shared are
// held in memory up to `held_limit` bytes (their lines, an entry each);
// the blocks after that keep their lines as they are.  A 64K code segment
// holds a small part of the default.
constexpr size_t REDUNDANT_BLOCKS_HELD = 2 * 1024 * 1024;
void remove_redundant_code(Run& run, size_t held_limit = REDUNDANT_BLOCKS_HELD);
void collapse_jump_chains(Run& run, Stream& output);  // switch J, code stream to output

}  // namespace tpx
