/*
 * Checks the effect parameter text formatters against exact strings at the edges of their ranges,
 * and checks that they and CopyFxText return without writing when given a null buffer. A table of
 * cases pairs each formatter call, already bound to its input, with the text it must produce.
 * Formatted runs one case on a scratch buffer and returns what was written. The second test also
 * pins CopyFxText's cut at kFxTextMax characters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "effects/FxFormat.h"

using namespace pelm::synth;

namespace {

// One table row: the name reported on failure, a formatter call with its input fixed, and the
// exact text it must write.
struct FormatCase {
    const char* name;
    std::function<void(char*)> format;
    const char* expected;
};

// Runs one formatter on a 64-byte buffer that is first filled with 'x', so any byte the formatter
// skips before its terminator shows up as 'x' in the result instead of passing as a zero.
std::string Formatted(const std::function<void(char*)>& f) {
    char text[64];
    std::memset(text, 'x', sizeof(text));
    f(text);
    return text;
}

}  // namespace

// Rows sit on both sides of each threshold the formatters switch at: On at 0.5 against Off at
// 0.49, "Thru" just above 20000 but "20.00k" at 20000, "999.99" just below 1000 but " 1.00k" at
// 1000. 0.501187205 is 10^(-6/20), so the gain row must read exactly "-6.000".
TEST(FxFormat, EachFormatterAtItsBoundaries) {
    const FormatCase cases[] = {
        {"note first", [](char* t) { FormatNoteLength(0.0f, t); }, "1/16"},
        {"note last", [](char* t) { FormatNoteLength(1.0f, t); }, "1/1"},
        {"note 3/7", [](char* t) { FormatNoteLength(3.0f / 7.0f, t); }, "1/4T"},
        {"gain silence", [](char* t) { FormatGainDb(0.0f, t); }, "  -oo   "},
        {"gain unity", [](char* t) { FormatGainDb(1.0f, t); }, "0.000"},
        {"gain -6 dB", [](char* t) { FormatGainDb(0.501187205f, t); }, "-6.000"},
        {"balance centre", [](char* t) { FormatBalance(0.5f, t); }, "100: 000"},
        {"balance dry side", [](char* t) { FormatBalance(0.25f, t); }, "050:-050"},
        {"balance wet end", [](char* t) { FormatBalance(1.0f, t); }, "000:+100"},
        {"signed2x1 zero", [](char* t) { FormatSigned2x1(0.0f, t); }, "  0.0"},
        {"signed2x1 pos", [](char* t) { FormatSigned2x1(3.25f, t); }, "+ 3.3"},
        {"signed2x1 neg", [](char* t) { FormatSigned2x1(-12.04f, t); }, "-12.0"},
        {"2x1", [](char* t) { Format2x1(9.96f, t); }, "10.0"},
        {"signed2x2 zero", [](char* t) { FormatSigned2x2(0.0f, t); }, "  0.00"},
        {"signed2x2 neg", [](char* t) { FormatSigned2x2(-1.5f, t); }, "- 1.50"},
        {"2x2", [](char* t) { Format2x2(2.5f, t); }, " 2.50"},
        {"signed2x3 zero", [](char* t) { FormatSigned2x3(0.0f, t); }, "  0.000"},
        {"signed2x3 pos", [](char* t) { FormatSigned2x3(0.125f, t); }, "+ 0.125"},
        {"2x3", [](char* t) { Format2x3(0.5f, t); }, " 0.500"},
        {"signed3x1 zero", [](char* t) { FormatSigned3x1(0.0f, t); }, "   0.0"},
        {"signed3x1 neg", [](char* t) { FormatSigned3x1(-100.0f, t); }, "-100.0"},
        {"3x1", [](char* t) { Format3x1(50.0f, t); }, " 50.0"},
        {"3x2", [](char* t) { Format3x2(1.006f, t); }, "  1.01"},
        {"fixed3 pos", [](char* t) { FormatFixed3(6.0f, t); }, "6.000"},
        {"fixed3 neg", [](char* t) { FormatFixed3(-0.25f, t); }, "-0.250"},
        {"frequency kHz", [](char* t) { FormatFrequency(1000.0f, t); }, " 1.00k"},
        {"frequency below kHz", [](char* t) { FormatFrequency(999.99f, t); }, "999.99"},
        {"frequency 20k", [](char* t) { FormatFrequency(20000.0f, t); }, "20.00k"},
        {"thru above 20k", [](char* t) { FormatFrequencyThru(20000.5f, t); }, "Thru "},
        {"thru at 20k", [](char* t) { FormatFrequencyThru(20000.0f, t); }, "20.00k"},
        {"integer", [](char* t) { FormatInteger(16, t); }, "     16"},
        {"integer huge", [](char* t) { FormatInteger(100000000, t); }, " Huge!  "},
        {"on", [](char* t) { FormatOnOff(0.5f, t); }, "On"},
        {"off", [](char* t) { FormatOnOff(0.49f, t); }, "Off"},
        {"ratio infinite", [](char* t) { FormatRatio(0.0f, t); }, "oo  :1"},
        {"ratio ten", [](char* t) { FormatRatio(0.1f, t); }, "10.00:1"},
        {"ratio small", [](char* t) { FormatRatio(0.5f, t); }, "2.000:1"},
        {"midi", [](char* t) { FormatMidiOrValue(19.9f, t); }, "MIDI"},
        {"tempo", [](char* t) { FormatMidiOrValue(120.0f, t); }, "120.0"},
        {"time ms", [](char* t) { FormatTime(1.5f, t); }, "1.500"},
        {"time tens", [](char* t) { FormatTime(12.345f, t); }, "12.35"},
        {"time hundreds", [](char* t) { FormatTime(250.0f, t); }, "250.0"},
        {"time thousand", [](char* t) { FormatTime(1000.0f, t); }, "1000"},
        {"pan centre", [](char* t) { FormatPanMapped(0.0f, 0.0f, t); }, "Center"},
        {"pan right", [](char* t) { FormatPanMapped(0.5f, 0.0f, t); }, "R0.50"},
        {"pan left", [](char* t) { FormatPanMapped(-0.25f, 0.25f, t); }, "L0.25"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every failing row, each tagged with its
    // name.
    for (const FormatCase& c : cases) EXPECT_EQ(Formatted(c.format), c.expected) << c.name;
}

// None of the null-buffer calls has an expectation: the test passes as long as they return.
TEST(FxFormat, NullBufferIsLeftAloneAndCopiesAreCutAt24) {
    FormatFrequency(1000.0f, nullptr);
    FormatGainDb(0.0f, nullptr);
    CopyFxText(nullptr, "abc");
    char text[64];
    // The source is 31 characters long, longer than kFxTextMax, so the copy has to be cut short
    // and end in a terminator.
    CopyFxText(text, "0123456789012345678901234567890");
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(kFxTextMax));
}
