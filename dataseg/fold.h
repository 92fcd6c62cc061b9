// The data-segment pass: every line of the data stream copied to the output,
// with two changes on the way.
//
// With switch F a string ("__12 DB 'abc',0") or real ("_F3 DW ...") of the
// data segment whose bytes an earlier constant already defines becomes an
// EQU of that constant's label, plus a byte offset when the string is the
// end of a longer one.  With switch T a " DB 0" is written before labelled
// data that would otherwise start at an odd address.  Both change
// `data_saved`.
//
// Relies on the data stream holding the lines outside the code segment in
// input order (blank lines gone, tabs made blanks), on the stream routines
// and on the text helpers; it needs the streams, the switches and the
// counters of the source model, nothing of the rules.  The constant list
// is the only thing that grows with the input, and it stops growing at a
// fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tpx {

struct SourceModel;
struct Stream;

// db_byte_count of a list whose bytes cannot be counted exactly: a quote
// inside a string, a double-quoted string, an empty string or item, an
// unclosed quote, a DUP or an expression built on a quoted string.
constexpr long DB_COUNT_UNKNOWN = -1;

// The text after the first blank of a line ("DB 'abc',0"), or nothing.
std::string_view operation_text(const std::string& line);

int digits_then_blank(const char* text);
long db_byte_count(std::string_view list);
uint16_t real_constant_size(const std::string& line, std::string_view operation);
uint16_t string_constant_size(const std::string& line, std::string_view operation);

// The strings and reals recorded so far.  A string is searched for in the
// order of a list sorted by operation-text length, longest first and the
// most recent first among equal lengths; the first entry whose bytes end
// with the string's bytes is the target.  A real folds only onto the one
// recorded real of the same text.
class ConstantList {
public:
    // What to write after "EQU " for a constant with this operation text:
    // the label of an earlier constant that defines the same bytes, with
    // "+offset" when they are the end of a longer string.
    std::optional<std::string> find_duplicate(std::string_view operation) const;
    // Records a constant that was not folded.  Nothing is recorded once the
    // list holds `CONSTANT_LIST_LIMIT` bytes: later duplicates of it stay.
    void record_constant(const std::string& line, uint16_t size);

    // Lines and index entries, some ten thousand strings of the length a
    // compiler writes: more than the 64K bytes of one data segment hold
    // unless most of them are a byte or two long.  The run then stays
    // under 8 MB however long the data segment.
    static constexpr size_t CONSTANT_LIST_LIMIT = 2 * 1024 * 1024;

private:
    struct Constant {
        std::string text;  // the line, a NUL over its first blank
        size_t operand;    // where the operation text starts in `text`
        uint16_t size;     // bytes the constant defines
        std::string_view label() const { return {text.data(), operand - 1}; }
        std::string_view operation() const {
            return {text.data() + operand, text.size() - operand};
        }
    };
    // Operation-text length -> strings of that length, oldest first.
    using Ordered = std::map<size_t, std::vector<const Constant*>, std::greater<>>;

    static bool string_ends_list(std::string_view list, std::string_view earlier);
    static std::optional<std::string> first_string_ending(const Ordered& strings,
                                                          std::string_view operation);

    std::deque<Constant> constants_;
    std::unordered_map<std::string_view, const Constant*> reals_;
    Ordered strings_;
    // The same strings by the last TAIL_SHORT and TAIL_LONG characters of
    // their operation texts: a string ends with a list only when it ends
    // with the list's last characters, so a search for a list of at least
    // that many characters after its first walks only that part.
    static constexpr size_t TAIL_SHORT = 4;
    static constexpr size_t TAIL_LONG = 10;
    std::unordered_map<std::string_view, Ordered> by_short_tail_;
    std::unordered_map<std::string_view, Ordered> by_long_tail_;
    size_t held_ = 0;
};

// Bytes laid out in a group since the last point known to be even.  Only the
// parity matters; after a line whose size cannot be counted the parity is
// unknown for the rest of the group, and nothing is aligned there.
struct RunningOffset {
    bool known = true;
    uint32_t bytes = 0;
};

RunningOffset align_data_line(SourceModel& run, const std::string& line, RunningOffset offset,
                              Stream& output);

void data_segment_pass(SourceModel& run, Stream& output);

}  // namespace tpx
