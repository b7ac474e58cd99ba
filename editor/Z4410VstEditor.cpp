/*
 * Builds the Z4410 editor window and, on each refresh tick, carries out the notices the plug-in
 * recorded. The constructor counts the instance and sizes the window to the picture at the
 * display's scale. Setup lets ticks through, and Teardown closes the window and stops them.
 * OnCreate makes the back layer, which is the only layer PresentLayers returns. Update takes the
 * recorded notices once, reads the marked parameter values under the plug-in mutex, hands each
 * notice to the layers, then flushes the redraw.
 */
#include "editor/Z4410VstEditor.h"

#include <atomic>
#include <mutex>

#include "gui/EditorScaleTable.h"
#include "plugin/Z4410Vst.h"

namespace pelm::z4410 {

namespace {
// The number of live editors in the process, raised by each constructor and lowered by each
// destructor.
std::atomic<int32_t> g_instanceCount{0};
}  // namespace

CZ4410VstEditor::CZ4410VstEditor(CZ4410Vst* plugin) : CQelVstEditor(plugin), m_plugin(plugin) {
    ++g_instanceCount;
    SetSize(kPictureWidth, kPictureHeight, 0, GetTargetScale());
}

CZ4410VstEditor::~CZ4410VstEditor() {
    close();
    --g_instanceCount;
}

int32_t CZ4410VstEditor::GetInstanceCount() { return g_instanceCount.load(); }

float CZ4410VstEditor::GetTargetScale() {
    return QelFindNearestScale(kDefaultViewScale * QelGetDisplayScale()).scale;
}

void CZ4410VstEditor::Setup() {
    m_setUp = true;
    SetSize(kPictureWidth, kPictureHeight, 0, GetTargetScale());
}

void CZ4410VstEditor::Teardown() {
    // The plug-in is going: no tick may reach into it any more.
    close();
    m_setUp = false;
}

bool CZ4410VstEditor::OnCreate() {
    if (!CQelVstEditor::OnCreate()) return false;
    SetScale(m_fScale);
    m_backLayer = CreateBackLayer();
    // When creation fails, the half-made layer is dropped, so PresentLayers and CarryOut find no
    // back layer, and OnCreate fails.
    if (!m_backLayer || !m_backLayer->Create(0, 0, kPictureWidth, kPictureHeight, this)) {
        m_backLayer.reset();
        return false;
    }
    m_backLayer->Show(false);
    RedrawAll(false);
    return true;
}

void CZ4410VstEditor::OnDestroy() {
    CQelVstEditor::OnDestroy();
    if (m_backLayer) {
        m_backLayer->Destroy();
        m_backLayer.reset();
    }
}

std::vector<CZ4410LayerBase*> CZ4410VstEditor::PresentLayers() const {
    std::vector<CZ4410LayerBase*> layers;
    if (m_backLayer) layers.push_back(m_backLayer.get());
    return layers;
}

void CZ4410VstEditor::ReadMarkedValues(const std::bitset<ParamChangeSet::kSize>& marked, std::vector<float>& values) {
    values.assign(ParamChangeSet::kSize, 0.0f);
    // One short hold: copy only, never draw, so the audio thread waits at most for this.
    std::lock_guard<PluginMutex> lock(m_plugin->GetMutex());
    for (int32_t i = 0; i < static_cast<int32_t>(ParamChangeSet::kSize); ++i)
        if (marked.test(static_cast<size_t>(i))) values[static_cast<size_t>(i)] = m_plugin->getParameter(i);
}

void CZ4410VstEditor::Update() {
    // Before Setup or after Teardown, Take is not called: the notices stay on the board and
    // nothing reaches into the plug-in.
    if (!m_setUp) return;
    CarryOut(Take());
    FlushRedraw();
}

void CZ4410VstEditor::CarryOut(const EditorNotices& notices) {
    // Parameter bits gather here. Without a back layer they are kept and delivered on a later tick
    // that has one.
    m_pendingParams |= notices.params;
    const std::vector<CZ4410LayerBase*> layers = PresentLayers();
    if (m_backLayer && m_pendingParams.any()) {
        // All marked values are copied in one hold of the mutex, and the layer is only called
        // after the lock is released.
        ReadMarkedValues(m_pendingParams, m_values);
        for (size_t i = 0; i < m_pendingParams.size(); ++i)
            if (m_pendingParams.test(i)) m_backLayer->SetParameterValue(static_cast<int32_t>(i), m_values[i]);
        m_pendingParams.reset();
    }
    // Freezing follows the bulk update state, and only when that state changed.
    if (notices.bulkUpdateChanged && m_backLayer) m_backLayer->FreezeBackLayer(notices.bulkUpdate);
    for (CZ4410LayerBase* layer : layers) {
        if (notices.programChanged) layer->NotifyProgramSelected(notices.currentProgram, notices.redrawProgram);
        if (notices.programNameChanged) layer->ShowProgramName();
        if (notices.programStored) layer->RefreshBrowser();
        if (notices.programApplied) layer->RefreshAllLayers();
        for (size_t i = 0; i < notices.globals.size(); ++i)
            if (notices.globals.test(i)) layer->ShowGlobalValue(static_cast<int32_t>(i));
        for (size_t i = 0; i < notices.assignments.size(); ++i)
            if (notices.assignments.test(i)) layer->ShowControllerNumber(static_cast<int32_t>(i));
        // The down bit is read only for keys whose changed bit is set: key 60 changed and down
        // gives ShowKeyDown(60), changed and up gives ShowKeyUp(60).
        for (size_t key = 0; key < notices.keysChanged.size(); ++key) {
            if (!notices.keysChanged.test(key)) continue;
            if (notices.keysDown.test(key))
                layer->ShowKeyDown(static_cast<int32_t>(key));
            else
                layer->ShowKeyUp(static_cast<int32_t>(key));
        }
        for (size_t c = 0; c < notices.controllers.size(); ++c)
            if (notices.controllers.test(c))
                layer->AssignLearnController(static_cast<int32_t>(c), notices.controllerValues[c]);
        if (notices.tempoChanged) layer->NotifyTempo(notices.tempo);
        // Only the clearing of the modified flag is passed on; a flag that became set reaches no
        // layer.
        if (notices.modifiedChanged && !notices.modified) layer->NotifyEditFlagCleared();
        if (notices.cablesChanged) layer->OnCablesChanged();
    }
}

}  // namespace pelm::z4410
