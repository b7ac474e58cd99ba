#pragma once
// The 22 effect types of the unit, by number: four-character id, class, the
// code the panel's LCD shows and the long, short and menu names.

#include <cstdint>

namespace pelm::synth {

inline constexpr int kEffectTypeCount = 22;
inline constexpr uint32_t kNoEffectId = 0x6E6F6678u;  // "nofx"
inline constexpr uint32_t kInvalidEffectId = 0xFFFFFFFFu;

struct EffectTypeRow {
    uint32_t id;            // first character in the most significant byte; three-letter ids end in a blank
    const char* className;
    const char* lcd;
    const char* longName;   // the unit's display of parameters 10 and 15
    const char* shortName;  // up to 16 characters
    const char* menuName;
};

extern const EffectTypeRow EffectTypeTable[kEffectTypeCount];

// The id of row n, or kInvalidEffectId outside 0..21.
uint32_t EffectIdFromIndex(int32_t n);
// The row of an id, or -1.
int32_t EffectIndexFromId(uint32_t id);

}  // namespace pelm::synth
