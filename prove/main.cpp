// tpx-prove's entry point (prove/command.h).
#include <iostream>

#include "driver/obligations.h"
#include "prove/command.h"

extern char** environ;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> environment;
    // The list ends at a null pointer, and a null list leaves `environment` empty; emplace_back
    // copies each string before prove_command gets them.
    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
    tpx::ObligationRecorder recorder;
    return tpx::prove::prove_command(args, environment, recorder, std::cout, std::cerr);
}
