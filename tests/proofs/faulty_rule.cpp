// tpx-prove with a deliberately wrong rule, for the test that the proofs
// catch one: ADD r,1 becomes INC r even where a later line reads the carry,
// which INC leaves as it was.
#include <iostream>

#include "driver/obligations.h"
#include "prove/command.h"
#include "rules/run.h"
#include "source/editing.h"
#include "source/symbols.h"

extern char** environ;

namespace {

class WrongIncrement : public tpx::ObligationRecorder {
public:
    //    ADD AX,1  ->  INC AX   (the flags needed or not)
    void line_begins(tpx::Run& run, tpx::Line* line) override {
        if (!tpx::is_opcode(line->opcode, tpx::OP_ADD) || !line->operand1.reg || line->label[0]) return;
        if (std::string(line->operand2.text, line->operand2.length) != "1") return;
        std::string r(line->operand1.text, line->operand1.length);
        tpx::annotate(line, tpx::ANN_STRENGTH);
        tpx::insert_line(run, line, "", "INC", r.c_str(), "");
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
    WrongIncrement recorder;
    return tpx::prove::prove_command(args, environment, recorder, std::cout, std::cerr);
}
