/*
 * Checks the text helpers on literal strings and small local buffers, with no state shared between
 * the tests. The writers work in the caller's buffer and return a pointer into it: decimal_into
 * gives the first digit, append_text the place after the copied text, where the caller goes on
 * writing and finally puts the NUL.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "source/text.h"

namespace tpx {
namespace {

// Results are compared as 16 bits, so 65536 comes out as 0 and -1 as 0xFFFF.
TEST(NumberValue, DecimalHexAndSign) {
    struct Case {
        const char* text;
        uint16_t bits;
    } cases[] = {
        {"0", 0},      {"-0", 0},          {"10H", 16},      {"65536", 0},
        {"65535", 0xFFFF}, {"0FFFFH", 0xFFFF}, {"-1", 0xFFFF}, {"255", 0x00FF},
        {"-2", 0xFFFE}, {"0FFH", 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint16_t>(number_value(c.text, static_cast<int>(std::strlen(c.text)))),
                  c.bits)
            << c.text;
}

TEST(DecimalInto, WritesBackwardsFromTheLastPosition) {
    char field[] = "00000";
    char* first = decimal_into(0, field + 4);
    EXPECT_EQ(first, field + 4);
    EXPECT_STREQ(field, "00000");
    first = decimal_into(65535, field + 4);
    EXPECT_EQ(first, field);
    EXPECT_STREQ(field, "65535");
    // Just the two digits are written: no padding in front and no new NUL behind.
    char small[] = "xxxx";
    first = decimal_into(42, small + 3);
    EXPECT_STREQ(first, "42");
    EXPECT_STREQ(small, "xx42");
}

TEST(Compare, TextAndPrefix) {
    EXPECT_EQ(same_prefix(" PUBLIC  main_", " PUBLIC", 7), 1);
    EXPECT_EQ(same_text("MOV", "MOVS"), 0);
    EXPECT_EQ(same_text("MOV", "MOV"), 1);
    EXPECT_EQ(same_prefix("AB", "AB", 7), 1);  // both end before n
    EXPECT_EQ(same_prefix("AB", "ABC", 7), 0);
    EXPECT_EQ(same_text("mov", "MOV"), 0);
}

TEST(TrimLength, CutsTrailingSpaces) {
    char a[] = "AX   ";
    EXPECT_EQ(trim_length(a, 5), 2);
    EXPECT_STREQ(a, "AX");
    char b[] = "   ";
    EXPECT_EQ(trim_length(b, 3), 0);
    EXPECT_EQ(b[0], '\0');
    char c[] = "  x";
    // With length 0 nothing is written, not even a NUL.
    EXPECT_EQ(trim_length(c, 0), 0);
    EXPECT_STREQ(c, "  x");
}

TEST(AppendAndSkip, BuildALine) {
    char buf[16];
    char* p = append_text(buf, "MOV");
    *p++ = ' ';
    p = append_text(p, "AX");
    *p = '\0';
    EXPECT_STREQ(buf, "MOV AX");
    EXPECT_STREQ(skip_blanks("   x y"), "x y");
    EXPECT_STREQ(skip_blanks("\tx"), "\tx");
}

}  // namespace
}  // namespace tpx
