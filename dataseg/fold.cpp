// The data-segment pass.  For now every data line is copied unchanged.
#include "dataseg/fold.h"

#include "driver/run.h"

namespace tpx {

void data_segment_pass(Run& run, Stream& output) {
    Stream& data = run.stream(DATA_STREAM);
    stream_to_reading(run, data);
    stream_copy(run, data, output);
}

}  // namespace tpx
