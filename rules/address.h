// Texts of the address rules that the combining rules share.
#pragma once

#include <string>

namespace tpx {

// The constant that a LEA of an operand addressed through one register
// alone adds to that register: «WORD [BX+4]» gives "4", «WORD [DI-2]»
// "-2", «WORD _t_[SI+2]» "OFFSET _t_+2", «WORD [SI]» nothing.
std::string address_addend(const char* operand);

// The OFFSET operand of an address without registers, a displacement in
// brackets written as a sum: «_buf_» gives "OFFSET _buf_", «_t_[4]»
// "OFFSET _t_+4", «_t_[-2]» "OFFSET _t_-2".
std::string offset_operand(const std::string& address);

}  // namespace tpx
