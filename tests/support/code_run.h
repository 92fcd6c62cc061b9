// A run over a few code lines, for the tests of the register model and of
// the control flow.
//
// The code lines are read from a file through the real input pipeline, so
// the walks of the look-ahead tests see what the driver's would.  The
// fixture loads the current-line context the way the driver's main loop
// does (opcode, properties, operands with a register operand's flags
// refreshed from its record, the carried comparison, the look-ahead lines)
// and can apply the general register update and the LINE step to a line.
#pragma once

#include <unistd.h>

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/run.h"
#include "registers/contents.h"
#include "registers/predicates.h"
#include "rules/handlers.h"
#include "source/pipeline.h"
#include "source/symbols.h"

namespace tpx::testsupport {

class CodeRun {
public:
    // `code` holds code lines separated by "\n"; " CSEG" is put in front.
    explicit CodeRun(const std::string& code, std::vector<std::string> args = {}) {
        // The input is a deleted temporary file, so an input of any size
        // is there to read (a pipe would block past its capacity).
        char name[] = "/tmp/tpx-code-run-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd < 0) std::abort();
        ::unlink(name);
        std::string input = " CSEG\r\n";
        for (char c : code) input += c == '\n' ? std::string("\r\n") : std::string(1, c);
        input += "\r\n";
        if (::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            std::abort();
        if (::lseek(fd, 0, SEEK_SET) != 0) std::abort();
        read_end_ = fd;
        RunSetup setup;
        setup.args = std::move(args);
        setup.input_fd = read_end_;
        setup.output_fd = -1;
        setup.error_fd = -1;
        setup.console_capture = &console_;
        run_ = std::make_unique<tpx::Run>(setup);
        start_up(*run_);
    }
    ~CodeRun() {
        run_.reset();
        ::close(read_end_);
    }
    CodeRun(const CodeRun&) = delete;
    CodeRun& operator=(const CodeRun&) = delete;

    tpx::Run& run() { return *run_; }

    // The k-th code line (from 0), reading as far as needed.
    Line* line(size_t k) {
        while (lines_.size() <= k) {
            Line* next = next_code_line(*run_, lines_.empty() ? nullptr : lines_.back());
            if (!next) return nullptr;
            lines_.push_back(next);
        }
        return lines_[k];
    }

    // Main-loop steps 1, 3, 5, 6 and the look-ahead lines.
    void make_current(Line* l) {
        tpx::Run& r = *run_;
        r.current_line = l;
        r.current_opcode = l->opcode;
        r.current_props = l->opcode ? l->opcode->properties : 0;
        load_operand_context(r, l);
        r.carried_flags = r.registers.compare_register;
        r.registers.compare_register = nullptr;
        r.lookahead[0] = next_live_line(r, l);
        for (int i = 1; i < 4; ++i)
            r.lookahead[i] = r.lookahead[i - 1] ? next_live_line(r, r.lookahead[i - 1]) : nullptr;
    }

    // The line as the general register update leaves the registers, and
    // the LINE step after a LINE line.
    void update(size_t k) {
        Line* l = line(k);
        make_current(l);
        if (!is_dead(l)) general_update(*run_);
        if (is_opcode(l->opcode, OP_LINE)) line_step(*run_);
    }
    void update_through(size_t last) {
        for (size_t k = 0; k <= last; ++k) update(k);
    }

    RegisterRecord* reg(RegisterIndex i) { return &run_->registers.record[i]; }
    std::string content(RegisterIndex i) { return reg(i)->content_text; }
    bool known(RegisterIndex i) { return is_known(reg(i)); }
    bool unknown(RegisterIndex i) { return is_unknown(reg(i)); }
    bool undefined(RegisterIndex i) { return is_undefined(reg(i)); }
    uint16_t kind(RegisterIndex i) { return reg(i)->flags & KIND_MASK; }

    // The second operand of « MOV AX,<text>», as the classifier describes it.
    Operand operand(const std::string& text) {
        Line* l = make_line(*run_, (" MOV AX," + text).c_str(), static_cast<int>(text.size() + 8));
        return l->operand2;
    }
    // Gives register i the content of that operand.
    void give(RegisterIndex i, const std::string& text) {
        set_content(*run_, reg(i), text.c_str(), operand(text).flags);
    }

    const std::string& console() const { return console_; }

private:
    int read_end_ = -1;
    std::string console_;
    std::unique_ptr<tpx::Run> run_;
    std::vector<Line*> lines_;
};

}  // namespace tpx::testsupport
