#pragma once
// Name rules of the preset tree. Two letter foldings are in use: folders and
// files are ordered with letters folded to upper case, sounds with letters
// folded to lower case, so "_" sorts after letters in the first and before
// them in the second. Only A-Z/a-z fold; other bytes compare by value (UTF-8
// byte order is code-point order), independent of the locale.

#include <string>

namespace pelm::synth {

bool LessUpperFold(const std::string& a, const std::string& b);
bool LessLowerFold(const std::string& a, const std::string& b);
// True for names ending in ".fxp", letter case ignored.
bool HasProgramFileExtension(const std::string& fileName);
// True when every byte is 127 or below.
bool IsAsciiName(const std::string& name);

}  // namespace pelm::synth
