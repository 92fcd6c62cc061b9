// Start-up, the main loop over the code lines and the end sequence.
#pragma once

namespace tpx {

struct Run;
struct Line;

// Kilobytes of buffer left to share out for a free-memory figure given in
// paragraphs, or -1 when there is too little memory (less than 9 KB).
long buffer_kilobytes(long free_paragraphs, bool allocate_maximum);

// Main-loop step 5: the current-line context of the line's operands, a
// register operand's flags refreshed from its record.
void load_operand_context(Run& run, Line* line);

// Start-up step 9: fills the symbol table in its order from the switches.
void fill_symbol_table(Run& run);

void start_up(Run& run);
void main_loop(Run& run);
void end_sequence(Run& run);

}  // namespace tpx
