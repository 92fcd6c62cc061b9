// The data-segment pass: the data stream copied to the output, with
// duplicate strings and reals folded under switch F.
#pragma once

namespace tpx {

struct Run;
struct Stream;

void data_segment_pass(Run& run, Stream& output);

}  // namespace tpx
