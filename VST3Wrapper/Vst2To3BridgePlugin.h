#pragma once
// The one VST3 class of the bridge: a single object that is component and
// controller over one VST 2.4 plug-in, with the plug-in's automatable
// parameters, a program-change parameter with its unit and program list, and
// one parameter per MIDI channel and controller that IMidiMapping names.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "VST3Wrapper/BuildConstants.h"
#include "VST3Wrapper/SingleComponentEffect.h"
#include "VST3Wrapper/Vst2BridgeImpl.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace pelm::vst3wrapper {

class Vst2To3BridgePlugin : public SingleComponentEffect, public Steinberg::Vst::IMidiMapping {
public:
    static constexpr int kMidiChannels = 16;
    static constexpr int kMidiControllers = 130;  // 0-127 control changes, 128 after-touch, 129 pitch bend
    static constexpr Steinberg::Vst::ParamID kProgramChangeId = 4000;
    static constexpr Steinberg::Vst::UnitID kProgramUnitId = 1;

    explicit Vst2To3BridgePlugin(const BridgeBuild& build);
    ~Vst2To3BridgePlugin() override;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;

    // IEditController
    // A view only for "editor", a plug-in with an editor, and no editor open.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;

    // IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;

    // IUnitInfo
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                     Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;

    // Requests of the plug-in through its host callback (not on the processing thread).
    void onVst2Automate(int index, float value);
    void onVst2BeginEdit(int index);
    void onVst2EndEdit(int index);

    Vst2BridgeImpl& impl() { return *m_impl; }
    int numVst2Params() const { return m_numVst2Params; }

    OBJ_METHODS(Vst2To3BridgePlugin, SingleComponentEffect)
    DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::Vst::IMidiMapping)
    END_DEFINE_INTERFACES(SingleComponentEffect)
    REFCOUNT_METHODS(SingleComponentEffect)

    // A state longer than this is refused without being read further.
    static constexpr Steinberg::int64 kMaxStateBytes = 16 << 20;
    static constexpr Steinberg::int32 kStateReadPiece = 1 << 20;
    // The longest slice handed to the plug-in at once, whatever the host announces.
    static constexpr Steinberg::int32 kMaxSliceSamples = 1 << 16;

protected:
    void setupVst2Buses();
    void setupVst2Parameters();
    // The VST3 ID of plug-in parameter index when it has one (automatable), else 0.
    Steinberg::Vst::ParamID vst2ParamId(int index);

    // Processing: messages whose (clamped) offset lies in [sliceStart, sliceEnd) go with that slice.
    void forwardParameterChanges(Steinberg::Vst::ProcessData& data, Steinberg::int32 sliceStart,
                                 Steinberg::int32 sliceEnd, bool firstSlice);
    void forwardEvents(Steinberg::Vst::ProcessData& data, Steinberg::int32 sliceStart, Steinberg::int32 sliceEnd);
    void sendMidiToVst2(const Steinberg::uint8* bytes, Steinberg::int32 count, Steinberg::int32 offset);
    void processVst2Audio(Steinberg::Vst::ProcessData& data, Steinberg::int32 sliceStart, Steinberg::int32 length);
    void reportChangedParameters(Steinberg::Vst::ProcessData& data);
    // After a loaded state: the controller takes the plug-in's values and the
    // host is told to read them again.
    void refreshControllerValues();
    void zeroHostOutputs(Steinberg::Vst::ProcessData& data);
    // Sizes the scratch area and pointer lists for a maximum block (not on the processing thread).
    void prepareScratch(Steinberg::int32 maxSamples);

    std::unique_ptr<Vst2BridgeImpl> m_impl;
    bool m_initialized = false;
    Steinberg::int32 m_processMode = -1;
    const Steinberg::int32 m_vst2ParamIdBase = 1;
    int m_numVst2Params = 0;
    int m_numVst2Inputs = 0;
    int m_numVst2Outputs = 0;
    std::vector<Steinberg::Vst::SpeakerArrangement> m_inputArrangements;
    std::vector<Steinberg::Vst::SpeakerArrangement> m_outputArrangements;
    std::vector<Steinberg::int32> m_programListIds;
    std::vector<float> m_scratch;
    std::vector<float*> m_inputPointers;
    std::vector<float*> m_outputPointers;
    Steinberg::int32 m_sliceSamples = 0;  // the scratch area's length per channel
    const Steinberg::int32 m_midiCcParamIdBase = 5000;
    std::array<std::array<Steinberg::Vst::ParamID, kMidiControllers>, kMidiChannels> m_midiCcParamIds {};
    std::array<std::pair<int, int>, kMidiChannels * kMidiControllers> m_midiCcOfParamId;
};

// min(max(truncate(value * scale), 0), maximum), computed in 32-bit floating point.
int scaledMidiValue(double value, float scale, int maximum);

// "CC#000" to "CC#127", "AfterTouch", "PitchBend"; empty for other numbers.
std::string midiControllerName(int controller);

// Stereo pairs, then one mono bus for an odd channel left over.
std::vector<Steinberg::Vst::SpeakerArrangement> arrangementList(int channels);

}  // namespace pelm::vst3wrapper
