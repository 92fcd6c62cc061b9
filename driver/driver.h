// Start-up, the main loop over the code lines and the end sequence.
#pragma once

namespace tpx {

struct Run;

// Kilobytes of buffer left to share out for a free-memory figure given in
// paragraphs, or -1 when there is too little memory (less than 9 KB).
long buffer_kilobytes(long free_paragraphs, bool allocate_maximum);

void start_up(Run& run);
void main_loop(Run& run);
void end_sequence(Run& run);

}  // namespace tpx
