// The hooks through which a run can report its edits of the line list to a
// recorder (tpx-prove records every rewrite as an obligation to prove).
//
// A normal run has no recorder: the pointer in the source model is null
// and each hook costs one test of it.  The pipeline reports every line it
// reads, insert_line every line it inserts, and the main loop every line it
// releases; the layers above say where a rewrite begins and ends.
#pragma once

namespace tpx {

struct SourceModel;
struct Line;

class RewriteRecorder {
public:
    virtual ~RewriteRecorder() = default;
    // A record made from an input line, before any rewrite has seen it.
    virtual void line_read(SourceModel& run, const Line* line) = 0;
    // A record insert_line made and linked into the list.
    virtual void line_inserted(SourceModel& run, const Line* line) = 0;
    // Asked before the pipeline reads another input line: true keeps it
    // from reading (the recorder's own look-ahead must not read lines the
    // run would have read later, through other levels).
    virtual bool holds_reading() = 0;
    // A rule found the register (by its index in register order) not
    // needed after the line: a fact the rewrite it makes relies on.
    virtual void register_dead_after(const Line* line, int register_index) = 0;
};

}  // namespace tpx
