// Insertion, annotation and the writing of records to the code stream.
#include "source/editing.h"

#include <cstring>
#include <string>

#include "source/model.h"
#include "source/register_table.h"
#include "source/symbols.h"

namespace tpx {

// clang-format off
constexpr char ANN_STRENGTH[]         = ";   Strength reduction applied -->";
constexpr char ANN_SIZE[]             = ";       Size reduction applied -->";
constexpr char ANN_MEMORY[]           = ";  Memory reference eliminated -->";
constexpr char ANN_DEAD[]             = ";         Dead code eliminated -->";
constexpr char ANN_REDUNDANT[]        = ";        Redundant, eliminated -->";
constexpr char ANN_UNNECESSARY[]      = ";         Unnecessary, deleted -->";
constexpr char ANN_ABSORBED[]         = ";         Instruction absorbed -->";
constexpr char ANN_COMBINED[]         = ";        Instructions combined -->";
constexpr char ANN_REPLACED[]         = ";         Instruction replaced -->";
constexpr char ANN_SIMPLIFIED[]       = ";       Instruction simplified -->";
constexpr char ANN_OFFSET[]           = ";      Address offset adjusted -->";
constexpr char ANN_SUBSTITUTED[]      = ";         Register substituted -->";
constexpr char ANN_PREFETCH[]         = ";  Prefetch queue optimization -->";
constexpr char ANN_INDEX_PRESERVED[]  = ";     Index register preserved -->";
constexpr char ANN_POSTPONED[]        = ";        Instruction postponed -->";
constexpr char ANN_JUMP_REPLACED[]    = ";    Jump destination replaced -->";
constexpr char ANN_CLEANS_STACK[]     = ";    Function now cleans stack -->";
constexpr char ANN_CLEANUP_CONFLICT[] = ";      Stack clean-up conflict -->";
constexpr char ANN_DUPLICATE[]        = ";     Duplicate string or real -->";
constexpr char ANN_WRONG_ARGS[]       = "; Wrong number or size of args -->";

// The position is the register index that undefined_annotation takes, so the order matters. An
// entry left out would be null and stop the build in the check below.
constexpr const char* undefined_annotations[REGISTER_COUNT] = {
    ";  Reg [AH] contents undefined -->", ";  Reg [AL] contents undefined -->",
    ";  Reg [AX] contents undefined -->", ";  Reg [SI] contents undefined -->",
    ";  Reg [DI] contents undefined -->", ";  Reg [CH] contents undefined -->",
    ";  Reg [CL] contents undefined -->", ";  Reg [CX] contents undefined -->",
    ";  Reg [BH] contents undefined -->", ";  Reg [BL] contents undefined -->",
    ";  Reg [BX] contents undefined -->", ";  Reg [DH] contents undefined -->",
    ";  Reg [DL] contents undefined -->", ";  Reg [DX] contents undefined -->",
    ";  Reg [ES] contents undefined -->", ";  Reg [SP] contents undefined -->",
    ";  Reg [BP] contents undefined -->", ";  Reg [DS] contents undefined -->",
    ";  Reg [SS] contents undefined -->", ";  Reg [CS] contents undefined -->",
};
// clang-format on

namespace {

constexpr int length_of(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

// The length is tested first, so that a shorter text never gives an index below 0. The leading ';'
// is what is_dead looks for.
constexpr bool well_formed(const char* s) {
    int n = length_of(s);
    return n == ANNOTATION_LENGTH && s[0] == ';' && s[n - 4] == ' ' && s[n - 3] == '-' &&
           s[n - 2] == '-' && s[n - 1] == '>';
}

// The texts are named one by one, so a new annotation is checked only once it is added here.
static_assert(well_formed(ANN_STRENGTH) && well_formed(ANN_SIZE) && well_formed(ANN_MEMORY) &&
              well_formed(ANN_DEAD) && well_formed(ANN_REDUNDANT) &&
              well_formed(ANN_UNNECESSARY) && well_formed(ANN_ABSORBED) &&
              well_formed(ANN_COMBINED) && well_formed(ANN_REPLACED) &&
              well_formed(ANN_SIMPLIFIED) && well_formed(ANN_OFFSET) &&
              well_formed(ANN_SUBSTITUTED) && well_formed(ANN_PREFETCH) &&
              well_formed(ANN_INDEX_PRESERVED) && well_formed(ANN_POSTPONED) &&
              well_formed(ANN_JUMP_REPLACED) && well_formed(ANN_CLEANS_STACK) &&
              well_formed(ANN_CLEANUP_CONFLICT) && well_formed(ANN_DUPLICATE) &&
              well_formed(ANN_WRONG_ARGS));

constexpr bool undefined_annotations_well_formed() {
    for (const char* s : undefined_annotations)
        if (!well_formed(s)) return false;
    return true;
}
static_assert(undefined_annotations_well_formed());

}  // namespace

// The index must lie from 0 to REGISTER_COUNT - 1. The text is static, so a line can keep the
// pointer as its label.
const char* undefined_annotation(int register_index) {
    return undefined_annotations[register_index];
}

// Builds a source text and has make_line parse it, so the new line gets its opcode, operand flags
// and marks as any parsed line does. "MOV", "AH", "AL" without a label gives " MOV AH,AL ; {TPX}",
// whose leading blank tells the parser that there is no label. Absent parts are empty texts, not
// null. The line goes directly behind `after`, so a sequence inserted behind one line is given
// last line first.
Line* insert_line(SourceModel& run, Line* after, const char* label, const char* mnemonic,
                  const char* op1, const char* op2) {
    std::string text = label;
    if (mnemonic[0]) {
        text += ' ';
        text += mnemonic;
    }
    if (op1[0]) {
        text += ' ';
        text += op1;
    }
    if (op2[0]) {
        text += ',';
        text += op2;
    }
    text += " ; {TPX}";
    Line* line = make_line(run, text.c_str(), static_cast<int>(text.size()));
    // An OP_LINE line goes in dead, so write_line leaves it out unless SW_C is on.
    if (is_opcode(line->opcode, OP_LINE)) annotate(line, ANN_UNNECESSARY);
    // The new line takes over the rest of the list before `after` points to it; the other order
    // would lose the rest.
    line->next = after->next;
    after->next = line;
    if (run.recorder) run.recorder->line_inserted(run, line);
    return line;
}

// The pointer is stored in place of the label and the text is not copied, so the text must outlive
// the line.
void annotate(Line* line, const char* annotation) { line->label = annotation; }

void annotate_warning(Line* line, const char* annotation) {
    // A second warning finds an annotation as the label, so the label saved by the first one
    // stays.
    if (line->label[0] && !is_dead(line)) line->warned_label = line->label;
    annotate(line, annotation);
    line->marks |= MARK_WARNING;
}

void write_line(SourceModel& run, Line* line) {
    bool warning = (line->marks & MARK_WARNING) != 0;
    // A warning must be written although the ';' of its annotation makes the line count as dead.
    bool keep = warning || run.on(SW_C);
    if (!keep && is_dead(line)) return;
    std::string& out = run.write_buffer;
    //    L5: MOV AX,CX   ->   L5:
    //                         ;  Reg [CX] contents undefined --> MOV AX,CX
    if (warning && line->warned_label[0]) {
        // The annotation starts with ';' and makes the rest of its line a comment for the
        // assembler; without a line of its own the label would vanish and leave jumps to it
        // without a target.
        out.assign(line->warned_label);
        out += "\r\n";
        stream_write_bytes(run, out.data(), out.size(), run.stream(CODE_STREAM));
    }
    out.assign(line->label);
    // The blank is written even without a label, since a text in the first column is parsed as
    // one.
    if (line->mnemonic[0]) {
        out += ' ';
        out += line->mnemonic;
    }
    if (line->operand1.length) {
        out += ' ';
        out.append(line->operand1.text, line->operand1.length);
    }
    if (line->operand2.length) {
        out += ',';
        out.append(line->operand2.text, line->operand2.length);
    }
    if (line->operand3[0]) {
        out += ',';
        out += line->operand3;
    }
    bool commented = false;
    if (keep && line->comment[0]) {
        out += " ;";
        out += line->comment;
        commented = true;
    }
    // A comment alone starts at its ";".
    if (commented && !line->label[0] && !line->mnemonic[0]) out.erase(0, 1);
    if (warning) {
        // A warning also goes to the console with a bell and sets the exit code, but the line is
        // still written.
        console_text(run, out.c_str());
        console_text(run, "\a\r\n");
        run.exit_code = 255;
    }
    // The text ends at its first NUL, as a written line always has.
    out.resize(std::strlen(out.c_str()));
    out += "\r\n";
    stream_write_bytes(run, out.data(), out.size(), run.stream(CODE_STREAM));
}

}  // namespace tpx
