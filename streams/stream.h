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

#include "streams/setup.h"

namespace tpx {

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
    // The last character read was a CR that ended a line: an LF right after
    // it belongs to the same line end.
    bool after_cr = false;
    int64_t line_ends = 0;    // line ends read so far
    int64_t line_number = 0;  // where the line last read stands (from 1)
    // The output goes to its final name by copying into it rather than by
    // renaming over it (its folder is not writable, or it has other links).
    bool copy_on_commit = false;
    // Slots in the table of files that a signal must remove.
    int created_slot = -1;
    int pending_slot = -1;
};

enum StreamId { INPUT_STREAM, CODE_STREAM, HEADER_STREAM, WORK_STREAM, DATA_STREAM, STREAM_COUNT };

// The streams layer's part of a run: the setup it was given, the switches
// and names, the memory figures that the buffers are carved from, the five
// streams and the error state.  The run is built on it, so every function
// here takes the run as its stream set.  Closing it closes the handles the
// run opened and removes an unfinished output file.
struct StreamSet {
    explicit StreamSet(const RunSetup& setup);
    ~StreamSet();
    StreamSet(const StreamSet&) = delete;
    StreamSet& operator=(const StreamSet&) = delete;

    RunSetup setup;
    Options options;
    bool on(Switch s) const { return options.value[s] != 0; }

    // ---- memory figures (paragraphs of 16 bytes) ----
    long free_paragraphs = 0;
    long next_paragraph = 0;

    // ---- streams ----
    Stream streams[STREAM_COUNT];
    Stream& stream(StreamId id) { return streams[id]; }
    int temp_counter = 0;
    int last_error = 0;      // number of the last failed file operation
    int orphan_handle = -1;  // the input's handle once the stream is reused
    std::string temp_name_text;

    int exit_code = 0;
};

void stream_init(StreamSet& run, Stream& s, const std::string& name, int kilobytes);
void stream_retarget(StreamSet& run, Stream& s, const std::string& name);
void stream_open_input(StreamSet& run, Stream& s);
void stream_create_output(StreamSet& run, Stream& s);
void stream_close_input(StreamSet& run, Stream& s);
void stream_close_output(StreamSet& run, Stream& s);
void stream_flush(StreamSet& run, Stream& s);
void stream_write_text(StreamSet& run, const char* text, Stream& s);
void stream_write_bytes(StreamSet& run, const char* text, size_t n, Stream& s);
void stream_write_line(StreamSet& run, const char* text, Stream& s);
void stream_to_reading(StreamSet& run, Stream& s);
void stream_rewind(StreamSet& run, Stream& s);
// Reads the next non-blank line into `line` (cleared first); returns its
// length, or 0 at the end of the stream.  Lines of any length are read whole.
int stream_read_line(StreamSet& run, std::string& line, Stream& s);
void stream_copy(StreamSet& run, Stream& source, Stream& destination);
// Deletes the stream's file, but only when this run created it.
void stream_delete_file(StreamSet& run, Stream& s);
// Moves a completed output file over its final name.
void stream_commit_output(StreamSet& run, Stream& s);
// Removes an unfinished output file; the old file stays untouched.
void stream_abandon_output(Stream& s);

const std::string& temp_name(StreamSet& run);

[[noreturn]] void file_error(StreamSet& run, const char* message, Stream& s);
// Text for a DOS-style error number.
const char* error_text(int number);

void console_text(StreamSet& run, const char* text);
void console_char(StreamSet& run, char c);
void console_bytes(StreamSet& run, const char* text, size_t n);

// Ends the run with an exit code (unwinds to the run's entry point).
struct ProgramExit {
    int code;
};
[[noreturn]] void end_program(StreamSet& run, int code);
// Prints "\r\n*** message ***\a" style fatal texts and ends with 255.
[[noreturn]] void fatal_text(StreamSet& run, const char* text);
// Lists the switches as they stand (switch O first, then those on, then
// those off) and ends the program with the code (streams/setup.cpp).
[[noreturn]] void show_settings_and_exit(StreamSet& run, int code);

}  // namespace tpx
