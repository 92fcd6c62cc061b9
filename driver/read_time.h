// The read-time rewrites, connected to the levels of the input pipeline.
#pragma once

namespace tpx {

struct Run;

// Gives each level of the run's pipeline the rewrites it applies.
void connect_read_time_rewrites(Run& run);

}  // namespace tpx
