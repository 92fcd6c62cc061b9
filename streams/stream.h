// Buffered streams that spill to a file only when their buffer overflows.
//
// Five streams carry all file traffic: the input (later the output), code,
// header, work and data streams.  Text is written into the buffer; a file is
// created under the stream's name the first time the buffer is full, and
// each full buffer is then written whole.  Reading takes whole buffer fills.
// Handles are POSIX descriptors; 0, 1 and 2 are the standard handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tpx {

struct Run;

constexpr uint8_t MODE_OPEN = 0x01;
constexpr uint8_t MODE_MEMORY = 0x02;
constexpr uint8_t MODE_READING = 0x04;
constexpr uint8_t MODE_WRITING = 0x08;

constexpr int MAX_BUFFER_KB = 63;

struct Stream {
    std::string name;
    int handle = -1;
    uint8_t mode = 0;
    uint16_t position = 0;
    uint16_t segment = 0;
    uint16_t count = 0;
    uint16_t size = 0;
    std::vector<char> buffer;
    // Temporary streams create their files exclusively and delete only the
    // files they created themselves.
    bool temporary = false;
    bool created_file = false;
    // A named output is written to `pending_name` beside the final name and
    // renamed over it once complete.
    bool replace_on_close = false;
    std::string pending_name;
    std::string final_target;
    // A Ctrl-Z was read: the stream ends here.
    bool ended = false;
};

void stream_init(Run& run, Stream& s, const std::string& name, int kilobytes);
void stream_retarget(Run& run, Stream& s, const std::string& name);
void stream_open_input(Run& run, Stream& s);
void stream_create_output(Run& run, Stream& s);
void stream_close_input(Run& run, Stream& s);
void stream_close_output(Run& run, Stream& s);
void stream_flush(Run& run, Stream& s);
void stream_write_text(Run& run, const char* text, Stream& s);
void stream_write_bytes(Run& run, const char* text, size_t n, Stream& s);
void stream_write_line(Run& run, const char* text, Stream& s);
void stream_to_reading(Run& run, Stream& s);
void stream_rewind(Run& run, Stream& s);
// Reads the next non-blank line into `line` (cleared first); returns its
// length, or 0 at the end of the stream.  Lines of any length are read whole.
int stream_read_line(Run& run, std::string& line, Stream& s);
void stream_copy(Run& run, Stream& source, Stream& destination);
// Deletes the stream's file, but only when this run created it.
void stream_delete_file(Run& run, Stream& s);
// Moves a completed output file over its final name.
void stream_commit_output(Run& run, Stream& s);
// Removes an unfinished output file; the old file stays untouched.
void stream_abandon_output(Stream& s);

const std::string& temp_name(Run& run);

[[noreturn]] void file_error(Run& run, const char* message, Stream& s);
// Text for a DOS-style error number.
const char* error_text(int number);

void console_text(Run& run, const char* text);
void console_char(Run& run, char c);
void console_bytes(Run& run, const char* text, size_t n);

// Ends the run with an exit code (unwinds to the run's entry point).
struct ProgramExit {
    int code;
};
[[noreturn]] void end_program(Run& run, int code);
// Prints "\r\n*** message ***\a" style fatal texts and ends with 255.
[[noreturn]] void fatal_text(Run& run, const char* text);

}  // namespace tpx
