// The symbol table: the hash, the probe sequence, the fill order and the
// lookups of the three kinds of row.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "driver/driver.h"
#include "driver/run.h"
#include "expand/library.h"
#include "registers/registers.h"
#include "rules/handlers.h"
#include "source/symbols.h"

namespace tpx {
namespace {

// Walks the slots in storage order and compares whole names, without using the hash, so it shows
// where an insert really put a row. Empty slots have a null name and are passed over; -1 means the
// name is not in the table.
int slot_of(const SymbolTable& table, const char* name) {
    for (int i = 0; i < SYMBOL_SLOTS; ++i)
        if (table.slots[i].name && std::strcmp(table.slots[i].name, name) == 0) return i;
    return -1;
}

// The switches must be set before the fill, which reads them to choose the rows that go in.
tpx::Run* filled(tpx::Run& run, std::initializer_list<Switch> on) {
    for (Switch s : on) run.options.value[s] = 1;
    fill_symbol_table(run);
    return &run;
}

// The values fit 4*c0 + 2*c1 + c2 - 224, taken modulo 256. MOV gives 308 + 158 + 86 - 224 = 328,
// which wraps to 72, and SHL gives 332 + 144 + 76 - 224, the same 328.
TEST(SymbolHash, FirstThreeCharactersWithTheNul) {
    EXPECT_EQ(symbol_hash("MOV"), 72);
    EXPECT_EQ(symbol_hash("SHL"), 72);
    EXPECT_EQ(symbol_hash("MOVSW"), 72);
    EXPECT_EQ(symbol_hash("AX"), 212);  // c2 is the NUL
    EXPECT_EQ(symbol_hash("X"), (4 * 'X' - 224) % 256);
    EXPECT_EQ(symbol_hash(""), 32);     // (0 - 224) mod 256
}

// A taken slot sends the insert 145 slots on, modulo 256, so these positions depend on the order
// of the fill: MOV before SHL, then MOVSB, then MOVSW. Moving a row among them changes the
// expected slots.
TEST(SymbolTable, CollidingNamesFollowTheProbeSequence) {
    tpx::Run run{RunSetup{}};
    filled(run, {});
    EXPECT_EQ(slot_of(run.symbols, "MOV"), 72);
    EXPECT_EQ(slot_of(run.symbols, "SHL"), 217);    // 72 + 145
    EXPECT_EQ(slot_of(run.symbols, "MOVSB"), 106);  // 217 + 145 - 256
    EXPECT_EQ(slot_of(run.symbols, "MOVSW"), 251);  // after 72, 217 and 106
    EXPECT_EQ(slot_of(run.symbols, "AX"), 212);
    EXPECT_EQ(lookup_opcode(run, "MOVSW"), &integer_opcodes[OP_MOVSW]);
    EXPECT_EQ(lookup_opcode(run, "SHL"), &integer_opcodes[OP_SHL]);
}

// The switches add their rows independently: 3, 58, 17 and 3 over the base of 73, so all four
// together give 73 + 81 = 154.
TEST(SymbolTable, RowCountsFollowTheSwitches) {
    struct Case {
        std::initializer_list<Switch> on;
        int rows;
    } cases[] = {
        {{}, 73},
        {{SW_1}, 76},
        {{SW_7}, 131},
        {{SW_E}, 90},
        {{SW_M}, 76},
        {{SW_1, SW_7, SW_E, SW_M}, 154},
    };
    for (const Case& c : cases) {
        tpx::Run run{RunSetup{}};
        filled(run, c.on);
        EXPECT_EQ(run.symbols.rows, c.rows);
        int used = 0;
        // Counts the occupied slots separately, so that the row counter cannot drift from the
        // table.
        for (const Symbol& s : run.symbols.slots) used += s.kind != SymbolKind::None;
        EXPECT_EQ(used, c.rows);
    }
}

TEST(SymbolTable, LookupsGiveTheRowOfTheirKindOrNothing) {
    tpx::Run run{RunSetup{}};
    filled(run, {});
    EXPECT_EQ(lookup_register(run, "CS"), &run.registers.record[R_CS]);
    // MOV is in the table, but as an opcode row, so asking for another kind gives null.
    EXPECT_EQ(lookup_register(run, "MOV"), nullptr);
    EXPECT_EQ(lookup_opcode(run, "AX"), nullptr);
    EXPECT_EQ(lookup_opcode(run, "mov"), nullptr);
    EXPECT_EQ(lookup_opcode(run, "FADD"), nullptr);
    EXPECT_EQ(lookup_opcode(run, "X"), nullptr);
    EXPECT_EQ(lookup_opcode(run, "MO"), nullptr);
    // MOVS hashes to 72 like MOV, so the walk meets MOV, SHL, MOVSB and MOVSW and must reject all
    // four on the whole name.
    EXPECT_EQ(lookup_opcode(run, "MOVS"), nullptr);
    EXPECT_EQ(lookup_library(run, "_FADD"), nullptr);
    EXPECT_EQ(lookup_opcode(run, "ENTER"), nullptr);

    tpx::Run all{RunSetup{}};
    filled(all, {SW_1, SW_7, SW_E, SW_M});
    EXPECT_EQ(lookup_opcode(all, "FADD")->properties, 0x2000);
    EXPECT_EQ(lookup_opcode(all, "IMULI"), &opcodes_186[OP_IMULI]);
    EXPECT_EQ(lookup_library(all, "_FADD"), &fp_call_rows[0]);
    EXPECT_EQ(lookup_library(all, "_MOVE_"), &block_move_rows[0]);
    EXPECT_EQ(lookup_library(all, "_rotr_"), &inline_library_rows[16]);
    EXPECT_EQ(lookup_opcode(all, "_FADD"), nullptr);
    // Every row can be found again under its own name.
    for (const Symbol& s : all.symbols.slots) {
        if (s.kind == SymbolKind::None) continue;
        // Comparing addresses also requires unique names: of two rows with one name, the lookup
        // would give the first it meets for both.
        EXPECT_EQ(symbol_lookup(all.symbols, s.name), &s) << s.name;
    }
}

TEST(SymbolTable, AFullTableTakesNoMoreAndStillAnswers) {
    static char names[300][4];
    SymbolTable table;
    // The first two letters encode i, as in 27 giving BBZ, so all 300 names differ and the slots
    // run out before the loop ends.
    for (int i = 0; i < 300; ++i) {
        names[i][0] = static_cast<char>('A' + i % 26);
        names[i][1] = static_cast<char>('A' + i / 26);
        names[i][2] = 'Z';
        names[i][3] = '\0';
        Symbol s;
        s.kind = SymbolKind::Opcode;
        s.name = names[i];
        symbol_insert(table, s);
    }
    EXPECT_EQ(table.rows, SYMBOL_SLOTS);
    // Each name that found a slot answers with it; the others with nothing.
    for (int i = 0; i < 300; ++i) {
        int slot = slot_of(table, names[i]);
        const Symbol* found = symbol_lookup(table, names[i]);
        EXPECT_EQ(found, slot < 0 ? nullptr : &table.slots[slot]) << names[i];
    }
    EXPECT_NE(symbol_lookup(table, names[0]), nullptr);
    EXPECT_EQ(symbol_lookup(table, "QQQQ"), nullptr);  // the walk comes back to its start
}

TEST(OpcodeTables, PropertiesTheParserAndRulesRelyOn) {
    struct Case {
        const char* name;
        uint16_t properties;
    } cases[] = {
        {"LINE", 0x0000}, {"MOV", 0x5042}, {"PUSH", 0x0080}, {"CMP", 0x00D0},
        {"ADD", 0x4852},  {"_CALL", 0x0020}, {"JZ", 0x0300}, {"POP", 0x1002},
        {"_RET", 0x0000}, {"TEST", 0x88C0}, {"XOR", 0xC842}, {"LEA", 0x1002},
        {"IMUL", 0x00AC}, {"CWD", 0x0008}, {"JG", 0x0500},  {"NEG", 0x4012},
        {"XCHG", 0x0803}, {"SAHF", 0x0010}, {"REP", 0x0020}, {"LES", 0x5002},
        {"ROR", 0x4002},
    };
    tpx::Run run{RunSetup{}};
    filled(run, {});
    for (const Case& c : cases) {
        const Opcode* op = lookup_opcode(run, c.name);
        // An ASSERT, because the next check dereferences op.
        ASSERT_NE(op, nullptr) << c.name;
        EXPECT_EQ(op->properties, c.properties) << c.name;
    }
    EXPECT_EQ(integer_opcodes[0].handler, rule_done);
    EXPECT_EQ(opcodes_186[OP_IMULI].properties, 0x0062);
    // Ties the count to the table: a row added at the end would move F2XM1 off the last index.
    EXPECT_STREQ(opcodes_8087[OPCODE8087_COUNT - 1].name, "F2XM1");
    EXPECT_EQ(rule_done(run), 1);
    EXPECT_EQ(rule_general(run), 0);
}

}  // namespace
}  // namespace tpx
