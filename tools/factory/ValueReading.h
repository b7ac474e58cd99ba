#pragma once
// Factory sounds are written down as panel readings ("Saw", "6.50", "+7.00",
// "1/16") rather than raw normalised values. A reading is turned into the
// value that the parameter's own value text shows as that reading.

#include <functional>
#include <optional>
#include <string>

namespace pelm::synth::factory {

// The value text of a parameter at a normalised value.
using ValueFormatter = std::function<std::string(float value)>;

// Texts compare without their blanks: "+ 7.00" reads as "+7.00", " 8'" as "8'".
std::string WithoutBlanks(const std::string& text);

// The normalised value in the middle of the range whose value text shows the
// reading; nullopt when no value in [0, 1] shows it. A reading shown over a
// range (a list entry, a rounded number) gives the range's middle, so the
// stored value sits safely inside it; a range that reaches 0 or 1 gives that end.
std::optional<float> FindValueForReading(const ValueFormatter& format, const std::string& reading);

}  // namespace pelm::synth::factory
