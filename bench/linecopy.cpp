// linecopy IN OUT: copies a text file line by line.
//
// The baseline for the benchmark: it reads and writes every line the way a
// line-oriented filter must, and does nothing else, so the time tpx takes
// beyond it is the time spent optimizing.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: linecopy IN OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "linecopy: cannot open %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "linecopy: cannot create %s\n", argv[2]);
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {  // a CR before the LF stays in the line
        out << line << '\n';
    }
    out.flush();
    return out ? 0 : 1;
}
