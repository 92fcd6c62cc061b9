// Register records and the fixed register table (source/register_table.h),
// and the processor's flags as the register model tracks them.
#pragma once

#include <cstdint>

#include "source/register_table.h"

namespace tpx {

// The processor's flags, by their bits in the flags word.
constexpr uint16_t FLAG_C = 0x0001;
constexpr uint16_t FLAG_P = 0x0004;
constexpr uint16_t FLAG_A = 0x0010;
constexpr uint16_t FLAG_Z = 0x0040;
constexpr uint16_t FLAG_S = 0x0080;
constexpr uint16_t FLAG_O = 0x0800;
constexpr uint16_t FLAGS_ALL = FLAG_C | FLAG_P | FLAG_A | FLAG_Z | FLAG_S | FLAG_O;

}  // namespace tpx
