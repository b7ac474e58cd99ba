/*
 * Turns the text of an editor field into an int32_t or a double without the C library's
 * conversions. Both forms share one pass over leading white space (space, or tab through carriage
 * return) and a single sign, then read decimal digits up to the first other character.
 */
#include "editor/TypedNumbers.h"

#include <cmath>

namespace pelm::synth {

namespace {

// Skips white space and a sign; answers whether the sign was a minus.
bool SkipToDigits(const char*& text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    if (*text == '+' || *text == '-')
        return *text++ == '-';
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t ReadTypedInteger(const char* text)
{
    if (!text)
        return 0;
    const bool negative = SkipToDigits(text);
    int64_t n = 0;
    // Digits after n reaches INT32_MAX are still consumed but no longer added, so n stays well
    // inside int64: "99999999999" clamps to 2147483647, and a minus gives -2147483647.
    for (; IsDigit(*text); ++text)
        if (n < INT32_MAX)
            n = n * 10 + (*text - '0');
    if (n > INT32_MAX)
        n = INT32_MAX;
    return static_cast<int32_t>(negative ? -n : n);
}

double ReadTypedDecimal(const char* text)
{
    if (!text)
        return 0.0;
    const bool negative = SkipToDigits(text);
    constexpr double kLimit = 1e15;  // far beyond any field's range, and exact
    double value = 0.0;
    for (; IsDigit(*text); ++text)
        if (value < kLimit)
            value = value * 10.0 + (*text - '0');
    if (*text == '.') {
        double place = 0.1;
        for (++text; IsDigit(*text); ++text, place *= 0.1)
            value += (*text - '0') * place;
    }
    return negative ? -value : value;
}

}  // namespace pelm::synth
