#pragma once
// Value texts are printed with printf formats and parsed with the C library's
// conversions. Hosts may switch the process locale (a decimal comma would turn
// "10.00" into "10,00"), so every text here is made and read in the "C" locale
// whatever locale the process or the calling thread has.

#include <cstddef>
#include <cstdint>

namespace pelm::synth {

// snprintf in the "C" locale. Writes at most capacity - 1 characters and always
// a terminator (nothing when capacity is 0). Returns the characters written.
int FormatCText(char* text, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// atof in the "C" locale: leading blanks, an optional sign and the longest
// number prefix; 0.0 when nothing converts.
double ParseCDouble(const char* text);

// atoi in the "C" locale, saturating at the int32 range instead of overflowing.
int32_t ParseCInt(const char* text);

// Copies text into a buffer of capacity bytes: at most capacity - 1 characters,
// always terminated, the rest of the buffer up to capacity zero-filled.
void CopyBoundedText(char* dest, const char* text, size_t capacity);

// ASCII case-insensitive comparison of at most count characters, stopping at a
// terminator, independent of the locale's character classes. True when equal.
bool EqualsIgnoringCase(const char* a, const char* b, size_t count);

}  // namespace pelm::synth
