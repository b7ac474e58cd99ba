/*
 * Turns effect parameter values into display text without printing floats directly. RoundAbs
 * splits the magnitude of a value into an integer whole part and integer decimals, and snprintf
 * prints these as "%d.%0Nd". FormatSigned and FormatUnsigned fix the width and decimal count for
 * the numbered variants. The public formatters choose a layout by special case or magnitude, then
 * go through those helpers or CopyFxText. Callers own the text buffer, which must hold kFxTextMax
 * + 1 chars.
 */
#include "effects/FxFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/ParamQuantise.h"

namespace pelm::synth {

namespace {

// Every snprintf here is bounded by this size, so longer results are cut off at kFxTextMax
// characters plus the terminator.
constexpr size_t kBufferSize = kFxTextMax + 1;

// Integer part and `digits` decimals of |v| rounded by adding half of the last unit.
struct Rounded {
    int whole;
    int decimals;
};

Rounded RoundAbs(float v, int digits) {
    // Add the half unit, truncate, then split in whole units so 3.25 -> 3.3 does not
    // lose its last digit to 0.29999 * 10.
    int64_t scale = 1;
    for (int i = 0; i < digits; ++i) scale *= 10;
    // Example: v = -3.25, digits = 1 gives a = 32.5 + 0.5 = 33.0, so units = 33, whole = 3 and
    // decimals = 3. The sign is left to the caller.
    double a = std::fabs(static_cast<double>(v)) * static_cast<double>(scale) + 0.5;
    const double limit = 2.0e9 * static_cast<double>(scale);  // keeps the whole part an int; NaN reads as 0
    // Infinity and values at or above the limit clamp to it, so whole becomes 2000000000, which
    // still fits an int.
    if (!(a < limit)) a = a != a ? 0.0 : limit;
    const auto units = static_cast<int64_t>(a);
    return {static_cast<int>(units / scale), static_cast<int>(units % scale)};
}

// " %2d.0", "+%2d.%0Nd", "-%2d.%0Nd" families: zero shows a blank sign and zero decimals.
void FormatSigned(float v, char* text, int width, int digits) {
    if (text == nullptr) return;
    // The zero test runs before rounding, so a nonzero value that rounds to zero keeps its sign.
    // For example, 0.01 with one digit prints "+ 0.0".
    if (v == 0.0f) {
        std::snprintf(text, kBufferSize, " %*d.%0*d", width, 0, digits, 0);
        return;
    }
    const Rounded r = RoundAbs(v, digits);
    std::snprintf(text, kBufferSize, "%c%*d.%0*d", v > 0.0f ? '+' : '-', width, r.whole, digits, r.decimals);
}

void FormatUnsigned(float v, char* text, int width, int digits) {
    if (text == nullptr) return;
    const Rounded r = RoundAbs(v, digits);
    std::snprintf(text, kBufferSize, "%*d.%0*d", width, r.whole, digits, r.decimals);
}

}  // namespace

void CopyFxText(char* text, const char* source) {
    if (text == nullptr) return;
    if (source == nullptr) {
        text[0] = '\0';
        return;
    }
    // A source longer than kFxTextMax is truncated to kFxTextMax characters, and the terminator
    // goes after them.
    const size_t n = strnlen(source, kFxTextMax);
    std::memcpy(text, source, n);
    text[n] = '\0';
}

void FormatNoteLength(float normalised, char* text) {
    static const char* const kNames[8] = {"1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1"};
    CopyFxText(text, kNames[NormToStep(normalised, 8, 0)]);
}

void FormatGainDb(float gain, char* text) {
    if (gain <= 0.0f) {
        CopyFxText(text, "  -oo   ");
        return;
    }
    FormatFixed3(20.0f * std::log10(gain), text);
}

void FormatBalance(float normalised, char* text) {
    if (text == nullptr) return;
    // Each side shows the remaining and the moved share of 100. For example, s = -50 prints
    // "050:-050".
    const int s = NormToStep(normalised, 201, -100);
    if (s == 0) {
        std::snprintf(text, kBufferSize, "%03d: %03d", 100, 0);
    } else if (s < 0) {
        std::snprintf(text, kBufferSize, "%03d:-%03d", 100 + s, -s);
    } else {
        std::snprintf(text, kBufferSize, "%03d:+%03d", 100 - s, s);
    }
}

void FormatSigned2x1(float v, char* text) { FormatSigned(v, text, 2, 1); }
void Format2x1(float v, char* text) { FormatUnsigned(v, text, 2, 1); }
void FormatSigned2x2(float v, char* text) { FormatSigned(v, text, 2, 2); }
void Format2x2(float v, char* text) { FormatUnsigned(v, text, 2, 2); }
void FormatSigned2x3(float v, char* text) { FormatSigned(v, text, 2, 3); }
void Format2x3(float v, char* text) { FormatUnsigned(v, text, 2, 3); }
void FormatSigned3x1(float v, char* text) { FormatSigned(v, text, 3, 1); }
void Format3x1(float v, char* text) { FormatUnsigned(v, text, 3, 1); }
void Format3x2(float v, char* text) { FormatUnsigned(v, text, 3, 2); }

void FormatFixed3(float v, char* text) {
    if (text == nullptr) return;
    const Rounded r = RoundAbs(v, 3);
    // The sign comes from v itself, not from the rounded digits.
    std::snprintf(text, kBufferSize, v >= 0.0f ? "%d.%03d" : "-%d.%03d", r.whole, r.decimals);
}

void FormatFrequency(float hz, char* text) {
    if (text == nullptr) return;
    // 999.995 is the point where two-decimal rounding would reach 1000.00 and widen the field.
    // From there the value is shown in kHz instead, so 999.996 prints " 1.00k".
    if (hz > 999.995f) {
        const Rounded r = RoundAbs(hz / 1000.0f, 2);
        std::snprintf(text, kBufferSize, "%2d.%02dk", r.whole, r.decimals);
    } else {
        FormatUnsigned(hz, text, 3, 2);
    }
}

void FormatFrequencyThru(float hz, char* text) {
    if (hz > 20000.0f) {
        CopyFxText(text, "Thru ");
        return;
    }
    FormatFrequency(hz, text);
}

void FormatInteger(int32_t n, char* text) {
    if (text == nullptr) return;
    if (n >= 100000000) {
        CopyFxText(text, " Huge!  ");
        return;
    }
    std::snprintf(text, kBufferSize, "%7d", static_cast<int>(n));
}

void FormatOnOff(float normalised, char* text) { CopyFxText(text, NormToBool(normalised) ? "On" : "Off"); }

void FormatRatio(float slope, char* text) {
    if (text == nullptr) return;
    if (slope == 0.0f) {
        CopyFxText(text, "oo  :1");
        return;
    }
    const float ratio = 1.0f / slope;
    // Two decimals from 10 upward and three below keep the text about the same width. For example,
    // slope 0.25 gives ratio 4 and prints "4.000:1".
    if (ratio >= 10.0f) {
        const Rounded r = RoundAbs(ratio, 2);
        std::snprintf(text, kBufferSize, "%2d.%02d:1", r.whole, r.decimals);
    } else {
        const Rounded r = RoundAbs(ratio, 3);
        std::snprintf(text, kBufferSize, "%1d.%03d:1", r.whole, r.decimals);
    }
}

void FormatMidiOrValue(float v, char* text) {
    if (v < 20.0f) {
        CopyFxText(text, "MIDI");
        return;
    }
    FormatUnsigned(v, text, 3, 1);
}

void FormatTime(float v, char* text) {
    if (text == nullptr) return;
    // Fewer decimals as the magnitude grows keep the field narrow. For example, 5.0 prints
    // "5.000", 50.0 prints "50.00" and 500.0 prints "500.0".
    if (v < 10.0f) {
        const Rounded r = RoundAbs(v, 3);
        std::snprintf(text, kBufferSize, "%d.%03d", r.whole, r.decimals);
    } else if (v < 100.0f) {
        FormatUnsigned(v, text, 2, 2);
    } else if (v < 1000.0f) {
        FormatUnsigned(v, text, 3, 1);
    } else {
        // Only whole units are shown from 1000 upward. For example, 1234.6 becomes a = 1235.1 and
        // prints "1235".
        std::snprintf(text, kBufferSize, "%4d", RoundAbs(v, 0).whole);
    }
}

void FormatPanMapped(float m, float mappedNegated, char* text) {
    if (text == nullptr) return;
    if (m == 0.0f) {
        CopyFxText(text, "Center");
    } else if (m > 0.0f) {
        std::snprintf(text, kBufferSize, "R%4.2f", static_cast<double>(m));
    } else {
        // The left side prints the map of -m, so its number is shown without a minus sign after
        // the L.
        std::snprintf(text, kBufferSize, "L%4.2f", static_cast<double>(mappedNegated));
    }
}

}  // namespace pelm::synth
