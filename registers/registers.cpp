// The register records' initial state.
#include "registers/state.h"

namespace tpx {

RegisterState::RegisterState() {
    for (int i = 0; i < REGISTER_COUNT; ++i) {
        RegisterRecord& r = record[i];
        r.name = register_table[i].name;
        // AH to DX start undefined; ES, SP, BP, DS, SS and CS unknown.
        r.flags = static_cast<uint16_t>(register_table[i].class_bits |
                                        (i < R_ES ? REG_UNDEFINED : REG_UNKNOWN));
        r.content_length = 0;
        r.content_text[0] = '\0';
        r.index = static_cast<RegisterIndex>(i);
    }
}

}  // namespace tpx
