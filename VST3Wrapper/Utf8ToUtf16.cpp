#include "VST3Wrapper/Utf8ToUtf16.h"

#include <cstring>

namespace pelm::vst3wrapper {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i] and advances i past it; a malformed or
// truncated sequence (overlong forms and surrogates included) yields
// U+FFFD and advances by the bytes that belonged to it.
char32_t DecodeOne(const unsigned char* text, size_t length, size_t& i)
{
    unsigned char lead = text[i++];
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t value;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= length || (text[i] & 0xC0) != 0x80)
            return kReplacement;  // the byte that broke the sequence starts the next one
        value = (value << 6) | (text[i++] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    return value;
}

}  // namespace

std::u16string Utf8ToUtf16(const char* text)
{
    std::u16string result;
    if (!text)
        return result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length;) {
        char32_t c = DecodeOne(bytes, length, i);
        if (c >= 0x10000) {
            c -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (c >> 10));
            result += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            result += static_cast<char16_t>(c);
        }
    }
    return result;
}

bool Utf8ToUtf16(const char* text, Steinberg::char16* target, size_t capacity)
{
    if (!target || capacity == 0)
        return false;
    std::u16string converted = Utf8ToUtf16(text);
    if (converted.size() >= capacity)
        return false;
    std::memcpy(target, converted.data(), converted.size() * sizeof(char16_t));
    target[converted.size()] = 0;
    return true;
}

}  // namespace pelm::vst3wrapper
