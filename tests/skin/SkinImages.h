#pragma once
// Decodes the embedded skin images the way the editor's loader finds them:
// "NAME_2x" first, else "NAME" enlarged twice by repeating pixels.

#include "platform/Resources.h"

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace skintest {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool enlarged = false;

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline bool Decode(const pelm::platform::ResourceEntry* entry, Image& out)
{
    if (!entry || entry->size < 8 || png_sig_cmp(entry->data, 0, 8) != 0)
        return false;
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, entry->data, entry->size))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return true;
}

// The skin set's load of one element; false when neither image exists.
inline bool LoadElement(const std::string& name, Image& out)
{
    out = Image {};
    if (Decode(pelm::platform::FindResource("PNG", (name + "_2x").c_str()), out))
        return true;
    Image plain;
    if (!Decode(pelm::platform::FindResource("PNG", name.c_str()), plain))
        return false;
    out.width = plain.width * 2;
    out.height = plain.height * 2;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c)
                out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] = plain.At(x / 2, y / 2)[c];
    out.enlarged = true;
    return true;
}

}  // namespace skintest
