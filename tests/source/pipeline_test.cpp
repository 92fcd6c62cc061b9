// The input pipeline and the line editing: routing of the input lines to
// their streams, the records made of code lines, the walk to the next live
// line, insertion, annotation and the writing of records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/run.h"
#include "driver/run_fixture.h"
#include "registers/registers.h"
#include "source/editing.h"
#include "source/pipeline.h"
#include "source/symbols.h"

namespace tpx {
namespace {

using testing::crlf;
using testing::ScratchFolder;

class Pipeline : public ::testing::Test {
protected:
    // Starts a run up to its main loop on the given input.
    void start(const std::string& input, std::vector<std::string> args = {}) {
        testing::write_file(folder / "in.asm", input);
        fd = ::open((folder / "in.asm").c_str(), O_RDONLY);
        RunSetup s;
        s.input_fd = fd;
        s.console_capture = &console;
        s.args = args;
        s.args.push_back(folder.temp_word());
        run = std::make_unique<tpx::Run>(s);
        start_up(*run);
    }
    ~Pipeline() override {
        run.reset();
        if (fd >= 0) ::close(fd);
    }

    // Every line of a stream, read back from its start.
    std::vector<std::string> lines_of(StreamId id) {
        Stream& s = run->stream(id);
        stream_to_reading(*run, s);
        std::vector<std::string> out;
        std::string line;
        while (stream_read_line(*run, line, s) > 0) out.push_back(line);
        return out;
    }

    // Every code record, through the top level, as the main loop takes them.
    std::vector<Line*> code_lines() {
        std::vector<Line*> out;
        for (Line* l = next_code_line(*run, nullptr); l; l = next_code_line(*run, l))
            out.push_back(l);
        return out;
    }

    // The records written out, as the code stream holds them.
    std::vector<std::string> written(const std::vector<Line*>& lines) {
        for (Line* l : lines) write_line(*run, l);
        return lines_of(CODE_STREAM);
    }

    ScratchFolder folder;
    std::string console;
    std::unique_ptr<tpx::Run> run;
    int fd = -1;
};

using Strings = std::vector<std::string>;

TEST_F(Pipeline, LinesGoToTheirStreams) {
    start(crlf({"; before any segment", " PUBLIC early_", " DSEG", "_x_ DW 0", " CSEG",
                " PUBLIC main_", "main_:", " ESEG", "_e_ DB 1", " CSEG", " RET"}));
    std::vector<Line*> code = code_lines();
    ASSERT_EQ(code.size(), 2u);
    EXPECT_STREQ(code[0]->label, "main_:");
    EXPECT_STREQ(code[1]->mnemonic, "_RET");
    EXPECT_EQ(code[0]->next, code[1]);
    EXPECT_EQ(lines_of(DATA_STREAM),
              (Strings{"; before any segment", " PUBLIC early_", " DSEG", "_x_ DW 0", " ESEG",
                       "_e_ DB 1"}));
    EXPECT_EQ(lines_of(HEADER_STREAM),
              (Strings{" CSEG", "_CALL EQU CALL", "_RET EQU RET", " PUBLIC main_"}));
}

TEST_F(Pipeline, HeaderOfTheLargeModelAndTheHelpCall) {
    start("", {"+BH"});
    EXPECT_EQ(code_lines().size(), 0u);
    EXPECT_EQ(lines_of(HEADER_STREAM),
              (Strings{" CSEG", "_CALL EQU LCALL", "_RET EQU LRET", " PUBLIC _HELP_"}));
}

TEST_F(Pipeline, SegmentLinesAreKnownByTheirColumns) {
    // "SEG" in columns three to five after a blank; anything else is a line.
    start(crlf({" CSEG", " XSEG", "x DW 1", " CSEG ; again", " MOV AX,BX", "CSEG", " DSEGMENT"}));
    // " CSEG ; again" turns the code segment on and, as it carries more
    // than " CSEG", is kept as a code line; "CSEG" in column 1 is a label;
    // " DSEGMENT" leaves the code segment.
    std::vector<Line*> code = code_lines();
    ASSERT_EQ(code.size(), 3u);
    EXPECT_STREQ(code[0]->mnemonic, "CSEG");
    EXPECT_STREQ(code[0]->comment, " again");
    EXPECT_STREQ(code[1]->mnemonic, "MOV");
    EXPECT_STREQ(code[2]->label, "CSEG");
    EXPECT_EQ(lines_of(DATA_STREAM), (Strings{" XSEG", "x DW 1", " DSEGMENT"}));
}

TEST_F(Pipeline, CodeRecordsAndTheirCount) {
    start(crlf({" CSEG", " LINE 12", " mov ax,bx", " MOV AX,BX", " EVEN", "; note", "L1_:",
                " PUSH BP"}));
    std::vector<Line*> code = code_lines();
    ASSERT_EQ(code.size(), 7u);
    EXPECT_STREQ(code[0]->label, ";         Unnecessary, deleted -->");
    EXPECT_TRUE(is_opcode(code[0]->opcode, OP_LINE));
    EXPECT_EQ(code[1]->opcode, nullptr);
    EXPECT_EQ(run->lines_read, 2);  // MOV and PUSH; not LINE, mov, EVEN, the comment or the label
}

TEST_F(Pipeline, AddressOperandsAreNormalised) {
    struct Case {
        const char* line;
        const char* op2;
        const char* comment;
    } cases[] = {
        {" LEA SI,_buf_", "WORD _buf_", ""},
        {" LEA SI,BYTE [BP-6]", "WORD [BP-6]", ""},
        {" MOV AX,@WORD _p_", "@DWORD _p_", ""},
        {" MOV AX,@_p_", "@DWORD _p_", ""},
        {" LES BX,ES:WORD _fp_", "ES:DWORD _fp_", ""},
        {" LES BX,@WORD _fp_", "@DWORD _fp_", ""},
        {" LES BX,WORD [BP+4]", "DWORD [BP+4]", ""},
        // A comment is no part of the operand: it stays after it.
        {" LEA SI,BYTE [BP-6] ; x y", "WORD [BP-6]", " x y"},
        {" LES BX,ES:WORD _fp_   ;far", "ES:DWORD _fp_", "far"},
        {" MOV AX,@WORD _p_ ; p's", "@DWORD _p_", " p's"},
        // Lines not in the compiler's columns are left as they are.
        {" LEA  SI,[BX]", "[BX]", ""},
        {" MOV AX,WORD _p_", "WORD _p_", ""},
    };
    std::vector<std::string> input = {" CSEG"};
    for (const Case& c : cases) input.push_back(c.line);
    input.push_back(" LEAVE");
    start(crlf(input));
    std::vector<Line*> code = code_lines();
    ASSERT_EQ(code.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(std::string(code[i]->operand2.text, code[i]->operand2.length), cases[i].op2);
        EXPECT_STREQ(code[i]->comment, cases[i].comment);
    }
    EXPECT_STREQ(code.back()->mnemonic, "LEAVE");
}

TEST_F(Pipeline, NextLiveLineSkipsDeadAndUnknownLines) {
    start(crlf({" CSEG", " PUSH BP", ";comment", " EVEN", " LINE 4", " MOV AX,BX", "L3_:",
                " POP BP", " mov ax,bx", " POP SI", " RET"}));
    Line* push = next_code_line(*run, nullptr);
    Line* mov = next_live_line(*run, push);
    ASSERT_NE(mov, nullptr);
    EXPECT_STREQ(mov->mnemonic, "MOV");
    EXPECT_EQ(next_live_line(*run, mov), nullptr);  // the label L3_ stops it
    Line* label = mov->next;
    Line* pop = next_live_line(*run, label);
    ASSERT_NE(pop, nullptr);
    EXPECT_STREQ(pop->mnemonic, "POP");
    EXPECT_EQ(next_live_line(*run, pop), nullptr);  // hand-written code stops it
    Line* pop_si = next_code_line(*run, pop->next);
    Line* ret = next_live_line(*run, pop_si);
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(next_live_line(*run, ret), nullptr);  // the end of the input
    EXPECT_EQ(next_live_line(*run, nullptr), nullptr);
}

TEST_F(Pipeline, LinesAlreadyInTheListAreReturnedUnchanged) {
    start(crlf({" CSEG", " PUSH BP", " POP BP"}));
    Line* push = next_code_line(*run, nullptr);
    // A look-ahead through the lowest level reads the POP first.
    Line* pop = next_live_line_via(*run, push, LEVEL_READ);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(next_code_line(*run, push), pop);
    Line* added = insert_line(*run, push, "", "MOV", "BP", "SP");
    EXPECT_EQ(next_code_line(*run, push), added);
    EXPECT_EQ(next_code_line(*run, added), pop);
    EXPECT_EQ(next_code_line(*run, pop), nullptr);
}

TEST_F(Pipeline, InsertedLinesCarryTheirMark) {
    start(crlf({" CSEG", " PUSH BP"}));
    Line* push = next_code_line(*run, nullptr);
    Line* mov = insert_line(*run, push, "", "MOV", "AX", "BX");
    EXPECT_STREQ(mov->mnemonic, "MOV");
    EXPECT_STREQ(mov->comment, " {TPX}");
    EXPECT_EQ(mov->marks, 0x0082);
    Line* line = insert_line(*run, mov, "", "LINE", "7", "");
    EXPECT_STREQ(line->label, ";         Unnecessary, deleted -->");
    // Insertions after one line end up in reverse order.
    Line* second = insert_line(*run, push, "", "POP", "CX", "");
    Line* first = insert_line(*run, push, "L9_:", "", "", "");
    Line* whole = insert_line(*run, line, "", "MOV", "AX,ES:WORD [DI]", "");
    EXPECT_EQ(push->next, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, mov);
    EXPECT_STREQ(first->label, "L9_:");
    EXPECT_EQ(std::string(whole->operand2.text, whole->operand2.length), "ES:WORD [DI]");
    EXPECT_EQ(written({push, first, second, mov, line, whole}),
              (Strings{" PUSH BP", "L9_:", " POP CX", " MOV AX,BX", " MOV AX,ES:WORD [DI]"}));
}

TEST_F(Pipeline, CommentsAndAnnotationsWithTheCommentSwitch) {
    start(crlf({" CSEG", " MOV AX,BX ; copy", "; end of function", " PUSH BP ; keep",
                " IMUL AX,BX,3"}),
          {"+C"});
    std::vector<Line*> code = code_lines();
    ASSERT_EQ(code.size(), 4u);
    annotate(code[0], ANN_DEAD);
    Line* added = insert_line(*run, code[0], "", "MOV", "AX", "BX");
    code.insert(code.begin() + 1, added);
    EXPECT_EQ(written(code), (Strings{";         Dead code eliminated --> MOV AX,BX ; copy",
                                      " MOV AX,BX ; {TPX}", "; end of function",
                                      " PUSH BP ; keep", " IMUL AX,BX,3"}));
}

TEST_F(Pipeline, WithoutTheCommentSwitchDeadLinesAndCommentsVanish) {
    start(crlf({" CSEG", " MOV AX,BX ; copy", "; end of function", " PUSH BP ; keep"}));
    std::vector<Line*> code = code_lines();
    annotate(code[0], ANN_DEAD);
    Line* added = insert_line(*run, code[0], "", "MOV", "AX", "BX");
    code.insert(code.begin() + 1, added);
    EXPECT_EQ(written(code), (Strings{" MOV AX,BX", " PUSH BP"}));
    EXPECT_EQ(run->exit_code, 0);
}

TEST_F(Pipeline, WarningLinesAreAlwaysWrittenAndEchoed) {
    start(crlf({" CSEG", " MOV AX,CX ; read"}));
    std::vector<Line*> code = code_lines();
    annotate(code[0], undefined_annotation(R_CX));
    code[0]->marks |= MARK_WARNING;
    console.clear();
    EXPECT_EQ(written(code), (Strings{";  Reg [CX] contents undefined --> MOV AX,CX ; read"}));
    EXPECT_EQ(console, ";  Reg [CX] contents undefined --> MOV AX,CX ; read\a\r\n");
    EXPECT_EQ(run->exit_code, 255);
}

TEST_F(Pipeline, OperandsAreWrittenByTheirLength) {
    start(crlf({" CSEG", " MOV AX,BX"}));
    std::vector<Line*> code = code_lines();
    code[0]->operand2.length = 0;  // a careless rule
    code[0]->operand1.length = 1;
    EXPECT_EQ(written(code), (Strings{" MOV A"}));
}

TEST(Annotations, TheRegisterWarningNamesItsRegister) {
    EXPECT_STREQ(undefined_annotation(R_AH), ";  Reg [AH] contents undefined -->");
    EXPECT_STREQ(undefined_annotation(R_CS), ";  Reg [CS] contents undefined -->");
    EXPECT_STREQ(ANN_WRONG_ARGS, "; Wrong number or size of args -->");
    EXPECT_STREQ(ANN_STRENGTH, ";   Strength reduction applied -->");
}

}  // namespace
}  // namespace tpx
