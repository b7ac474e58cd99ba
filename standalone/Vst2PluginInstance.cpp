/*
 * Wraps an opened Vst2Plugin as a JUCE AudioPluginInstance. Create opens the library with a
 * heap-allocated CallbackHost that answers general queries alone while the entry runs; the
 * constructor then points it at the instance so later callbacks reach OnHostCallback.
 * prepareToPlay suspends the plug-in, sends rate and block size, sizes scratch buffers and pointer
 * arrays and resumes it. processBlock runs audio through those buffers in chunks no larger than
 * the prepared block, with MIDI as preallocated VST events and time info from the play head. State
 * is the plug-in's chunk.
 */
#include "standalone/Vst2PluginInstance.h"

#include <cstring>
#include <iostream>

#include "standalone/Vst2PluginEditor.h"

namespace pelm::standalone {

// Answers the plug-in's host callback: before the instance exists (inside the
// library's entry) on its own, afterwards through the instance.
class Vst2PluginInstance::CallbackHost final : public Vst2Host {
 public:
  // Null until the instance's constructor sets it, so calls made during Vst2Plugin::Open land in
  // AnswerGeneral.
  Vst2PluginInstance* owner = nullptr;

  VstIntPtr OnHostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override {
    if (owner != nullptr)
      return owner->OnHostCallback(opcode, index, value, ptr, opt);
    return AnswerGeneral(opcode, ptr);
  }

  // Also the instance's fallback for every opcode it does not handle itself.
  static VstIntPtr AnswerGeneral(VstInt32 opcode, void* ptr) {
    switch (opcode) {
      case audioMasterVersion:
        return kVstVersion;
      case audioMasterGetVendorString:
      case audioMasterGetProductString:
        if (ptr == nullptr)
          return 0;
        // Copies the application name, cut to kVstMaxProductStrLen bytes, into the plug-in's
        // buffer.
        HostName().copyToUTF8(static_cast<char*>(ptr), kVstMaxProductStrLen);
        return 1;
      case audioMasterCanDo:
        // Only the sizeWindow capability is claimed; any other query, or a null string, answers 0.
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
      case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(kDefaultSampleRate);
      case audioMasterGetBlockSize:
        return kDefaultBlockSize;
      default:
        return 0;
    }
  }
};

namespace {

constexpr const char* kCreateError = "Unable to load VST-2 plug-in file";

// One and two channels map to mono and stereo; any other count, say 6, becomes that many discrete
// channels.
juce::AudioChannelSet ChannelsOf(int count) {
  if (count == 1)
    return juce::AudioChannelSet::mono();
  if (count == 2)
    return juce::AudioChannelSet::stereo();
  return juce::AudioChannelSet::discreteChannels(count);
}

}  // namespace

// A zero or negative channel count leaves that side without a bus; the buses that exist start
// enabled.
juce::AudioProcessor::BusesProperties Vst2PluginInstance::BusesOf(const AEffect& effect) {
  BusesProperties buses;
  if (effect.numInputs > 0)
    buses = buses.withInput("Input", ChannelsOf(effect.numInputs), true);
  if (effect.numOutputs > 0)
    buses = buses.withOutput("Output", ChannelsOf(effect.numOutputs), true);
  return buses;
}

namespace {

// DISPLAY must be set and non-empty before an actual connection is tried.
bool DisplayAvailable() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr && *name != '\0' && Vst2PluginEditor::CanOpenDisplay();
}

}  // namespace

juce::String Vst2PluginInstance::HostName() {
  // Falls back to a fixed name when no JUCEApplication instance exists.
  if (auto* app = juce::JUCEApplicationBase::getInstance())
    return app->getApplicationName();
  return "Juce VST Host";
}

std::unique_ptr<Vst2PluginInstance> Vst2PluginInstance::Create(const juce::String& path, juce::String& error,
                                                               juce::String* reasonOut) {
  // Heap-allocated so the address handed to the plug-in during Open stays valid when ownership
  // moves into the instance.
  auto host = std::make_unique<CallbackHost>();
  std::string reason;
  auto plugin = Vst2Plugin::Open(path.toStdString(), *host, &reason);
  if (plugin == nullptr) {
    // The detailed reason goes to stderr and, if asked for, to reasonOut; error only ever gets the
    // generic message.
    std::cerr << reason << std::endl;
    error = kCreateError;
    if (reasonOut != nullptr)
      *reasonOut = reason;
    return nullptr;
  }
  return std::unique_ptr<Vst2PluginInstance>(new Vst2PluginInstance(std::move(host), std::move(plugin), path));
}

Vst2PluginInstance::Vst2PluginInstance(std::unique_ptr<CallbackHost> host, std::unique_ptr<Vst2Plugin> plugin,
                                       const juce::String& path)
    : juce::AudioPluginInstance(BusesOf(*plugin->effect())),
      m_host(std::move(host)),
      m_plugin(std::move(plugin)),
      m_description(m_plugin->Describe(path.toStdString())),
      m_path(path) {
  // From here on the plug-in's callbacks reach this instance instead of the general answers.
  m_host->owner = this;
  // Event storage is sized once so processBlock never allocates; these counts cap the events sent
  // per chunk.
  m_midiEvents.resize(kMaxMidiEvents);
  m_sysexEvents.resize(kMaxSysexEvents);
  const size_t pointers = kMaxMidiEvents + kMaxSysexEvents;
  // One zeroed block holds the VstEvents header followed by room for every MIDI and sysex pointer.
  m_eventBlock.calloc(sizeof(VstEvents) + pointers * sizeof(VstEvent*));
  m_events = reinterpret_cast<VstEvents*>(m_eventBlock.get());
}

Vst2PluginInstance::~Vst2PluginInstance() {
  // An editor must be gone before its plug-in; JUCE's hosts delete it first.
  jassert(getActiveEditor() == nullptr);
  // Suspends the plug-in, then closes it explicitly before any member is destroyed.
  SetActive(false);
  m_plugin.reset();  // effClose
}

void Vst2PluginInstance::fillInPluginDescription(juce::PluginDescription& d) const {
  d.name = m_description.name;
  d.descriptiveName = m_description.productName.empty() ? m_description.name : m_description.productName;
  d.pluginFormatName = "VST";
  d.category = m_description.IsSynth() ? "Synth" : "Effect";
  d.manufacturerName = m_description.vendor;
  d.version = juce::String(m_description.version);
  d.fileOrIdentifier = m_path;
  d.lastFileModTime = juce::File(m_path).getLastModificationTime();
  d.lastInfoUpdateTime = juce::Time::getCurrentTime();
  // The plug-in's unique ID fills both the current and the deprecated id fields.
  d.uniqueId = d.deprecatedUid = m_description.uniqueId;
  d.isInstrument = m_description.IsSynth();
  d.numInputChannels = m_description.numInputs;
  d.numOutputChannels = m_description.numOutputs;
  d.hasSharedContainer = false;
}

void Vst2PluginInstance::SetActive(bool active) {
  // effMainsChanged goes out only on a real change, so repeated calls send nothing.
  if (active == m_active)
    return;
  m_active = active;
  Dispatch(effMainsChanged, 0, active ? 1 : 0);
}

void Vst2PluginInstance::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) {
  // Rate and block size are changed only while the plug-in is suspended; it is resumed at the end.
  SetActive(false);
  const double rate = sampleRate > 0.0 ? sampleRate : kDefaultSampleRate;
  // A non-positive size falls back to kDefaultBlockSize; this value also bounds each chunk in
  // processBlock.
  m_maxBlock = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : kDefaultBlockSize;
  setRateAndBufferSizeDetails(rate, m_maxBlock);
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
  Dispatch(effSetBlockSize, 0, m_maxBlock);

  const int ins = juce::jmax(0, effect()->numInputs);
  const int outs = juce::jmax(0, effect()->numOutputs);
  // At least one channel each, so the pointer arrays are never empty even for a plug-in with no
  // inputs.
  m_inputs.setSize(juce::jmax(1, ins), m_maxBlock);
  m_inputs.clear();
  m_outputs.setSize(juce::jmax(1, outs), m_maxBlock);
  // Pointers are rebuilt after setSize, which may have moved the channel data.
  m_inputPointers.assign(static_cast<size_t>(juce::jmax(1, ins)), nullptr);
  m_outputPointers.assign(static_cast<size_t>(juce::jmax(1, outs)), nullptr);
  for (int i = 0; i < m_inputs.getNumChannels(); ++i)
    m_inputPointers[static_cast<size_t>(i)] = m_inputs.getWritePointer(i);
  for (int i = 0; i < m_outputs.getNumChannels(); ++i)
    m_outputPointers[static_cast<size_t>(i)] = m_outputs.getWritePointer(i);
  // Time info restarts from zero at each preparation, keeping only the rate.
  m_time = VstTimeInfo{};
  m_time.sampleRate = rate;
  SetActive(true);
}

void Vst2PluginInstance::releaseResources() { SetActive(false); }

void Vst2PluginInstance::reset() {
  if (m_active) {
    SetActive(false);
    SetActive(true);
  }
}

bool Vst2PluginInstance::isBusesLayoutSupported(const BusesLayout& layout) const {
  return layout.getMainInputChannels() == juce::jmax(0, effect()->numInputs) &&
         layout.getMainOutputChannels() == juce::jmax(0, effect()->numOutputs);
}

void Vst2PluginInstance::UpdateTimeInfo() {
  m_time.sampleRate = getSampleRate() > 0.0 ? getSampleRate() : kDefaultSampleRate;
  // Milliseconds to nanoseconds: 1.5 ms gives 1,500,000.
  m_time.nanoSeconds = juce::Time::getMillisecondCounterHiRes() * 1.0e6;
  m_time.samplePos = 0.0;
  m_time.flags = kVstNanosValid;
  // Each field below is set only when the play head supplies it, along with its validity flag;
  // without a play head only the nanoseconds count as valid.
  auto* playHead = getPlayHead();
  if (playHead == nullptr)
    return;
  const auto position = playHead->getPosition();
  if (!position.hasValue())
    return;
  // A position with no time in samples counts as sample 0.
  m_time.samplePos = static_cast<double>(position->getTimeInSamples().orFallback(0));
  if (const auto bpm = position->getBpm()) {
    m_time.tempo = *bpm;
    m_time.flags |= kVstTempoValid;
  }
  if (const auto ppq = position->getPpqPosition()) {
    m_time.ppqPos = *ppq;
    m_time.flags |= kVstPpqPosValid;
  }
  if (const auto bar = position->getPpqPositionOfLastBarStart()) {
    m_time.barStartPos = *bar;
    m_time.flags |= kVstBarsValid;
  }
  if (const auto signature = position->getTimeSignature()) {
    m_time.timeSigNumerator = signature->numerator;
    m_time.timeSigDenominator = signature->denominator;
    m_time.flags |= kVstTimeSigValid;
  }
  if (position->getIsPlaying())
    m_time.flags |= kVstTransportPlaying;
  if (position->getIsRecording())
    m_time.flags |= kVstTransportRecording;
}

// Turns MIDI in [start, start + frames) into VST events with offsets relative to start; an event
// at sample 70 with start 64 gets deltaFrames 6.
void Vst2PluginInstance::FillEvents(const juce::MidiBuffer& midi, int start, int frames) {
  int count = 0;
  int midiUsed = 0;
  int sysexUsed = 0;
  for (const auto metadata : midi) {
    if (metadata.samplePosition < start)
      continue;
    // The buffer is ordered by position, so the first event past the chunk ends the scan.
    if (metadata.samplePosition >= start + frames)
      break;
    const VstInt32 offset = metadata.samplePosition - start;
    if (metadata.numBytes > 0 && metadata.data[0] == 0xF0) {
      // Events beyond the preallocated capacity are dropped rather than allocated.
      if (sysexUsed == kMaxSysexEvents)
        continue;
      VstMidiSysexEvent& e = m_sysexEvents[static_cast<size_t>(sysexUsed++)];
      e = VstMidiSysexEvent{};
      e.type = kVstSysExType;
      e.byteSize = sizeof(VstMidiSysexEvent);
      e.deltaFrames = offset;
      e.dumpBytes = metadata.numBytes;
      // The plug-in reads the dump during this call, while the MIDI buffer holds it.
      e.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(metadata.data));
      VstEventAt(m_events, count++) = reinterpret_cast<VstEvent*>(&e);
    } else if (metadata.numBytes > 0 && metadata.numBytes <= 3) {
      if (midiUsed == kMaxMidiEvents)
        continue;
      VstMidiEvent& e = m_midiEvents[static_cast<size_t>(midiUsed++)];
      e = VstMidiEvent{};
      e.type = kVstMidiType;
      e.byteSize = sizeof(VstMidiEvent);
      e.deltaFrames = offset;
      for (int i = 0; i < metadata.numBytes; ++i)
        e.midiData[i] = static_cast<char>(metadata.data[i]);
      VstEventAt(m_events, count++) = reinterpret_cast<VstEvent*>(&e);
    }
  }
  // Counts only what was stored, so the pointer block is never overrun.
  m_events->numEvents = count;
}

void Vst2PluginInstance::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
  const int frames = buffer.getNumSamples();
  if (m_maxBlock == 0) {  // never prepared: nothing may be allocated here
    buffer.clear();
    midi.clear();
    return;
  }
  UpdateTimeInfo();
  const int ins = juce::jmax(0, effect()->numInputs);
  const int outs = juce::jmax(0, effect()->numOutputs);
  // A synth gets silent input channels whatever the buffer holds.
  const bool silentInputs = m_description.IsSynth();
  const double blockStart = m_time.samplePos;
  // 1000 frames with m_maxBlock 512 run as chunks of 512 and 488, the second seeing samplePos
  // advanced by 512.
  for (int done = 0; done < frames;) {
    m_time.samplePos = blockStart + done;
    const int n = juce::jmin(frames - done, m_maxBlock);
    FillEvents(midi, done, n);
    if (m_events->numEvents > 0)
      Dispatch(effProcessEvents, 0, 0, m_events);
    // Raw pointers throughout: the plug-in writes behind the scratch buffers'
    // backs, so their "is clear" marks would be stale.
    using Vectors = juce::FloatVectorOperations;
    for (int i = 0; i < ins; ++i) {
      float* input = m_inputPointers[static_cast<size_t>(i)];
      if (!silentInputs && i < buffer.getNumChannels())
        Vectors::copy(input, buffer.getReadPointer(i, done), n);
      else
        Vectors::clear(input, n);
    }
    for (int i = 0; i < outs; ++i)
      Vectors::clear(m_outputPointers[static_cast<size_t>(i)], n);
    effect()->processReplacing(effect(), m_inputPointers.data(), m_outputPointers.data(), n);
    // Channels the plug-in does not output are cleared, so no input audio passes through them.
    for (int i = 0; i < buffer.getNumChannels(); ++i) {
      if (i < outs)
        Vectors::copy(buffer.getWritePointer(i, done), m_outputPointers[static_cast<size_t>(i)], n);
      else
        buffer.clear(i, done, n);
    }
    done += n;
  }
  // MIDI is consumed; nothing is handed back to the host.
  midi.clear();
}

const juce::String Vst2PluginInstance::getProgramName(int index) {
  // A zeroed, oversized buffer with a forced terminator, as in GetString.
  char name[256] = {};
  Dispatch(effGetProgramNameIndexed, index, -1, name);
  name[sizeof name - 1] = '\0';
  return juce::String::fromUTF8(name);
}

void Vst2PluginInstance::getStateInformation(juce::MemoryBlock& data) {
  void* chunk = nullptr;
  // The plug-in keeps the chunk; only its bytes are copied. No chunk gives empty state.
  const VstIntPtr size = Dispatch(effGetChunk, 0, 0, &chunk);
  if (size > 0 && chunk != nullptr)
    data.replaceAll(chunk, static_cast<size_t>(size));
  else
    data.reset();
}

void Vst2PluginInstance::setStateInformation(const void* data, int sizeInBytes) {
  if (data == nullptr || sizeInBytes <= 0)
    return;
  // The plug-in is given a non-const pointer, so it gets a copy rather than the caller's const
  // data.
  juce::MemoryBlock copy(data, static_cast<size_t>(sizeInBytes));
  Dispatch(effSetChunk, 0, sizeInBytes, copy.getData());
}

// Offered only when the plug-in declares an editor and an X display can be opened.
bool Vst2PluginInstance::hasEditor() const { return m_description.HasEditor() && DisplayAvailable(); }

juce::AudioProcessorEditor* Vst2PluginInstance::createEditor() {
  return hasEditor() ? new Vst2PluginEditor(*this) : nullptr;
}

VstIntPtr Vst2PluginInstance::OnHostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                             float) {
  switch (opcode) {
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(&m_time);
    case audioMasterSizeWindow: {
      // SafePointer lets a deferred resize notice that the editor was deleted meanwhile.
      juce::Component::SafePointer<juce::AudioProcessorEditor> editor(getActiveEditor());
      auto resize = [editor, width = index, height = static_cast<int>(value)] {
        if (auto* vst2Editor = dynamic_cast<Vst2PluginEditor*>(editor.getComponent()))
          vst2Editor->ResizeFromPlugin(width, height);
      };
      // Resizing touches components, so a call from another thread is posted to the message
      // thread.
      if (juce::MessageManager::existsAndIsCurrentThread())
        resize();
      else
        juce::MessageManager::callAsync(resize);
      return 1;
    }
    case audioMasterGetSampleRate:
      // Prepared values when known, otherwise the same defaults the general answers use.
      return static_cast<VstIntPtr>(getSampleRate() > 0.0 ? getSampleRate() : kDefaultSampleRate);
    case audioMasterGetBlockSize:
      return getBlockSize() > 0 ? getBlockSize() : kDefaultBlockSize;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterIdle:
    case audioMasterUpdateDisplay:
      return 0;  // accepted; the host keeps no parameter list of its own
    default:
      return CallbackHost::AnswerGeneral(opcode, ptr);
  }
}

}  // namespace pelm::standalone
