// Output assembly: the output file is composed from three streams in a
// fixed order: the data stream (through the data-segment pass), the header
// stream, and the code stream (through the jump-chain collapse with switch
// J).  A named output is written beside its final name and moved over it
// only when complete.  It lives with the driver because it orders the work
// of the data-segment pass and the flow post-passes.
#include "driver/output.h"

#include "dataseg/fold.h"
#include "driver/run.h"
#include "flow/flow.h"

namespace tpx {

void assemble_output(Run& run) {
    Stream& out = run.stream(INPUT_STREAM);
    stream_retarget(run, out, run.options.output_name);
    if (run.options.output_name == "STDOUT") {
        out.handle = run.setup.output_fd;
        out.mode = MODE_OPEN | MODE_WRITING;
    } else {
        out.replace_on_close = true;
    }
    if (run.on(SW_7)) {
        stream_write_line(run, "_FTEMP DQ 0", run.stream(DATA_STREAM));
        run.data_saved -= 8;
    }
    data_segment_pass(run, out);
    Stream& header = run.stream(HEADER_STREAM);
    stream_to_reading(run, header);
    stream_copy(run, header, out);
    if (run.on(SW_J)) {
        collapse_jump_chains(run, out);
    } else {
        Stream& code = run.stream(CODE_STREAM);
        stream_to_reading(run, code);
        stream_copy(run, code, out);
    }
    stream_flush(run, out);
    stream_commit_output(run, out);
}

}  // namespace tpx
