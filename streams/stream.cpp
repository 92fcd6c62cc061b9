// Buffered streams, temporary names, file error reports and the console.
//
// A stream writes into its buffer and creates its file only when the buffer
// overflows; reading a stream that never spilled takes the text straight
// from the buffer.  Temporary files are created exclusively (never through a
// link, owner-only) and a stream deletes only a file it created itself.  A
// named output is written beside its final name and renamed over it when
// complete, so a failed run never leaves a truncated output.
#include "streams/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "streams/created_files.h"

namespace tpx {

namespace {

// DOS-style number for a failed open, create or close.
int dos_error_number(int err) {
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return 5;
    case EBADF: return 6;
    case EINVAL: return 12;
    case EXDEV: return 17;
    default: return 31;
    }
}

void set_error(StreamSet& run, int number) { run.last_error = number; }

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

// A name that cannot be opened or created because its folder is missing is
// a missing path, not a missing file.
void set_name_error(StreamSet& run, const std::string& name) {
    int err = errno;
    if (err == ENOENT) {
        std::string folder = folder_of(name);
        struct stat st;
        if (!folder.empty() && ::stat(folder.c_str(), &st) != 0) {
            set_error(run, 3);
            return;
        }
    }
    set_error(run, dos_error_number(err));
}

// The standard handles the run was given are never closed by it.
bool own_handle(const StreamSet& run, int fd) {
    return fd > 2 && fd != run.setup.input_fd && fd != run.setup.output_fd &&
           fd != run.setup.error_fd;
}

// Writes n bytes; a write that stops short because the disk or the file
// size limit is full is error 0, "Disk full", however much of the buffer
// went out before; any other failure is the system's error code.
bool write_all(StreamSet& run, int fd, const char* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, data + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)
                set_error(run, 0);
            else
                set_error(run, dos_error_number(errno));
            return false;
        }
        if (w == 0) {
            set_error(run, 0);
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

// The file a named output really is: a symbolic link is followed to the
// file it names, so the rename replaces that file and keeps the link.
std::string output_target(const std::string& name) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved)) return resolved;
    char link[PATH_MAX];
    ssize_t n = ::readlink(name.c_str(), link, sizeof link - 1);
    if (n <= 0) return name;
    link[n] = '\0';
    if (link[0] == '/') return link;
    return folder_of(name) + link;
}

mode_t creation_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Creates (or truncates) the file itself: for an output that is no regular
// file (a device or a pipe), which cannot be replaced by renaming.
void create_in_place(StreamSet& run, Stream& s) {
    int fd = ::open(s.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        set_name_error(run, s.name);
        file_error(run, "Error creating output file: ", s);
    }
    s.handle = fd;
}

// Every temporary name the counter can give.
constexpr long TEMPORARY_NAMES = 65536;

void create_temporary(StreamSet& run, Stream& s) {
    for (long tries = 0;; ++tries) {
        SignalsHeld held;
        int fd = ::open(s.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            s.handle = fd;
            s.created_file = true;
            s.created_slot = note_created_file(s.name.c_str());
            return;
        }
        if (errno != EEXIST) {
            set_name_error(run, s.name);
            file_error(run, "Error creating output file: ", s);
        }
        // Every name is taken: the counter has gone once round them all.
        if (tries + 1 >= TEMPORARY_NAMES) {
            set_error(run, 5);
            file_error(run, "Error creating output file: ", s);
        }
        s.name = temp_name(run);  // taken by someone else: the next number
    }
}

// A file to write the output into before it goes to its final name: in the
// temporary folder (the T word), for an output that is copied into place.
std::string staging_pattern(StreamSet& run, const std::string& target, bool beside) {
    if (beside) return target + ".$TPX$XXXXXX";
    std::string folder = run.options.temp_prefix;
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        folder = tmp && *tmp ? std::string(tmp) + "/" : std::string("/tmp/");
    }
    return folder + "$TPXOUT$XXXXXX";
}

void create_replacement(StreamSet& run, Stream& s) {
    std::string target = output_target(s.name);
    struct stat old;
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        create_in_place(run, s);
        return;
    }
    // A file the user could not open for writing is not replaced either.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        set_name_error(run, target);
        file_error(run, "Error creating output file: ", s);
    }
    // A folder the user cannot write, or a file with other names (hard
    // links): the output is made elsewhere and copied into the file itself.
    std::string folder = folder_of(target);
    bool folder_writable = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
    s.copy_on_commit = exists && (!folder_writable || old.st_nlink > 1);
    std::string pattern = staging_pattern(run, target, !s.copy_on_commit);
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    SignalsHeld held;
    int fd = ::mkstemp(buf.data());
    if (fd < 0) {
        set_name_error(run, target);
        file_error(run, "Error creating output file: ", s);
    }
    s.pending_slot = note_created_file(buf.data());
    // The new file takes the place of the old one: it keeps its permissions
    // (and, where allowed, its owner).
    if (s.copy_on_commit) {
        ::fchmod(fd, 0600);
    } else if (exists) {
        ::fchmod(fd, old.st_mode & 07777);
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not allowed for this user: the file stays the user's own.
        }
    } else {
        ::fchmod(fd, creation_mode());
    }
    s.handle = fd;
    s.pending_name = buf.data();
    s.final_target = target;
}

void write_buffer(StreamSet& run, Stream& s) {
    stream_create_output(run, s);
    if (!write_all(run, s.handle, s.buffer.data(), s.count))
        file_error(run, "Error writing output file: ", s);
    s.position = 0;
    s.count = 0;
}

}  // namespace

StreamSet::StreamSet(const RunSetup& s) : setup(s) {}

StreamSet::~StreamSet() {
    // Whatever ended the run, no file it created stays behind.
    for (Stream& st : streams) {
        stream_abandon_output(st);
        if ((st.mode & MODE_OPEN) && own_handle(*this, st.handle)) ::close(st.handle);
        stream_delete_file(*this, st);
    }
    if (own_handle(*this, orphan_handle)) ::close(orphan_handle);
}

void stream_init(StreamSet& run, Stream& s, const std::string& name, int kilobytes) {
    if (kilobytes > MAX_BUFFER_KB) kilobytes = MAX_BUFFER_KB;
    if (kilobytes < 1) kilobytes = 1;
    s.size = static_cast<uint16_t>(kilobytes * 1024);
    s.segment = static_cast<uint16_t>(run.next_paragraph);
    run.next_paragraph += kilobytes * 64L;
    run.free_paragraphs -= kilobytes * 64L;
    s.buffer.assign(s.size, '\0');
    s.name = name;
    s.mode = 0;
    s.position = 0;
    s.count = 0;
    s.ended = false;
    s.after_cr = false;
    s.line_ends = 0;
    s.line_number = 0;
}

void stream_retarget(StreamSet& run, Stream& s, const std::string& name) {
    if (s.mode & MODE_OPEN) {
        if (s.mode & MODE_WRITING) {
            stream_flush(run, s);
            stream_close_output(run, s);
        } else {
            stream_close_input(run, s);
        }
    }
    stream_delete_file(run, s);  // a file of this run under the old name goes
    s.name = name;
    s.mode = 0;
    s.count = 0;
    s.position = 0;
    s.ended = false;
    s.after_cr = false;
    s.line_ends = 0;
    s.line_number = 0;
    s.temporary = false;
    s.created_file = false;
}

void stream_open_input(StreamSet& run, Stream& s) {
    if (s.mode & MODE_OPEN) return;
    int fd = ::open(s.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_name_error(run, s.name);
        file_error(run, "Error opening input file: ", s);
    }
    // A folder opens but reads as nothing: it is no input file.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        set_error(run, 5);
        file_error(run, "Error opening input file: ", s);
    }
    s.handle = fd;
    s.mode |= MODE_OPEN | MODE_READING;
}

void stream_create_output(StreamSet& run, Stream& s) {
    if (s.mode & MODE_OPEN) return;
    if (s.temporary) {
        create_temporary(run, s);
    } else if (s.replace_on_close) {
        create_replacement(run, s);
    } else {
        create_in_place(run, s);
    }
    s.mode |= MODE_OPEN | MODE_WRITING;
}

// Closes the stream's file (never a handle the run was given) and clears
// its mode; a failed close is reported with `message`.
static void close_stream(StreamSet& run, Stream& s, const char* message) {
    if (!(s.mode & MODE_OPEN)) return;
    if (own_handle(run, s.handle) && ::close(s.handle) != 0) {
        set_error(run, dos_error_number(errno));
        s.mode = 0;
        file_error(run, message, s);
    }
    s.handle = -1;
    s.mode = 0;
}

void stream_close_input(StreamSet& run, Stream& s) { close_stream(run, s, "Error closing input file: "); }

void stream_close_output(StreamSet& run, Stream& s) {
    close_stream(run, s, "Error closing output file: ");
}

void stream_flush(StreamSet& run, Stream& s) {
    stream_create_output(run, s);
    if (s.count > 0 && !write_all(run, s.handle, s.buffer.data(), s.count))
        file_error(run, "Error writing output file: ", s);
    s.mode = static_cast<uint8_t>(s.mode & ~MODE_MEMORY);
    s.count = 0;
    s.position = 0;
}

void stream_write_text(StreamSet& run, const char* text, Stream& s) {
    stream_write_bytes(run, text, std::strlen(text), s);
}

void stream_write_bytes(StreamSet& run, const char* text, size_t n, Stream& s) {
    while (n > 0) {
        if (s.count >= s.size) write_buffer(run, s);
        size_t room = static_cast<size_t>(s.size - s.count);
        size_t take = n < room ? n : room;
        std::memcpy(s.buffer.data() + s.position, text, take);
        s.position = static_cast<uint16_t>(s.position + take);
        s.count = s.position;
        text += take;
        n -= take;
    }
}

void stream_write_line(StreamSet& run, const char* text, Stream& s) {
    stream_write_text(run, text, s);
    stream_write_bytes(run, "\r\n", 2, s);
}

void stream_to_reading(StreamSet& run, Stream& s) {
    if (s.mode & MODE_OPEN) {
        stream_flush(run, s);
        stream_close_output(run, s);
    } else {
        s.mode |= MODE_MEMORY;
    }
    s.position = 0;
    s.ended = false;
}

void stream_rewind(StreamSet& run, Stream& s) {
    s.ended = false;
    s.after_cr = false;
    s.line_ends = 0;
    s.line_number = 0;
    if (s.mode & MODE_MEMORY) {
        s.count = s.position;
        s.position = 0;
    } else {
        stream_close_input(run, s);
        s.count = 0;
        s.position = 0;
    }
}

// Refills the buffer from the file; false at the end of the stream.
static bool refill(StreamSet& run, Stream& s) {
    if (s.ended || (s.mode & MODE_MEMORY)) return false;
    stream_open_input(run, s);
    ssize_t n;
    do {
        n = ::read(s.handle, s.buffer.data(), s.size);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;  // end of file, or a read error
    s.position = 0;
    s.count = static_cast<uint16_t>(n);
    return true;
}

// How many of the n bytes at `from` come before the first CR, LF or Ctrl-Z
// (n when none does).  Sixteen bytes at a time where the processor allows.
static size_t bytes_before_line_end(const char* from, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), eof = _mm_set1_epi8(26);
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                    _mm_cmpeq_epi8(v, eof));
        if (int mask = _mm_movemask_epi8(ends)) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    while (i < n && from[i] != '\r' && from[i] != '\n' && from[i] != 26) ++i;
    return i;
}

// Appends to `line` the bytes of the buffer up to the next CR, LF or
// Ctrl-Z (a tab as a blank; any byte but a blank makes the line non-blank)
// and returns how many it took.
static size_t take_line_bytes(std::string& line, const char* from, size_t n, bool& nonblank) {
    size_t i = bytes_before_line_end(from, n);
    if (i == 0) return 0;
    size_t start = line.size();
    line.append(from, i);
    char* first = line.data() + start;
    char* end = first + i;
    for (char* tab = first; tab != end; ++tab) {
        tab = static_cast<char*>(std::memchr(tab, '\t', static_cast<size_t>(end - tab)));
        if (!tab) break;
        *tab = ' ';
    }
    if (!nonblank)
        for (char* c = first; c != end; ++c)
            if (*c != ' ') {
                nonblank = true;
                break;
            }
    return i;
}

int stream_read_line(StreamSet& run, std::string& line, Stream& s) {
    line.clear();
    bool nonblank = false;
    for (;;) {
        if (s.count == 0 && !refill(run, s)) {
            // The input ends: a last line without its LF still counts.
            s.line_number = s.line_ends + 1;
            if (nonblank) return static_cast<int>(line.size());
            line.clear();
            return 0;
        }
        const char* from = s.buffer.data() + s.position;
        if (s.after_cr && from[0] != 26) {
            s.after_cr = false;
            if (from[0] == '\n') {  // the LF of a CR LF pair
                ++s.position;
                --s.count;
                continue;
            }
        }
        size_t taken = take_line_bytes(line, from, s.count, nonblank);
        s.position = static_cast<uint16_t>(s.position + taken);
        s.count = static_cast<uint16_t>(s.count - taken);
        if (s.count == 0) continue;  // the line goes on in the next fill
        char c = s.buffer[s.position++];
        if (c == 26) {
            // Ctrl-Z ends the input wherever it stands.
            s.count = 0;
            s.ended = true;
            continue;
        }
        --s.count;
        // CR LF, LF and a CR alone each end a line.  The LF of a pair in
        // the same fill is taken at once; one in the next fill is taken
        // when that fill is read.
        s.after_cr = c == '\r';
        if (s.after_cr && s.count > 0 && s.buffer[s.position] == '\n') {
            ++s.position;
            --s.count;
            s.after_cr = false;
        }
        ++s.line_ends;
        if (!nonblank) {
            line.clear();
            continue;
        }
        s.line_number = s.line_ends;
        return static_cast<int>(line.size());
    }
}

void stream_copy(StreamSet& run, Stream& source, Stream& destination) {
    for (;;) {
        if (!(source.mode & MODE_MEMORY)) {
            if (!refill(run, source)) source.count = 0;
        }
        source.position = 0;
        if (source.count == 0) break;
        while (source.count > 0) {
            if (destination.count >= destination.size) write_buffer(run, destination);
            size_t room = static_cast<size_t>(destination.size - destination.count);
            size_t take = source.count < room ? source.count : room;
            std::memcpy(destination.buffer.data() + destination.position,
                        source.buffer.data() + source.position, take);
            destination.position = static_cast<uint16_t>(destination.position + take);
            destination.count = destination.position;
            source.position = static_cast<uint16_t>(source.position + take);
            source.count = static_cast<uint16_t>(source.count - take);
        }
        if (source.mode & MODE_MEMORY) break;
    }
    stream_close_input(run, source);
    stream_delete_file(run, source);
}

void stream_delete_file(StreamSet&, Stream& s) {
    if (s.created_file) {
        ::unlink(s.name.c_str());
        s.created_file = false;
        forget_created_file(s.created_slot);
        s.created_slot = -1;
    }
}

// Copies the finished output into the file itself (which keeps its links,
// owner and mode), then removes the staging file.
static void copy_into_place(StreamSet& run, Stream& s) {
    int in = ::open(s.pending_name.c_str(), O_RDONLY | O_CLOEXEC);
    int out = in < 0 ? -1 : ::open(s.final_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (in < 0 || out < 0) {
        set_name_error(run, s.final_target);
        if (in >= 0) ::close(in);
        file_error(run, "Error creating output file: ", s);
    }
    char block[1 << 16];
    for (;;) {
        ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (!write_all(run, out, block, static_cast<size_t>(n))) {
            ::close(in);
            ::close(out);
            file_error(run, "Error writing output file: ", s);
        }
    }
    ::close(in);
    if (::close(out) != 0) {
        set_error(run, dos_error_number(errno));
        file_error(run, "Error closing output file: ", s);
    }
    ::unlink(s.pending_name.c_str());
}

void stream_commit_output(StreamSet& run, Stream& s) {
    if (s.pending_name.empty()) return;
    if (own_handle(run, s.handle) && ::close(s.handle) != 0) {
        set_error(run, dos_error_number(errno));
        s.mode = 0;
        file_error(run, "Error closing output file: ", s);
    }
    s.handle = -1;
    s.mode = 0;
    if (s.copy_on_commit) {
        copy_into_place(run, s);
    } else if (::rename(s.pending_name.c_str(), s.final_target.c_str()) != 0) {
        set_error(run, dos_error_number(errno));
        file_error(run, "Error creating output file: ", s);
    }
    forget_created_file(s.pending_slot);
    s.pending_slot = -1;
    s.pending_name.clear();
}

void stream_abandon_output(Stream& s) {
    if (s.pending_name.empty()) return;
    if (s.handle > 2) ::close(s.handle);
    s.handle = -1;
    s.mode = 0;
    ::unlink(s.pending_name.c_str());
    forget_created_file(s.pending_slot);
    s.pending_slot = -1;
    s.pending_name.clear();
}

const std::string& temp_name(StreamSet& run) {
    ++run.temp_counter;
    char number[16] = "$TPXTMP$.000";
    std::string digits = std::to_string(static_cast<uint16_t>(run.temp_counter));
    size_t n = digits.size();
    // The counter's last digit is the extension's last character.
    std::string name(number);
    if (n <= name.size()) name.replace(name.size() - n, n, digits);
    run.temp_name_text = run.options.temp_prefix + name;
    return run.temp_name_text;
}

const char* error_text(int number) {
    switch (number) {
    case 0: return "Disk full";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "Access denied";
    case 6: return "Invalid handle";
    case 12: return "Invalid access code";
    case 17: return "Not same device";
    default: return number >= 19 || number < 0 ? "UNKNOWN" : "";
    }
}

void file_error(StreamSet& run, const char* message, Stream& s) {
    int number = run.last_error;
    std::string text = std::to_string(static_cast<uint16_t>(number));
    std::string report = "\r\n*** ";
    report += message;
    report += s.name;
    report += " Error #";
    report += text;
    report += " (";
    report += error_text(number);
    report += ") ***\r\n\a";
    console_text(run, report.c_str());
    end_program(run, 255);
}

void console_bytes(StreamSet& run, const char* text, size_t n) {
    if (run.setup.console_capture) {
        run.setup.console_capture->append(text, n);
        return;
    }
    int fd = run.options.output_name == "STDOUT" ? run.setup.error_fd : run.setup.output_fd;
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, text + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        done += static_cast<size_t>(w);
    }
}

void console_text(StreamSet& run, const char* text) { console_bytes(run, text, std::strlen(text)); }

void console_char(StreamSet& run, char c) { console_bytes(run, &c, 1); }

void end_program(StreamSet&, int code) { throw ProgramExit{code}; }

void fatal_text(StreamSet& run, const char* text) {
    console_text(run, text);
    end_program(run, 255);
}

}  // namespace tpx
