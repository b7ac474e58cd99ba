/*
 * Formats and parses value texts in the "C" locale by switching only the calling thread's locale
 * with uselocale for each conversion and restoring it afterwards, so the process locale and other
 * threads are untouched; it also offers a bounded, zero-filling copy and an ASCII case-insensitive
 * compare.
 */
#include "plugin/ValueText.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace pelm::synth {

namespace {

locale_t ClassicLocale() {
    // Created once on first use and shared by every thread and call.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Switches the calling thread to the "C" locale for one conversion.
class ClassicLocaleScope {
public:
    ClassicLocaleScope() : previous_(uselocale(ClassicLocale())) {}
    ~ClassicLocaleScope() { uselocale(previous_); }
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t previous_;
};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int FormatCText(char* text, size_t capacity, const char* format, ...) {
    if (capacity == 0) return 0;
    int written;
    {
        ClassicLocaleScope scope;
        va_list args;
        va_start(args, format);
        written = std::vsnprintf(text, capacity, format, args);
        va_end(args);
    }
    if (written < 0) {
        text[0] = '\0';
        return 0;
    }
    // vsnprintf reports the full length it wanted, so a truncated result is clamped: capacity 4
    // and "10.00" give written 5, text "10." and a return of 3.
    return static_cast<size_t>(written) < capacity ? written : static_cast<int>(capacity - 1);
}

double ParseCDouble(const char* text) {
    ClassicLocaleScope scope;
    return std::strtod(text, nullptr);
}

int32_t ParseCInt(const char* text) {
    long long value;
    {
        ClassicLocaleScope scope;
        value = std::strtoll(text, nullptr, 10);
    }
    // "3000000000" parses to 3000000000 and returns INT32_MAX.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void CopyBoundedText(char* dest, const char* text, size_t capacity) {
    if (capacity == 0) return;
    size_t i = 0;
    for (; i + 1 < capacity && text[i] != '\0'; ++i) dest[i] = text[i];
    // Zero-fills from the terminator on: capacity 4 and "ab" give 'a','b',0,0.
    std::memset(dest + i, 0, capacity - i);
}

bool EqualsIgnoringCase(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
        // Tested after the compare, so both strings end here together and are equal.
        if (a[i] == '\0') return true;
    }
    return true;
}

}  // namespace pelm::synth
