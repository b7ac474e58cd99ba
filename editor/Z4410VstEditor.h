#pragma once
// The plug-in's editor object: a VST editor window of the GUI framework that
// is also the core's editor port. The core's notifications are only recorded
// (lock-free, see EditorNoticeBoard); each refresh tick takes the record once
// and carries it out on the layers.

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/Z4410LayerBase.h"
#include "gui/QelVstEditor.h"
#include "plugin/EditorNoticeBoard.h"

namespace pelm::z4410 {

class CZ4410Vst;

class CZ4410VstEditor : public CQelVstEditor, public EditorNoticeBoard {
public:
    // The picture every layer is laid out on, in base pixels.
    static constexpr int32_t kPictureWidth = 2048;
    static constexpr int32_t kPictureHeight = 1400;
    // The view scale the window opens at before the display scale.
    static constexpr float kDefaultViewScale = 0.5f;

    explicit CZ4410VstEditor(CZ4410Vst* plugin);
    ~CZ4410VstEditor() override;

    // ---- EditorPort ----
    AEffEditor* GetVstEditor() override { return this; }
    void Setup() override;
    void Teardown() override;

    // ---- CQelVstEditor ----
    bool OnCreate() override;
    void OnDestroy() override;
    void Update() override;
    bool MayTickNow() override { return !GetRefreshGate().IsBlockInProgress(); }

    // The window size the editor opens at: the default view scale times the
    // display scale, snapped to the scale table.
    static float GetTargetScale();

    CZ4410LayerBase* GetBackLayer() const { return m_backLayer.get(); }
    CZ4410Vst* GetPlugin() const { return m_plugin; }

    // Editors of the process (the shared resources live while one does).
    static int32_t GetInstanceCount();

protected:
    // The panel behind everything; the edition's editor makes its own.
    virtual std::unique_ptr<CZ4410LayerBase> CreateBackLayer() = 0;

    // Each layer the tick serves, the back layer first.
    std::vector<CZ4410LayerBase*> PresentLayers() const;

private:
    // The host values of the marked parameters, copied under the plug-in mutex.
    void ReadMarkedValues(const std::bitset<ParamChangeSet::kSize>& marked, std::vector<float>& values);
    void CarryOut(const EditorNotices& notices);

    CZ4410Vst* m_plugin;
    std::unique_ptr<CZ4410LayerBase> m_backLayer;
    // Parameter bits taken while no back layer existed, delivered once one does.
    std::bitset<ParamChangeSet::kSize> m_pendingParams;
    std::vector<float> m_values;
    bool m_setUp = false;
};

}  // namespace pelm::z4410
