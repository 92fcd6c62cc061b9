// libFuzzer target: the whole optimizer, in-process, on an arbitrary input
// file with arbitrary switches.
//
// The first three bytes of the data choose the run; the rest is the input
// file, byte for byte:
//   bytes 0-1  a 16-bit mask over "ABCEFHIJMOPRST17" (bit 0 = A): a set bit
//              turns the switch on, a clear bit turns it off, so the
//              default-on switches I and O can be turned off as well;
//   byte 2     the free-memory figure: 0 gives 640 KB (the large buffers at
//              their 63 KB cap), any other value 9 to 72 KB, so that even a
//              short input overflows the 1 KB buffers and spills to files.
// Switch S comes without a list file name and switch R is drawn like any
// other.  Each run writes its input, output and temporary files into one
// folder made once per process in the current directory, and all of them
// are deleted afterwards.
//
// A run must end by itself with exit code 0 or 255; anything else (a crash,
// a sanitizer report, a leak, a hang caught by -timeout, an escaping
// exception, another exit code, a file error report) is a failure.  After a
// run that ended with 0 no temporary file may be left behind and the output
// file must exist.  One input in four is run a second time, which must give
// the same exit code, console text and output.
//
// Besides libFuzzer's byte-level mutations the target brings its own on
// whole lines and words (see mutate_lines).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"

namespace {

constexpr char switch_characters[] = "ABCEFHIJMOPRST17";
static_assert(sizeof switch_characters - 1 == tpx::SWITCH_COUNT);

constexpr size_t header_bytes = 3;

// The folder is made in the current directory under a name without lower
// case letters, and named by a relative path: the T word is upper-cased when
// it is read, so an absolute path such as /tmp/... would name another folder.
const std::string& work_folder() {
    static const std::string folder = [] {
        for (unsigned n = 0; n < 1000; ++n) {
            std::string name = "TPXFUZZ." + std::to_string(::getpid()) + "." + std::to_string(n);
            if (::mkdir(name.c_str(), 0700) == 0) return name;
            if (errno != EEXIST) break;
        }
        std::perror("tpx_fuzz: making the work folder");
        std::abort();
    }();
    return folder;
}

// Names in the folder, "." and ".." left out.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

void empty_folder(const std::string& folder) {
    for (const std::string& name : folder_entries(folder))
        ::unlink((folder + "/" + name).c_str());
}

void remove_folder() {
    empty_folder(work_folder());
    ::rmdir(work_folder().c_str());
}

void write_file(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror("tpx_fuzz: writing the input");
        std::abort();
    }
}

bool file_exists(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "TPX-FUZZ FAILURE: %s%s\n", what, detail.c_str());
    std::abort();
}

// "+ON-OFF" for the mask.
std::string switch_word(uint16_t mask) {
    std::string on = "+", off = "-";
    for (int i = 0; i < tpx::SWITCH_COUNT; ++i)
        ((mask >> i) & 1 ? on : off) += switch_characters[i];
    return on + off;
}

long free_kilobytes(uint8_t choice) { return choice == 0 ? 640 : 9 + choice % 64; }

// What a run left: its exit code, its console text and its output file.
struct Outcome {
    int code = 0;
    std::string console;
    std::string output;
};

std::string read_file(const std::string& name) {
    std::string text;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return text;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    std::fclose(f);
    return text;
}

// Empties the folder but for the input file.
void remove_run_files(const std::string& folder, const std::string& keep) {
    for (const std::string& name : folder_entries(folder))
        if (name != keep) ::unlink((folder + "/" + name).c_str());
}

Outcome run_once(uint16_t mask, uint8_t memory) {
    const std::string& folder = work_folder();
    const std::string input = folder + "/IN.ASM";
    const std::string output = folder + "/OUT.ASM";
    Outcome result;
    tpx::RunSetup setup;
    setup.args = {"{" + input, "}" + output, switch_word(mask), "T" + folder + "/"};
    setup.stdin_is_terminal = false;
    setup.free_kilobytes = free_kilobytes(memory);
    setup.console_capture = &result.console;
    result.code = tpx::run_program(setup);

    if (result.code != 0 && result.code != 255)
        fail("unexpected exit code ", std::to_string(result.code));
    // Every file of the run lies in the work folder: no file operation may fail.
    // (A report begins "\r\n*** Error "; an echoed warning line begins ";".)
    if (result.console.find("\r\n*** Error ") != std::string::npos)
        fail("file error: ", result.console);
    if (result.code == 0) {
        if (!file_exists(output)) fail("no output file after a clean run", "");
        for (const std::string& name : folder_entries(folder))
            if (name != "IN.ASM" && name != "OUT.ASM")
                fail("file left behind after a clean run: ", name);
    }
    result.output = read_file(output);
    remove_run_files(folder, "IN.ASM");
    return result;
}

// One input in four, chosen by its bytes, is run twice: a run may not
// depend on what an earlier run in the same process left behind.
bool run_twice(const uint8_t* data, size_t size) {
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) sum += data[i];
    return sum % 4 == 0;
}

// ---- line-level mutations ---------------------------------------------------
//
// Byte-level mutations rarely keep a line an instruction.  Half of the
// mutations therefore work on whole lines of the input (delete, duplicate,
// move or swap a line) or on its words (put another register or a telling
// number in place of one), or flip one switch; the other half are
// libFuzzer's own.

constexpr const char* register_names[] = {"AX", "BX", "CX", "DX", "SI", "DI", "BP", "SP",
                                          "AL", "AH", "BL", "BH", "CL", "CH", "DL", "DH",
                                          "ES", "DS", "SS", "CS"};
constexpr const char* telling_numbers[] = {"0", "1", "2", "-1", "255", "256", "8000H",
                                           "0FFFFH", "0000H", "4", "7", "8", "16", "10"};

std::vector<std::string> split_lines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        line.push_back(static_cast<char>(data[i]));
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool is_word_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' || c == '$';
}

// Puts `word` in place of one word of the line chosen by `pick`; false if
// the line has no word.
bool replace_word(std::string& line, std::minstd_rand& pick, const char* word) {
    std::vector<std::pair<size_t, size_t>> words;
    for (size_t i = 0; i < line.size();) {
        if (!is_word_character(line[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < line.size() && is_word_character(line[i])) ++i;
        words.emplace_back(start, i - start);
    }
    if (words.empty()) return false;
    auto [start, length] = words[pick() % words.size()];
    line.replace(start, length, word);
    return true;
}

size_t mutate_lines(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
    std::minstd_rand pick(seed);
    std::vector<std::string> lines = split_lines(data + header_bytes, size - header_bytes);
    if (lines.empty()) return 0;
    size_t a = pick() % lines.size(), b = pick() % lines.size();
    switch (pick() % 7) {
    case 0: lines.erase(lines.begin() + static_cast<long>(a)); break;
    case 1: lines.insert(lines.begin() + static_cast<long>(a), lines[b]); break;
    case 2: std::swap(lines[a], lines[b]); break;
    case 3: {
        std::string moved = lines[a];
        lines.erase(lines.begin() + static_cast<long>(a));
        lines.insert(lines.begin() + static_cast<long>(b % (lines.size() + 1)), moved);
        break;
    }
    case 4:
        if (!replace_word(lines[a], pick, register_names[pick() % std::size(register_names)]))
            return 0;
        break;
    case 5:
        if (!replace_word(lines[a], pick, telling_numbers[pick() % std::size(telling_numbers)]))
            return 0;
        break;
    default: data[pick() % 2] ^= static_cast<uint8_t>(1u << (pick() % 8)); return size;
    }
    std::string body;
    for (const std::string& line : lines) body += line;
    if (header_bytes + body.size() > max_size) return 0;
    std::memcpy(data + header_bytes, body.data(), body.size());
    return header_bytes + body.size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    work_folder();
    std::atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < header_bytes) return -1;  // not worth keeping in the corpus
    uint16_t mask = static_cast<uint16_t>(data[0] | data[1] << 8);
    write_file(work_folder() + "/IN.ASM", data + header_bytes, size - header_bytes);
    Outcome first = run_once(mask, data[2]);
    if (run_twice(data, size)) {
        Outcome second = run_once(mask, data[2]);
        if (second.code != first.code) fail("a second run ends with another exit code", "");
        if (second.console != first.console) fail("a second run prints other text:\n", second.console);
        if (second.output != first.output) fail("a second run writes another output", "");
    }
    empty_folder(work_folder());
    return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
    if (size > header_bytes && seed % 2 == 0) {
        size_t n = mutate_lines(data, size, max_size, seed / 2);
        if (n) return n;
    }
    return LLVMFuzzerMutate(data, size, max_size);
}
