// Host chunks: the state a host saves and restores through getChunk and
// setChunk, also the payload of program and bank files. A program chunk is one
// ProgramRecord, a bank chunk the AllDataChunk image. Bytes after the 16-byte
// header of either may be a zlib stream; such a chunk is inflated into the
// process-wide buffer, which stays locked until the reader is done with it.
//
// Every reader works on a private copy and replaces the live state only once
// the whole chunk has been accepted, so a refused chunk changes nothing.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/Locks.h"
#include "plugin/ChunkInflate.h"
#include "plugin/HalvoPlugin.h"
#include "plugin/PluginMutex.h"
#include "plugin/ProcessWide.h"

namespace pelm::synth::halvo {

namespace {

// A host's program selection this soon after a restore is ignored.
constexpr uint32_t kSetChunkGuardMs = 200;

// What goes out is never compressed. A record read in plain form may still
// carry the flag; written out as it stands, its own restore would fail.
void ClearCompressedFlag(ChunkHeader& header) { header.flags &= ~kChunkFlagCompressed; }

}  // namespace

void HalvoPlugin::SetMillisecondClock(MillisecondClock clock) { m_clock = std::move(clock); }

bool HalvoPlugin::IsWithinSetChunkGuard() const {
  if (!m_bSetChunkStamped.load(std::memory_order_acquire)) return false;
  const uint32_t now = m_clock ? m_clock() : juce::Time::getMillisecondCounter();
  return now - m_nSetChunkTime < kSetChunkGuardMs;  // unsigned: the counter may wrap
}

VstInt32 HalvoPlugin::getChunk(void** data, bool isPreset) {
  PluginLock lock(m_mutex);
  return GetChunkData(data, isPreset, -1);
}

VstInt32 HalvoPlugin::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  m_nSetChunkTime = m_clock ? m_clock() : juce::Time::getMillisecondCounter();
  m_bSetChunkStamped.store(true, std::memory_order_release);
  if (!data || byteSize < 1) return 0;
  PluginLock lock(m_mutex);
  const int32_t result = SetChunkData(data, byteSize, isPreset);
  if (m_bTandrelHost && result == 1) {
    // Tandrel keeps what it restores as the compare copy, unedited.
    SaveCompareBuffer();
    SetModified(false);
  }
  return result;
}

int32_t HalvoPlugin::GetChunkData(void** data, bool isProgram, int32_t program) {
  if (!data) return 0;
  // The units hold the latest effect programs; the edit buffer takes them
  // before it goes out, or an effect edit made since the last load is lost.
  CaptureFxPrograms();
  if (isProgram) {
    FillProgramChunk(m_programChunkOut, program);
    *data = &m_programChunkOut;
    return GetChunkSize(true);
  }

  AllDataChunk& image = m_bankChunkOut;
  image.global = m_global;
  std::copy(m_programs.begin(), m_programs.end(), image.programs);
  image.currentProgram = static_cast<uint32_t>(getProgram());
  image.modified = m_bModified ? 1 : 0;
  image.reserved89896 = 0;
  image.reserved89900 = 0;
  image.editBuffer = m_editBuffer;
  image.savedEditBuffer = m_savedEditBuffer;
  ClearCompressedFlag(image.global.header);
  for (ProgramRecord& record : image.programs) ClearCompressedFlag(record.header);
  ClearCompressedFlag(image.editBuffer.header);
  ClearCompressedFlag(image.savedEditBuffer.header);
  SoundInfo info;
  if (m_pSoundDatasource && m_pSoundDatasource->GetSoundInfo(getProgram(), info))
    SetFieldText(image.editBuffer.soundName, info.name.c_str());
  *data = &image;
  return GetChunkSize(false);
}

void HalvoPlugin::FillProgramChunk(ProgramRecord& out, int32_t program) const {
  if (program == -1)
    out = m_editBuffer;
  else if (program >= 0 && program < kProgramSlotCount)
    out = m_programs[program];
  ClearCompressedFlag(out.header);
}

int32_t HalvoPlugin::CopyProgramChunkLocked(void* out, int32_t capacity) {
  const int32_t size = GetChunkSize(true);
  if (!out || capacity < size) return 0;
  ProgramRecord record;
  {
    PluginLock lock(m_mutex);
    CaptureFxPrograms();
    FillProgramChunk(record, -1);
  }
  std::memcpy(out, &record, static_cast<size_t>(size));
  return size;
}

int32_t HalvoPlugin::SetChunkDataLocked(const void* data, int32_t byteSize, bool isProgram) {
  PluginLock lock(m_mutex);
  return SetChunkData(data, byteSize, isProgram);
}

int32_t HalvoPlugin::SetChunkData(const void* data, int32_t byteSize, bool isProgram) {
  if (!data || byteSize < 1) return 0;
  ChunkMutexHold hold;
  size_t size = static_cast<size_t>(byteSize);
  if (IsCompressedChunk(data, size)) {
    // Programs too: read as plain bytes, a stream would be taken for an old record.
    size = InflateChunk(data, static_cast<uint32_t>(size), hold);
    if (size == 0) return 0;
    data = ProcessWide::InflateBuffer();
  }
  EditorPort* editor = GetEditorPort();
  if (editor) editor->OnStateLoadBegin(isProgram);
  const int32_t count = static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
  const int32_t result = isProgram ? ReadProgramChunk(data, count) : ReadBankChunk(data, count);
  if (result == 1 && editor) editor->OnStateLoadEnd(isProgram);
  return result;
}

int32_t HalvoPlugin::ReadProgramChunk(const void* data, int32_t byteSize) {
  if (byteSize < 1) return 0;
  ProgramRecord record;
  if (!UpgradeProgramBlock(data, static_cast<size_t>(byteSize), record)) return 0;
  m_editBuffer = record;
  ApplyEditBuffer();  // its patch reload mutes the engine while the program arrives
  if (m_bTandrelHost) {
    SaveCompareBuffer();
    SetModified(false);
  } else {
    SetModified(true);
  }
  return 1;
}

int32_t HalvoPlugin::ReadBankChunk(const void* data, int32_t byteSize) {
  if (byteSize < 1) return 0;
  std::unique_ptr<AllDataChunk> image(new (std::nothrow) AllDataChunk);
  if (!image || !UpgradeBankBlock(data, static_cast<size_t>(byteSize), *image)) return 0;
  m_global = image->global;
  std::copy(std::begin(image->programs), std::end(image->programs), m_programs.begin());
  m_editBuffer = image->editBuffer;
  m_savedEditBuffer = image->savedEditBuffer;
  // A program number the library does not have is no current program.
  int32_t current = static_cast<int32_t>(image->currentProgram);
  if (current < -1 || current >= GetSoundCount()) current = -1;
  SetCurrentProgramNumber(current);
  m_nBankCurrentProgram = static_cast<uint32_t>(current);
  ResendGlobalSettings();  // tuning and controller slots play what the bank holds
  ApplyEditBuffer();
  SetModified(image->modified != 0);
  return 1;
}

}  // namespace pelm::synth::halvo
