#pragma once
// The bridge's program-change parameter: 128 programs as a stepped value,
// shown as "Program 001" to "Program 128".

#include <string>

#include "public.sdk/source/vst/vstparameters.h"

namespace pelm::vst3wrapper {

class ProgramChangeParameter : public Steinberg::Vst::Parameter {
public:
    static constexpr int kPrograms = 128;

    // A non-empty prefix goes before both titles, with a blank between.
    ProgramChangeParameter(Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unitId, const std::string& namePrefix);

    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const override;
    void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const override;
    // Reads "Program 5", "program 005" or "5" (1 to 128).
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const override;

    OBJ_METHODS(ProgramChangeParameter, Steinberg::Vst::Parameter)
};

// "Program " and the 1-based number in at least three digits.
std::string programName(int programIndex);

}  // namespace pelm::vst3wrapper
