#pragma once
// Shared fixtures of the state tests: the effect init program every test
// binary completes the init template with, and byte-level helpers.

#include "plugin/StateRecords.h"

#include <cstring>
#include <vector>

namespace state_test {

using namespace pelm::synth;

// Completes the process-wide init template once with a recognisable effect program.
inline const FxProgramRecord& FxInit()
{
    static const FxProgramRecord fx = [] {
        FxProgramRecord r {};
        SetFieldText(r.name, "Fx Init");
        std::memcpy(&r.effectId, "xfon", 4);
        r.version = static_cast<int32_t>(kStateRecordVersion);
        r.param[1] = 1.0f;
        r.param[2] = 0.7777778f;
        CompleteInitProgramTemplate(r);
        return r;
    }();
    return fx;
}

inline const ProgramRecord& InitProgram()
{
    FxInit();
    return InitProgramTemplate();
}

template <class T>
std::vector<uint8_t> Bytes(const T& record)
{
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

template <class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A copy of a packed field, so that checks never bind a reference to an
// unaligned address.
template <class T>
T Value(T value)
{
    return value;
}

inline void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

}  // namespace state_test
