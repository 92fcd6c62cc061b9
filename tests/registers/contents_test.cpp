// Register contents after loads, stores, resets and LINE lines.
#include <gtest/gtest.h>

#include "registers/contents.h"
#include "source/editing.h"
#include "tests/registers/register_fixture.h"

namespace tpx::regtest {
namespace {

// ---- loads ----------------------------------------------------------------------

TEST(SetContent, WordNumberSplitsIntoHalves) {
    RegisterRun t("");
    // 1234 is 0x04D2, so the high byte 0x04 gives "4" and the low byte 0xD2 gives "210". The
    // halves are written out in decimal.
    t.give(R_AX, "1234");
    EXPECT_EQ(t.content(R_AX), "1234");
    EXPECT_EQ(t.content(R_AH), "4");
    EXPECT_EQ(t.content(R_AL), "210");
    for (RegisterIndex i : {R_AX, R_AH, R_AL}) {
        EXPECT_EQ(t.kind(i), KIND_NUMBER) << i;
        // The zero bit is judged for each register by its own value. No part of 1234 is zero, so
        // none of the three may carry it.
        EXPECT_FALSE(t.reg(i)->flags & OPND_ZERO) << i;
    }
    // A load into AX rewrites AH as well, yet AH must keep its own class bits and not take over
    // those of AX.
    EXPECT_EQ(t.reg(R_AH)->flags & REG_CLASS_MASK, 0x0009);
    // The length belongs to the half's own text: "4" has one character and "210" three, whereas
    // the text given to AX has four.
    EXPECT_EQ(t.reg(R_AH)->content_length, 1);
    EXPECT_EQ(t.reg(R_AL)->content_length, 3);
}

TEST(SetContent, ZeroMarksEveryPart) {
    RegisterRun t("");
    t.give(R_CX, "0");
    for (RegisterIndex i : {R_CX, R_CH, R_CL}) {
        EXPECT_EQ(t.content(i), "0");
        // Masking kind and zero bit together makes the check fail both for a number without the
        // zero bit and for the zero bit on another kind.
        EXPECT_EQ(t.reg(i)->flags & (KIND_MASK | OPND_ZERO), KIND_NUMBER | OPND_ZERO) << i;
    }
    // A negative or hexadecimal number splits by its 16-bit value.
    t.give(R_DX, "-2");
    // -2 is 0xFFFE in 16 bits: 0xFF gives 255 and 0xFE gives 254, so the sign does not survive in
    // the halves.
    EXPECT_EQ(t.content(R_DH), "255");
    EXPECT_EQ(t.content(R_DL), "254");
    t.give(R_BX, "100H");
    // 100H is 256, or 1 * 256 + 0. The word is not zero but its low half is, so the zero bit
    // belongs on BL alone.
    EXPECT_EQ(t.content(R_BH), "1");
    EXPECT_EQ(t.content(R_BL), "0");
    EXPECT_TRUE(t.reg(R_BL)->flags & OPND_ZERO);
    EXPECT_FALSE(t.reg(R_BH)->flags & OPND_ZERO);
}

TEST(SetContent, ByteNumbersCombineIntoTheWord) {
    RegisterRun t("");
    t.give(R_AH, "1");
    EXPECT_TRUE(t.unknown(R_AX));  // AL is still undefined
    t.give(R_AL, "5");
    // With both halves numeric the word becomes high * 256 + low, here 1 * 256 + 5 = 261.
    EXPECT_EQ(t.content(R_AX), "261");
    EXPECT_EQ(t.kind(R_AX), KIND_NUMBER);
    // Only the low byte of each half's number counts.
    t.give(R_AL, "0FFH");
    // 0FFH is 255, so the sum is 1 * 256 + 255 = 511.
    EXPECT_EQ(t.content(R_AX), "511");
    // After this load AX stands at 0 * 256 + 255. The next one brings it to 0, so the zero bit of
    // AX has to come from the combined value.
    t.give(R_AH, "0");
    t.give(R_AL, "0");
    EXPECT_EQ(t.content(R_AX), "0");
    EXPECT_TRUE(t.reg(R_AX)->flags & OPND_ZERO);
    // A memory byte in AL: AX unknown, AH keeps its number.
    t.give(R_AH, "1");
    t.give(R_AL, "BYTE _c_");
    EXPECT_TRUE(t.unknown(R_AX));
    EXPECT_EQ(t.content(R_AH), "1");
    EXPECT_EQ(t.content(R_AL), "BYTE _c_");
    EXPECT_EQ(t.kind(R_AL), KIND_MEMORY);
}

// The low byte of a word lies at the word's own address and the high byte one above it. So -6
// becomes -5 for DH, a bare [DI] gains +1, and a plain name gains the index [1].
TEST(SetContent, WordMemoryGivesByteFormsToTheHalves) {
    struct Case {
        const char* word;
        const char* high;
        const char* low;
    } cases[] = {
        {"WORD _x_", "BYTE _x_[1]", "BYTE _x_"},
        {"WORD [BP-6]", "BYTE [BP-5]", "BYTE [BP-6]"},
        {"ES:WORD [DI]", "ES:BYTE [DI+1]", "ES:BYTE [DI]"},
    };
    for (const Case& c : cases) {
        RegisterRun t("");
        t.give(R_DX, c.word);
        EXPECT_EQ(t.content(R_DX), c.word);
        EXPECT_EQ(t.content(R_DH), c.high);
        EXPECT_EQ(t.content(R_DL), c.low);
        for (RegisterIndex i : {R_DX, R_DH, R_DL}) EXPECT_EQ(t.kind(i), KIND_MEMORY) << c.word;
        // The halves keep the address bits of the word.
        EXPECT_EQ(t.reg(R_DH)->flags & 0x01F0, t.reg(R_DX)->flags & 0x01F0) << c.word;
    }
}

TEST(SetContent, RegisterSourceCarriesItsState) {
    RegisterRun t("");
    // From an undefined register: undefined, the halves unknown.
    set_content(t.run(), t.reg(R_AX), "", t.reg(R_CX)->flags);
    // The empty text carries nothing, so the state comes from the flags argument alone. AX takes
    // over "undefined", while its halves become "unknown", which is a different state with its own
    // predicate.
    EXPECT_TRUE(t.undefined(R_AX));
    EXPECT_TRUE(t.unknown(R_AH));
    EXPECT_TRUE(t.unknown(R_AL));
    // Unknown source: unknown.
    set_content(t.run(), t.reg(R_SI), "", REG_UNKNOWN);
    EXPECT_TRUE(t.unknown(R_SI));
    // A content that does not fit the record leaves the register unknown.
    t.give(R_BX, "WORD _" + std::string(130, 'a') + "_");
    // The text is 137 characters long: 6 for "WORD _", 130 letters and the closing underscore. It
    // is dropped as a whole and not cut short, since a shortened name could match another
    // variable.
    EXPECT_TRUE(t.unknown(R_BX));
    EXPECT_TRUE(t.unknown(R_BH));
}

TEST(SetContent, AddressContentForgetsWhatWasAddressedThroughIt) {
    RegisterRun t("");
    t.give(R_BX, "WORD _p_");
    t.give(R_DX, "WORD [BX+2]");
    // The loads must come in this order. Giving BX or SI a content forgets what was addressed
    // through it, so SI has to be loaded before CX is made to depend on it.
    t.give(R_SI, "WORD [BX]");
    t.give(R_CX, "WORD [SI]");
    t.give(R_BX, "WORD _q_");
    EXPECT_TRUE(t.unknown(R_DX));
    EXPECT_TRUE(t.unknown(R_DH));
    EXPECT_TRUE(t.unknown(R_SI));
    EXPECT_TRUE(t.unknown(R_CX));  // through SI, itself through BX
    // Forgetting the dependents must not touch the content being loaded: BX ends with the new
    // text.
    EXPECT_EQ(t.content(R_BX), "WORD _q_");
}

// ---- forgetting -------------------------------------------------------------------

TEST(ForgetRegister, ByteOfBxForgetsBxAndItsDependents) {
    RegisterRun t(" MOV BL,1");
    t.give(R_BX, "WORD _p_");
    t.give(R_DX, "WORD [BX+2]");
    t.give(R_AX, "WORD [BP-2]");
    // The update records that the line writes BL but not the value written. BL therefore ends
    // unknown although the line moves a 1 into it, and tests that want a content have to call
    // give.
    t.update(0);
    EXPECT_TRUE(t.unknown(R_BL));
    EXPECT_TRUE(t.unknown(R_BX));
    // Writing BL leaves the upper byte of BX alone, so BH may still stand for the second byte of
    // _p_ even though the word as a whole is lost.
    EXPECT_EQ(t.content(R_BH), "BYTE _p_[1]");
    EXPECT_TRUE(t.known(R_BH));
    // A change of BL changes the address BX+2, so the copy in DX no longer matches that operand
    // text. AX was read through BP and is not affected.
    EXPECT_TRUE(t.unknown(R_DX));
    EXPECT_TRUE(t.known(R_AX));
}

TEST(ForgetRegister, DsKeepsItsContent) {
    RegisterRun t(" POP DS\n POP ES");
    // The reset gives DS its "(DATA)" content, which the two POP lines are then run against.
    reset_registers(t.run(), REG_UNDEFINED, REG_UNDEFINED);
    t.update_through(1);
    EXPECT_EQ(t.content(R_DS), "(DATA)");
    EXPECT_TRUE(t.known(R_DS));
    EXPECT_TRUE(t.unknown(R_ES));
    // The exemption of DS holds for forgetting only; an explicit load still replaces its content.
    t.give(R_DS, "WORD _seg_");
    EXPECT_EQ(t.content(R_DS), "WORD _seg_");
}

TEST(ForgetRegister, LoadingEsForgetsContentsWithTheEsPrefix) {
    RegisterRun t(" POP ES");
    t.give(R_AX, "ES:WORD [DI]");
    t.give(R_CX, "WORD [BP-4]");
    t.update(0);
    // What AX holds depends on ES through the prefix of its text. The byte copies made by the
    // split carry the prefix too, so AL goes with AX.
    EXPECT_TRUE(t.unknown(R_AX));
    EXPECT_TRUE(t.unknown(R_AL));
    EXPECT_TRUE(t.known(R_CX));
}

TEST(ForgetOverlaps, WholeOrHalves) {
    RegisterRun t("");
    t.give(R_AX, "5");
    // The register passed in keeps its content and only those sharing bytes with it are forgotten.
    // For AX these are AH and AL.
    forget_overlaps(t.run(), t.reg(R_AX));
    EXPECT_TRUE(t.known(R_AX));
    EXPECT_TRUE(t.unknown(R_AH));
    EXPECT_TRUE(t.unknown(R_AL));
    t.give(R_CX, "5");
    // For a byte register the overlap is the word alone: CX is forgotten, while CH shares no bits
    // with CL and stays.
    forget_overlaps(t.run(), t.reg(R_CL));
    EXPECT_TRUE(t.unknown(R_CX));
    EXPECT_TRUE(t.known(R_CH));
    EXPECT_TRUE(t.known(R_CL));
    // A null register is accepted and must be a no-op, so callers need not test for it first.
    forget_overlaps(t.run(), nullptr);
}

// ---- stores -------------------------------------------------------------------

TEST(MemoryWrite, StoreThroughPointerKeepsThePointerOnlyWithSwitchP) {
    for (bool p : {false, true}) {
        RegisterRun t(" MOV WORD [BX],CX", p ? std::vector<std::string>{"+P"}
                                              : std::vector<std::string>{});
        t.give(R_BX, "WORD _p_");
        t.give(R_AX, "WORD [BX]");
        t.update(0);
        EXPECT_TRUE(t.unknown(R_AX)) << p;
        EXPECT_TRUE(t.unknown(R_AH)) << p;
        // The store might hit _p_, the variable BX was loaded from, so without +P BX stops
        // counting as its copy. With +P the pointer and its halves are kept, while AX, which holds
        // the very operand written, is lost either way.
        EXPECT_EQ(t.known(R_BX), p);
        EXPECT_EQ(t.known(R_BL), p);
    }
}

TEST(MemoryWrite, DirectStoresKeepOtherVariables) {
    RegisterRun t(" MOV WORD [BP-2],AX\n MOV WORD _a_,AX\n MOV WORD _x_,AX");
    t.give(R_CX, "WORD [BP-4]");
    t.give(R_DX, "WORD _b_");
    t.give(R_SI, "WORD _x_");
    t.give(R_DI, "WORD [BP-2]");
    // This runs the first two stores. [BP-2] covers the bytes at -2 and -1, and the word in CX
    // those at -4 and -3, so they do not meet; _a_ is a different name from _b_ and _x_.
    t.update_through(1);
    EXPECT_EQ(t.content(R_CX), "WORD [BP-4]");
    EXPECT_TRUE(t.known(R_CX) && t.known(R_CH) && t.known(R_CL));
    EXPECT_TRUE(t.known(R_DX));
    EXPECT_TRUE(t.known(R_SI));
    EXPECT_TRUE(t.unknown(R_DI));  // the same text
    // The third store names the variable SI was loaded from, so now SI goes too.
    t.update(2);
    EXPECT_TRUE(t.unknown(R_SI));
}

TEST(MemoryWrite, StoreThroughSiForgetsMemoryAndRegisterAddressContents) {
    for (bool p : {false, true}) {
        RegisterRun t(" MOV WORD [SI],0", p ? std::vector<std::string>{"+P"}
                                             : std::vector<std::string>{});
        t.give(R_SI, "WORD _p_");
        t.give(R_AX, "WORD _n_");
        // The content LEA DI,WORD [BP-6] gives: register-address kind.
        set_content(t.run(), t.reg(R_DI), "OFFSET [BP-6]", KIND_REGADDR | OPND_BP);
        t.give(R_CX, "7");
        t.give(R_BX, "OFFSET _buf_");
        t.give(R_ES, "SEG _buf_");
        t.update(0);
        // A store through SI may reach any variable, so the copy of _n_ cannot be relied on, even
        // with +P. The switch spares only SI, the pointer the store goes through.
        EXPECT_TRUE(t.unknown(R_AX)) << p;
        EXPECT_TRUE(t.unknown(R_DI)) << p;
        EXPECT_EQ(t.known(R_SI), p);
        // Numbers and address constants survive every store.
        EXPECT_EQ(t.content(R_CX), "7");
        EXPECT_TRUE(t.known(R_CX) && t.known(R_CL));
        EXPECT_TRUE(t.known(R_BX) && t.known(R_ES));
    }
}

TEST(MemoryWrite, ContentsWithTheEsPrefixAreForgottenByIndexedStores) {
    RegisterRun t(" MOV WORD [BP-8],0\n MOV WORD [DI],0");
    t.give(R_AX, "ES:WORD _v_");
    t.give(R_CX, "WORD _w_");
    // Even a store at a fixed BP offset forgets the content with the prefix, while the plain _w_
    // in CX falls only to the store through DI.
    t.update(0);
    EXPECT_TRUE(t.unknown(R_AX));  // an "ES:" content may be any memory
    EXPECT_TRUE(t.known(R_CX));
    t.update(1);
    EXPECT_TRUE(t.unknown(R_CX));
}

// A word store changes both bytes of the word, and a byte store the word
// that contains it.
TEST(MemoryWrite, StoresOfTheOtherSizeForgetTheSameVariable) {
    RegisterRun t(" MOV WORD _x_,0\n MOV BYTE [BP-5],1\n MOV BYTE _y_,1\n MOV BYTE _i_[1],0");
    t.give(R_AX, "WORD _x_");
    set_content(t.run(), t.reg(R_SI), "WORD _i_<", KIND_MEMORY);  // a shifted copy of _i_
    t.give(R_CX, "WORD [BP-6]");
    t.give(R_DX, "WORD _z_");
    t.update(0);
    EXPECT_TRUE(t.unknown(R_AX));
    EXPECT_TRUE(t.unknown(R_AH));  // «BYTE _x_[1]»
    EXPECT_TRUE(t.unknown(R_AL));  // «BYTE _x_»
    EXPECT_TRUE(t.known(R_CX));
    // The word at BP-6 covers BP-6 and BP-5, so a byte written at BP-5 changes its high half. The
    // operand texts differ, and comparing them alone would miss this.
    t.update(1);
    EXPECT_TRUE(t.unknown(R_CX));
    EXPECT_TRUE(t.unknown(R_CH));
    EXPECT_TRUE(t.known(R_DX));
    t.update(2);
    EXPECT_TRUE(t.known(R_DX));
    EXPECT_TRUE(t.known(R_DL));
    EXPECT_TRUE(t.known(R_SI));
    // _i_[1] is the second byte of the word _i_, so SI must go although both the size and the
    // index differ from its text.
    t.update(3);
    EXPECT_TRUE(t.unknown(R_SI));  // compared up to its "<"
}

TEST(MemoryWrite, WideStoresForgetEveryWordTheyCover) {
    RegisterRun t(" FSTP QWORD [BP-8]", {"+7"});
    t.give(R_AX, "WORD [BP+4]");
    t.give(R_CX, "WORD [BP-10]");
    // The store covers BP-8 to BP-1. The word at -2 lies inside it, the word at -10 ends at -9
    // just below it, and the word at +4 starts above it.
    t.give(R_DX, "WORD [BP-2]");  // the last word of the eight bytes
    // The line has to be made current first, because note_operand_write is handed current_op1,
    // which belongs to the current line.
    t.make_current(t.line(0));
    note_operand_write(t.run(), t.run().current_op1);
    EXPECT_TRUE(t.known(R_AX));
    EXPECT_TRUE(t.known(R_CX));
    EXPECT_TRUE(t.unknown(R_DX) && t.unknown(R_DH) && t.unknown(R_DL));
}

TEST(NoteWrites, ImplicitAndExchangeWrites) {
    RegisterRun t(" MUL CX\n XCHG BX,WORD _s_\n CWD\n IDIV BL");
    t.give(R_AX, "1");
    t.give(R_DX, "2");
    t.give(R_CX, "3");
    // MUL with a word operand leaves its product in DX:AX and only reads CX, so CX keeps its
    // number.
    t.update(0);
    EXPECT_TRUE(t.unknown(R_AX) && t.unknown(R_AH) && t.unknown(R_AL));
    EXPECT_TRUE(t.unknown(R_DX) && t.unknown(R_DH) && t.unknown(R_DL));
    EXPECT_TRUE(t.known(R_CX));
    t.give(R_SI, "WORD _s_");
    t.give(R_BX, "4");
    // An exchange writes both operands: BX gets a new value, and the change of _s_ makes the copy
    // in SI stale.
    t.update(1);
    EXPECT_TRUE(t.unknown(R_SI));
    EXPECT_TRUE(t.unknown(R_BX));
    // A byte division leaves DX alone; CWD writes it whatever its operands.
    t.give(R_DX, "2");
    t.update(2);
    EXPECT_TRUE(t.unknown(R_DX));
    t.give(R_DX, "2");
    // IDIV by a byte register puts quotient and remainder in AL and AH. DX was loaded again just
    // above because CWD had forgotten it.
    t.update(3);
    EXPECT_TRUE(t.known(R_DX));
}

// ---- resets and LINE ---------------------------------------------------------------

TEST(ResetRegisters, StatesByGroupAndModel) {
    for (bool big : {false, true}) {
        RegisterRun t("", big ? std::vector<std::string>{"+B"} : std::vector<std::string>{});
        // The barrier bit is set beforehand so that the last loop of the test can show that the
        // reset clears it.
        for (int i = 0; i < GENERAL_REGISTERS; ++i) t.reg(static_cast<RegisterIndex>(i))->flags |= REG_BARRIER;
        // The first state goes to the AX and DX families and the second to the other general
        // registers. With +B, SI and ES follow the first state, while DI stays with the second in
        // both models.
        reset_registers(t.run(), REG_UNKNOWN, REG_UNDEFINED);
        for (RegisterIndex i : {R_AH, R_AL, R_AX, R_DH, R_DL, R_DX}) EXPECT_TRUE(t.unknown(i)) << i;
        for (RegisterIndex i : {R_BH, R_BL, R_BX, R_CH, R_CL, R_CX, R_DI}) EXPECT_TRUE(t.undefined(i)) << i;
        EXPECT_EQ(t.unknown(R_SI), big);
        EXPECT_EQ(t.unknown(R_ES), big);
        EXPECT_EQ(t.undefined(R_SI), !big);
        // SP and BP come out unknown whichever states are passed.
        EXPECT_TRUE(t.unknown(R_SP) && t.unknown(R_BP));
        EXPECT_EQ(t.content(R_CS), "(CODE)");
        EXPECT_EQ(t.content(R_DS), "(DATA)");
        EXPECT_EQ(t.content(R_SS), big ? "(STAK)" : "(DATA)");
        // Both possible SS contents, "(DATA)" and "(STAK)", have six characters, so one length
        // serves both models.
        EXPECT_EQ(t.reg(R_SS)->content_length, 6);
        EXPECT_EQ(t.reg(R_DS)->flags, OPND_SEGREG | KIND_ADDRCONST);
        for (int i = 0; i < REGISTER_COUNT; ++i)
            EXPECT_FALSE(t.reg(static_cast<RegisterIndex>(i))->flags & REG_BARRIER) << i;
    }
}

TEST(LineStep, UnknownRegistersBecomeUndefined) {
    RegisterRun t(" LINE 4");
    reset_registers(t.run(), REG_UNKNOWN, REG_UNKNOWN);
    // A known CL does not make CX known, because CH is still missing. This gives a family with one
    // known part, the case the checks on CX below depend on.
    t.give(R_CL, "BYTE _c_");  // CX unknown, CL known
    t.give(R_DX, "WORD _d_");
    t.update(0);
    EXPECT_TRUE(t.undefined(R_AX) && t.undefined(R_AH) && t.undefined(R_AL));
    EXPECT_EQ(t.reg(R_AX)->flags, OPND_ACC | REG_UNDEFINED);  // no barrier bit
    EXPECT_TRUE(t.unknown(R_CX));
    EXPECT_TRUE(t.unknown(R_CH));  // a byte register goes with its word
    EXPECT_TRUE(t.known(R_CL));
    EXPECT_TRUE(t.undefined(R_SI) && t.undefined(R_DI) && t.undefined(R_ES));
    EXPECT_TRUE(t.undefined(R_BX));
    EXPECT_TRUE(t.known(R_DX));
    // One known part keeps a whole family from becoming undefined, and each member then gets the
    // barrier bit, the unknown CX and CH included. Families without a known part become undefined
    // and get no barrier, as AX shows.
    for (RegisterIndex i : {R_CX, R_CH, R_CL, R_DX, R_DH, R_DL})
        EXPECT_TRUE(t.reg(i)->flags & REG_BARRIER) << i;
    EXPECT_TRUE(t.unknown(R_BP));  // not a general register
}

// ---- undefined reads and the warning -----------------------------------------------

TEST(UndefinedSource, WhichOperandReadsWhat) {
    struct Case {
        const char* line;
        // R_NONE means that no undefined register is read. A register inside an address counts as
        // read even when the operand is written, as in MOV WORD [SI],0, while XOR CX,CX yields 0
        // whatever CX held.
        RegisterIndex expected;
    } cases[] = {
        {" MOV AX,CX", R_CX},       {" MOV CX,5", R_NONE},       {" XOR CX,CX", R_NONE},
        {" XCHG AX,CX", R_NONE},    {" ADD CX,1", R_CX},         {" PUSH DX", R_DX},
        {" MOV WORD [SI],0", R_SI}, {" MOV AL,BYTE [BX+DI]", R_DI}, {" POP CX", R_NONE},
        {" INC BX", R_BX},          {" NEG AL", R_AL},           {" MOV AX,WORD [BP-2]", R_NONE},
        {" CMP DL,BYTE _c_", R_DL}, {" LEA AX,WORD [BX]", R_BX},
    };
    for (const Case& c : cases) {
        RegisterRun t(c.line);
        t.make_current(t.line(0));
        // Operand 1 is asked first and operand 2 only if it yields nothing, so the order decides
        // which register is reported when both would qualify.
        RegisterRecord* r = undefined_source(t.run(), t.run().current_op1);
        if (!r) r = undefined_source(t.run(), t.run().current_op2);
        EXPECT_EQ(register_index(r), c.expected) << c.line;
    }
}

TEST(WarnUndefined, AnnotatesAndMarksTheLine) {
    RegisterRun t(" MOV AX,CX");
    t.update(0);
    Line* l = t.line(0);
    // The warning goes into the label field of the line itself, and the instruction stays in
    // place.
    EXPECT_STREQ(l->label, ";  Reg [CX] contents undefined -->");
    EXPECT_TRUE(l->marks & MARK_WARNING);
    // The registers are updated as usual.
    EXPECT_TRUE(t.unknown(R_AX));
}

// ---- the flags tracker ---------------------------------------------------------------

TEST(TrackFlags, FollowsTheRegisterThatSetTheFlags) {
    RegisterRun t(" ADD AX,1\n MOV BX,CX\n MOV AX,BX\n OR CL,CL\n CMP CL,1\n AND AL,1\n MOV AX,5\n"
                  " INC DX\n CWD\n MUL CX\n DEC SI\n XCHG BX,SI");
    RegisterState& s = t.run().registers;
    // Each call builds on the state the one before it left, so the lines must be taken in order.
    // Only the flags tracker runs here, not the update of the register contents.
    auto after = [&](size_t k) {
        t.make_current(t.line(k));
        track_flags(t.run());
    };
    after(0);
    EXPECT_EQ(s.flags_setter, opcode_entry(OP_ADD)->properties);
    EXPECT_EQ(s.flags_register, t.reg(R_AX));
    after(1);
    // MOV sets no flags and BX is not the register they describe, so the record of the ADD stands.
    // The next line overwrites AX and ends it.
    EXPECT_EQ(s.flags_setter, opcode_entry(OP_ADD)->properties);
    after(2);
    EXPECT_EQ(s.flags_setter, 0);
    after(3);
    EXPECT_EQ(s.flags_setter, opcode_entry(OP_OR)->properties);
    EXPECT_EQ(s.flags_register, t.reg(R_CL));
    after(4);  // a compare describes no value
    EXPECT_EQ(s.flags_setter, 0);
    // The register field keeps its old value here. A setter of 0 is what says that the flags
    // describe nothing, so it must be looked at before flags_register.
    EXPECT_EQ(s.flags_register, t.reg(R_CL));
    after(5);
    EXPECT_EQ(s.flags_setter, opcode_entry(OP_AND)->properties);
    after(6);  // a write to AX changes AL: the flags describe it no more
    EXPECT_EQ(s.flags_setter, 0);
    after(7);
    EXPECT_EQ(s.flags_register, t.reg(R_DX));
    after(8);  // CWD writes DX
    EXPECT_EQ(s.flags_setter, 0);
    after(9);
    EXPECT_EQ(s.flags_setter, opcode_entry(OP_MUL)->properties);
    EXPECT_EQ(s.flags_register, t.reg(R_CX));
    after(10);
    EXPECT_EQ(s.flags_register, t.reg(R_SI));
    after(11);  // XCHG writes its second operand
    EXPECT_EQ(s.flags_setter, 0);
}

// TEST sets the flags from the AND of its operands: they describe the first
// operand only when the second keeps all of its bits.
TEST(TrackFlags, TestDescribesItsRegisterOnlyWhenNothingIsMasked) {
    RegisterRun t(" TEST AX,BX\n TEST AX,AX\n TEST AX,255\n TEST AX,65535\n TEST AL,255\n"
                  " TEST AL,127\n TEST BX,WORD _n_");
    RegisterState& s = t.run().registers;
    // A constant must cover the operand's full width. 255 keeps all 8 bits of AL but drops the
    // upper half of AX, which needs 65535, and 127 loses the top bit of AL. BX and _n_ could mask
    // anything, so those lines give null.
    const RegisterRecord* expected[] = {nullptr, t.reg(R_AX), nullptr, t.reg(R_AX),
                                        t.reg(R_AL), nullptr, nullptr};
    for (size_t k = 0; k < std::size(expected); ++k) {
        t.make_current(t.line(k));
        track_flags(t.run());
        // The setter is recorded even when the register is null, so a non-zero setter alone does
        // not mean that a register is described.
        EXPECT_EQ(s.flags_setter, opcode_entry(OP_TEST)->properties) << k;
        EXPECT_EQ(s.flags_register, expected[k]) << k;
    }
}

// ---- comparisons -------------------------------------------------------------------

TEST(SameContent, FlagsExceptClassAndBarrierAndText) {
    EXPECT_EQ(same_content(0x8001, "WORD _x_", 0x8408, "WORD _x_"), 1);
    EXPECT_EQ(same_content(0x8001, "WORD _x_", 0x8001, "WORD _y_"), 0);
    // Equal text is not enough: the flag words differ in a bit that counts for the comparison, so
    // the contents are held to be different.
    EXPECT_EQ(same_content(0x8011, "WORD [SI]", 0x8001, "WORD [SI]"), 0);
    EXPECT_EQ(same_content(0xA000, "0", 0xB000, "0"), 0);
    EXPECT_EQ(same_content(0x0801, "", 0x0801, ""), 0);  // unknown is no content
}

TEST(IsPart, WordRegistersAndTheirHalves) {
    RegisterRun t("");
    EXPECT_EQ(is_part(t.reg(R_AX), t.reg(R_AL)), 1);
    EXPECT_EQ(is_part(t.reg(R_DX), t.reg(R_DH)), 1);
    EXPECT_EQ(is_part(t.reg(R_SI), t.reg(R_SI)), 1);
    EXPECT_EQ(is_part(t.reg(R_AX), t.reg(R_BL)), 0);
    // The order of the arguments matters, whole first and part second: AL is part of AX but not
    // the reverse. A register counts as part of itself, and a null on either side gives 0.
    EXPECT_EQ(is_part(t.reg(R_AL), t.reg(R_AX)), 0);
    EXPECT_EQ(is_part(t.reg(R_AX), nullptr), 0);
    EXPECT_EQ(is_part(nullptr, t.reg(R_AX)), 0);
}

}  // namespace
}  // namespace tpx::regtest
