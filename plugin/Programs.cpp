// The bank at start-up, applying the edit buffer to the engine and the units,
// program selection from the sound library, the 32 program slots and the
// host's program calls.
//
// Host program i is sound i of the library: selecting it loads that sound's
// program file. A MIDI program change selects on the audio thread and so
// reads the file there; that is how the plug-in has always behaved, and the
// library may later keep the sound's bytes to spare the disk access.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "library/LibraryFolders.h"
#include "platform/SpecialFolders.h"
#include "plugin/HalvoPlugin.h"
#include "plugin/PresetFiles.h"
#include "plugin/ValueText.h"

namespace pelm::synth {

bool SynthPluginBase::BeginProgramSelection(int32_t program) {
  if (program < 0 || program >= GetSoundCount()) return false;
  if (program == GetBankCurrentProgram()) {
    SetCurrentProgramNumber(program);
    return false;
  }
  return !m_bBrowserPage.load();  // the editor's browser owns the selection
}

bool SynthPluginBase::FinishProgramSelection(int32_t program, const SoundInfo* sound, const std::vector<uint8_t>* chunk) {
  // A sound whose file could not be read, or whose chunk is refused, does not
  // become current: the edit buffer, the current programs and the compare copy
  // stay as they were, so nothing later writes the old sound over that file.
  // The chunk reader checks the whole record before it replaces anything.
  if (sound && chunk) {
    if (!ApplyProgramFile(sound->path.c_str(), *chunk)) return false;
  } else if (sound && !sound->path.empty()) {
    return false;
  }
  SetCurrentProgramNumber(program);
  ApplyEditBuffer();
  SetModified(false);
  if (m_pEditorPort) m_pEditorPort->SetCurrentProgram(program, true);
  RequestUpdateDisplay(false);
  SetBankCurrentProgram(program);
  SaveCompareBuffer();
  if (m_pAuditionPlayer)
    m_pAuditionPlayer->SelectPhrase(m_pAuditionPlayer->GetDefaultCategory(sound ? sound->typeId : -1), 0, false);
  return true;
}

void SynthPluginBase::SelectProgram(int32_t program, bool) { SelectProgramLoading(program); }

bool SynthPluginBase::SelectProgramLoading(int32_t program) {
  if (!BeginProgramSelection(program)) return true;
  SoundInfo info;
  std::vector<uint8_t> chunk;
  const bool found = m_pSoundDatasource && m_pSoundDatasource->GetSoundInfo(program, info);
  const bool read = found && ReadProgramFile(info.path.c_str(), chunk);
  return FinishProgramSelection(program, found ? &info : nullptr, read ? &chunk : nullptr);
}

bool SynthPluginBase::SelectProgramLocked(int32_t program, bool asSaved) {
  // The disk is read while the mutex is free, so the audio thread never waits
  // on it. Whether the selection happens is decided under the mutex, before
  // the read (a current program is only recorded) and again after it.
  const auto keepAsSaved = [&] {
    // Only a program of the library can be the bank's current one.
    if (!asSaved || program < 0 || program >= GetSoundCount()) return;
    SetBankCurrentProgram(program);
    SaveCompareBuffer();
  };
  bool load;
  bool loaded = true;
  {
    PluginLock lock(m_mutex);
    load = BeginProgramSelection(program);
    if (!load) keepAsSaved();
  }
  if (load) {
    SoundInfo info;
    std::vector<uint8_t> chunk;
    const bool found = m_pSoundDatasource && m_pSoundDatasource->GetSoundInfo(program, info);
    const bool read = found && ReadProgramFile(info.path.c_str(), chunk);
    PluginLock lock(m_mutex);
    if (BeginProgramSelection(program))
      loaded = FinishProgramSelection(program, found ? &info : nullptr, read ? &chunk : nullptr);
    if (loaded) keepAsSaved();
  }
  FlushUpdateDisplay();
  return loaded;
}

std::string SynthPluginBase::SoundPathOf(int32_t program) {
  SoundInfo info;
  return m_pSoundDatasource && m_pSoundDatasource->GetSoundInfo(program, info) ? info.path : std::string();
}

void SynthPluginBase::ReloadSoundLibrary() { ReloadSoundLibraryAround(nullptr); }

void SynthPluginBase::ReloadSoundLibraryNaming(const std::string& file) { ReloadSoundLibraryAround(&file); }

void SynthPluginBase::ReloadSoundLibraryAround(const std::string* file) {
  SoundDatasource* library = GetSoundDatasource();
  if (!library) return;
  library->ReloadWith([&](const SoundDatasource::ContentSwap& swapIn) {
    PluginLock lock(m_mutex);
    // The files are taken from the old list in the same hold that swaps it,
    // so a program change on the audio thread falls wholly before or after.
    const std::string current = file ? *file : SoundPathOf(getProgram());
    const std::string saved = file ? *file : SoundPathOf(GetBankCurrentProgram());
    const bool hadSound = !current.empty() || IsCurrentSoundLost();
    swapIn();
    const auto positionOf = [&](const std::string& path) {
      int32_t position = -1;
      return !path.empty() && library->FindSoundByPath(path, position) ? position : -1;
    };
    const int32_t program = positionOf(current);
    SetCurrentProgramNumber(program);
    SetBankCurrentProgram(positionOf(saved));
    if (program < 0 && (file || hadSound)) m_bCurrentSoundLost.store(true, std::memory_order_release);
    if (file && program >= 0) {
      // The file holds the edit buffer as it is now.
      SaveCompareBuffer();
      SetModified(false);
    }
    RequestUpdateDisplay(false);
    if (m_pEditorPort) {
      m_pEditorPort->SetCurrentProgram(program, true);
      m_pEditorPort->OnSoundLibraryReloaded();
    }
  });
  FlushUpdateDisplay();
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

namespace {

// Fields of the wheel and the momentary switch: performance controls that a
// program taken from a slot does not reset.
constexpr int kWheelField = 36;
constexpr int kMomentarySwitchField = 37;
constexpr size_t kProgramNameChars = 16;
// Host program names: the VST convention of 24 characters and a terminator.
constexpr int32_t kHostNameCapacity = kVstMaxProgNameLen + 1;

bool IsStoredSlot(int32_t slot, int32_t soundCount) {
  return slot >= 0 && slot < kProgramSlotCount && slot < soundCount;
}

std::string ProductFolder(const char* product) { return library_folders::Join(GetCommonMakerFolder(), {product}); }

// Whether path names something inside folder, compared by path components
// after "." and ".." are resolved, so a path cannot climb out of the folder.
bool LiesInside(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path child = fs::path(path).lexically_normal();
  fs::path root = fs::path(folder).lexically_normal();
  if (root.filename().empty()) root = root.parent_path();  // a trailing '/'
  if (!child.is_absolute() || !root.is_absolute()) return false;
  auto c = child.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++c)
    if (c == child.end() || *c != *r) return false;
  return c != child.end() && !c->empty();
}

}  // namespace

int32_t HalvoPlugin::GetSoundCount() {
  return m_pSoundDatasource ? std::max<int32_t>(0, m_pSoundDatasource->GetSoundCount()) : 0;
}

bool HalvoPlugin::InitializeBank() {
  // Both slots of the template take the units' init program (the first
  // instance of the process completes the template; later calls change nothing).
  if (FxUnitPort* unit = GetFxUnit(0)) {
    FxProgramRecord fxInit{};
    unit->GetProgramTemplate(&fxInit);
    CompleteInitProgramTemplate(fxInit);
  }
  m_programs.fill(EditionInitProgram());
  m_global = GlobalBlockTemplate();
  m_editBuffer = m_programs[0];
  ResetProgramInfo(m_editBuffer);
  // A state saved before the first apply must equal the state after it: the
  // apply stores each value as its setter does (stepped values on their steps)
  // and hands each unit its record, which the unit gives back with its slot
  // position.
  StoreAsApplied(m_editBuffer, HasAudioInput());
  LoadFxProgramsIntoUnits();
  CaptureFxPrograms();
  m_savedEditBuffer = m_editBuffer;
  m_nBankCurrentProgram = 0xFFFFFFFFu;
  SetCurrentProgramNumber(-1);
  m_bModified = false;

  // The user's saved controller map and global settings, when there are any.
  LoadDefaultControllerMap();
  LoadGlobalFile();

  ResetPendingParams();
  SynthPluginBase::SetReservedChannel(-1);

  // A user's own starting program replaces the init program.
  const std::string product = ProductFolder(GetPluginName());
  if (!product.empty()) {
    const std::string templatePath = product + "/Presets/Template/Init Program.fxp";
    std::error_code error;
    if (std::filesystem::is_regular_file(templatePath, error)) LoadFxFile(templatePath.c_str(), true);
  }

  SetSynthParam(36, 0.0f, 0);
  SetSynthParam(37, 0.0f, 0);
  SuspendEngine();
  // Built without the mutex (the object has one user yet): publish before the
  // editor's threads can look.
  PublishHostParams();

  EditorPort* editor = CreateEditor();
  if (!editor) return false;
  AttachEditor(editor);
  m_bEditorCreated = true;
  editor->Setup();
  return true;
}

void HalvoPlugin::ApplyEditBuffer() {
  SynthPluginBase::BeginPatchReload(kReloadDelayMs, kReloadHoldMs);
  ResetNoteState();
  EditorPort* editor = GetEditorPort();
  if (editor) editor->SetBulkUpdate(true);
  m_bNoteSinceLoad = false;
  for (int i = 0; i < kLoadedSynthParamCount; ++i) SetSynthParam(i, ReadSynthParam(i), 0);
  RefreshExtModValues(0);
  LoadFxProgramsIntoUnits();
  CaptureFxPrograms();
  UpdateHostTempo(true);
  if (editor) {
    editor->RefreshAfterProgramApplied(false);
    editor->SetBulkUpdate(false);
  }
}

bool HalvoPlugin::SelectHostProgram(int32_t program) {
  // A host that restores a chunk often selects a program right after; the
  // chunk wins.
  if (IsWithinSetChunkGuard()) return true;
  return SelectProgramLocked(program);
}

void HalvoPlugin::SelectProgramAsSaved(int32_t program) {
  if (!SelectProgramLoading(program)) return;  // a sound that did not load is not kept either
  if (program < 0 || program >= GetSoundCount()) return;  // only a program of the library is kept as saved
  SetBankCurrentProgram(program);
  SaveCompareBuffer();
}

void HalvoPlugin::SelectProgramAsSavedLocked(int32_t program) { SelectProgramLocked(program, true); }

void HalvoPlugin::setProgramName(char* name) {
  {
    PluginLock lock(m_mutex);
    SetProgramName(name);
  }
  FlushUpdateDisplay();
}

void HalvoPlugin::SetProgramName(const char* name) {
  if (!name) return;
  const std::string current = FieldText(m_editBuffer.name, kProgramNameChars);
  if (current == name) return;
  std::memset(m_editBuffer.name, 0, sizeof m_editBuffer.name);
  std::memcpy(m_editBuffer.name, name, strnlen(name, kProgramNameChars));
  SetModified(true);
  if (EditorPort* editor = GetEditorPort())
    editor->OnProgramNameChanged(FieldText(m_editBuffer.name, kProgramNameChars).c_str(), true);
}

void HalvoPlugin::SetProgramNameLocked(const char* name) { setProgramName(const_cast<char*>(name)); }

void HalvoPlugin::SetProgramInfoNameLocked(const std::string& text) {
  PluginLock lock(m_mutex);
  SetProgramInfoName(text);
}

void HalvoPlugin::SetProgramTypeLocked(int32_t id) {
  PluginLock lock(m_mutex);
  SetProgramType(id);
}

void HalvoPlugin::SetProgramTypeTextLocked(const std::string& text) {
  PluginLock lock(m_mutex);
  SetProgramTypeText(text);
}

void HalvoPlugin::getProgramName(char* name) { GetProgramName(name, kHostNameCapacity, true); }

bool HalvoPlugin::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
  GetSoundName(index, text, kHostNameCapacity, true);
  return true;
}

bool HalvoPlugin::copyProgram(VstInt32 destination) { return CopyEditBufferToProgramLocked(destination); }

bool HalvoPlugin::CopyEditBufferToProgramLocked(int32_t slot) {
  bool copied;
  {
    PluginLock lock(m_mutex);
    copied = CopyEditBufferToProgram(slot);
  }
  FlushUpdateDisplay();
  return copied;
}

VstInt32 HalvoPlugin::getMidiProgramName(VstInt32, MidiProgramName* name) {
  if (!name) return 0;
  const int32_t index = name->thisProgramIndex;
  std::memset(name->name, 0, sizeof name->name);
  if (IsStoredSlot(index, GetSoundCount())) {
    const std::string slotName = FieldText(m_programs[index].name, kProgramNameChars);
    std::memcpy(name->name, slotName.data(), slotName.size());
  }
  name->midiProgram = static_cast<char>(index & 0xFF);
  name->midiBankMsb = -1;
  name->midiBankLsb = -1;
  name->reserved = 0;
  name->parentCategoryIndex = -1;
  name->flags = kMidiIsOmni;
  return 1;
}

bool HalvoPlugin::CopyEditBufferToProgram(int32_t slot) {
  if (!IsStoredSlot(slot, GetSoundCount())) return false;
  m_programs[slot] = m_editBuffer;
  return true;
}

bool HalvoPlugin::StoreProgram(int32_t slot) {
  if (!IsStoredSlot(slot, GetSoundCount())) return false;
  CopyEditBufferToProgram(slot);
  SetCurrentProgramNumber(slot);
  SaveCompareBuffer();
  CopyProgramToEditBuffer(slot);
  EditorPort* editor = GetEditorPort();
  if (editor) editor->SetCurrentProgram(slot, true);
  SetModified(false);
  RequestUpdateDisplay(false);
  if (editor) editor->OnProgramStored(slot);
  return true;
}

bool HalvoPlugin::StoreProgramLocked(int32_t slot) {
  bool stored;
  {
    PluginLock lock(m_mutex);
    stored = StoreProgram(slot);
  }
  FlushUpdateDisplay();
  return stored;
}

bool HalvoPlugin::StoreCurrentProgramLocked() {
  bool stored;
  {
    PluginLock lock(m_mutex);
    stored = StoreProgram(getProgram());
  }
  FlushUpdateDisplay();
  return stored;
}

void HalvoPlugin::CopyProgramToEditBuffer(int32_t slot) {
  if (!IsStoredSlot(slot, GetSoundCount())) return;
  const float wheel = m_editBuffer.fields[kWheelField];
  const float momentary = m_editBuffer.fields[kMomentarySwitchField];
  m_editBuffer = m_programs[slot];
  // Slots keep what a bank brought; only what enters the edit buffer is cleaned.
  SanitiseProgramRecord(m_editBuffer);
  m_editBuffer.fields[kWheelField] = wheel;
  m_editBuffer.fields[kMomentarySwitchField] = momentary;
}

bool HalvoPlugin::IsFactoryProgram() {
  SoundInfo info;
  if (!m_pSoundDatasource || !m_pSoundDatasource->GetSoundInfo(getProgram(), info) || info.path.empty())
    return true;
  const std::string product = ProductFolder(GetPluginName());
  return !product.empty() && LiesInside(info.path, product + "/Presets");
}

bool HalvoPlugin::OverwriteProgramFile() {
  SoundInfo info;
  const int32_t program = getProgram();
  if (!m_pSoundDatasource || !m_pSoundDatasource->GetSoundInfo(program, info) || info.path.empty()) return false;
  // The image is taken under the lock; the disk is written outside it, to a new
  // file renamed over the old one, so a failed write keeps the user's file.
  const std::vector<uint8_t> file = BuildFxFileImage(true, -1);
  if (file.empty() || !platform::WriteFileAtomically(info.path, file.data(), file.size())) return false;
  m_pSoundDatasource->RefreshSound(program);
  return true;
}

}  // namespace pelm::synth::halvo
