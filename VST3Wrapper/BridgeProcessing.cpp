// The audio side of the bridge: processing set-up and activation, one VST3
// process call turned into VST 2.4 calls (tempo, parameter changes and events
// as one-event effProcessEvents calls, processReplacing through a scratch
// area), the report-back of values the plug-in changed by itself, and the
// component state, which is the plug-in's bank chunk unchanged.
//
// The processing thread allocates nothing: the scratch area and the pointer
// lists are sized at construction and in setupProcessing, event blocks live
// on the stack, and a block longer than the prepared slice is processed in
// slices, each message going with the slice that holds its offset.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VST3Wrapper/Vst2HostCallback.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pelm::vst3wrapper {
namespace {

// Host offsets outside the block are clamped into it.
int32 ClampOffset(int32 offset, int32 numSamples)
{
    // A negative offset, or any offset in an empty block, becomes 0. An offset past the end lands
    // on the last sample, so with 64 samples an offset of 70 becomes 63.
    if (offset < 0 || numSamples <= 0)
        return 0;
    return std::min(offset, numSamples - 1);
}

// Half-open: the slice [256, 512) takes offsets 256 to 511.
bool InSlice(int32 offset, int32 sliceStart, int32 sliceEnd) { return offset >= sliceStart && offset < sliceEnd; }

}  // namespace

void Vst2To3BridgePlugin::prepareScratch(int32 maxSamples)
{
    // A zero or negative maximum still gives a one-sample slice; a host block longer than
    // kMaxSliceSamples is served in several slices.
    m_sliceSamples = std::clamp<int32>(maxSamples, 1, kMaxSliceSamples);
    size_t channels = static_cast<size_t>(m_numVst2Inputs + m_numVst2Outputs);
    // One stride of m_sliceSamples per channel, inputs first and then outputs. The pointer lists
    // are sized here as well, so processing only fills them in.
    m_scratch.assign(channels * static_cast<size_t>(m_sliceSamples), 0.0f);
    m_inputPointers.assign(static_cast<size_t>(m_numVst2Inputs), nullptr);
    m_outputPointers.assign(static_cast<size_t>(m_numVst2Outputs), nullptr);
}

tresult PLUGIN_API Vst2To3BridgePlugin::setupProcessing(ProcessSetup& setup)
{
    // When the base class refuses the setup, none of this object's fields change.
    tresult result = SingleComponentEffect::setupProcessing(setup);
    if (result != kResultOk)
        return result;
    m_processMode = setup.processMode;
    // Scratch is sized here, off the processing thread, before the plug-in (if loaded) hears the
    // new rate and block size.
    prepareScratch(setup.maxSamplesPerBlock);
    if (m_impl->effect) {
        m_impl->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(setup.sampleRate));
        m_impl->dispatch(effSetBlockSize, 0, setup.maxSamplesPerBlock);
    }
    return kResultOk;
}

tresult PLUGIN_API Vst2To3BridgePlugin::setActive(TBool state)
{
    if (m_impl->effect)
        m_impl->dispatch(effMainsChanged, 0, state ? 1 : 0);
    return kResultOk;
}

tresult PLUGIN_API Vst2To3BridgePlugin::process(ProcessData& data)
{
    ProcessingThreadScope processingThread;
    if (data.numSamples < 0)
        return kInvalidArgument;

    // Only a valid, positive tempo is passed on. It replaces the time-info flags with
    // kVstTempoValid alone, and this happens even without a loaded plug-in.
    if (data.processContext && (data.processContext->state & ProcessContext::kTempoValid) &&
        data.processContext->tempo > 0.0) {
        m_impl->timeInfo.flags = kVstTempoValid;
        m_impl->timeInfo.tempo = data.processContext->tempo;
    }
    if (!m_impl->effect)
        return kResultOk;

    int32 numSamples = data.numSamples;
    // Example: 1000 samples with a 256-sample slice run as 0-256, 256-512, 512-768 and 768-1000,
    // the last of length 232. With 0 samples, length is 0, sliceEnd is 1 and the loop runs once.
    int32 slice = std::max<int32>(1, m_sliceSamples);
    int32 sliceStart = 0;
    do {
        int32 length = std::min(slice, numSamples - sliceStart);
        // A block of 0 samples still carries its messages (all clamped to offset 0).
        int32 sliceEnd = numSamples == 0 ? 1 : sliceStart + length;
        // Parameters, then events, then audio, for each slice, so each slice's messages reach the
        // plug-in before the samples they refer to.
        forwardParameterChanges(data, sliceStart, sliceEnd, sliceStart == 0);
        forwardEvents(data, sliceStart, sliceEnd);
        processVst2Audio(data, sliceStart, length);
        sliceStart += length;
    } while (sliceStart < numSamples);

    // Once per block, after all slices, so a value the plug-in changed during any slice is sent
    // back.
    reportChangedParameters(data);
    return kResultOk;
}

void Vst2To3BridgePlugin::forwardParameterChanges(ProcessData& data, int32 sliceStart, int32 sliceEnd, bool firstSlice)
{
    IParameterChanges* changes = data.inputParameterChanges;
    AEffect* effect = m_impl->effect;
    if (!changes || !effect)
        return;
    int32 count = changes->getParameterCount();
    for (int32 q = 0; q < count; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue)
            continue;
        int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        // Only the queue's last point is used; earlier points for the same parameter in this block
        // are dropped.
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        offset = ClampOffset(offset, data.numSamples);
        ParamID id = queue->getParameterId();
        // IDs in [m_vst2ParamIdBase, m_vst2ParamIdBase + m_numVst2Params) are plug-in parameters;
        // other IDs are tried as MIDI controllers and then as program lists.
        int64 index = static_cast<int64>(id) - m_vst2ParamIdBase;
        if (index >= 0 && index < m_numVst2Params) {
            // Applies to the whole block: sent before the first slice.
            if (firstSlice && index < effect->numParams && static_cast<size_t>(index) < m_impl->paramCache.size()) {
                auto i = static_cast<VstInt32>(index);
                effect->setParameter(effect, i, static_cast<float>(value));
                m_impl->paramCache[static_cast<size_t>(i)] = ParamCacheEntry {false, effect->getParameter(effect, i)};
            }
            continue;
        }
        if (!InSlice(offset, sliceStart, sliceEnd))
            continue;
        // VST 2.4 event offsets count from the start of the processReplacing call, which here is
        // the slice start.
        int32 messageOffset = offset - sliceStart;
        int64 slot = static_cast<int64>(id) - m_midiCcParamIdBase;
        if (slot >= 0 && slot < kMidiChannels * kMidiControllers) {
            auto [channel, controller] = m_midiCcOfParamId[static_cast<size_t>(slot)];
            // A negative channel or controller marks a slot that has no mapping.
            if (channel < 0 || controller < 0)
                continue;
            uint8 bytes[3];
            // Controller 128 goes out as channel pressure (0xD0 plus channel, one data byte), 129
            // as pitch bend, and anything else as a control change.
            if (controller == 128) {
                bytes[0] = static_cast<uint8>(0xD0 + channel);
                bytes[1] = static_cast<uint8>(scaledMidiValue(value, 128.0f, 127));
                sendMidiToVst2(bytes, 2, messageOffset);
            } else if (controller == 129) {
                // The 14-bit bend is split into its low and high seven bits: 8192 gives 0x00 and
                // then 0x40.
                int bend = scaledMidiValue(value, 16384.0f, 16383);
                bytes[0] = static_cast<uint8>(0xE0 + channel);
                bytes[1] = static_cast<uint8>(bend & 0x7F);
                bytes[2] = static_cast<uint8>((bend >> 7) & 0x7F);
                sendMidiToVst2(bytes, 3, messageOffset);
            } else {
                bytes[0] = static_cast<uint8>(0xB0 + channel);
                bytes[1] = static_cast<uint8>(controller);
                bytes[2] = static_cast<uint8>(scaledMidiValue(value, 128.0f, 127));
                sendMidiToVst2(bytes, 3, messageOffset);
            }
            continue;
        }
        // A program-list parameter becomes a program change on the channel given by its position
        // in m_programListIds, wrapped to 0-15.
        auto list = std::find(m_programListIds.begin(), m_programListIds.end(), static_cast<int32>(id));
        if (list == m_programListIds.end())
            continue;
        Parameter* parameter = getParameterObject(id);
        if (!parameter)
            continue;
        // The value is rounded on the parameter's own plain scale; anything outside 0-127, NaN
        // included, is dropped.
        double plain = std::round(parameter->toPlain(value));
        if (!(plain >= 0.0 && plain <= 127.0))
            continue;
        auto j = static_cast<int>(list - m_programListIds.begin());
        uint8 bytes[2] = {static_cast<uint8>(0xC0 + (j & 15)), static_cast<uint8>(plain)};
        sendMidiToVst2(bytes, 2, messageOffset);
    }
}

void Vst2To3BridgePlugin::forwardEvents(ProcessData& data, int32 sliceStart, int32 sliceEnd)
{
    IEventList* events = data.inputEvents;
    if (!events)
        return;
    int32 count = events->getEventCount();
    for (int32 e = 0; e < count; ++e) {
        Event event {};
        if (events->getEvent(e, event) != kResultOk)
            continue;
        // Events use the same clamping and slicing as parameter changes.
        int32 offset = ClampOffset(event.sampleOffset, data.numSamples);
        if (!InSlice(offset, sliceStart, sliceEnd))
            continue;
        int32 messageOffset = offset - sliceStart;
        uint8 bytes[3];
        switch (event.type) {
        case Event::kNoteOnEvent:
            // Channel and pitch are masked to their MIDI ranges; velocity is scaled to a data byte
            // the same way controller values are.
            bytes[0] = static_cast<uint8>(0x90 + (event.noteOn.channel & 15));
            bytes[1] = static_cast<uint8>(event.noteOn.pitch & 127);
            bytes[2] = static_cast<uint8>(scaledMidiValue(event.noteOn.velocity, 128.0f, 127));
            sendMidiToVst2(bytes, 3, messageOffset);
            break;
        case Event::kNoteOffEvent:
            bytes[0] = static_cast<uint8>(0x80 + (event.noteOff.channel & 15));
            bytes[1] = static_cast<uint8>(event.noteOff.pitch & 127);
            bytes[2] = static_cast<uint8>(scaledMidiValue(event.noteOff.velocity, 128.0f, 127));
            sendMidiToVst2(bytes, 3, messageOffset);
            break;
        case Event::kPolyPressureEvent:
            bytes[0] = static_cast<uint8>(0xA0 + (event.polyPressure.channel & 15));
            bytes[1] = static_cast<uint8>(event.polyPressure.pitch & 127);
            bytes[2] = static_cast<uint8>(scaledMidiValue(event.polyPressure.pressure, 128.0f, 127));
            sendMidiToVst2(bytes, 3, messageOffset);
            break;
        case Event::kDataEvent:
            // Only SysEx data passes, and only when its size fits the int32 count; other data
            // events and event types are skipped.
            if (event.data.type == DataEvent::kMidiSysEx && event.data.bytes &&
                event.data.size <= static_cast<uint32>(INT32_MAX))
                sendMidiToVst2(event.data.bytes, static_cast<int32>(event.data.size), messageOffset);
            break;
        default:
            break;
        }
    }
}

void Vst2To3BridgePlugin::sendMidiToVst2(const uint8* bytes, int32 count, int32 offset)
{
    AEffect* effect = m_impl->effect;
    if (!effect || !bytes || count <= 0)
        return;
    // One event per effProcessEvents call lets the list live on the stack, using the two-slot
    // events array of VstEvents; the second slot is set to null.
    VstEvents list {};
    list.numEvents = 1;
    list.reserved = 0;
    VstMidiEvent midi {};
    VstMidiSysexEvent sysex {};
    // Up to four bytes fit in a VstMidiEvent's midiData. Longer messages go as SysEx that points
    // at the caller's bytes without copying them, so those bytes must stay valid for the
    // dispatcher call.
    if (count <= 4) {
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        midi.deltaFrames = offset;
        std::memcpy(midi.midiData, bytes, static_cast<size_t>(count));
        list.events[0] = reinterpret_cast<VstEvent*>(&midi);
    } else {
        sysex.type = kVstSysExType;
        sysex.byteSize = sizeof(VstMidiSysexEvent);
        sysex.deltaFrames = offset;
        sysex.dumpBytes = count;
        sysex.sysexDump = reinterpret_cast<char*>(const_cast<uint8*>(bytes));
        list.events[0] = reinterpret_cast<VstEvent*>(&sysex);
    }
    list.events[1] = nullptr;
    effect->dispatcher(effect, effProcessEvents, 0, 0, &list, 0.0f);
}

void Vst2To3BridgePlugin::zeroHostOutputs(ProcessData& data)
{
    if (!data.outputs)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b) {
        AudioBusBuffers& bus = data.outputs[b];
        bus.silenceFlags = 0;
        // The block's sample size picks which channel-pointer array is cleared and how wide each
        // sample is.
        void** channels = data.symbolicSampleSize == kSample64 ? reinterpret_cast<void**>(bus.channelBuffers64)
                                                               : reinterpret_cast<void**>(bus.channelBuffers32);
        size_t sampleBytes = data.symbolicSampleSize == kSample64 ? sizeof(Sample64) : sizeof(Sample32);
        for (int32 c = 0; channels && c < bus.numChannels; ++c) {
            if (channels[c] && data.numSamples > 0)
                std::memset(channels[c], 0, sampleBytes * static_cast<size_t>(data.numSamples));
            // silenceFlags has 64 bits, so channels from 64 on are cleared but not flagged.
            if (c < 64)
                bus.silenceFlags |= uint64(1) << c;
        }
    }
}

void Vst2To3BridgePlugin::processVst2Audio(ProcessData& data, int32 sliceStart, int32 length)
{
    AEffect* effect = m_impl->effect;
    if (!effect)
        return;
    // Audio is passed only when both the block and the setup use 32-bit samples. Otherwise the
    // outputs are silenced once, on the first slice.
    if (data.symbolicSampleSize != kSample32 || processSetup.symbolicSampleSize != kSample32) {
        if (sliceStart == 0)
            zeroHostOutputs(data);
        return;
    }
    // Silence flags are reset once per block; below, they are set only for channels filled with
    // zeros.
    if (sliceStart == 0 && data.outputs)
        for (int32 b = 0; b < data.numOutputs; ++b)
            data.outputs[b].silenceFlags = 0;

    auto stride = static_cast<size_t>(m_sliceSamples);
    size_t used = static_cast<size_t>(m_numVst2Inputs + m_numVst2Outputs) * stride;
    // The used part of scratch is zeroed on every slice. Plug-in inputs the host does not supply
    // then read as silence, and outputs the plug-in leaves alone come out as zeros.
    std::fill(m_scratch.begin(), m_scratch.begin() + static_cast<std::ptrdiff_t>(used), 0.0f);
    // With 2 inputs, 2 outputs and a stride of 256, input k starts at k*256 and output k at
    // (2+k)*256.
    for (int k = 0; k < m_numVst2Inputs; ++k)
        m_inputPointers[static_cast<size_t>(k)] = m_scratch.data() + static_cast<size_t>(k) * stride;
    for (int k = 0; k < m_numVst2Outputs; ++k)
        m_outputPointers[static_cast<size_t>(k)] =
            m_scratch.data() + static_cast<size_t>(m_numVst2Inputs + k) * stride;

    // Host input channels in bus order, one running number; past the plug-in's inputs nothing is read.
    int running = 0;
    // Example: buses of 2 and 2 channels feeding a 3-input plug-in give running 0 and 1 from the
    // first bus and 2 from the second; the fourth host channel is not read.
    for (int32 b = 0; data.inputs && b < data.numInputs && running < m_numVst2Inputs; ++b) {
        const AudioBusBuffers& bus = data.inputs[b];
        for (int32 c = 0; c < bus.numChannels && running < m_numVst2Inputs; ++c, ++running) {
            const float* source = bus.channelBuffers32 ? bus.channelBuffers32[c] : nullptr;
            // source + sliceStart picks this slice's part of the host buffer; a null channel
            // leaves that input at zero.
            if (source && length > 0)
                std::memcpy(m_inputPointers[static_cast<size_t>(running)], source + sliceStart,
                            sizeof(float) * static_cast<size_t>(length));
        }
    }

    // Null pointer arrays go to a plug-in with no inputs or no outputs.
    effect->processReplacing(effect, m_numVst2Inputs > 0 ? m_inputPointers.data() : nullptr,
                             m_numVst2Outputs > 0 ? m_outputPointers.data() : nullptr, length);

    // Host output channels the same way; those past the plug-in's outputs get zeros and a silence flag.
    running = 0;
    for (int32 b = 0; data.outputs && b < data.numOutputs; ++b) {
        AudioBusBuffers& bus = data.outputs[b];
        for (int32 c = 0; c < bus.numChannels; ++c, ++running) {
            float* target = bus.channelBuffers32 ? bus.channelBuffers32[c] : nullptr;
            if (!target || length <= 0)
                continue;
            if (running < m_numVst2Outputs) {
                // Written back at the slice's position in the host buffer.
                std::memcpy(target + sliceStart, m_outputPointers[static_cast<size_t>(running)],
                            sizeof(float) * static_cast<size_t>(length));
            } else {
                std::memset(target + sliceStart, 0, sizeof(float) * static_cast<size_t>(length));
                if (c < 64)
                    bus.silenceFlags |= uint64(1) << c;
            }
        }
    }
}

void Vst2To3BridgePlugin::reportChangedParameters(ProcessData& data)
{
    AEffect* effect = m_impl->effect;
    // Skipped when m_processMode is -1, when no plug-in is loaded, or when the host gave no
    // output-change list.
    if (m_processMode == -1 || !effect || !data.outputParameterChanges)
        return;
    auto& cache = m_impl->paramCache;
    // Bounded by the smallest of the bridge's count, the plug-in's own count and the cache size.
    int limit = std::min({m_numVst2Params, effect->numParams, static_cast<int>(cache.size())});
    for (int i = 0; i < limit; ++i) {
        float value = effect->getParameter(effect, i);
        ParamCacheEntry& entry = cache[static_cast<size_t>(i)];
        // A value the plug-in changed, or an entry marked pending, is reported once and then
        // cached as sent.
        if (!entry.reportPending && entry.value == value)
            continue;
        entry = ParamCacheEntry {false, value};
        // A zero from vst2ParamId is skipped, though the cache has already been updated.
        if (ParamID id = vst2ParamId(i)) {
            int32 queueIndex = 0;
            if (IParamValueQueue* queue = data.outputParameterChanges->addParameterData(id, queueIndex)) {
                int32 pointIndex = 0;
                // One point at offset 0 carries the value as read after processing.
                queue->addPoint(0, value, pointIndex);
            }
        }
    }
}

tresult PLUGIN_API Vst2To3BridgePlugin::setState(IBStream* state)
{
    if (!state)
        return kResultFalse;
    // Reads from the stream's start, wherever the host left its position.
    if (state->seek(0, IBStream::kIBSeekSet, nullptr) != kResultOk)
        return kResultFalse;
    std::vector<uint8> bytes;
    for (;;) {
        size_t had = bytes.size();
        // A stream that keeps delivering past kMaxStateBytes is refused before more is read.
        if (had > static_cast<size_t>(kMaxStateBytes))
            return kResultFalse;  // far beyond any bank: refused, nothing handed over
        bytes.resize(had + static_cast<size_t>(kStateReadPiece));
        int32 read = 0;
        tresult result = state->read(bytes.data() + had, kStateReadPiece, &read);
        // A reported count outside 0 to kStateReadPiece is clamped, so the buffer never keeps
        // bytes that were not read. An error or a zero-byte read ends the loop.
        read = std::clamp<int32>(read, 0, kStateReadPiece);
        bytes.resize(had + static_cast<size_t>(read));
        if (result != kResultOk || read == 0)
            break;
    }
    if (bytes.empty() || bytes.size() > static_cast<size_t>(kMaxStateBytes) || !m_impl->effect)
        return kResultFalse;
    VstIntPtr accepted =
        m_impl->dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
    if (accepted == 0)
        return kResultFalse;
    // Only after a successful load do the controller's values follow the new chunk.
    refreshControllerValues();
    return kResultOk;
}

void Vst2To3BridgePlugin::refreshControllerValues()
{
    // getParameter takes no lock, so this may run beside the processing
    // thread, whose next report-back sends the host the same values.
    AEffect* effect = m_impl->effect;
    // Needs a loaded plug-in: setState reaches this only after checking m_impl->effect.
    int limit = std::min(m_numVst2Params, effect->numParams);
    for (int i = 0; i < limit; ++i)
        if (ParamID id = vst2ParamId(i))
            setParamNormalized(id, effect->getParameter(effect, i));
    // kParamValuesChanged asks the host to reread every parameter value.
    if (IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(kParamValuesChanged);
}

tresult PLUGIN_API Vst2To3BridgePlugin::getState(IBStream* state)
{
    if (!state || !m_impl->effect)
        return kResultFalse;
    void* address = nullptr;
    // The plug-in keeps the chunk memory; only its address and size come back.
    VstIntPtr size = m_impl->dispatch(effGetChunk, 0, 0, &address);
    // A chunk that is empty, missing, or larger than an int32 write can state is refused.
    if (size < 1 || !address || size > INT32_MAX)
        return kResultFalse;
    const auto* chunk = static_cast<const uint8*>(address);
    // The stream gets the bank bytes unchanged in one write, and that write's result is returned.
    std::vector<uint8> copy(chunk, chunk + size);
    int32 written = 0;
    return state->write(copy.data(), static_cast<int32>(copy.size()), &written);
}

}  // namespace pelm::vst3wrapper
