#pragma once
// The three constants that make Halvo.vst3 and HalvoFX.vst3 differ. Each
// bundle defines kThisBuild in BuildConstants.cpp from its compile
// definitions; a white-box test defines its own.

#include <cstdint>

namespace pelm::vst3wrapper {

struct BridgeBuild {
    const char* productName;    // class name, library file name, host product string, class ID
    int32_t uniqueId;           // the wrapped VST 2.4 plug-in's unique ID
    const char* subCategories;  // the class record's sub-categories
};

extern const BridgeBuild kThisBuild;

// Four characters packed first-in-most-significant, as VST 2.4 does it.
constexpr int32_t FourCharId(const char (&id)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(id[3])));
}

}  // namespace pelm::vst3wrapper
