// Editing the line list: insertion, annotation and writing a record out.
//
// Rules never change a line in place: they annotate it (which makes it dead)
// and insert new lines after it.  Inserted lines carry the comment " {TPX}".
#pragma once

#include "source/line.h"

namespace tpx {

struct SourceModel;
struct RegisterRecord;

// ---- annotations (each 34 characters, ";" ... " -->") -------------------
extern const char ANN_STRENGTH[];
extern const char ANN_SIZE[];
extern const char ANN_MEMORY[];
extern const char ANN_DEAD[];
extern const char ANN_REDUNDANT[];
extern const char ANN_UNNECESSARY[];
extern const char ANN_ABSORBED[];
extern const char ANN_COMBINED[];
extern const char ANN_REPLACED[];
extern const char ANN_SIMPLIFIED[];
extern const char ANN_OFFSET[];
extern const char ANN_SUBSTITUTED[];
extern const char ANN_PREFETCH[];
extern const char ANN_INDEX_PRESERVED[];
extern const char ANN_POSTPONED[];
extern const char ANN_JUMP_REPLACED[];
extern const char ANN_CLEANS_STACK[];
extern const char ANN_CLEANUP_CONFLICT[];
extern const char ANN_DUPLICATE[];
extern const char ANN_WRONG_ARGS[];
// ";  Reg [XX] contents undefined -->" for the register of that index.
const char* undefined_annotation(int register_index);

constexpr int ANNOTATION_LENGTH = 34;

Line* insert_line(SourceModel& run, Line* after, const char* label, const char* mnemonic,
                  const char* op1, const char* op2);
void annotate(Line* line, const char* annotation);
// A warning annotation: the line is written with it, and a label of the
// line's own stays on a line of its own before it.
void annotate_warning(Line* line, const char* annotation);
void write_line(SourceModel& run, Line* line);

}  // namespace tpx
