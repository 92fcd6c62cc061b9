// The data-segment pass (see fold.h).
//
// A line is split at its first blank into its label part and its operation
// text; nothing else of it is parsed.  Folding looks only at lines between a
// " DSEG" line and the next " ESEG" line; alignment keeps one running offset
// for those lines and one for all others.
#include "dataseg/fold.h"

#include <cstring>

#include "source/model.h"
#include "source/text.h"

namespace tpx {

namespace {

constexpr const char* DUPLICATE_ANNOTATION = ";     Duplicate string or real -->";
constexpr const char* ALIGNMENT_LINE = " DB 0 ; {TPX: Even address alignment}";

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool holds_dup(std::string_view item) {
    for (size_t i = 0; i + 3 <= item.size(); ++i) {
        if ((item[i] | 0x20) == 'd' && (item[i + 1] | 0x20) == 'u' && (item[i + 2] | 0x20) == 'p')
            return true;
    }
    return false;
}

// One item of a DB list is one byte, or the characters of one quoted string
// that holds no quote: «'abc'», «10», «0FFH».  Anything else («'it''s'»,
// «"abc"», «''», «'a'+1», «5 DUP(0)», a comment) may assemble to another
// number of bytes than the count gives.
bool item_counts_exactly(std::string_view item) {
    item = trimmed(item);
    if (item.empty()) return false;
    if (item.front() == '\'') {
        return item.size() >= 3 && item.back() == '\'' &&
               item.substr(1, item.size() - 2).find('\'') == std::string_view::npos;
    }
    return item.find_first_of("'\";") == std::string_view::npos && !holds_dup(item);
}

// The list splits at the commas outside quotes into items that each count
// exactly, and no quote is left open.
bool list_counts_exactly(std::string_view list) {
    bool inside = false;
    size_t start = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        char c = list[i];
        if (c == '\'') {
            inside = !inside;
        } else if (c == ',' && !inside) {
            if (!item_counts_exactly(list.substr(start, i - start))) return false;
            start = i + 1;
        }
    }
    return !inside && item_counts_exactly(list.substr(start));
}

// « 12 »: decimal digits, or hexadecimal digits from a decimal one with "H".
bool is_number(std::string_view text) {
    text = trimmed(text);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    bool hex = text.back() == 'H';
    if (hex) text.remove_suffix(1);
    for (char c : text) {
        bool digit = c >= '0' && c <= '9';
        if (!digit && !(hex && c >= 'A' && c <= 'F')) return false;
    }
    return true;
}

bool same_word(std::string_view word, const char* upper) {
    if (word.size() != std::strlen(upper)) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

void write_data_line(SourceModel& run, const std::string& line, Stream& output) {
    stream_write_bytes(run, line.data(), line.size(), output);
    stream_write_bytes(run, "\r\n", 2, output);
}

// A labelled line starts at an even address: « DB 0» goes before it when
// the bytes so far are odd.
RunningOffset labelled_line_alignment(SourceModel& run, RunningOffset offset, Stream& output) {
    if (!offset.known) return offset;
    if (offset.bytes & 1) {
        stream_write_line(run, ALIGNMENT_LINE, output);
        run.data_saved -= 1;
    }
    return RunningOffset{};
}

struct DataPass {
    SourceModel& run;
    Stream& output;
    ConstantList constants;
    bool in_dseg = false;
    RunningOffset dseg_offset;
    RunningOffset other_offset;

    // " DSEG" and " ESEG" open the group they belong to.
    bool segment_line(std::string_view operation) {
        if (starts_with(operation, "DSEG")) {
            in_dseg = true;
            return true;
        }
        if (starts_with(operation, "ESEG")) {
            in_dseg = false;
            return true;
        }
        return false;
    }

    // «__2 DB 'hello',0» after «__1 DB 'hello',0» becomes «__2 EQU __1».
    bool fold_constant(std::string& line, std::string_view operation) {
        uint16_t size = real_constant_size(line, operation);
        if (size == 0) size = string_constant_size(line, operation);
        if (size == 0) return false;
        std::optional<std::string> target = constants.find_duplicate(operation);
        if (!target) {
            constants.record_constant(line, size);
            return false;
        }
        if (run.on(SW_C)) {
            stream_write_text(run, DUPLICATE_ANNOTATION, output);
            write_data_line(run, line, output);
        }
        line.replace(line.find(' ') + 1, std::string::npos, "EQU " + *target);
        run.data_saved += size;
        return true;
    }

    void pass_line(std::string& line) {
        std::string_view operation = operation_text(line);
        bool folded = false;
        if (!segment_line(operation) && run.on(SW_F) && in_dseg && !starts_with(operation, "PUBLIC"))
            folded = fold_constant(line, operation);
        if (run.on(SW_T) && line[0] != ';' && !folded) {
            RunningOffset& offset = in_dseg ? dseg_offset : other_offset;
            offset = align_data_line(run, line, offset, output);
        }
        write_data_line(run, line, output);
    }
};

}  // namespace

std::string_view operation_text(const std::string& line) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos) return {};
    return std::string_view(line).substr(blank + 1);
}

// «12 DB» and « DB» give 1; «12_ DB» and «TEMP DQ» give 0.
int digits_then_blank(const char* text) {
    while (*text >= '0' && *text <= '9') ++text;
    return *text == ' ' ? 1 : 0;
}

// Every item is one byte, except that a quoted string stands for its
// characters: «'abc',0» gives 4, «10,13,0» 3, «'a,b',0» 4.
long db_byte_count(std::string_view list) {
    bool inside = false;
    long quotes = 0, inside_characters = 0, commas = 0;
    for (char c : list) {
        if (c == '\'') {
            ++quotes;
            inside = !inside;
        } else if (inside) {
            ++inside_characters;
        } else if (c == ',') {
            ++commas;
        }
    }
    if (!list_counts_exactly(list)) return DB_COUNT_UNKNOWN;
    return commas + 1 - quotes / 2 + inside_characters;
}

// «_F3 DW 0000H,0000H,0000H,3FF0H»: eight bytes.
uint16_t real_constant_size(const std::string& line, std::string_view operation) {
    if (line.size() < 2 || line[0] != '_' || line[1] != 'F') return 0;
    if (!digits_then_blank(line.c_str() + 2)) return 0;
    return starts_with(operation, "DW ") ? 8 : 0;
}

// «__7 DB 'abc',0»: a list that ends with its terminating zero.
uint16_t string_constant_size(const std::string& line, std::string_view operation) {
    if (line.size() < 2 || line[0] != '_' || line[1] != '_') return 0;
    if (!digits_then_blank(line.c_str() + 2)) return 0;
    if (!starts_with(operation, "DB ") || operation.back() != '0') return 0;
    long count = db_byte_count(operation.substr(3));
    if (count <= 0 || count > 0xFFFF) return 0;
    return static_cast<uint16_t>(count);
}

// The list `list` is the end of the earlier operation text `earlier`,
// compared from the last character back.  A quote that opens `list` may
// stand against any character (its string then starts inside one of the
// earlier strings); otherwise `list` starts at a whole item of `earlier`.
bool ConstantList::string_ends_list(std::string_view list, std::string_view earlier) {
    size_t n = list.size(), m = earlier.size();
    bool opens_with_quote = list[0] == '\'';
    for (size_t i = n; i-- > 0;) {
        if (i == 0 && opens_with_quote) break;
        if (list[i] != earlier[m - n + i]) return false;
    }
    if (!opens_with_quote && m > n + 3 && earlier[m - n - 1] != ',') return false;
    return true;
}

std::optional<std::string> ConstantList::first_string_ending(const Ordered& strings,
                                                             std::string_view operation) {
    size_t length = operation.size();
    std::string_view list = operation.substr(3);
    for (const auto& [entry_length, entries] : strings) {
        if (entry_length < length) break;  // all later entries are shorter still
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
            const Constant& c = **e;
            if (!string_ends_list(list, c.operation())) continue;
            if (entry_length == length) return std::string(c.label());
            // «__3 DB 'llo',0» inside «__1 DB 'hello',0»: __1+2.
            auto offset = static_cast<uint16_t>(c.size - db_byte_count(list));
            char digits[] = "00000";
            const char* first = decimal_into(offset, digits + 4);
            return std::string(c.label()) + "+" + first;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ConstantList::find_duplicate(std::string_view operation) const {
    if (operation.size() > 1 && operation[1] == 'W') {
        auto real = reals_.find(operation);
        if (real == reals_.end()) return std::nullopt;
        return std::string(real->second->label());
    }
    // The characters after the list's first must end the earlier text.
    size_t exact = operation.size() - 4;
    const Ordered* part = &strings_;
    const auto& tails = exact >= TAIL_LONG ? by_long_tail_ : by_short_tail_;
    size_t tail = exact >= TAIL_LONG ? TAIL_LONG : TAIL_SHORT;
    if (exact >= tail) {
        auto found = tails.find(operation.substr(operation.size() - tail));
        if (found == tails.end()) return std::nullopt;
        part = &found->second;
    }
    return first_string_ending(*part, operation);
}

void ConstantList::record_constant(const std::string& line, uint16_t size) {
    // The line, its place in the list and in the two tail indexes.
    size_t cost = sizeof(Constant) + line.size() + 1 + 3 * 48;
    if (held_ + cost > CONSTANT_LIST_LIMIT) return;
    held_ += cost;
    size_t blank = line.find(' ');
    Constant& c = constants_.emplace_back(Constant{line, blank + 1, size});
    c.text[blank] = '\0';
    std::string_view operation = c.operation();
    if (operation[1] == 'W') {
        reals_.emplace(operation, &c);
        return;
    }
    size_t length = operation.size();
    strings_[length].push_back(&c);
    if (length >= TAIL_SHORT) by_short_tail_[operation.substr(length - TAIL_SHORT)][length].push_back(&c);
    if (length >= TAIL_LONG) by_long_tail_[operation.substr(length - TAIL_LONG)][length].push_back(&c);
}

// « DB 1,2» adds its bytes and is never aligned; an RB adds its count, and
// a labelled RB of an even count is aligned; other unlabelled lines (DW,
// DD, DQ, RW, EQU, PUBLIC, segment lines) keep the parity; every other
// labelled line is aligned and starts a new even point.
RunningOffset align_data_line(SourceModel& run, const std::string& line, RunningOffset offset,
                              Stream& output) {
    bool labelled = line[0] != ' ';
    size_t blank = line.find(' ');
    if (blank == std::string::npos) return labelled_line_alignment(run, offset, output);
    std::string_view rest = std::string_view(line).substr(blank + 1);
    size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) start = rest.size();
    rest.remove_prefix(start);
    std::string_view directive = rest.substr(0, rest.find(' '));
    std::string_view list = rest.substr(directive.size());
    if (!list.empty()) list.remove_prefix(1);

    if (same_word(directive, "DB")) {
        long count = db_byte_count(list);
        if (count == DB_COUNT_UNKNOWN) return RunningOffset{false, 0};
        offset.bytes += static_cast<uint32_t>(count);
        return offset;
    }
    if (same_word(directive, "RB")) {
        if (!is_number(list)) return RunningOffset{false, 0};
        std::string_view number = trimmed(list);
        auto k = static_cast<uint16_t>(number_value(number.data(), static_cast<int>(number.size())));
        if ((k & 1) || !labelled) {
            offset.bytes += k;
            return offset;
        }
        return labelled_line_alignment(run, offset, output);
    }
    if (!labelled) return offset;
    return labelled_line_alignment(run, offset, output);
}

void data_segment_pass(SourceModel& run, Stream& output) {
    Stream& data = run.stream(DATA_STREAM);
    stream_to_reading(run, data);
    DataPass pass{run, output, {}, false, {}, {}};
    std::string line;
    while (stream_read_line(run, line, data) != 0) pass.pass_line(line);
    stream_close_input(run, data);
    stream_delete_file(run, data);
}

}  // namespace tpx
