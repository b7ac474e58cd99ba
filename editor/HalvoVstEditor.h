#pragma once
// The Halvo edition's editor object and the factory the module hands the
// plug-in.

#include <memory>

#include "editor/Z4410VstEditor.h"

class CQelBmp;

namespace pelm::z4410 {
class EditorPort;
}

namespace pelm::z4410::halvo {

class CHalvoVst;

class CHalvoVstEditor : public CZ4410VstEditor {
public:
    explicit CHalvoVstEditor(CHalvoVst* plugin);
    ~CHalvoVstEditor() override;

    CQelBmp* GetSharedSkin(int32_t index) const override;
    // The host flag for the fixed-scale host, the program clipboard format,
    // then the framework's steps.
    void Setup() override;

    // View sizes (ViewSize.cpp): six scales chosen by index and kept in the
    // user's preferences; on the fixed-scale host one scale and no choice.
    float GetTargetScale() const override;
    std::string GetViewSizeLabel(int32_t index) const override;
    void SetViewSize(int32_t index) override;
    int32_t GetViewScalingIndex() const override { return m_viewScalingIndex; }
    bool IsViewSizeSelectable() const override;

protected:
    std::unique_ptr<CZ4410LayerBase> CreateBackLayer() override;

private:
    void ReadViewScalingIndex();

    int32_t m_viewScalingIndex = 2;
    bool m_fixedScaleHost = false;
};

// The skin images the instances of the process share, loaded by the first
// editor and freed with the last: the "_2x" image, else the plain one
// enlarged twice. Null for an index outside the set, for an image that
// exists in neither form, and while no editor lives.
constexpr int32_t kSharedSkinCount = 61;
CQelBmp* GetSharedSkin(int32_t index);
// The same by the element's name.
CQelBmp* GetSharedSkin(const char* name);
// How many times the shared skins were loaded (once per process lifetime of
// the set, whatever the number of instances).
int32_t GetSharedSkinLoadCount();

// The factory Halvo.so hands every instance.
EditorPort* CreateHalvoEditor(CHalvoVst* plugin);

}  // namespace pelm::z4410::halvo
