#pragma once
// The factory sounds as they are designed: banks of sounds, each one the init
// program with panel readings, patch cables and two effect programs on top.

#include <cstdint>
#include <string>
#include <vector>

namespace pelm::synth::factory {

// One synthesizer parameter by its table name, set to the value its value
// text shows as the reading ("Saw", "6.50", "+7.00", "Poly", "16").
struct SynthSetting {
    std::string param;
    std::string reading;
};

// A patch cable from an output jack to an input jack, by engine jack id.
struct CableDesign {
    int32_t output;
    int32_t input;
};

struct PresetDesign {
    std::string name;  // program, sound and information name; at most 16 characters
    int32_t typeId;    // sound type (SoundTagTable id), -1 for no tag
    std::string hint;  // the second information text: how to play it; at most 24 characters
    std::vector<SynthSetting> settings;  // applied in order over the init program
    std::vector<CableDesign> cables;
    std::string fx1;  // factory effect program of unit 1; "" keeps the unit's init program
    std::string fx2;  // and of unit 2
    // The units' Output Gain readings ("6.000" dB at most) for a sound that its
    // Volume at full cannot bring to the common level, or whose level into a
    // level-dependent unit (a drive, a compressor) sets its character, so that
    // its trim goes after the unit; "" keeps the program's own.
    std::string fx1OutputGain{};
    std::string fx2OutputGain{};
};

struct BankDesign {
    std::string name;  // the bank's folder name
    std::vector<PresetDesign> presets;
};

// Why sounds of a type stay out of the common level of the factory set, or
// null when they share it.
const char* LevelExemption(int32_t typeId);

// The banks in the order their folders sort; sounds are numbered through all
// banks in this order, so the library lists them in this order too.
const std::vector<BankDesign>& FactoryBanks();

}  // namespace pelm::synth::factory
