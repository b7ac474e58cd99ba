/*
 * Keeps one process-wide EffectSkinSet decoded while any user holds it, with the use count, decode
 * count and set pointer guarded by a single mutex in a heap-allocated Shared record.
 * LoadEffectSkinBitmaps builds and loads the set on the first use, ReleaseEffectSkinBitmaps
 * deletes it on the last, and Get reads under the same lock, so between those it answers null.
 */
#include "fxeditor/EffectSkinTable.h"

#include <mutex>

#include "fxeditor/EffectSkinNames.h"
#include "gui/SkinImageSet.h"

namespace pelm::synth::fx {

namespace {


class EffectSkinSet : public SkinImageSet {
public:
    int32_t GetCount() const override { return kEffectSkinCount; }
    std::string GetName(int32_t index) const override { return EffectSkinResourceName(index); }
};

struct Shared {
    std::mutex mutex;  // editors open and close on the host's user-interface thread; this keeps two hosts' threads apart
    int32_t users = 0;
    int32_t loads = 0;
    EffectSkinSet* set = nullptr;
};

Shared& TheShared()
{
    static Shared* shared = new Shared;  // outlives editors destroyed by static destructors
    return *shared;
}

}  // namespace

const char* EffectSkinResourceName(int32_t index)
{
    return index >= 0 && index < kEffectSkinCount ? kEffectSkinNames[index] : "";
}

void LoadEffectSkinBitmaps()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // Post-increment: only the step from 0 to 1 decodes; a second caller sees 1, leaves users at 2
    // and returns.
    if (shared.users++ > 0)
        return;
    shared.set = new EffectSkinSet;
    shared.set->Load();  // a missing image leaves its entry empty; nothing is reported
    // Counts decodes, not uses: a release to zero followed by a load adds one.
    ++shared.loads;
}

void ReleaseEffectSkinBitmaps()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // An unmatched release at zero returns without changing the count; only the step from 1 to 0
    // frees the set.
    if (shared.users == 0 || --shared.users > 0)
        return;
    delete shared.set;
    shared.set = nullptr;
}

GuiBitmap* EffectSkinTable::Get(int32_t index)
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.set ? shared.set->GetBitmap(index) : nullptr;
}

int32_t EffectSkinTable::Users()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.users;
}

int32_t EffectSkinTable::LoadCount()
{
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.loads;
}

}  // namespace pelm::synth::fx
