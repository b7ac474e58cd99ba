/*
 * Defines a stepped program-change parameter whose kPrograms values are spread evenly over 0 to 1
 * and shown as "Program NNN", numbered from 1. toString and fromString both go through toPlain and
 * toNormalized, so text and value agree in both directions.
 */
#include "VST3Wrapper/ProgramChangeParameter.h"

#include <cmath>
#include <cstdio>
#include <cwctype>

#include "VST3Wrapper/Utf8ToUtf16.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pelm::vst3wrapper {

std::string programName(int programIndex)
{
    char text[32];
    // Index 0 shows as "Program 001"; %03d pads to three digits, and wider numbers print in full.
    std::snprintf(text, sizeof text, "Program %03d", programIndex + 1);
    return text;
}

ProgramChangeParameter::ProgramChangeParameter(ParamID id, UnitID unitId, const std::string& namePrefix)
{
    std::string prefix = namePrefix.empty() ? "" : namePrefix + " ";
    info.id = id;
    info.unitId = unitId;
    // kPrograms - 1 steps give kPrograms distinct values.
    info.stepCount = kPrograms - 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange;
    toString128((prefix + "ProgramChange").c_str(), info.title);
    toString128((prefix + "PC").c_str(), info.shortTitle);
    info.units[0] = 0;
    valueNormalized = 0.0;
}

ParamValue ProgramChangeParameter::toPlain(ParamValue valueNormalized_) const
{
    return valueNormalized_ * (kPrograms - 1);
}

ParamValue ProgramChangeParameter::toNormalized(ParamValue plainValue) const { return plainValue / (kPrograms - 1); }

void ProgramChangeParameter::toString(ParamValue valueNormalized_, String128 string) const
{
    if (!string)
        return;
    // The plain value is rounded before naming, so a normalized value between steps shows the
    // nearest program.
    toString128(programName(static_cast<int>(std::lround(toPlain(valueNormalized_)))).c_str(), string);
}

bool ProgramChangeParameter::fromString(const TChar* string, ParamValue& valueNormalized_) const
{
    if (!string)
        return false;
    const char16_t* text = reinterpret_cast<const char16_t*>(string);
    const char16_t word[] = u"program";
    size_t i = 0;
    while (text[i] == u' ')
        ++i;
    size_t k = 0;
    // A case-insensitive "program" is skipped only when all seven letters match. " Program 12" and
    // "12" both parse, while "prog 12" fails because parsing then starts at the "p".
    while (word[k] && text[i + k] && std::towlower(static_cast<wint_t>(text[i + k])) == static_cast<wint_t>(word[k]))
        ++k;
    if (!word[k])
        i += k;
    while (text[i] == u' ')
        ++i;
    long number = 0;
    size_t digits = 0;
    // At most four digits are read and anything after them is ignored; "12" gives step 11, since
    // the text numbers programs from 1.
    for (; text[i] >= u'0' && text[i] <= u'9' && digits < 4; ++i, ++digits)
        number = number * 10 + (text[i] - u'0');
    if (digits == 0 || number < 1 || number > kPrograms)
        return false;
    valueNormalized_ = toNormalized(static_cast<ParamValue>(number - 1));
    return true;
}

}  // namespace pelm::vst3wrapper
