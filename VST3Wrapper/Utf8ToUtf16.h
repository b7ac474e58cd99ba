#pragma once
// Every 8-bit text that goes into an SDK string (bus names, titles, display
// texts, program names) is read as UTF-8 and written as UTF-16.

#include <string>

#include "pluginterfaces/base/ftypes.h"

namespace pelm::vst3wrapper {

// UTF-16 of a UTF-8 text; each malformed sequence becomes one U+FFFD.
std::u16string Utf8ToUtf16(const char* text);

// Converts into a target of `capacity` units. When the result (without its
// terminator) has `capacity` units or more the target is left unchanged and
// the answer is false; otherwise it is copied with a terminating zero.
bool Utf8ToUtf16(const char* text, Steinberg::char16* target, size_t capacity);

// The same for the SDK's 128-unit strings.
inline bool toString128(const char* text, Steinberg::char16* target) { return Utf8ToUtf16(text, target, 128); }

}  // namespace pelm::vst3wrapper
