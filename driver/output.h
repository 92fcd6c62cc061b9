// Composing the output file: the data part, the header, the code part.
#pragma once

namespace tpx {

struct Run;

void assemble_output(Run& run);

}  // namespace tpx
