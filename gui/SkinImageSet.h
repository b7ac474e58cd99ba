#pragma once
// Base of the skin image sets: one bitmap per named element, filled from the
// library's PNG resources in one call, always at double resolution (the
// "_2X" image when there is one, else the plain image enlarged x2). Derived
// sets answer their element count and names.

#include <cstdint>
#include <memory>
#include <string>

#include "gui/GuiBitmap.h"

namespace pelm::synth {

class SkinImageSet {
public:
    SkinImageSet() = default;
    virtual ~SkinImageSet();
    SkinImageSet(const SkinImageSet&) = delete;
    SkinImageSet& operator=(const SkinImageSet&) = delete;

    // Number of elements of the set.
    virtual int32_t GetCount() const { return 0; }
    // Resource name of an element, without the "_2x" suffix.
    virtual std::string GetName(int32_t index) const;

    // Loads every element and leaves each one locked while the set lives, so
    // drawing reads the pixels directly. An element without any image stays
    // an empty bitmap; the others load regardless. Answers true without
    // elements, otherwise whether the last element loaded.
    bool Load();

    // The element's bitmap, or null for an index outside the set.
    GuiBitmap* GetBitmap(int32_t index) const;
    int32_t GetLoadedCount() const { return m_iLoaded; }

private:
    void Unload();

    int32_t m_iLoaded = 0;
    int32_t m_iCount = 0;
    std::unique_ptr<GuiBitmap[]> m_pBitmaps;
};

}  // namespace pelm::synth
