/*
 * Builds the Halvo edition's editor on SynthEditorBase and keeps one skin image set shared by
 * every live editor, guarded by a mutex. The first editor constructed loads the set and the last
 * one destroyed frees it. While it is loaded, GetSharedSkin hands out images by index or by name.
 * The editor supplies its main panel as the back layer and its own global settings page on demand,
 * and registers the program clipboard format before the base setup runs.
 */
#include "editor/HalvoEditor.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "editor/MainPanelLayer.h"
#include "editor/HalvoGlobalSettingsLayer.h"
#include "editor/CableLayers.h"
#include "editor/EditorPreferences.h"
#include "gui/GuiBitmap.h"
#include "gui/SkinImageSet.h"
#include "plugin/HalvoPlugin.h"

namespace pelm::synth::halvo {

namespace {

class SharedSkinSet : public SkinImageSet {
public:
    // Names come from the kSharedSkinNames table; an index outside it gives an empty name.
    int32_t GetCount() const override { return kSharedSkinCount; }
    std::string GetName(int32_t index) const override
    {
        return index >= 0 && index < kSharedSkinCount ? kSharedSkinNames[index] : "";
    }
};

// users counts the editors holding the set; loads counts how many times it has been loaded, as
// read by GetSharedSkinLoadCount.
struct SharedSkins {
    std::mutex mutex;
    int32_t users = 0;
    int32_t loads = 0;
    std::unique_ptr<SharedSkinSet> set;
};

SharedSkins& Shared() {
    static SharedSkins* skins = new SharedSkins;  // outlives every static editor
    return *skins;
}

void AcquireSharedSkins() {
    SharedSkins& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // Only the first holder loads. Two editors opened together cause one load; after both close, a
    // new editor loads again and loads becomes 2.
    if (shared.users++ > 0) return;
    ++shared.loads;
    shared.set = std::make_unique<SharedSkinSet>();
    shared.set->Load();
}

void ReleaseSharedSkins() {
    SharedSkins& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // The last release frees the set; GetSharedSkin then returns null until the next acquire.
    if (--shared.users == 0) shared.set.reset();
}

}  // namespace

GuiBitmap* GetSharedSkin(int32_t index) {
    SharedSkins& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    GuiBitmap* image = shared.set ? shared.set->GetBitmap(index) : nullptr;
    // Null when no set is loaded, the index has no image, or the image has no width.
    return image && image->m_iWidth > 0 ? image : nullptr;
}

GuiBitmap* GetSharedSkin(const char* name) {
    for (int32_t i = 0; i < kSharedSkinCount; ++i)
        if (name && *name && std::strcmp(kSharedSkinNames[i], name) == 0) return GetSharedSkin(i);
    return nullptr;
}

int32_t GetSharedSkinLoadCount() {
    SharedSkins& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.loads;
}

HalvoEditor::HalvoEditor(HalvoPlugin* plugin) : SynthEditorBase(plugin), m_halvo(plugin) {
    // The shared skins and preferences are taken before the view scale is read and the size is set
    // from it.
    AcquireSharedSkins();
    EditorPreferences::AcquireShared();
    ReadViewScalingIndex();
    SetSize(kPictureWidth, kPictureHeight, 0, GetTargetScale());
}

HalvoEditor::~HalvoEditor() {
    // The editor is closed first, then the shared resources are released in the reverse order of
    // acquisition.
    close();
    EditorPreferences::ReleaseShared();
    ReleaseSharedSkins();
}

void HalvoEditor::Setup() {
    // Recorded before the base setup runs.
    m_fixedScaleHost = GetPlugin()->IsTandrelHost();
    RegisterProgramClipboardFormat("HLVP");
    SynthEditorBase::Setup();
}

GuiBitmap* HalvoEditor::GetSharedSkin(int32_t index) const { return halvo::GetSharedSkin(index); }

std::unique_ptr<EditorLayer> HalvoEditor::CreateBackLayer() {
    return std::unique_ptr<EditorLayer>(new (std::nothrow) MainPanelLayer);
}

std::unique_ptr<EditorLayer> HalvoEditor::MakeOnDemandLayer(OnDemandLayer which) {
    // Only the global page is this edition's own; every other kind comes from the base.
    if (which == OnDemandLayer::Global) return std::unique_ptr<EditorLayer>(new (std::nothrow) HalvoGlobalSettingsLayer);
    return SynthEditorBase::MakeOnDemandLayer(which);
}

EditorPort* CreateHalvoEditor(HalvoPlugin* plugin) {
    // An exception from the constructor, std::bad_alloc from new included, returns null instead of
    // propagating.
    try {
        return new HalvoEditor(plugin);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace pelm::synth::halvo
