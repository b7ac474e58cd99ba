/*
 * Implements the combined component and controller. The constructor fills a default process setup.
 * The IComponent and IAudioProcessor calls answer from four bus lists chosen by getBusList, and
 * the protected add helpers let a subclass fill those lists. Parameter and unit queries are
 * range-checked before they reach EditControllerEx1. terminate empties parameters and buses before
 * the base terminates, so a later initialize starts from empty lists.
 */
#include "VST3Wrapper/SingleComponentEffect.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pelm::vst3wrapper {

SingleComponentEffect::SingleComponentEffect()
    : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput), eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput)
{
    // These defaults hold until the host's setupProcessing is accepted: 1024 samples per block,
    // realtime, 44100 Hz and 32-bit samples. A subclass constructor can already size its buffers
    // from them.
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.processMode = kRealtime;
    processSetup.sampleRate = 44100.0;
    processSetup.symbolicSampleSize = kSample32;
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    // Parameters and buses go before the base terminates, so an initialize after terminate adds
    // its buses and parameters to empty lists instead of beside the old ones.
    parameters.removeAll();
    removeAllBusses();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }
tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode) { return kNotImplemented; }
tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }
// Activation is accepted without any work, while the other state and processing calls in this
// group answer kNotImplemented.
tresult PLUGIN_API SingleComponentEffect::setActive(TBool) { return kResultOk; }
tresult PLUGIN_API SingleComponentEffect::setState(IBStream*) { return kNotImplemented; }
tresult PLUGIN_API SingleComponentEffect::getState(IBStream*) { return kNotImplemented; }
tresult PLUGIN_API SingleComponentEffect::setComponentState(IBStream*) { return kNotImplemented; }
tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) { return kNotImplemented; }
tresult PLUGIN_API SingleComponentEffect::process(ProcessData&) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    // With three parameters, index 3 or -1 answers kResultFalse here and never reaches the base's
    // lookup.
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount())
        return kResultFalse;
    return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API SingleComponentEffect::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= static_cast<int32>(units.size()))
        return kResultFalse;
    return EditControllerEx1::getUnitInfo(unitIndex, info);
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    // Only audio and event types have lists. Any other type or direction gives null, which
    // getBusCount turns into 0 and the index-taking calls into kInvalidArgument.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    BusList* list = getBusList(type, dir);
    return list ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    Bus* bus = list->at(static_cast<size_t>(index));
    // The media type and direction come from the lookup key, so they are set here; Bus::getInfo
    // fills the remaining fields.
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    // Only the bus's own active flag changes; nothing else is rebuilt.
    list->at(static_cast<size_t>(index))->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32)
{
    // The base accepts no arrangement change; a subclass that supports one overrides this.
    return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    BusList* list = getBusList(kAudio, dir);
    if (!list || index < 0 || index >= static_cast<int32>(list->size()))
        return kInvalidArgument;
    // Only audio lists are consulted. A bus that is not an AudioBus makes the cast yield null,
    // answered with kResultFalse.
    auto* bus = FCast<AudioBus>(list->at(static_cast<size_t>(index)).get());
    if (!bus)
        return kResultFalse;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // A 64-bit setup is refused and leaves the stored setup as it was.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type, int32 flags)
{
    // IPtr with false takes over the reference that new created, so the list becomes the bus's
    // owner and clearing the list releases it. The returned pointer stays valid only as long as
    // the list holds the bus.
    auto* bus = new AudioBus(name, type, flags, arr);
    audioInputs.push_back(IPtr<Vst::Bus>(bus, false));
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type, int32 flags)
{
    auto* bus = new AudioBus(name, type, flags, arr);
    audioOutputs.push_back(IPtr<Vst::Bus>(bus, false));
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType type, int32 flags)
{
    auto* bus = new EventBus(name, type, flags, channels);
    eventInputs.push_back(IPtr<Vst::Bus>(bus, false));
    return bus;
}

void SingleComponentEffect::removeAllBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
}

}  // namespace pelm::vst3wrapper
