// Byte counts of DB lists: the count the folding offsets and the alignment
// parity are computed from, and the lists it refuses to count.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tpx
