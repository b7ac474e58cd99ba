/*
 * Loads one GUI bitmap per index up to GetCount, preferring each name's "_2x" resource and
 * otherwise enlarging the plain one by 2, and keeps the loaded bitmaps locked; Unload unlocks and
 * releases them in reverse order before freeing the array.
 */
#include "gui/Z4410Resource.h"

namespace pelm::z4410 {

CZ4410Resource::~CZ4410Resource()
{
    Unload();
}

std::string CZ4410Resource::GetName(int32_t) const
{
    return std::string();
}

void CZ4410Resource::Unload()
{
    for (int32_t i = m_iLoaded - 1; i >= 0; --i) {
        m_pBitmaps[i].Unlock();
        m_pBitmaps[i].Release();
    }
    m_pBitmaps.reset();
    m_iLoaded = 0;
    m_iCount = 0;
}

bool CZ4410Resource::Load()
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
        // The double-size variant is tried first; only if it fails is the plain resource loaded
        // and scaled.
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

GuiBitmap* CZ4410Resource::GetBitmap(int32_t index) const
{
    return index >= 0 && index < m_iCount ? &m_pBitmaps[index] : nullptr;
}

}  // namespace pelm::z4410
