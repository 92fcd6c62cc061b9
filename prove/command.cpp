// tpx-prove (see command.h).
//
// The optimizer runs in this process with the recorder set, its output
// and temporary files in a folder of its own that is removed afterwards;
// its console text is kept and shown only when the run fails.
#include "prove/command.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include "driver/obligations.h"
#include "driver/run.h"
#include "prove/prover.h"

namespace tpx::prove {

namespace {

// Turns the command's words into one optimizer run, then puts each rewrite which that run recorded
// to the prover. The recorder is the link between the two halves: run_program fills it, and the
// loop over its obligations reads it only after the run has ended acceptably. Each outcome goes
// into an overall tally and a tally for its rule, and is then reported. The exit code is 2 when no
// proving took place, 1 when a rewrite was refuted, and 0 otherwise.
constexpr unsigned DEFAULT_TIMEOUT_MS = 3000;

void usage(std::ostream& err) {
    err << "usage: tpx-prove IN.ASM [switch words] [--quiet] [--timeout=MS]\n";
}

std::string joined(const std::vector<WindowLine>& window) {
    std::string out;
    for (const WindowLine& w : window) {
        std::string text = w.label;
        if (!w.instruction.empty()) text += (text.empty() ? "" : " ") + w.instruction;
        out += (out.empty() ? "" : " / ") + text;
    }
    return out.empty() ? "(nothing)" : out;
}

std::string where(const Obligation& ob) {
    if (ob.stage == RewriteStage::POST_PASS) return "post-pass";
    if (!ob.first_line) return "inserted lines";
    if (ob.first_line == ob.last_line) return "line " + std::to_string(ob.first_line);
    return "lines " + std::to_string(ob.first_line) + "-" + std::to_string(ob.last_line);
}

struct Tally {
    // Indexed by the verdict's numeric value, so the four verdicts must stay within 0 to 3. A new
    // verdict needs a larger array and a place in the list in text().
    int count[4] = {};
    void add(Verdict v) { ++count[static_cast<int>(v)]; }
    std::string text() const {
        std::string out;
        for (Verdict v : {Verdict::PROVED, Verdict::REFUTED, Verdict::NOT_ENCODABLE, Verdict::UNKNOWN})
            out += (out.empty() ? "" : ", ") + std::to_string(count[static_cast<int>(v)]) + " " +
                   verdict_name(v);
        return out;
    }
};

void report(std::ostream& out, const Obligation& ob, const Outcome& r, bool quiet) {
    bool details = r.verdict == Verdict::REFUTED || r.verdict == Verdict::UNKNOWN;
    // Quiet mode hides only the entry: the caller has already counted the verdict, so the summary
    // stays complete.
    if (quiet && !details) return;
    out << where(ob) << ": " << ob.rule << ": " << verdict_name(r.verdict);
    if (!r.reason.empty()) out << " (" << r.reason << ")";
    out << "\n";
    // Post-pass rewrites get the headline alone, even when refuted.
    if (ob.stage == RewriteStage::POST_PASS) return;
    out << "    " << joined(ob.before) << "  =>  " << joined(ob.after) << "\n";
    if (!details) return;
    std::string facts;
    for (const std::string& f : ob.facts) facts += (facts.empty() ? "" : "; ") + f;
    out << "    facts:   " << (facts.empty() ? "(none)" : facts) << "\n";
    if (r.counterexample.empty()) return;
    size_t at = 0;
    while (at < r.counterexample.size()) {
        size_t end = r.counterexample.find('\n', at);
        // The last line may lack a newline; taking the end of the text instead lets the step past
        // it finish the loop.
        if (end == std::string::npos) end = r.counterexample.size();
        out << "    " << r.counterexample.substr(at, end - at) << "\n";
        at = end + 1;
    }
}

// A folder of our own for the run's output and temporary files.
struct Scratch {
    std::string dir;
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tpx-prove-XXXXXX";
        // mkdtemp fills in the X's inside pattern's own buffer. On failure dir stays empty, which
        // the caller tests and the destructor relies on.
        if (::mkdtemp(pattern.data())) dir = pattern;
    }
    ~Scratch() {
        // With an error code the removal reports failure without throwing, as a destructor must
        // not.
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

int prove_command(const std::vector<std::string>& args,
                  const std::vector<std::string>& environment, ObligationRecorder& recorder,
                  std::ostream& out, std::ostream& err) {
    std::string input;
    std::vector<std::string> words;
    bool quiet = false;
    unsigned timeout_ms = DEFAULT_TIMEOUT_MS;
    for (const std::string& a : args) {
        if (a == "--quiet") {
            quiet = true;
        } else if (a.rfind("--timeout=", 0) == 0) {
            char* end = nullptr;
            unsigned long ms = std::strtoul(a.c_str() + 10, &end, 10);
            // "--timeout=5s" stops at the "s" and is refused; "--timeout=" yields 0 and is refused
            // too.
            if (!end || *end || ms == 0) {
                usage(err);
                return 2;
            }
            timeout_ms = static_cast<unsigned>(ms);
        } else if (!a.empty() && (a[0] == '{' || a[0] == '}')) {
            err << "tpx-prove: the input is named without \"{\", and the output is not kept: " << a
                << "\n";
            return 2;
        } else if (input.empty() && !a.empty() && a[0] != '+' && a[0] != '-') {
            input = a;
        } else {
            words.push_back(a);
        }
    }
    if (input.empty()) {
        usage(err);
        return 2;
    }
    if (!std::ifstream(input)) {
        err << "tpx-prove: cannot read " << input << "\n";
        return 2;
    }
    // Lives until the function returns, so the folder is also removed when the run fails.
    Scratch scratch;
    if (scratch.dir.empty()) {
        err << "tpx-prove: cannot make a temporary folder\n";
        return 2;
    }
    RunSetup setup;
    setup.args = {"{" + input, "}" + scratch.dir + "/out.asm", "T" + scratch.dir + "/"};
    setup.args.insert(setup.args.end(), words.begin(), words.end());
    setup.environment = environment;
    std::string console;
    setup.console_capture = &console;
    int rc = run_program(setup, &recorder);
    // 255: the run warned of an undefined register; its rewrites still count.
    if (rc != 0 && rc != 255) {
        err << console << "tpx-prove: the optimizer ended with exit code " << rc << "\n";
        return 2;
    }

    std::string switches;
    for (const std::string& w : words) switches += " " + w;
    out << "tpx-prove: " << input << switches << "\n";
    Tally all;
    std::map<std::string, Tally> by_rule;
    for (const Obligation& ob : recorder.obligations()) {
        Outcome r = prove_obligation(ob, timeout_ms);
        all.add(r.verdict);
        by_rule[ob.rule].add(r.verdict);
        report(out, ob, r, quiet);
    }
    out << "summary: " << recorder.obligations().size() << " rewrites: " << all.text() << "\n";
    for (const auto& [rule, tally] : by_rule) out << "  " << rule << ": " << tally.text() << "\n";
    // Unknown and not encodable verdicts leave the exit code at 0.
    return all.count[static_cast<int>(Verdict::REFUTED)] ? 1 : 0;
}

}  // namespace tpx::prove
