#pragma once
// A small VST 2.4 host for tests and the render tool: loads a plug-in module
// with dlopen (or takes an entry function linked in directly), records every
// host callback it receives and offers the calls a host makes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/vst2/vst2_abi.h"

namespace halvo::test {

using VstEntry = AEffect* (*)(audioMasterCallback);

struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
};

struct MidiMessage {
  uint8_t bytes[3];
  VstInt32 deltaFrames;
};

class MiniHost {
 public:
  // Takes an entry function of a plug-in linked into the test itself.
  explicit MiniHost(VstEntry entry);
  ~MiniHost();
  MiniHost(const MiniHost&) = delete;
  MiniHost& operator=(const MiniHost&) = delete;

  // Loads a module and finds `entrySymbol` in it; null with a reason in error.
  static std::unique_ptr<MiniHost> Load(const std::string& path, std::string* error,
                                        const char* entrySymbol = "VSTPluginMain");
  // Looks a symbol up in the loaded module (null when linked directly).
  void* Symbol(const char* name) const;

  // What the host answers.
  VstIntPtr version = kVstVersion;
  std::string productString = "MiniHost";
  // Bytes the host writes for its product string, terminator included; some
  // hosts write far more than the 64 the interface promises.
  size_t productStringLimit = kVstMaxProductStrLen;
  std::string vendorString = "Halvo tests";
  std::optional<VstTimeInfo> timeInfo;  // none: audioMasterGetTime answers null
  double sampleRate = 44100.0;
  VstInt32 blockSize = 256;

  // Calls the entry; the plug-in, or null. An open plug-in is closed first.
  AEffect* Open();
  AEffect* effect() const { return m_effect; }
  // effClose; the plug-in object is gone afterwards.
  void Close();

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  void SetParameter(VstInt32 index, float value);
  float GetParameter(VstInt32 index);
  // Sample rate, block size and effMainsChanged(1) from the fields above.
  void Start();
  void Stop();
  // Renders n frames into the two output vectors (resized), with silent inputs.
  void ProcessReplacing(VstInt32 frames, std::vector<float>& left, std::vector<float>& right);
  // The same with the two input channels given; samples past an input's end are silent.
  void ProcessReplacing(VstInt32 frames, const std::vector<float>& inLeft, const std::vector<float>& inRight,
                        std::vector<float>& left, std::vector<float>& right);
  // Adds into the outputs through the deprecated accumulating entry.
  void Process(VstInt32 frames, std::vector<float>& left, std::vector<float>& right);
  std::vector<uint8_t> GetChunk(bool isProgram);
  VstIntPtr SetChunk(const std::vector<uint8_t>& data, bool isProgram);
  // One effProcessEvents call with one VstMidiEvent per message.
  VstIntPtr SendMidi(const std::vector<MidiMessage>& messages);
  std::string GetString(VstInt32 opcode, VstInt32 index = 0);

  // What the plug-in did through the callback.
  std::vector<HostCall> Calls() const;
  size_t CountCalls(VstInt32 opcode) const;
  std::vector<std::vector<uint8_t>> SysexSent() const;
  std::vector<std::pair<VstInt32, float>> Automations() const;
  void ClearRecords();

 private:
  static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                            float opt);
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  void* m_module = nullptr;
  VstEntry m_entry = nullptr;
  AEffect* m_effect = nullptr;
  VstTimeInfo m_timeAnswer{};

  mutable std::mutex m_recordMutex;
  std::vector<HostCall> m_calls;
  std::vector<std::vector<uint8_t>> m_sysex;
};

}  // namespace halvo::test
