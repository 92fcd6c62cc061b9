// 80186 instructions written as data bytes.
//
// The assembler that reads the output knows only the 8086 instruction set,
// so with switch 1 every ENTER, LEAVE, IMULI, PUSH of a constant and shift
// or rotate by a constant count other than 1 is written as DB and DW lines
// holding its machine code, the instruction itself kept as the comment.
#pragma once

#include <string>

#include "source/line.h"

namespace tpx {

// The texts an encoded record points at while it is written; the writer
// owns them, and they are rewritten for every encoded line.
struct Encoding186 {
    std::string label;
    std::string kept;
    std::string op1;
    std::string op2;
};

// Rewrites an eligible record's fields so that its ordinary output text is
// the byte lines; leaves any other record as it is.
void encode_80186(Line* line, Encoding186& scratch);

}  // namespace tpx
