/*
 * Keeps one set of skin images for the whole process, shared by every Halvo editor instance and
 * counted by the editors that use it. Each constructor acquires the set, and the first one loads
 * it; each destructor releases it, and the last one clears it. Lookups by name take the same mutex
 * and return null for a name that is not loaded. The back layer paints the shared background when
 * it is created, and the factory turns a construction that throws into null.
 */
#include "editor/HalvoVstEditor.h"

#include <map>
#include <mutex>
#include <new>
#include <string>

#include "gui/QelBmp.h"
#include "gui/QelDrawContext.h"
#include "plugin/HalvoVst.h"

namespace pelm::z4410::halvo {

namespace {

const char* const kSharedSkinNames[] = {"halvo_background"};

struct SharedSkins {
    std::mutex mutex;
    int32_t users = 0;
    int32_t loads = 0;
    std::map<std::string, std::unique_ptr<CQelBmp>> images;
};

SharedSkins& Shared() {
    static SharedSkins* skins = new SharedSkins;  // outlives every static editor
    return *skins;
}

// The doubled-resolution resource is tried first; otherwise the plain one is loaded and enlarged
// by two. If both fail, the released object is still returned, so the name maps to that object.
std::unique_ptr<CQelBmp> LoadSharedSkin(const char* name) {
    auto image = std::make_unique<CQelBmp>();
    if (image->LoadResource((std::string(name) + "_2x").c_str())) return image;
    if (image->LoadResource(name) && image->Enlarge(2)) return image;
    image->Release();
    return image;
}

void AcquireSharedSkins() {
    SharedSkins& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // The post-increment sees the old count, so only the caller that finds zero users loads the
    // images and bumps the load count.
    if (shared.users++ > 0) return;
    ++shared.loads;
    for (const char* name : kSharedSkinNames) shared.images[name] = LoadSharedSkin(name);
}

void ReleaseSharedSkins() {
    SharedSkins& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // The last release empties the map, so lookups return null until the next acquire.
    if (--shared.users == 0) shared.images.clear();
}

}  // namespace

CQelBmp* GetSharedSkin(const char* name) {
    SharedSkins& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    auto found = shared.images.find(name);
    return found == shared.images.end() ? nullptr : found->second.get();
}

int32_t GetSharedSkinLoadCount() {
    SharedSkins& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.loads;
}

bool CHalvoBackLayerShell::OnCreate() {
    CQelBmp* background = GetSharedSkin("halvo_background");
    // The background is drawn only when the image exists and has a positive width.
    if (background && background->m_iWidth > 0)
        GetContext()->PutBitmap(0, 0, GetWidth(), GetHeight(), background, 0, 0);
    return true;
}

CHalvoVstEditor::CHalvoVstEditor(CHalvoVst* plugin) : CZ4410VstEditor(plugin) { AcquireSharedSkins(); }

CHalvoVstEditor::~CHalvoVstEditor() {
    // close() comes before the release, so the user count drops only after the editor's own
    // teardown.
    close();
    ReleaseSharedSkins();
}

std::unique_ptr<CZ4410LayerBase> CHalvoVstEditor::CreateBackLayer() {
    return std::unique_ptr<CZ4410LayerBase>(new (std::nothrow) CHalvoBackLayerShell);
}

EditorPort* CreateHalvoEditor(CHalvoVst* plugin) {
    try {
        return new CHalvoVstEditor(plugin);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace pelm::z4410::halvo
