// Operand text forms: byte form, displaced operand, address-constant form
// and the two words of a far pointer.
#include <gtest/gtest.h>

#include <string>

#include "registers/contents.h"
#include "tests/registers/register_fixture.h"

namespace tpx::regtest {
namespace {

TEST(ByteForm, KeepsTheSegmentPrefixAndTheAddress) {
    RegisterRun t("");
    struct Case {
        const char* word;
        const char* byte;
    } cases[] = {
        {"WORD _x_", "BYTE _x_"},
        {"WORD [BP-6]", "BYTE [BP-6]"},
        {"ES:WORD [BX+2]", "ES:BYTE [BX+2]"},
        {"CS:WORD _t_[BX]", "CS:BYTE _t_[BX]"},
        {"DWORD _p_", "BYTE _p_"},
        {"_n_", "BYTE _n_"},
    };
    // The size word is replaced wherever it stands, so a segment prefix before it survives and
    // DWORD is treated like WORD. A text without a size word, such as _n_, gets BYTE put in front.
    for (const Case& c : cases) EXPECT_STREQ(byte_form(t.run(), c.word), c.byte) << c.word;
}

TEST(DisplaceOperand, NumbersAndAddedTerms) {
    RegisterRun t("");
    struct Case {
        const char* text;
        // The number is summed into a decimal displacement already present, so [BP-3] with 1
        // becomes [BP-2]. A sum of zero is written out, as in [BP+0] and _x_[0]. The hexadecimal
        // 0AH is not summed but followed by a second term, +2.
        int16_t n;
        // Null when no register is to be added. A name without brackets gets a pair of its own,
        // while an existing pair takes the term inside it.
        const char* added;
        const char* expected;
    } cases[] = {
        {"BYTE _x_", 1, nullptr, "BYTE _x_[1]"},
        {"WORD _x_", 2, nullptr, "WORD _x_[2]"},
        {"WORD _x_", -1, nullptr, "WORD _x_[-1]"},
        {"BYTE [BP-3]", 1, nullptr, "BYTE [BP-2]"},
        {"WORD [BP-6]", 2, nullptr, "WORD [BP-4]"},
        {"WORD [BP-1]", 1, nullptr, "WORD [BP+0]"},
        {"WORD [SI]", 2, nullptr, "WORD [SI+2]"},
        {"ES:BYTE [DI]", 1, nullptr, "ES:BYTE [DI+1]"},
        {"WORD [DI]", -4, nullptr, "WORD [DI-4]"},
        {"WORD _x_[2]", -2, nullptr, "WORD _x_[0]"},
        {"WORD _t_[4]", 2, nullptr, "WORD _t_[6]"},
        {"WORD _t_[4]", -6, nullptr, "WORD _t_[-2]"},
        {"WORD _t_[BX+4]", -6, nullptr, "WORD _t_[BX-2]"},
        {"WORD [BP+8]", 2, nullptr, "WORD [BP+10]"},
        {"WORD [BP+32767]", 1, nullptr, "WORD [BP-32768]"},  // 16 bits, wrapped
        {"WORD [BX+0AH]", 2, nullptr, "WORD [BX+0AH+2]"},
        {"WORD [BX]", 0, "SI", "WORD [BX+SI]"},
        {"WORD _x_", 0, "SI", "WORD _x_[SI]"},
    };
    for (const Case& c : cases) {
        int length = static_cast<int>(std::string(c.text).size());
        EXPECT_STREQ(displace_operand(t.run(), c.text, length, c.n, c.added), c.expected)
            << c.text << " " << c.n;
    }
    // Only the given length of the text is used.
    EXPECT_STREQ(displace_operand(t.run(), "WORD _x_,AX", 8, 2, nullptr), "WORD _x_[2]");
    // The length 11 ends just after the bracket, so the ",AX" that follows in the same text must
    // be neither scanned nor copied.
    EXPECT_STREQ(displace_operand(t.run(), "WORD [BP-6],AX", 11, 2, nullptr), "WORD [BP-4]");
}

TEST(AddressConstantForm, OffsetOrSegment) {
    RegisterRun t("");
    // A far pointer has its offset word first and its segment word two bytes on. So the bare form
    // gives OFFSET and +2 gives SEG with the displacement dropped, while +4 is neither word and
    // keeps its displacement.
    EXPECT_STREQ(address_constant_form(t.run(), "@DWORD _buf_"), "OFFSET _buf_");
    EXPECT_STREQ(address_constant_form(t.run(), "@DWORD _buf_+2"), "SEG _buf_");
    EXPECT_STREQ(address_constant_form(t.run(), "@DWORD _buf_+4"), "OFFSET _buf_+4");
}

TEST(SplitFarPointer, OffsetAndSegmentWords) {
    RegisterRun t("");
    struct Case {
        const char* pointer;
        const char* offset;
        const char* segment;
    } cases[] = {
        {"@DWORD _buf_", "OFFSET _buf_", "SEG _buf_"},
        {"DWORD [BP-8]", "WORD [BP-8]", "WORD [BP-6]"},
        {"DWORD _p_", "WORD _p_", "WORD _p_[2]"},
        {"ES:DWORD [BX]", "ES:WORD [BX]", "ES:WORD [BX+2]"},
    };
    for (const Case& c : cases) {
        // For a pointer in memory the segment word is the offset word displaced by 2, so [BP-8]
        // gives [BP-6]. An "@" pointer is a constant and gives OFFSET and SEG instead of memory
        // operands.
        FarPointer w = split_far_pointer(t.run(), c.pointer, static_cast<int>(std::string(c.pointer).size()));
        // The words stay valid through calls of the other forms.
        displace_operand(t.run(), "WORD _z_", 8, 4, nullptr);
        // If the words shared a buffer with either of these calls, the checks below would find
        // text of _z_ in them.
        byte_form(t.run(), "WORD _z_");
        EXPECT_STREQ(w.offset_word, c.offset) << c.pointer;
        EXPECT_STREQ(w.segment_word, c.segment) << c.pointer;
    }
}

}  // namespace
}  // namespace tpx::regtest
