// The input pipeline: reading, routing and the four levels of read-time
// rewrites, and the walk to the next live line.
//
// Each level answers "the line after L": a line already linked after L is
// returned unchanged; at the end of the list the level gets a new line from
// the level below and applies its own rewrites to it, once.
#pragma once

#include <string>

#include "source/line.h"

namespace tpx {

struct SourceModel;

enum Level { LEVEL_READ, LEVEL_FOLDED, LEVEL_EXPANDED, LEVEL_CODE };

// The read-time rewrites of the four levels.  Each level applies its own
// once to every line without a label that it first obtains (the reading
// level after it has annotated LINE lines).  The rewrites belong to the
// rule families above this layer; the layer that composes the run connects
// them (driver/read_time.cpp), and a level without one passes its lines on.
// Every data line that is not a PUBLIC line is shown to `data` as it is
// routed to the data stream.
using LevelRewrite = void (*)(SourceModel& run, Line* line);
using DataLineScan = void (*)(SourceModel& run, const std::string& line);
struct LevelRewrites {
    DataLineScan data = nullptr;
    LevelRewrite read = nullptr;
    LevelRewrite folded = nullptr;
    LevelRewrite expanded = nullptr;
    LevelRewrite code = nullptr;
};

Line* next_read_line(SourceModel& run, Line* after);
Line* next_folded_line(SourceModel& run, Line* after);
Line* next_expanded_line(SourceModel& run, Line* after);
// The walks ahead call this for every line they pass: a line already
// linked after `after` comes back without a call.
Line* obtain_code_line(SourceModel& run, Line* after);
inline Line* next_code_line(SourceModel& run, Line* after) {
    if (after && after->next) return after->next;
    return obtain_code_line(run, after);
}
Line* next_line_via(SourceModel& run, Line* after, Level level);

// The next line a rule may look at: null at a label, hand-written code or
// the end of the input.
Line* next_live_line_via(SourceModel& run, Line* after, Level level);
Line* next_live_line(SourceModel& run, Line* after);

// Builds a record from an input line (with the MOV "@", LEA and LES forms
// normalised) and counts it.
Line* make_record(SourceModel& run, const char* text, int length);

}  // namespace tpx
