#pragma once
// Numbers typed into the editor's text fields. Reading skips leading white
// space, takes an optional sign and then the digits up to the first character
// that does not fit; text without digits reads as 0. Results are always
// finite: the integer form saturates, the decimal form stops adding digits
// once they no longer change the value.

#include <cstdint>

namespace pelm::synth {

int32_t ReadTypedInteger(const char* text);
// Digits with an optional decimal point ("440.5", "-.25").
double ReadTypedDecimal(const char* text);

}  // namespace pelm::synth
