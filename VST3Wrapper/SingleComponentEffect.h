/*
 * Declares one object that answers as both the VST 3 component and its edit controller, so host
 * calls through either side reach the same parameters and buses. Buses are kept in four lists by
 * media type and direction. Those lists and the process setup are protected, so a subclass adds
 * buses during initialize and reads the accepted setup. Interface lookup and the reference count
 * come from EditControllerEx1, extended by the three added interfaces.
 */
#pragma once
// One object that is both the audio component and its edit controller: the
// subset's EditControllerEx1 (component base, connection point, units and
// program lists) plus IComponent, IAudioProcessor and
// IProcessContextRequirements over the subset's bus lists.

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace pelm::vst3wrapper {

// The controller base comes first; OBJ_METHODS and the interface macros below route identity and
// reference counting through it.
class SingleComponentEffect : public Steinberg::Vst::EditControllerEx1,
                              public Steinberg::Vst::IComponent,
                              public Steinberg::Vst::IAudioProcessor,
                              public Steinberg::Vst::IProcessContextRequirements {
public:
    SingleComponentEffect();

    // IPluginBase (both halves share one initialize and terminate)
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // Removes every parameter and bus before the base terminate runs.
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
    // Like getControllerClassId, getRoutingInfo, the state calls, setProcessing and process, this
    // answers kNotImplemented.
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    // Answers 0 for any type or direction without a list.
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                                 Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::TBool state) override;
    // Accepted without any action.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    // Component and controller state are one: the component's (kNotImplemented here).
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    // No added latency is reported; a subclass that delays its audio overrides this.
    Steinberg::uint32 PLUGIN_API getLatencySamples() override { return 0; }
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    // kNoTail reports that output ends with the input.
    Steinberg::uint32 PLUGIN_API getTailSamples() override { return Steinberg::Vst::kNoTail; }

    // IProcessContextRequirements
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override { return 0; }

    // Index checks the subset leaves to std::vector::at, whose exception would
    // leave the plug-in through the host's call.
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    // Checked against the units vector's size before the base is asked.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;

    // The controller side's component state is carried by the component's.
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;

    // queryInterface answers the three added interfaces from this object and otherwise defers to
    // EditControllerEx1, which also holds the single reference count.
    OBJ_METHODS(SingleComponentEffect, Steinberg::Vst::EditControllerEx1)
    DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::Vst::IComponent)
        DEF_INTERFACE(Steinberg::Vst::IAudioProcessor)
        DEF_INTERFACE(Steinberg::Vst::IProcessContextRequirements)
    END_DEFINE_INTERFACES(Steinberg::Vst::EditControllerEx1)
    REFCOUNT_METHODS(Steinberg::Vst::EditControllerEx1)

protected:
    // Each add helper creates a bus with the given name, arrangement or channel count, type and
    // flags, and appends it to its list. The list then owns the bus, and the raw pointer is
    // returned without an added reference.
    Steinberg::Vst::AudioBus* addAudioInput(const Steinberg::Vst::TChar* name, Steinberg::Vst::SpeakerArrangement arr,
                                            Steinberg::Vst::BusType type, Steinberg::int32 flags);
    Steinberg::Vst::AudioBus* addAudioOutput(const Steinberg::Vst::TChar* name, Steinberg::Vst::SpeakerArrangement arr,
                                             Steinberg::Vst::BusType type, Steinberg::int32 flags);
    Steinberg::Vst::EventBus* addEventInput(const Steinberg::Vst::TChar* name, Steinberg::int32 channels,
                                            Steinberg::Vst::BusType type, Steinberg::int32 flags);
    // Maps a media type and direction to one of the four lists, or to null.
    Steinberg::Vst::BusList* getBusList(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir);
    void removeAllBusses();

    // Starts from the constructor's defaults and is replaced only by an accepted setupProcessing.
    Steinberg::Vst::ProcessSetup processSetup {};
    // The order within each list is the bus index the host sees.
    Steinberg::Vst::BusList audioInputs;
    Steinberg::Vst::BusList audioOutputs;
    Steinberg::Vst::BusList eventInputs;
    Steinberg::Vst::BusList eventOutputs;
};

}  // namespace pelm::vst3wrapper
