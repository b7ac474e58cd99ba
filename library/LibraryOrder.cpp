/*
 * Implements the preset tree's name rules with case folding that touches only ASCII letters. One
 * comparison template, built with an upper-case or a lower-case fold, compares two names byte by
 * byte. The extension test folds each of the name's last four bytes to lower case and compares it
 * with a lower-case suffix. No function reads the locale.
 */
#include "library/LibraryOrder.h"

#include <algorithm>

namespace pelm::synth {

namespace {

unsigned char FoldUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

unsigned char FoldLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

template <unsigned char (*Fold)(unsigned char)>
bool LessFolded(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
    });
}

}  // namespace

bool LessUpperFold(const std::string& a, const std::string& b) {
    return LessFolded<FoldUpper>(a, b);
}

bool LessLowerFold(const std::string& a, const std::string& b) {
    return LessFolded<FoldLower>(a, b);
}

bool HasProgramFileExtension(const std::string& fileName) {
    static constexpr char kExtension[] = ".fxp";
    constexpr size_t kLength = sizeof kExtension - 1;
    if (fileName.size() < kLength) {
        return false;
    }
    for (size_t i = 0; i < kLength; ++i) {
        // Only the name's bytes are folded; the suffix is already lower case, so "A.FXP" matches,
        // and a name shorter than four bytes fails before this loop.
        if (FoldLower(static_cast<unsigned char>(fileName[fileName.size() - kLength + i])) !=
            static_cast<unsigned char>(kExtension[i])) {
            return false;
        }
    }
    return true;
}

bool IsAsciiName(const std::string& name) {
    // Every byte of a UTF-8 multibyte sequence is 128 or above and fails this test; an empty name
    // passes.
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= 127; });
}

}  // namespace pelm::synth
