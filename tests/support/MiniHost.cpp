/*
 * Drives one VST 2 plug-in instance for tests. The constructor or Load supplies the entry
 * function, Open calls it with the static Callback, and the other methods reach the plug-in
 * through its dispatcher, parameter and process functions. Each call the plug-in makes back is
 * routed by its AEffect through a process-wide map to the owning host, recorded under
 * m_recordMutex, and answered from the public fields. Dispatch answers 0 without an open plug-in,
 * while SetParameter, GetParameter and the process calls need one.
 */
#include "MiniHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace halvo::test {

namespace {

// Callbacks carry the AEffect; the entry's first call carries none, and the
// plug-in may call back from its constructor before the host knows its AEffect.
std::mutex g_hostsMutex;
// Filled by Open and emptied by Close, for the open plug-ins of every host in the process.
std::map<const AEffect*, MiniHost*> g_hosts;
// Set only while this thread runs an entry function, so an entry running on another thread at the
// same time is not routed here.
thread_local MiniHost* t_opening = nullptr;

// A registered AEffect wins. Otherwise the host that is opening on this thread answers, which
// covers a null AEffect and one not yet in the map. With neither, null makes Callback answer 0.
MiniHost* FindHost(const AEffect* effect) {
  if (effect) {
    std::lock_guard<std::mutex> lock(g_hostsMutex);
    auto it = g_hosts.find(effect);
    if (it != g_hosts.end()) return it->second;
  }
  return t_opening;
}

// Writes at most capacity-1 bytes plus a terminator, so capacity must be at least 1. For example,
// "MiniHost" with capacity 64 writes 9 bytes.
void CopyText(void* ptr, const std::string& text, size_t capacity) {
  if (!ptr) return;
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(ptr, text.data(), n);
  static_cast<char*>(ptr)[n] = 0;
}

}  // namespace

MiniHost::MiniHost(VstEntry entry) : m_entry(entry) {}

// The plug-in gets effClose before the module handle is released.
MiniHost::~MiniHost() {
  Close();
  if (m_module) dlclose(m_module);
}

std::unique_ptr<MiniHost> MiniHost::Load(const std::string& path, std::string* error, const char* entrySymbol) {
  // Like the hosts the plug-in meets, the module stays mapped once loaded:
  // its process-wide tables live until the process ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) {
    if (error) *error = std::string("cannot load ") + path + ": " + dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<VstEntry>(dlsym(module, entrySymbol));
  if (!entry) {
    if (error) *error = path + " has no entry point " + entrySymbol;
    dlclose(module);
    return nullptr;
  }
  // m_module is set here because the constructor takes only the entry; a host built that way has
  // no module and Symbol answers null.
  auto host = std::make_unique<MiniHost>(entry);
  host->m_module = module;
  return host;
}

void* MiniHost::Symbol(const char* name) const { return m_module ? dlsym(m_module, name) : nullptr; }

AEffect* MiniHost::Open() {
  // Keeps one plug-in per host and removes the old AEffect from the map before a new one could
  // reuse its address.
  Close();
  t_opening = this;
  AEffect* effect = m_entry(&MiniHost::Callback);
  t_opening = nullptr;
  if (effect) {
    std::lock_guard<std::mutex> lock(g_hostsMutex);
    g_hosts[effect] = this;
  }
  // m_effect is set only after the entry returns, so audioMasterCurrentId asked during the entry
  // call answers 0.
  m_effect = effect;
  return effect;
}

void MiniHost::Close() {
  if (!m_effect) return;
  AEffect* effect = m_effect;
  // Cleared before effClose, so Dispatch and audioMasterCurrentId see no plug-in during the close.
  // The map entry stays until afterwards, so callbacks made inside effClose still reach this host.
  m_effect = nullptr;
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  std::lock_guard<std::mutex> lock(g_hostsMutex);
  g_hosts.erase(effect);
}

VstIntPtr MiniHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return m_effect ? m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt) : 0;
}

void MiniHost::SetParameter(VstInt32 index, float value) { m_effect->setParameter(m_effect, index, value); }

float MiniHost::GetParameter(VstInt32 index) { return m_effect->getParameter(m_effect, index); }

// effOpen first, then rate and block size from the public fields, and only then effMainsChanged(1)
// to switch processing on.
void MiniHost::Start() {
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  Dispatch(effSetBlockSize, 0, blockSize);
  Dispatch(effMainsChanged, 0, 1);
}

void MiniHost::Stop() { Dispatch(effMainsChanged, 0, 0); }

void MiniHost::ProcessReplacing(VstInt32 frames, std::vector<float>& left, std::vector<float>& right) {
  ProcessReplacing(frames, {}, {}, left, right);
}

void MiniHost::ProcessReplacing(VstInt32 frames, const std::vector<float>& inLeft, const std::vector<float>& inRight,
                                std::vector<float>& left, std::vector<float>& right) {
  // A negative frame count gives empty buffers.
  const size_t n = static_cast<size_t>(std::max<VstInt32>(frames, 0));
  // The host's own buffers, one sample longer than the block, so a read past it shows.
  std::vector<float> inL(n + 1, 0.0f), inR(n + 1, 0.0f);
  std::copy_n(inLeft.begin(), std::min(n, inLeft.size()), inL.begin());
  std::copy_n(inRight.begin(), std::min(n, inRight.size()), inR.begin());
  // Outputs start zeroed, so samples the plug-in leaves untouched read as silence.
  left.assign(n + 1, 0.0f);
  right.assign(n + 1, 0.0f);
  float* inputs[2] = {inL.data(), inR.data()};
  float* outputs[2] = {left.data(), right.data()};
  m_effect->processReplacing(m_effect, inputs, outputs, frames);
  // The guard sample past the block is dropped from what the caller sees.
  left.resize(n);
  right.resize(n);
}

void MiniHost::Process(VstInt32 frames, std::vector<float>& left, std::vector<float>& right) {
  const size_t n = static_cast<size_t>(std::max<VstInt32>(frames, 0));
  std::vector<float> inL(n + 1, 0.0f), inR(n + 1, 0.0f);
  // resize, unlike assign, keeps what the caller already put in the outputs, because this entry
  // adds into them.
  left.resize(n + 1);
  right.resize(n + 1);
  float* inputs[2] = {inL.data(), inR.data()};
  float* outputs[2] = {left.data(), right.data()};
  m_effect->process(m_effect, inputs, outputs, frames);
  left.resize(n);
  right.resize(n);
}

std::vector<uint8_t> MiniHost::GetChunk(bool isProgram) {
  void* data = nullptr;
  const VstIntPtr size = Dispatch(effGetChunk, isProgram ? 1 : 0, 0, &data);
  // An answer of size 0 or less, or no pointer, gives an empty vector. Otherwise the bytes are
  // copied into a vector the caller owns.
  if (size <= 0 || !data) return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr MiniHost::SetChunk(const std::vector<uint8_t>& data, bool isProgram) {
  std::vector<uint8_t> copy = data;  // hosts hand the plug-in their own buffer
  // An empty chunk still passes a valid one-byte pointer, while the value passed stays the real
  // size 0.
  if (copy.empty()) copy.push_back(0);
  return Dispatch(effSetChunk, isProgram ? 1 : 0, static_cast<VstIntPtr>(data.size()), copy.data());
}

VstIntPtr MiniHost::SendMidi(const std::vector<MidiMessage>& messages) {
  // events and block must outlive the Dispatch below, because the list holds pointers into events.
  std::vector<VstMidiEvent> events(messages.size());
  // Room for the VstEvents header plus one event pointer per message, which VstEventAt fills.
  std::vector<uint8_t> block(sizeof(VstEvents) + messages.size() * sizeof(VstEvent*));
  auto* list = reinterpret_cast<VstEvents*>(block.data());
  list->numEvents = static_cast<VstInt32>(messages.size());
  for (size_t i = 0; i < messages.size(); ++i) {
    VstMidiEvent& e = events[i];
    std::memset(&e, 0, sizeof(e));
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = messages[i].deltaFrames;
    for (int b = 0; b < 3; ++b) e.midiData[b] = static_cast<char>(messages[i].bytes[b]);
    VstEventAt(list, static_cast<VstInt32>(i)) = reinterpret_cast<VstEvent*>(&e);
  }
  return Dispatch(effProcessEvents, 0, 0, list);
}

std::string MiniHost::GetString(VstInt32 opcode, VstInt32 index) {
  char text[512] = {};
  Dispatch(opcode, index, 0, text);
  // strnlen stops at 512 if the plug-in writes no terminator into the zeroed buffer.
  return std::string(text, strnlen(text, sizeof(text)));
}

std::vector<HostCall> MiniHost::Calls() const {
  std::lock_guard<std::mutex> lock(m_recordMutex);
  return m_calls;
}

size_t MiniHost::CountCalls(VstInt32 opcode) const {
  std::lock_guard<std::mutex> lock(m_recordMutex);
  return static_cast<size_t>(
      std::count_if(m_calls.begin(), m_calls.end(), [&](const HostCall& c) { return c.opcode == opcode; }));
}

std::vector<std::vector<uint8_t>> MiniHost::SysexSent() const {
  std::lock_guard<std::mutex> lock(m_recordMutex);
  return m_sysex;
}

std::vector<std::pair<VstInt32, float>> MiniHost::Automations() const {
  std::lock_guard<std::mutex> lock(m_recordMutex);
  std::vector<std::pair<VstInt32, float>> result;
  // Built from the call records, in the order the calls arrived.
  for (const HostCall& c : m_calls)
    if (c.opcode == audioMasterAutomate) result.emplace_back(c.index, c.opt);
  return result;
}

// Clears only the records; an open plug-in stays open.
void MiniHost::ClearRecords() {
  std::lock_guard<std::mutex> lock(m_recordMutex);
  m_calls.clear();
  m_sysex.clear();
}

VstIntPtr MiniHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
  MiniHost* host = FindHost(effect);
  return host ? host->Answer(opcode, index, value, ptr, opt) : 0;
}

VstIntPtr MiniHost::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  {
    // The recording has its own scope, so the lock is released before the switch answers.
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_calls.push_back({opcode, index, value, opt});
    if (opcode == audioMasterProcessEvents && ptr) {
      const auto* list = static_cast<const VstEvents*>(ptr);
      for (VstInt32 i = 0; i < list->numEvents; ++i) {
        const VstEvent* e = VstEventAt(list, i);
        if (e && e->type == kVstSysExType) {
          const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
          const auto* bytes = reinterpret_cast<const uint8_t*>(s->sysexDump);
          // Only SysEx events are kept, each copied into its own vector so the record holds no
          // pointer into the plug-in's memory.
          if (bytes && s->dumpBytes > 0) m_sysex.emplace_back(bytes, bytes + s->dumpBytes);
        }
      }
    }
  }
  switch (opcode) {
    case audioMasterVersion:
      return version;
    case audioMasterCurrentId:
      return m_effect ? m_effect->uniqueID : 0;
    case audioMasterWantMidi:
      return 1;
    case audioMasterGetTime:
      if (!timeInfo) return 0;
      // The answer is copied into a member so the returned pointer stays valid after return, with
      // sampleRate overriding the one in timeInfo. Each call overwrites the previous answer.
      m_timeAnswer = *timeInfo;
      m_timeAnswer.sampleRate = sampleRate;
      return reinterpret_cast<VstIntPtr>(&m_timeAnswer);
    case audioMasterProcessEvents:
      return 1;
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(sampleRate);
    case audioMasterGetBlockSize:
      return blockSize;
    case audioMasterGetVendorString:
      CopyText(ptr, vendorString, kVstMaxVendorStrLen);
      return 1;
    case audioMasterGetProductString:
      CopyText(ptr, productString, productStringLimit);
      return 1;
    case audioMasterGetVendorVersion:
      return 1;
    case audioMasterCanDo:
      // Only "sizeWindow" is claimed; every other capability is denied.
      return ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 ? 1 : 0;
    case audioMasterSizeWindow:
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterAutomate:
      return 1;
    default:
      (void)index;
      (void)value;
      (void)opt;
      // Opcodes not handled above answer 0.
      return 0;
  }
}

}  // namespace halvo::test
