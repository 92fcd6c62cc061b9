// Buffered streams: when they spill to a file, how lines are read back,
// copying, temporary names and files, and the file error reports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "streams/stream.h"
#include "support/files.h"

namespace tpx {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// Gives each test its own scratch folder, captured console and StreamSet, with temporary names
// that point into the folder and count from 001 again.
class Streams : public ::testing::Test {
protected:
    Streams() : run(setup()) { run.options.temp_prefix = folder.path() + "/"; }

    RunSetup setup() {
        RunSetup s;
        s.console_capture = &console;
        return s;
    }

    // A temporary stream of `kilobytes`, named by the next temporary name.
    Stream& temporary(Stream& s, int kilobytes = 1) {
        // The name, and with it a number, is taken here, before any file exists; the file is
        // created at the first spill.
        stream_init(run, s, temp_name(run), kilobytes);
        s.temporary = true;
        return s;
    }

    std::vector<std::string> read_all(Stream& s) {
        std::vector<std::string> out;
        std::string line;
        while (stream_read_line(run, line, s) > 0) out.push_back(line);
        return out;
    }

    // Reads a file through a stream of `kilobytes` buffer.
    std::vector<std::string> read_file_lines(const std::string& bytes, int kilobytes = 1) {
        write_file(folder / "input", bytes);
        Stream s;
        stream_init(run, s, folder / "input", kilobytes);
        return read_all(s);
    }

    // The console text of a run stopped by a file error.
    template <typename F>
    std::string stopped(F action) {
        // The console string lasts for the whole test, so the text of an earlier error is cleared
        // first.
        console.clear();
        try {
            action();
            ADD_FAILURE() << "the run went on";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 255);
        }
        return console;
    }

    ScratchFolder folder;
    std::string console;
    // Declared last: its setup takes the address of console, which must be built before it, and it
    // is destroyed before the folder is removed.
    StreamSet run;
};

using Strings = std::vector<std::string>;

TEST_F(Streams, AFullBufferSpillsOnlyWhenTheNextByteArrives) {
    Stream s;
    temporary(s);
    std::string name = s.name;
    EXPECT_EQ(name, folder / "$TPXTMP$.001");
    // 1022 characters and the CR LF fill the 1 KB buffer to its last byte.
    std::string line(1022, 'x');
    stream_write_line(run, line.c_str(), s);  // exactly 1024 bytes
    EXPECT_FALSE(file_exists(name));
    stream_write_text(run, "y", s);
    ASSERT_TRUE(file_exists(name));
    EXPECT_EQ(read_file(name).size(), 1024u);
    stream_write_line(run, "", s);
    // Switching to reading writes out what is still buffered, because a stream that has spilled is
    // read back from its file.
    stream_to_reading(run, s);
    EXPECT_EQ(read_file(name), line + "\r\ny\r\n");
    EXPECT_EQ(read_all(s), (Strings{line, "y"}));
    struct stat st;
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Streams, AStreamThatFitsIsReadFromMemory) {
    Stream s;
    temporary(s);
    stream_write_line(run, " PUBLIC a_", s);
    stream_write_line(run, " PUBLIC b_", s);
    stream_to_reading(run, s);
    EXPECT_TRUE(s.mode & MODE_MEMORY);
    EXPECT_EQ(read_all(s), (Strings{" PUBLIC a_", " PUBLIC b_"}));
    EXPECT_EQ(read_all(s), Strings{});  // at its end
    stream_rewind(run, s);
    EXPECT_EQ(read_all(s), (Strings{" PUBLIC a_", " PUBLIC b_"}));
    // The empty folder shows that neither the switch to reading nor the rewind created a file.
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(Streams, ASpilledStreamRewindsFromItsFile) {
    Stream s;
    temporary(s);
    Strings lines;
    // These lines come to 1890 bytes, more than the 1 KB buffer, so the rewind has to go back to
    // the start of the file and not just of the buffer.
    for (int i = 0; i < 200; ++i) lines.push_back("line " + std::to_string(i));
    for (const std::string& l : lines) stream_write_line(run, l.c_str(), s);
    stream_to_reading(run, s);
    EXPECT_EQ(read_all(s), lines);
    stream_rewind(run, s);
    EXPECT_EQ(read_all(s), lines);
}

TEST_F(Streams, ReadingDropsBlankLinesAndTurnsTabsToBlanks) {
    // A tab becomes one blank, with no tab stops, and blanks at either end of a line stay: blank,
    // tab, blank, x gives three blanks and x. A line of nothing but blanks and tabs is dropped.
    EXPECT_EQ(read_file_lines("\r\n  \r\n\t\t\r\n A\tB \r\n\r\nC\n \t x\n"),
              (Strings{" A B ", "C", "   x"}));
}

// CR LF, LF and a CR alone each end a line: a file written with CR line
// ends is read line by line, not as one line.
TEST_F(Streams, ACarriageReturnAloneEndsALine) {
    EXPECT_EQ(read_file_lines("C\rD\n E\r\r\nF\r"), (Strings{"C", "D", " E", "F"}));
    EXPECT_EQ(read_file_lines(" CSEG\rf_:\r RET\r"), (Strings{" CSEG", "f_:", " RET"}));
}

// Lines of every length from 2 to 41, so that over several 1 KB fills the
// CR of a CR LF pair, a tab and a blank line each fall on a fill's last byte.
TEST_F(Streams, LineEndsAndTabsAcrossBufferFills) {
    std::string bytes;
    Strings lines;
    // One round is 977 bytes, 47 short of a buffer, so each fill boundary falls 47 bytes further
    // into the round than the one before. Eight rounds give 7816 bytes.
    for (int round = 0; round < 8; ++round)
        for (int n = 2; n <= 41; ++n) {
            std::string text(static_cast<size_t>(n), static_cast<char>('A' + n % 26));
            text[0] = ' ';
            bytes += "\t" + text + (n % 3 ? "\r\n" : "\n") + (n % 7 ? "" : "\r\n");
            lines.push_back(" " + text);
        }
    EXPECT_EQ(read_file_lines(bytes), lines);
}

// A line end, a tab or a Ctrl-Z in every column up to 40: the reading finds
// each where it stands, whatever part of the line it falls in.
TEST_F(Streams, LineEndsTabsAndCtrlZInEveryColumn) {
    for (size_t at = 0; at <= 40; ++at) {
        std::string head(at, 'X'), tail = "YY";
        EXPECT_EQ(read_file_lines(head + "\t" + tail + "\r\n"), Strings{head + " " + tail}) << at;
        // The A keeps the first line from being empty when at is 0; an empty line would be dropped
        // and leave one string instead of two.
        EXPECT_EQ(read_file_lines("A" + head + "\r" + tail), (Strings{"A" + head, tail})) << at;
        EXPECT_EQ(read_file_lines("A" + head + "\n" + tail), (Strings{"A" + head, tail})) << at;
        EXPECT_EQ(read_file_lines("A" + head + "\x1a" + tail + "\r\n"), Strings{"A" + head}) << at;
        std::string blanks(at, ' ');
        EXPECT_EQ(read_file_lines(blanks + "\t\r\nZ\r\n"), Strings{"Z"}) << at;
    }
}

TEST_F(Streams, ALastLineWithoutLineFeedIsReturned) {
    EXPECT_EQ(read_file_lines(" MOV AX,BX\r\n RET"), (Strings{" MOV AX,BX", " RET"}));
    EXPECT_EQ(read_file_lines(" RET\r\n \t "), (Strings{" RET"}));  // only blanks: nothing
    EXPECT_EQ(read_file_lines(""), Strings{});
}

TEST_F(Streams, CtrlZEndsTheInputWhereverItStands) {
    EXPECT_EQ(read_file_lines("A\r\nB\x1a\r\nC\r\n"), (Strings{"A", "B"}));
    // Far beyond the first buffer fill, and with more fills after it.
    std::string head;
    // The head is 2890 bytes, so the Ctrl-Z falls in the third 1 KB fill, and the 3190 bytes of
    // tail need further fills that must not be returned.
    for (int i = 0; i < 300; ++i) head += "line " + std::to_string(i) + "\r\n";
    std::string tail;
    for (int i = 0; i < 300; ++i) tail += "after " + std::to_string(i) + "\r\n";
    Strings lines = read_file_lines(head + "last\x1a" + tail);
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines.back(), "last");
    // The literal is split because \x1aA would be read as one longer hexadecimal escape.
    EXPECT_EQ(read_file_lines("\x1a" "A\r\n"), Strings{});
}

TEST_F(Streams, LinesLongerThanTheBufferAreReadWhole) {
    std::string long_line(5000, 'L');
    // The length is given because the NUL would otherwise end the string after the first N. NUL
    // and bytes above 0x7F are ordinary text to the reader, and 0xFF must not be taken for an end
    // of file.
    std::string odd = std::string("N\0N", 3) + "\xff\x80";
    EXPECT_EQ(read_file_lines("A\r\n" + long_line + "\r\n" + odd + "\r\nB"),
              (Strings{"A", long_line, odd, "B"}));
}

TEST_F(Streams, CopyDeletesOnlyTheFilesItsSourceCreated) {
    // Another run's file under the first temporary name.
    write_file(folder / "$TPXTMP$.001", "theirs");
    Stream small, big, out;
    temporary(small);  // named 001, never spills
    temporary(big);    // named 002
    stream_init(run, out, folder / "out", 4);
    stream_write_line(run, "small", small);
    std::string text;
    for (int i = 0; i < 100; ++i) text += "big line " + std::to_string(i) + "\r\n";
    stream_write_text(run, text.c_str(), big);
    EXPECT_TRUE(file_exists(folder / "$TPXTMP$.002"));
    stream_to_reading(run, small);
    // small was served from memory, so although its name matches the file on disk, the copy must
    // leave that file alone.
    stream_copy(run, small, out);
    stream_to_reading(run, big);
    stream_copy(run, big, out);
    stream_flush(run, out);
    stream_close_output(run, out);
    EXPECT_EQ(read_file(folder / "out"), "small\r\n" + text);
    EXPECT_EQ(read_file(folder / "$TPXTMP$.001"), "theirs");
    EXPECT_FALSE(file_exists(folder / "$TPXTMP$.002"));
}

TEST_F(Streams, ATakenNameOrAPlantedLinkGivesTheNextNumber) {
    write_file(folder / "victim", "keep me");
    ASSERT_EQ(::symlink((folder / "victim").c_str(), (folder / "$TPXTMP$.001").c_str()), 0);
    write_file(folder / "$TPXTMP$.002", "theirs");
    Stream s, other;
    temporary(s);      // 001
    temporary(other);  // 002
    std::string text(3000, 'z');
    // The 3002 bytes force a spill, and only then is the creation of 001 tried. The link already
    // has that name and 002 was given to other, so s moves on to 003 and its name changes during
    // the write.
    stream_write_line(run, text.c_str(), s);
    EXPECT_EQ(s.name, folder / "$TPXTMP$.003");
    stream_to_reading(run, s);
    EXPECT_EQ(read_all(s), Strings{text});
    EXPECT_EQ(read_file(folder / "victim"), "keep me");
    EXPECT_EQ(read_file(folder / "$TPXTMP$.002"), "theirs");
    Stream sink;
    stream_init(run, sink, folder / "sink", 1);
    // read_all left s at its end, so without the rewind there would be nothing to copy.
    stream_rewind(run, s);
    stream_copy(run, s, sink);
    EXPECT_FALSE(file_exists(folder / "$TPXTMP$.003"));
    // file_exists uses lstat, so this sees the link itself and not the file it points to.
    EXPECT_TRUE(file_exists(folder / "$TPXTMP$.001"));
}

TEST_F(Streams, TemporaryNamesCountFromOne) {
    run.options.temp_prefix = "C:\\TMP\\";
    EXPECT_EQ(temp_name(run), "C:\\TMP\\$TPXTMP$.001");
    for (int i = 2; i < 10; ++i) temp_name(run);
    EXPECT_EQ(temp_name(run), "C:\\TMP\\$TPXTMP$.010");
    run.options.temp_prefix.clear();
    EXPECT_EQ(temp_name(run), "$TPXTMP$.011");
}

TEST_F(Streams, BufferSizesAreWholeKilobytesUpTo63) {
    Stream a, b;
    // Buffers are booked in paragraphs of 16 bytes, 64 to the kilobyte. The 100 KB asked for a is
    // cut to 63 KB, or 4032 paragraphs, so b starts at 0x1000 + 0xFC0 = 0x1FC0, and together they
    // take 4160 of the 25600 free paragraphs.
    run.next_paragraph = 0x1000;
    run.free_paragraphs = 400 * 64;
    stream_init(run, a, "a", 100);
    stream_init(run, b, "b", 2);
    EXPECT_EQ(a.size, 63 * 1024);
    EXPECT_EQ(b.size, 2 * 1024);
    EXPECT_EQ(b.segment, 0x1000 + 63 * 64);
    EXPECT_EQ(run.free_paragraphs, (400 - 65) * 64);
}

TEST_F(Streams, FileErrorReportsNameNumberAndText) {
    std::string missing = folder / "PROG.ASM";
    Stream in;
    stream_init(run, in, missing, 1);
    // stream_init stands outside stopped because the file is opened at the first read, not at the
    // init.
    EXPECT_EQ(stopped([&] { read_all(in); }),
              "\r\n*** Error opening input file: " + missing +
                  " Error #2 (File not found) ***\r\n\a");
    Stream nowhere;
    stream_init(run, nowhere, folder / "no/such/PROG.ASM", 1);
    EXPECT_EQ(stopped([&] { read_all(nowhere); }),
              "\r\n*** Error opening input file: " + folder / "no/such/PROG.ASM" +
                  " Error #3 (Path not found) ***\r\n\a");
    Stream folder_input;
    stream_init(run, folder_input, folder.path(), 1);
    EXPECT_EQ(stopped([&] { read_all(folder_input); }),
              "\r\n*** Error opening input file: " + folder.path() +
                  " Error #5 (Access denied) ***\r\n\a");
    // A device that takes no byte: the count written is the error number.
    Stream full;
    stream_init(run, full, "/dev/full", 1);
    // The three bytes fit in the buffer, so it is the flush that writes to the device and fails.
    EXPECT_EQ(stopped([&] {
                  stream_write_line(run, "x", full);
                  stream_flush(run, full);
              }),
              "\r\n*** Error writing output file: /dev/full Error #0 (Disk full) ***\r\n\a");
    ::close(full.handle);
    full.mode = 0;
    Stream temp;
    run.options.temp_prefix = folder / "absent/";
    temporary(temp);
    std::string text(2000, 't');
    // The 2002 bytes overflow the buffer, so the file is created during this write. A missing
    // folder is not a taken name: the error is reported with 001 and no further number is tried.
    EXPECT_EQ(stopped([&] { stream_write_line(run, text.c_str(), temp); }),
              "\r\n*** Error creating output file: " + folder / "absent/$TPXTMP$.001" +
                  " Error #3 (Path not found) ***\r\n\a");
}

// Numbers within the range that have no message, such as 7 and 16, give an empty string; 19 and
// 1024, past its end, give UNKNOWN.
TEST(ErrorText, ByNumber) {
    struct Case {
        int number;
        const char* text;
    } cases[] = {
        {0, "Disk full"},      {1, ""},       {2, "File not found"}, {3, "Path not found"},
        {4, "Too many open files"}, {5, "Access denied"}, {6, "Invalid handle"},
        {7, ""},               {11, ""},      {12, "Invalid access code"}, {16, ""},
        {17, "Not same device"}, {18, ""},    {19, "UNKNOWN"}, {1024, "UNKNOWN"},
    };
    for (const Case& c : cases) EXPECT_STREQ(error_text(c.number), c.text) << c.number;
}

}  // namespace
}  // namespace tpx
