#pragma once
// Loads skin elements through the editor framework's own skin image set (the
// "_2x" image first, else the plain image enlarged twice) and reads their
// pixels as RGBA.

#include "gui/GuiBitmap.h"
#include "gui/SkinImageSet.h"
#include "platform/Resources.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace skintest {

// A skin image set over a list of names, as the editor's sets are.
class NamedSkinSet : public pelm::synth::SkinImageSet {
public:
    explicit NamedSkinSet(std::vector<std::string> names) : m_names(std::move(names)) {}
    int32_t GetCount() const override { return static_cast<int32_t>(m_names.size()); }
    std::string GetName(int32_t index) const override { return m_names[static_cast<size_t>(index)]; }

private:
    std::vector<std::string> m_names;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool enlarged = false;

    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Pixels of a loaded bitmap, blue-green-red-alpha in memory, as RGBA.
inline void CopyPixels(GuiBitmap& bitmap, Image& out)
{
    out.width = bitmap.m_iWidth;
    out.height = bitmap.m_iHeight;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    const uint8_t* rows = bitmap.Lock();
    if (!rows)
        return;
    const int stride = bitmap.GetStride();
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = rows + y * stride + x * 4;
            uint8_t* q = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
    bitmap.Unlock();
}

// One element as the skin set loads it; false when it stays an empty bitmap.
inline bool LoadElement(const std::string& name, Image& out)
{
    out = Image {};
    NamedSkinSet set({name});
    set.Load();
    GuiBitmap* bitmap = set.GetBitmap(0);
    if (!bitmap || bitmap->m_iWidth == 0)
        return false;
    CopyPixels(*bitmap, out);
    out.enlarged = pelm::platform::FindResource("PNG", (name + "_2x").c_str()) == nullptr;
    return true;
}

}  // namespace skintest
