#pragma once
// A parameter write queued at a sample offset inside a block. Effects push
// their derived values (coefficients, smoother targets, delay lengths) so a
// change lands at its sample, not at the block start.

#include <cstdint>
#include <cstring>

namespace pelm::synth {

struct FxParamEvent {
    enum Kind : int32_t { kWord = 0, kVector4 = 1 };

    int32_t sampleOffset = 0;
    int32_t kind = kWord;
    void* target = nullptr;
    union {
        uint32_t word;   // kWord: 32 bits stored as they are (a float or an int32)
        float vec[4];    // kVector4: 16 bytes
    } value{};

    void Apply() const {
        if (kind == kVector4) {
            std::memcpy(target, value.vec, sizeof(value.vec));
        } else {
            std::memcpy(target, &value.word, sizeof(value.word));
        }
    }
};

}  // namespace pelm::synth
