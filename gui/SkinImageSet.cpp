/*
 * Fills the set's bitmap array from its resources and empties it again. Load always begins by
 * unloading, so a second call replaces the earlier bitmaps, and the destructor releases whatever
 * is still held.
 */
#include "gui/SkinImageSet.h"

namespace pelm::synth {

SkinImageSet::~SkinImageSet()
{
    Unload();
}

std::string SkinImageSet::GetName(int32_t) const
{
    return std::string();
}

void SkinImageSet::Unload()
{
    // Goes back from the last element Load counted, unlocking each bitmap before releasing it,
    // then drops the array.
    for (int32_t i = m_iLoaded - 1; i >= 0; --i) {
        m_pBitmaps[i].Unlock();
        m_pBitmaps[i].Release();
    }
    m_pBitmaps.reset();
    m_iLoaded = 0;
    m_iCount = 0;
}

bool SkinImageSet::Load()
{
    Unload();
    const int32_t count = GetCount();
    if (count <= 0)
        return true;
    m_pBitmaps = std::make_unique<GuiBitmap[]>(count);
    m_iCount = count;
    bool outcome = true;
    for (int32_t index = 0; index < count; ++index) {
        GuiBitmap& bitmap = m_pBitmaps[index];
        const std::string name = GetName(index);
        // The "_2x" resource comes first; only if it fails is the plain image loaded and doubled,
        // and a failed doubling releases that image.
        outcome = bitmap.LoadResource((name + "_2x").c_str());
        if (!outcome) {
            outcome = bitmap.LoadResource(name.c_str());
            if (outcome)
                outcome = bitmap.Enlarge(2);
            if (!outcome)
                bitmap.Release();
        }
        bitmap.Lock();
        ++m_iLoaded;
    }
    return outcome;
}

GuiBitmap* SkinImageSet::GetBitmap(int32_t index) const
{
    return index >= 0 && index < m_iCount ? &m_pBitmaps[index] : nullptr;
}

}  // namespace pelm::synth
