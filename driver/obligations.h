// Recording each rewrite of a run as an obligation: the window of lines it
// replaced, the lines that replace them, the rule's annotation and the
// facts the rule relied on.
//
// The recorder watches the line list: the pipeline and insert_line report
// the lines they make (source/recording.h), and the driver brackets each
// piece of work that may rewrite lines (a line's turn in the main loop, a
// read-time rewrite at its level).  When a bracket closes, the lines that
// died since it opened and those it inserted are its rewrite; brackets
// nest (a look-ahead reads lines whose read-time rewrites run inside the
// rule that looked), and each edit belongs to the innermost bracket open
// when it was made.  Relies on the register model for the facts at the
// window's start and on its two look-ahead tests for those at its end.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rules/run.h"
#include "source/recording.h"

namespace tpx {

struct Run;
struct Line;

enum class RewriteStage { MAIN_LOOP, READ_TIME, POST_PASS, OUTSIDE };

struct WindowLine {
    std::string label;        // "L5:" or empty
    std::string instruction;  // "MOV AX,WORD _x_" (empty for a label alone)
};

struct Obligation {
    RewriteStage stage = RewriteStage::MAIN_LOOP;
    int64_t first_line = 0;  // input line numbers of the window (0: none)
    int64_t last_line = 0;
    std::string rule;  // the rule's annotation, without ";" and "-->"
    std::vector<WindowLine> before;
    std::vector<WindowLine> after;
    // "AX = 5", "BX = WORD _x_", "AH = 0", "ZF from AX", "DF = 0",
    // "dead CX", "flags-unneeded CF OF".
    std::vector<std::string> facts;
    // Set when the rewrite is known not to be a straight-line window.
    std::string not_encodable;
};

// The text of an instruction as the line holds it ("MOV AX,5").
std::string instruction_text(const Line* line);
// An annotation without its ";", its "-->" and the blanks around them.
std::string annotation_name(const char* annotation);

class ObligationRecorder : public RewriteRecorder {
public:
    void line_read(SourceModel& run, const Line* line) override;
    void line_inserted(SourceModel& run, const Line* line) override;
    bool holds_reading() override;
    void register_dead_after(const Line* line, int register_index) override;

    // The driver's brackets.  A main-loop bracket starts at the current
    // line and takes the register model's facts there.
    void begin(Run& run, RewriteStage stage);
    void end(Run& run);
    // The main loop is done with a line (it was written); `input_ended`
    // when no line comes after it.  Releases the line, or keeps it (and
    // those after it) while an obligation still waits to look ahead from
    // it; the kept lines are released once none waits.
    void line_done(Run& run, Line* line, bool input_ended);
    // A pass over the finished text changed `count` lines.
    void pass_changed(const char* rule, const char* reason, int64_t count);

    // Called at the start of a line's turn in the main loop, inside its
    // bracket; a test build may make a rewrite of its own here.
    virtual void line_begins(Run& run, Line* line);

    const std::vector<Obligation>& obligations() const { return obligations_; }

private:
    struct Known {
        std::string label;
        std::string instruction;
        int64_t line_number = 0;
        bool dead = false;
        bool warning = false;
        const char* annotation = nullptr;
    };
    struct Bracket {
        explicit Bracket(RewriteStage s) : stage(s) {}
        RewriteStage stage;
        const Line* start = nullptr;
        std::vector<std::string> facts;
        bool unreachable = false;
        std::unordered_set<uint64_t> inserted;
        std::unordered_set<uint64_t> killed;
        // What the rules found dead, after which line.
        std::vector<std::pair<uint64_t, int>> dead_after;
    };

    Line* head(Run& run) const;
    void sync(Run& run, Bracket& owner);
    void close(Run& run, Bracket& b);
    void register_facts(Run& run, std::vector<std::string>& facts) const;
    bool look_ahead_facts(Run& run, Line* last, std::vector<std::string>& facts);
    void retry_pending(Run& run);
    void rule_facts(const Bracket& b, const std::vector<const Line*>& input,
                    const std::vector<const Line*>& output, std::vector<std::string>& facts) const;

    std::unordered_map<uint64_t, Known> known_;
    std::vector<Bracket> open_;
    Bracket loose_ = Bracket(RewriteStage::OUTSIDE);  // edits made outside every bracket
    Line* first_ = nullptr;                 // the list's first line before the main loop has one
    std::vector<Obligation> obligations_;
    // While the recorder looks ahead, the pipeline reads nothing; a walk
    // that wanted another line says nothing yet.  Such an obligation waits
    // for the run to read further (or for the input to end) and looks
    // again; the lines it looks from are kept until then.
    bool holding_ = false;
    bool held_ = false;
    bool input_ended_ = false;
    struct Pending {
        size_t obligation;
        const Line* last;
    };
    std::vector<Pending> pending_;
    std::vector<Line*> kept_;
};

// Opens a bracket for its lifetime when the run records its rewrites.  A
// run without a recorder (every normal run) pays one test of a pointer:
// the main loop and the read-time levels open one for every line.
class RewriteBracket {
public:
    RewriteBracket(Run& run, RewriteStage stage) : run_(run), recorder_(nullptr) {
        if (run.recorder) open(stage);
    }
    ~RewriteBracket() {
        if (recorder_) close();
    }
    RewriteBracket(const RewriteBracket&) = delete;
    RewriteBracket& operator=(const RewriteBracket&) = delete;

private:
    void open(RewriteStage stage);
    void close();

    Run& run_;
    ObligationRecorder* recorder_;
};

}  // namespace tpx
