// The line parser: fields, operand flags and the read and write marks of
// lines as the compiler writes them, and of the odd lines it may meet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/driver.h"
#include "driver/run.h"
#include "registers/registers.h"
#include "source/line.h"
#include "source/symbols.h"
#include "streams/stream.h"

namespace tpx {
namespace {

// Each test gets a fresh run with its symbol table filled and its console output caught in a
// string. GoogleTest builds a new fixture object per TEST_F, so a switch or sequence number set by
// one test does not reach the next.
class Parser : public ::testing::Test {
protected:
    // The symbol table must be filled before the first parse: opcodes and register operands are
    // looked up there, and a line without an opcode entry keeps its operand field whole instead of
    // being split at the commas.
    Parser() : run(setup_with_console()) { fill_symbol_table(run); }

    // This runs while the members are still being constructed, so it may touch only members
    // declared before run. It takes the address of console, which exists by then.
    RunSetup setup_with_console() {
        RunSetup s;
        s.console_capture = &console;
        return s;
    }

    // The text may be a temporary that dies at the end of the caller's statement, as in the
    // long-line test. The record is read after that, so the tests depend on it not pointing into
    // the passed string.
    Line* parse(const std::string& text) {
        return make_line(run, text.c_str(), static_cast<int>(text.size()));
    }

    // An operand that is no register has a null reg. The empty string turns that into an ordinary
    // mismatch instead of a crash inside the test.
    const char* reg_name(const Operand& d) { return d.reg ? d.reg->name : ""; }

    // Must stay declared before run: members are built in declaration order and destroyed in
    // reverse, so the string outlives the run that holds its address.
    std::string console;
    // The namespace is spelled out because testing::Test has a member function named Run, which
    // hides the type's plain name inside this class.
    tpx::Run run;
};

// The operand texts as the writer sees them: by their lengths.
std::string operand(const Operand& d) { return std::string(d.text, d.length); }

// One input line and the record expected from it. For example, " MOV AX, BX ; load" gives op2 "BX"
// without its blank, but comment " load" with the blank that follows the semicolon. flags1 and
// flags2 describe one operand each, while marks covers the whole instruction, including registers
// it uses without naming them.
struct ParseCase {
    const char* line;
    const char* label;
    const char* mnemonic;
    const char* op1;
    uint16_t flags1;
    const char* op2;
    uint16_t flags2;
    const char* op3;
    const char* comment;
    uint16_t marks;
};

// clang-format off
const ParseCase parse_cases[] = {
    // line                        label   mnemonic  op1        flags1  op2            flags2  op3    comment  marks
    {" MOV AX, BX ; load",         "",     "MOV",    "AX",      0x0001, "BX",          0x0002, "",    " load", 0x0082},
    {"L5_: PUSH BP",               "L5_:", "PUSH",   "BP",      0x0000, "",            0x0800, "",    "",      0x0000},
    {"main_:",                     "main_:", "",     "",        0x0000, "",            0x0000, "",    "",      0x0000},
    {" CMP AL,';'",                "",     "CMP",    "AL",      0x0009, "';'",         0x8000, "",    "",      0x0001},
    {" MOV AL,','",                "",     "MOV",    "AL",      0x0009, "'",           0x8000, "'",   "",      0x0080},
    {" PUSH BP;save",              "",     "PUSH",   "BP",      0x0000, "",            0x0800, "",    "save",  0x0000},
    {"  MOV   AX ,  BX  ",         "",     "MOV",    "AX",      0x0001, "BX",          0x0002, "",    "",      0x0082},
    {" IMUL AX,BX, 5 ",            "",     "IMUL",   "AX",      0x0001, "BX",          0x0002, " 5",  "",      0x0403},
    // calls and returns
    {" CALL _FADD",                "",     "_CALL",  "_FADD",   0x8000, "",            0x0800, "",    "",      0x007F},
    {" CALL foo_",                 "",     "_CALL",  "foo_",    0x8000, "",            0x0800, "",    "",      0x3F80},
    {" LCALL foo_",                "",     "_CALL",  "foo_",    0x8000, "",            0x0800, "",    "",      0x3F80},
    {" RET",                       "",     "_RET",   "",        0x0800, "",            0x0800, "",    "",      0x3B09},
    // numbers, the "0000H" rewrite and the zero bit
    {" MOV WORD _x_,0000H",        "",     "MOV",    "WORD _x_", 0x8000, "0",          0xB000, "",    "",      0x0000},
    {" MOV BYTE _x_,0",            "",     "MOV",    "BYTE _x_", 0x8008, "0",          0xB008, "",    "",      0x0000},
    {" MOV AX,00000H",             "",     "MOV",    "AX",      0x0001, "00000H",      0xA000, "",    "",      0x0080},
    {" MOV AL,5",                  "",     "MOV",    "AL",      0x0009, "5",           0xA008, "",    "",      0x0080},
    {" MOV AX,-2",                 "",     "MOV",    "AX",      0x0001, "-2",          0xA000, "",    "",      0x0080},
    {" MOV AX,+3",                 "",     "MOV",    "AX",      0x0001, "+3",          0xA000, "",    "",      0x0080},
    // address forms
    {" LEA SI,WORD [BP-6]",        "",     "LEA",    "SI",      0x0002, "WORD [BP-6]", 0x4080, "",    "",      0x0800},
    {" LEA SI,WORD _buf_",         "",     "LEA",    "SI",      0x0002, "WORD _buf_",  0x6000, "",    "",      0x0800},
    {" MOV AX,OFFSET _buf_",       "",     "MOV",    "AX",      0x0001, "OFFSET _buf_", 0x6000, "",   "",      0x0080},
    {" MOV AX,SEG _buf_",          "",     "MOV",    "AX",      0x0001, "SEG _buf_",   0x6000, "",    "",      0x0080},
    {" MOV AX,@DWORD _p_",         "",     "MOV",    "AX",      0x0001, "@DWORD _p_",  0x6000, "",    "",      0x0080},
    {" MOV AX,@DWORD [BX]",        "",     "MOV",    "AX",      0x0001, "@DWORD [BX]", 0x4040, "",    "",      0x0082},
    // memory operands, the segment prefix and the address registers
    {" MOV AX,WORD ES:[DI]",       "",     "MOV",    "AX",      0x0001, "ES:WORD [DI]", 0x8120, "",   "",      0x00E0},
    {" MOV AX,ES:[DI]",            "",     "MOV",    "AX",      0x0001, "ES:[DI]",     0x8120, "",    "",      0x00E0},
    {" MOV AX,BYTE DS:_b_",        "",     "MOV",    "AX",      0x0001, "DS:BYTE _b_", 0x8008, "",    "",      0x0080},
    {" MOV AX,WORD [BP+SI-2]",     "",     "MOV",    "AX",      0x0001, "WORD [BP+SI-2]", 0x8090, "", "",      0x0090},
    {" MOV AX,Bcount",             "",     "MOV",    "AX",      0x0001, "Bcount",      0x8008, "",    "",      0x0080},
    {" MOV AX,_count_",            "",     "MOV",    "AX",      0x0001, "_count_",     0x8000, "",    "",      0x0080},
    {" MOV AX,QWORD [SI]",         "",     "MOV",    "AX",      0x0001, "QWORD [SI]",  0x8010, "",    "",      0x0090},
    // read and write marks of the instructions with implied registers
    {" XOR AX,AX",                 "",     "XOR",    "AX",      0x0001, "AX",          0x0001, "",    "",      0x0080},
    {" XOR WORD [BX],5",           "",     "XOR",    "WORD [BX]", 0x8040, "5",         0xA000, "",    "",      0x0002},
    {" XOR AX,BX",                 "",     "XOR",    "AX",      0x0001, "BX",          0x0002, "",    "",      0x0003},
    {" REP MOVSB",                 "",     "REP",    "MOVSB",   0x0000, "",            0x0000, "",    "",      0x0074},
    {" REP STOSW",                 "",     "REP",    "STOSW",   0x0000, "",            0x0000, "",    "",      0x0065},
    {" MOVSW",                     "",     "MOVSW",  "",        0x0800, "",            0x0800, "",    "",      0x0070},
    {" STOSB",                     "",     "STOSB",  "",        0x0800, "",            0x0800, "",    "",      0x0061},
    {" DIV CX",                    "",     "DIV",    "CX",      0x0000, "",            0x0800, "",    "",      0x000D},
    {" DIV BYTE [SI]",             "",     "DIV",    "BYTE [SI]", 0x8018, "",          0x0800, "",    "",      0x0011},
    {" MUL CX",                    "",     "MUL",    "CX",      0x0000, "",            0x0800, "",    "",      0x0405},
    {" MUL BL",                    "",     "MUL",    "BL",      0x0008, "",            0x0800, "",    "",      0x0003},
    {" CWD",                       "",     "CWD",    "",        0x0800, "",            0x0800, "",    "",      0x0401},
    {" ADD AX,CX",                 "",     "ADD",    "AX",      0x0001, "CX",          0x0000, "",    "",      0x0005},
    {" OUT DX,AL",                 "",     "OUT",    "DX",      0x0001, "AL",          0x0009, "",    "",      0x0009},
    {" LES BX,DWORD _fp_",         "",     "LES",    "BX",      0x0002, "DWORD _fp_",  0x8000, "",    "",      0x2100},
    {" POP ES",                    "",     "POP",    "ES",      0x0004, "",            0x0800, "",    "",      0x2000},
    {" INC SI",                    "",     "INC",    "SI",      0x0002, "",            0x0800, "",    "",      0x0010},
    {" PUSH WORD [DI+4]",          "",     "PUSH",   "WORD [DI+4]", 0x8020, "",        0x0800, "",    "",      0x0020},
    // lines without an opcode entry keep their operand field whole
    {" mov ax,bx",                 "",     "mov",    "ax,bx",   0x0000, "",            0x0000, "",    "",      0x0000},
    {" JNC L3_",                   "",     "JNC",    "L3_",     0x0000, "",            0x0000, "",    "",      0x0000},
    {" DB 'a;b' ; c",              "",     "DB",     "'a;b' ",  0x0000, "",            0x0000, "",    " c",    0x0000},
    {"_tab_ DW 1, 2,3",            "_tab_", "DW",    "1, 2,3",  0x0000, "",            0x0000, "",    "",      0x0000},
};
// clang-format on

TEST_F(Parser, FieldsFlagsAndMarks) {
    // The checks are EXPECT and not ASSERT, so one wrong row does not hide the rows after it. The
    // trace names the input line, since every row fails at the same source lines.
    for (const ParseCase& c : parse_cases) {
        SCOPED_TRACE(c.line);
        Line* l = parse(c.line);
        EXPECT_STREQ(l->label, c.label);
        EXPECT_STREQ(l->mnemonic, c.mnemonic);
        // Operands 1 and 2 are compared through their length, because the text may run on past the
        // operand. Operand 3 and the comment are compared as terminated strings.
        EXPECT_EQ(operand(l->operand1), c.op1);
        EXPECT_EQ(l->operand1.flags, c.flags1);
        EXPECT_EQ(operand(l->operand2), c.op2);
        EXPECT_EQ(l->operand2.flags, c.flags2);
        EXPECT_STREQ(l->operand3, c.op3);
        EXPECT_STREQ(l->comment, c.comment);
        // XOR AX,AX has the marks of a plain load, 0x0080 as for MOV AX,5, because its result does
        // not depend on the old AX. XOR AX,BX gives 0x0003: a register that is both read and
        // changed carries only its read mark.
        EXPECT_EQ(l->marks, c.marks);
    }
}

// The label starts at the first semicolon, so leading blanks are dropped, and the comment field
// stays empty. The apostrophe in "it's" must not open a quoted text, and a lone semicolon is
// enough to make the line dead.
TEST_F(Parser, CommentOnlyLinesKeepTheirTextAsLabel) {
    for (const char* text : {" ; whole line", ";x", "   ; it's", ";"}) {
        SCOPED_TRACE(text);
        Line* l = parse(text);
        EXPECT_STREQ(l->label, std::strchr(text, ';'));
        EXPECT_TRUE(is_dead(l));
        EXPECT_EQ(l->opcode, nullptr);
        EXPECT_STREQ(l->mnemonic, "");
        EXPECT_EQ(l->operand1.length, 0);
        EXPECT_STREQ(l->comment, "");
    }
}

TEST_F(Parser, OpcodesAndRegistersComeFromTheTable) {
    // The mnemonic of this record is rewritten to "_CALL", yet its opcode is still the table entry
    // for OP_CALL. Code that asks for the opcode is not affected by the rewrite.
    Line* call = parse(" CALL foo_");
    EXPECT_TRUE(is_opcode(call->opcode, OP_CALL));
    Line* ret = parse(" RET");
    EXPECT_TRUE(is_opcode(ret->opcode, OP_RET));
    Line* mov = parse(" MOV AX,BX");
    EXPECT_TRUE(is_opcode(mov->opcode, OP_MOV));
    EXPECT_STREQ(reg_name(mov->operand1), "AX");
    EXPECT_STREQ(reg_name(mov->operand2), "BX");
    // Only two-letter texts are registers; lower case is no mnemonic.
    Line* mem = parse(" MOV AXE,BX");
    // "AXE" begins with a register name but has three letters, so it has to count as a memory
    // name.
    EXPECT_EQ(mem->operand1.reg, nullptr);
    EXPECT_EQ(parse(" mov ax,bx")->opcode, nullptr);
    EXPECT_EQ(parse(" FADD ST,ST(1)")->opcode, nullptr);  // no 8087 table without switch 7
    // "IN" is an opcode, not a register: no address bit from "[IN".
    EXPECT_EQ(parse(" MOV AX,WORD [IN+2]")->operand2.flags, 0x8000);
}

// The switch is read while the line is parsed, so it has to be set before the call. With the
// fixture's default, LRET would end the run.
TEST_F(Parser, ReturnsOfTheLargeModel) {
    run.options.value[SW_B] = 1;
    Line* l = parse(" LRET");
    EXPECT_STREQ(l->mnemonic, "_RET");
    EXPECT_TRUE(is_opcode(l->opcode, OP_RET));
    // Compared with 0x3B09 for RET in the small model, the write marks of SI and ES (0x0800 and
    // 0x2000) are gone and their read marks (0x0010 and 0x0040) are set. Here a return counts as
    // using both registers, so loads of them before it still matter.
    EXPECT_EQ(l->marks, 0x1300 | 0x0059);
}

// A return that does not fit switch B ends the run by throwing ProgramExit, after the message and
// the list of settings have gone to the console.
TEST_F(Parser, WrongModelStopsTheRunWithTheSettings) {
    struct Case {
        bool big;
        const char* line;
        const char* message;
        const char* b_row;
    } cases[] = {
        {true, " RET", "\r\n*** Wrong option: +B, Input is SMALL case ***\a\r\n",
         "  +B   Optimize code for the BIG (large) memory model\r\n"},
        {false, " LRET", "\r\n*** Wrong option: -B, Input is LARGE case ***\a\r\n",
         "  -B   Do NOT optimize for the big (large) memory model\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The console string keeps growing over the run. Without this the second case would find
        // the first case's message at the start.
        console.clear();
        run.options.value[SW_B] = c.big;
        try {
            parse(c.line);
            // Reached only if parse returns. A missing exit would otherwise pass unnoticed, since
            // the catch block would just be skipped.
            ADD_FAILURE() << "the run went on";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 255);
        }
        std::string listing = std::string(c.message) + "\r\nCurrent default settings are:\r\n\r\n";
        // Only the start of the output is compared, so the option rows that follow the heading may
        // change without breaking this test.
        EXPECT_EQ(console.substr(0, listing.size()), listing);
        // The row for B is searched for anywhere in the list. It shows that the list reports the
        // value in force, not a fixed default.
        EXPECT_NE(console.find(c.b_row), std::string::npos);
    }
}

// Both spellings of a prefixed operand must end as one text with the same flags. The flag 0x0100
// follows ES itself and not the prefix form: [BX+ES] has it too, while the SS prefix adds no flag
// of its own.
TEST_F(Parser, SegmentPrefixMovesToTheFront) {
    struct Case {
        const char* line;
        const char* op2;
        uint16_t flags;
    } cases[] = {
        {" MOV AX,WORD ES:[DI]", "ES:WORD [DI]", 0x8120},
        {" MOV AX,ES:WORD [DI]", "ES:WORD [DI]", 0x8120},   // already in front
        {" MOV AX,BYTE SS:[BP+2]", "SS:BYTE [BP+2]", 0x8088},
        {" MOV AX,WORD [BX+ES]", "WORD [BX+ES]", 0x8140},   // ES named in the address
        {" MOV AX,:X", ":X", 0x8000},                        // a colon too early for a prefix
        {" MOV AX,B:X", "B:X", 0x8008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Line* l = parse(c.line);
        // Moving the prefix keeps the length: "WORD ES:[DI]" and "ES:WORD [DI]" both have 12
        // characters.
        EXPECT_EQ(operand(l->operand2), c.op2);
        EXPECT_EQ(l->operand2.flags, c.flags);
    }
}

// "0000H" becomes "0" and gets 0x1000 on top of the number flags 0xA000, the same as a written
// "0".
TEST_F(Parser, ZeroRewritePointsAtAFixedText) {
    Line* l = parse(" MOV AX,0000H");
    EXPECT_STREQ(l->operand2.text, "0");
    EXPECT_EQ(l->operand2.length, 1);
    EXPECT_EQ(l->operand2.flags, 0xB000);
    // The rewrite is of the text, not of the value.
    EXPECT_EQ(parse(" MOV AX,0H")->operand2.flags, 0xA000);
    // "00" is zero in value too but does not get the zero bit, so a rule that tests the bit will
    // miss such spellings.
    EXPECT_EQ(parse(" MOV AX,00")->operand2.flags, 0xA000);
}

// Neither a name of 600 characters nor a comment of 300 may be cut. The comment counts 301 because
// the blank after the semicolon belongs to it.
TEST_F(Parser, LongAndUnusualLinesParseWhole) {
    std::string name(600, 'N');
    Line* l = parse(" MOV AX,WORD " + name + "[BX] ; " + std::string(300, 'c'));
    EXPECT_EQ(operand(l->operand2), "WORD " + name + "[BX]");
    EXPECT_EQ(l->operand2.flags, 0x8040);
    EXPECT_EQ(std::strlen(l->comment), 301u);
    // Bytes above 0x7F are negative where char is signed, so a character test or table index
    // without a cast would go wrong on them. The lower-case "db" has no opcode entry, which keeps
    // the field in one piece despite its comma.
    std::string high = " db \xe9\xff\x80,'\xa0'";
    Line* h = parse(high);
    EXPECT_EQ(operand(h->operand1), "\xe9\xff\x80,'\xa0'");
}

TEST_F(Parser, SequenceNumbersCountEveryRecord) {
    run.next_sequence = 0xFFFFFFFFull;  // far past any 16-bit count
    Line* a = parse(" PUSH BP");
    Line* b = parse(" POP BP");
    // The record takes the counter's present value and the counter moves on afterwards. The next
    // record then needs 33 bits, so a 32-bit field would wrap to 0.
    EXPECT_EQ(a->sequence, 0xFFFFFFFFull);
    EXPECT_EQ(b->sequence, 0x100000000ull);
}

// The order of the searches matters. In "ES:WORD [DI]" the blank is tried first and leaves "[DI]";
// trying the colon first would leave "WORD [DI]". The colon counts only when there is no blank.
TEST(AddressPart, LastBlankThenFirstColonThenAll) {
    EXPECT_STREQ(address_part("WORD _x_[BX]"), "_x_[BX]");
    EXPECT_STREQ(address_part("ES:WORD [DI]"), "[DI]");
    EXPECT_STREQ(address_part("ES:[DI]"), "[DI]");
    EXPECT_STREQ(address_part("_buf_"), "_buf_");
}

// The size includes the closing NUL, so 4 leaves room for "ABC". No symbol table is needed for
// copying, which is why a bare run will do.
TEST(CopyText, KeepsSizeMinusOneCharacters) {
    tpx::Run run{RunSetup{}};
    char* c = copy_text(run, "ABCDEF", 4);
    EXPECT_STREQ(c, "ABC");
    char* whole = copy_text(run, "AB", 10);  // a shorter text stops at its NUL
    EXPECT_STREQ(whole, "AB");
    // Copies are given back to the same run that made them, while it still exists.
    release(run, c);
    release(run, whole);
}

}  // namespace
}  // namespace tpx
