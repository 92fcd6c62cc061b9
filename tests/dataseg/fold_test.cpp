// Byte counts of DB lists: the count the folding offsets and the alignment
// parity are computed from, and the lists it refuses to count; the constant
// list when it is full.
#include <gtest/gtest.h>

#include <string>

#include "dataseg/fold.h"

namespace tpx {
namespace {

TEST(DbByteCount, CountsItemsAndStringCharacters) {
    struct Case {
        const char* list;
        long bytes;
    } cases[] = {
        {"'abc',0", 4},
        {"10,13,0", 3},
        {"0", 1},
        {"'a,b',0", 4},
        {"'a;b',0", 4},          // a semicolon inside quotes is a character
        {"'\"',0", 2},           // so is a double quote
        {" 'ab' , 0FFH ", 3},    // blanks around items
        {"?,1,'x'", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(db_byte_count(c.list), c.bytes) << c.list;
}

TEST(DbByteCount, UnknownWhereTheAssemblerMayLayOutOtherBytes) {
    const char* lists[] = {
        "'it''s',0",     // a quote written twice inside a string
        "'''',0",        // a string of one quote
        "\"ab\",0",      // double quotes
        "'',0",          // an empty string
        "'ab,0",         // a quote left open
        "'a'+1,0",       // an expression on a string
        "3 DUP(0),0",    // a repeat
        "1,,0",          // an empty item
        "",              // no list at all
        "1 ; a,b",       // a comment
    };
    for (const char* list : lists) EXPECT_EQ(db_byte_count(list), DB_COUNT_UNKNOWN) << list;
}

// A data segment of distinct strings fills the list: from then on nothing
// more is recorded, so a later copy of a string that came too late stays,
// while the strings recorded before still fold.
TEST(ConstantList, StopsRecordingWhenFull) {
    ConstantList list;
    auto text = [](size_t i) { return "DB 'string number " + std::to_string(i) + "',0"; };
    size_t recorded = 0;
    for (;; ++recorded) {
        std::string line = "__" + std::to_string(recorded) + " " + text(recorded);
        list.record_constant(line, 1);
        if (!list.find_duplicate(text(recorded))) break;
        ASSERT_LT(recorded * line.size(), ConstantList::CONSTANT_LIST_LIMIT) << "never full";
    }
    EXPECT_GT(recorded, ConstantList::CONSTANT_LIST_LIMIT / 1024);
    EXPECT_EQ(list.find_duplicate(text(0)), "__0");
    EXPECT_EQ(list.find_duplicate(text(recorded - 1)), "__" + std::to_string(recorded - 1));
    list.record_constant("_F1 DW 0000H,0000H,0000H,3FF0H", 8);
    EXPECT_FALSE(list.find_duplicate("DW 0000H,0000H,0000H,3FF0H"));
}

}  // namespace
}  // namespace tpx
