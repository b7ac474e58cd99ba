/*
 * Implements the bridge's VST 3 side on top of one Vst2BridgeImpl. The constructor loads and opens
 * the VST 2.4 plug-in. initialize then builds audio buses from the plug-in's channel counts and
 * parameters from its automatable ones, plus a program-change parameter and one parameter per MIDI
 * channel and controller. VST 2 parameters take IDs from m_vst2ParamIdBase and controllers from
 * m_midiCcParamIdBase. m_midiCcOfParamId maps a controller ID back to its channel and controller,
 * and holds {-1, -1} whenever that table is not built.
 */
#include "VST3Wrapper/Vst2To3BridgePlugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "VST3Wrapper/ProgramChangeParameter.h"
#include "VST3Wrapper/Utf8ToUtf16.h"
#include "VST3Wrapper/Vst2HostCallback.h"
#include "VST3Wrapper/Vst3Editor.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pelm::vst3wrapper {
namespace {

constexpr int kTextSize = 128;

// A bus name, numbered only when there are several.
std::string BusName(const char* base, size_t index, size_t count)
{
    // With a count of 1 this gives the base alone, "Input". With three buses, index 0 gives
    // "Input1".
    return count == 1 ? std::string(base) : std::string(base) + std::to_string(index + 1);
}

}  // namespace

std::string midiControllerName(int controller)
{
    // Controllers 0 to 127 are shown in three digits: 7 gives CC#007, which fits the 8-byte buffer
    // with its terminator. 128 and 129 get names, and any other number gives an empty text.
    if (controller >= 0 && controller <= 127) {
        char text[8];
        std::snprintf(text, sizeof text, "CC#%03d", controller);
        return text;
    }
    if (controller == 128)
        return "AfterTouch";
    if (controller == 129)
        return "PitchBend";
    return {};
}

int scaledMidiValue(double value, float scale, int maximum)
{
    float scaled = static_cast<float>(value) * scale;
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(scaled >= 0.0f))  // negative or not a number
        return 0;
    // With scale 128, a value of 1.0 gives 128, which is clamped to 127; 0.5 gives 64.
    if (scaled >= static_cast<float>(maximum))
        return maximum;
    return static_cast<int>(scaled);
}

std::vector<SpeakerArrangement> arrangementList(int channels)
{
    std::vector<SpeakerArrangement> list;
    // Channels pair into stereo buses, with a mono bus last for an odd count: 5 gives stereo,
    // stereo, mono, and 0 or a negative count gives no bus.
    while (channels > 0) {
        if (channels >= 2) {
            list.push_back(SpeakerArr::kStereo);
            channels -= 2;
        } else {
            list.push_back(SpeakerArr::kMono);
            channels -= 1;
        }
    }
    return list;
}

Vst2To3BridgePlugin::Vst2To3BridgePlugin(const BridgeBuild& build)
{
    // The plug-in is opened before initialize so its channel counts are known here. When loading
    // fails, effect stays null and every count below is 0.
    m_impl = std::make_unique<Vst2BridgeImpl>(this, build);
    m_impl->loadVst2Library();
    m_impl->openVst2Plugin();
    // {-1, -1} marks the controller table as not built; getMidiControllerAssignment checks for it.
    m_midiCcOfParamId.fill({-1, -1});
    AEffect* effect = m_impl->effect;
    m_numVst2Inputs = effect ? std::max(0, effect->numInputs) : 0;
    m_numVst2Outputs = effect ? std::max(0, effect->numOutputs) : 0;
    // processSetup already holds the base constructor's defaults here, so scratch is prepared for
    // 1024 samples until the host's setup arrives.
    prepareScratch(processSetup.maxSamplesPerBlock);
}

Vst2To3BridgePlugin::~Vst2To3BridgePlugin()
{
    m_impl->closeVst2Plugin();
}

tresult PLUGIN_API Vst2To3BridgePlugin::initialize(FUnknown* context)
{
    // A second initialize without terminate is refused, so buses and parameters are never added
    // twice.
    if (m_initialized)
        return kResultFalse;
    tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result;
    // Buses and parameters are built only after the base has accepted the context.
    m_initialized = true;
    setupVst2Buses();
    setupVst2Parameters();
    return result;
}

tresult PLUGIN_API Vst2To3BridgePlugin::terminate()
{
    // Resets the tables kept beside the base's lists. The base terminate then removes parameters
    // and buses, so a later initialize rebuilds all of them.
    m_initialized = false;
    m_inputArrangements.clear();
    m_outputArrangements.clear();
    m_programListIds.clear();
    m_midiCcOfParamId.fill({-1, -1});
    return SingleComponentEffect::terminate();
}

void Vst2To3BridgePlugin::setupVst2Buses()
{
    AEffect* effect = m_impl->effect;
    m_numVst2Inputs = effect ? std::max(0, effect->numInputs) : 0;
    m_numVst2Outputs = effect ? std::max(0, effect->numOutputs) : 0;
    String128 name {};
    m_inputArrangements = arrangementList(m_numVst2Inputs);
    for (size_t i = 0; i < m_inputArrangements.size(); ++i) {
        toString128(BusName("Input", i, m_inputArrangements.size()).c_str(), name);
        addAudioInput(name, m_inputArrangements[i], kMain, BusInfo::kDefaultActive);
    }
    m_outputArrangements = arrangementList(m_numVst2Outputs);
    for (size_t i = 0; i < m_outputArrangements.size(); ++i) {
        toString128(BusName("Output", i, m_outputArrangements.size()).c_str(), name);
        // Only the first output is the main bus; any further outputs are auxiliary.
        addAudioOutput(name, m_outputArrangements[i], i == 0 ? kMain : kAux, BusInfo::kDefaultActive);
    }
    toString128("Event In", name);
    addEventInput(name, kMidiChannels, kMain, BusInfo::kDefaultActive);
}

void Vst2To3BridgePlugin::setupVst2Parameters()
{
    AEffect* effect = m_impl->effect;
    m_numVst2Params = effect ? std::max(0, effect->numParams) : 0;
    for (int index = 0; index < m_numVst2Params; ++index) {
        VstIntPtr automatable = m_impl->dispatch(effCanBeAutomated, index);
        char text[kTextSize] = {};
        m_impl->dispatch(effGetParamName, index, 0, text);
        // Forces a terminator in case the plug-in filled the whole buffer.
        text[kTextSize - 1] = 0;
        // A non-automatable parameter gets no VST 3 parameter and leaves a gap in the ID range,
        // which vst2ParamId checks for.
        if (automatable <= 0)
            continue;
        ParameterInfo info {};
        info.id = static_cast<ParamID>(index + m_vst2ParamIdBase);
        toString128(text, info.title);
        info.stepCount = 0;
        info.defaultNormalizedValue = 0.0;
        info.flags = ParameterInfo::kCanAutomate;
        info.unitId = kRootUnitId;
        // Hosts read values right after initialize, before any processing.
        if (Parameter* parameter = parameters.addParameter(info))
            parameter->setNormalized(effect->getParameter(effect, index));
    }

    // There is one program list, and its ID is that of the program-change parameter.
    m_programListIds = {static_cast<int32>(kProgramChangeId)};
    // Hosts build the unit tree from the root (the component itself, ID 0),
    // so it is listed first and "PC" hangs below it.
    String128 unitName {};
    toString128(m_impl->build.productName, unitName);
    addUnit(new Unit(unitName, kRootUnitId, kNoParentUnitId, kNoProgramListId));
    toString128("PC", unitName);
    addUnit(new Unit(unitName, kProgramUnitId, kRootUnitId, kProgramChangeId));
    // The empty prefix gives names such as Program 001.
    parameters.addParameter(new ProgramChangeParameter(kProgramChangeId, kProgramUnitId, ""));

    int running = 0;
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        for (int controller = 0; controller < kMidiControllers; ++controller, ++running) {
            // IDs run consecutively as running equals channel times kMidiControllers plus
            // controller, so the second channel's controller 0 gets m_midiCcParamIdBase plus
            // kMidiControllers.
            auto id = static_cast<ParamID>(m_midiCcParamIdBase + running);
            m_midiCcParamIds[channel][controller] = id;
            m_midiCcOfParamId[static_cast<size_t>(running)] = {channel, controller};
            ParameterInfo info {};
            info.id = id;
            std::string title = "Ch" + std::to_string(channel + 1) + " " + midiControllerName(controller);
            toString128(title.c_str(), info.title);
            // Controller 129 (PitchBend) has 16384 values and rests in the middle at 0.5; every
            // other controller has 128 values and rests at 0.
            bool pitchBend = controller == 129;
            info.defaultNormalizedValue = pitchBend ? 0.5 : 0.0;
            info.stepCount = pitchBend ? 16383 : 127;
            info.flags = ParameterInfo::kCanAutomate;
            info.unitId = kRootUnitId;
            parameters.addParameter(info);
        }
    }
}

tresult PLUGIN_API Vst2To3BridgePlugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                          SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0)
        return kInvalidArgument;
    // Fewer arrangements than buses are accepted and change only the first buses; more
    // arrangements than buses are refused.
    if (numIns > static_cast<int32>(audioInputs.size()) || numOuts > static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    for (int32 i = 0; i < numIns; ++i) {
        // The bus and the arrangement list are updated together, so both report the same
        // arrangement.
        FCast<AudioBus>(audioInputs[static_cast<size_t>(i)].get())->setArrangement(inputs[i]);
        m_inputArrangements[static_cast<size_t>(i)] = inputs[i];
    }
    for (int32 i = 0; i < numOuts; ++i) {
        FCast<AudioBus>(audioOutputs[static_cast<size_t>(i)].get())->setArrangement(outputs[i]);
        m_outputArrangements[static_cast<size_t>(i)] = outputs[i];
    }
    return kResultOk;
}

IPlugView* PLUGIN_API Vst2To3BridgePlugin::createView(FIDString name)
{
    // A view is created only for the editor type, only when the plug-in has an editor, and only
    // while no editor is open.
    if (!name || std::strcmp(name, ViewType::kEditor) != 0 || !m_impl->hasEditor() || m_impl->editorOpen)
        return nullptr;
    return new Vst3Editor(this, *m_impl);
}

tresult PLUGIN_API Vst2To3BridgePlugin::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                             String128 string)
{
    if (!string)
        return kInvalidArgument;
    // The subtraction is done in int64, so IDs below the base become negative instead of wrapping.
    int64 index = static_cast<int64>(id) - m_vst2ParamIdBase;
    // getParameterObject rules out the indexes skipped as non-automatable.
    if (index >= 0 && index < m_numVst2Params && getParameterObject(id)) {
        // The plug-in formats only its current value: the display shows that.
        char text[kTextSize] = {};
        m_impl->dispatch(effGetParamDisplay, static_cast<VstInt32>(index), 0, text);
        text[kTextSize - 1] = 0;
        // The target is emptied first, so it holds a valid text even when toString128 refuses the
        // conversion for its length.
        string[0] = 0;
        toString128(text, string);
        return kResultOk;
    }
    int64 slot = static_cast<int64>(id) - m_midiCcParamIdBase;
    if (slot >= 0 && slot < kMidiChannels * kMidiControllers && m_midiCcOfParamId[static_cast<size_t>(slot)].second >= 0) {
        int controller = m_midiCcOfParamId[static_cast<size_t>(slot)].second;
        // Pitch bend is shown centred: 0.5 gives 8192 minus 8192, which is 0, and 1.0 clamps to
        // 16383, shown as 8191. Other controllers show 0 to 127.
        int shown = controller == 129 ? scaledMidiValue(valueNormalized, 16384.0f, 16383) - 8192
                                      : scaledMidiValue(valueNormalized, 128.0f, 127);
        toString128(std::to_string(shown).c_str(), string);
        return kResultOk;
    }
    // Anything else, such as the program-change parameter, is formatted by its own parameter
    // object.
    Parameter* parameter = getParameterObject(id);
    if (!parameter)
        return kResultFalse;
    parameter->toString(valueNormalized, string);
    return kResultOk;
}

tresult PLUGIN_API Vst2To3BridgePlugin::getMidiControllerAssignment(int32, int16 channel, CtrlNumber controller,
                                                                   ParamID& id)
{
    // Hosts may ask for channels and controller numbers the table does not hold.
    if (channel < 0 || channel >= kMidiChannels || controller < 0 || controller >= kMidiControllers ||
        m_midiCcOfParamId[0].first < 0)
        return kResultFalse;
    // The table is filled only by setupVst2Parameters; the check on the first entry of
    // m_midiCcOfParamId confirms that it has run.
    id = m_midiCcParamIds[channel][controller];
    return kResultTrue;
}

int32 PLUGIN_API Vst2To3BridgePlugin::getProgramListCount() { return static_cast<int32>(m_programListIds.size()); }

tresult PLUGIN_API Vst2To3BridgePlugin::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex < 0 || listIndex >= static_cast<int32>(m_programListIds.size()))
        return kResultFalse;
    info.id = m_programListIds[static_cast<size_t>(listIndex)];
    info.programCount = ProgramChangeParameter::kPrograms;
    // Hosts show and validators require a list name.
    std::string name = m_programListIds.size() == 1 ? "Programs" : "Ch" + std::to_string(listIndex + 1);
    // Cleared first, so a refused conversion leaves an empty name.
    info.name[0] = 0;
    toString128(name.c_str(), info.name);
    return kResultOk;
}

tresult PLUGIN_API Vst2To3BridgePlugin::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    // Only IDs held in m_programListIds are answered, so before initialize or after terminate
    // every list is unknown.
    if (!name || std::find(m_programListIds.begin(), m_programListIds.end(), listId) == m_programListIds.end())
        return kResultFalse;
    if (programIndex < 0 || programIndex >= ProgramChangeParameter::kPrograms)
        return kResultFalse;
    toString128(programName(programIndex).c_str(), name);
    return kResultOk;
}

ParamID Vst2To3BridgePlugin::vst2ParamId(int index)
{
    // 0 stands for "no parameter" here, and the callers below skip on it.
    if (index < 0 || index >= m_numVst2Params)
        return 0;
    auto id = static_cast<ParamID>(index + m_vst2ParamIdBase);
    // An index skipped as non-automatable has no parameter object and also gives 0.
    return getParameterObject(id) ? id : 0;
}

void Vst2To3BridgePlugin::onVst2Automate(int index, float value)
{
    // On the processing thread the process call's report-back carries the value.
    if (ProcessingThreadScope::Active())
        return;
    if (ParamID id = vst2ParamId(index)) {
        // setParamNormalized keeps the controller's stored value in step, and performEdit passes
        // the change to the host.
        setParamNormalized(id, value);
        performEdit(id, value);
    }
}

void Vst2To3BridgePlugin::onVst2BeginEdit(int index)
{
    if (ProcessingThreadScope::Active())
        return;
    // Gestures are forwarded only for parameters that exist and only off the processing thread,
    // the same as onVst2Automate.
    if (ParamID id = vst2ParamId(index))
        beginEdit(id);
}

void Vst2To3BridgePlugin::onVst2EndEdit(int index)
{
    if (ProcessingThreadScope::Active())
        return;
    if (ParamID id = vst2ParamId(index))
        endEdit(id);
}

}  // namespace pelm::vst3wrapper
