// The plug-in's files: program and bank files around the host chunks,
// controller maps, the global settings file, the default files of the settings
// folders and the user preset folders the editor imports into.
//
// Readers read the whole file into a private buffer and check it before
// anything is applied, and apply under the plug-in mutex; writers take their
// image under the mutex and write the disk after releasing it. Every save goes
// to a new file that is renamed over the target only once it is complete.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/BufferedFile.h"
#include "library/LibraryFolders.h"
#include "platform/AtomicFile.h"
#include "platform/SpecialFolders.h"
#include "plugin/HalvoPlugin.h"
#include "plugin/PluginMutex.h"
#include "plugin/ValueText.h"

namespace pelm::synth {

// Returns the shared maker folder exactly as `library_folders` reports it.
std::string GetCommonMakerFolder() { return library_folders::CommonMakerFolder(); }

std::string GetUserDocumentsFolder() { return library_folders::UserDocumentsFolder(); }

std::string GetUserMakerSupportFolder() {
  // The per-user application data folder with "Application Support/PELM" appended.
  return library_folders::Join(platform::SpecialFolder(platform::SpecialFolderKind::UserAppData),
                               {"Application Support", "PELM"});
}

}  // namespace pelm::synth

namespace pelm::synth::halvo {

namespace {

// Every reader opens its file with these flags: binary reading, never writing.
constexpr int32_t kOpenRead = BufferedFile::kRead | BufferedFile::kBinary;
// Size of every local path buffer here; a joined path that does not fit is dropped by
// CopyPathIfFits rather than cut short.
constexpr int32_t kPathCapacity = 1024;
constexpr int32_t kProductNameCapacity = 64;
// getProgramName's buffer: 24 characters and a terminator.
constexpr int32_t kHostNameCapacity = kVstMaxProgNameLen + 1;
// Compared case-insensitively by HasExtension, so it must stay in lowercase.
constexpr const char* kProgramExtension = "fxp";

std::string JoinPath(const std::string& folder, const std::string& name) {
  return library_folders::Join(folder, {name.c_str()});
}

// Writes path into buffer only when it fits with its terminator.
void CopyPathIfFits(char* buffer, int32_t size, const std::string& path) {
  // A path needs size-1 characters or fewer: with size 10, a 10-character path is refused and the
  // buffer is left untouched, so callers zero their buffers and test the first byte.
  if (!buffer || path.empty() || size <= 0 || path.size() >= static_cast<size_t>(size)) return;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
}

// A name from outside data as one file name: the characters file systems or
// shells give a meaning removed (the path separators among them), so the
// result never leaves the folder it is joined to.
std::string LegalFileName(const std::string& name) {
  // JUCE strips the characters that are illegal in file names, so a slot or program name cannot
  // add folders to the path it is joined to.
  return juce::File::createLegalFileName(juce::String::fromUTF8(name.c_str())).toStdString();
}

// The file-name part of a remembered path (either separator) without its extension.
std::string FileStem(const std::string& path) {
  // Either separator counts. "C:\Banks\Factory.fxb" gives "Factory"; "a/b.c.fxb" gives "b.c",
  // because only the last dot is cut.
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

bool HasExtension(const std::string& name, const char* extension) {
  // The name's side is lowered and compared with the lowercase extension, so "Bass.FXP" matches
  // "fxp" but "Bass" or "Bass.fx" does not.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ending = name.substr(dot + 1);
  return ending.size() == std::strlen(extension) &&
         std::equal(ending.begin(), ending.end(), extension,
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool Exists(const std::string& path) {
  // Filesystem errors are reported as "does not exist" rather than thrown.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // Gives false on any error, including when either path is missing, so a file that does not exist
  // yet is never the same file.
  return std::filesystem::equivalent(a, b, error);
}

bool MakeFolder(const std::string& folder) {
  std::error_code error;
  // Success means the folder exists afterwards. A folder that was already there counts, and a
  // creation error is caught by the is_directory check.
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

bool ReadExactly(BufferedFile& file, void* buffer, size_t count) {
  // Counts above INT32_MAX are refused before the narrowing cast; a short read counts as failure.
  return count <= INT32_MAX && file.Read(buffer, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
}

bool WriteExactly(BufferedFile& file, const void* buffer, size_t count) {
  return count <= INT32_MAX && file.Write(buffer, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
}

// The header and chunk of a program or bank file, read and checked; the
// chunk size is bounded before anything is allocated for it.
bool ReadFxFileChunk(BufferedFile& file, bool isProgram, const FileIdFilter& accepts, std::vector<uint8_t>& chunk) {
  // The buffer is sized for a bank header; a program header uses only its first FxHeaderSize(true)
  // bytes.
  uint8_t header[kFxBankHeaderSize];
  const size_t headerSize = FxHeaderSize(isProgram);
  FxFileHeader parsed;
  if (!ReadExactly(file, header, headerSize) || !ParseFxHeader(header, headerSize, isProgram, accepts, parsed))
    return false;
  // parsed.chunkSize was checked by ParseFxHeader before this allocation; the caller's chunk is
  // replaced only after the whole chunk has been read.
  std::vector<uint8_t> bytes(parsed.chunkSize);
  if (!ReadExactly(file, bytes.data(), bytes.size())) return false;
  chunk = std::move(bytes);
  return true;
}

ControllerMap CopyControllerMap(HalvoPlugin& plugin) {
  // Copied under the mutex so the file can be built and written after the lock is released.
  PluginLock lock(plugin.GetMutex());
  ControllerMap map{};
  std::copy(std::begin(plugin.GetGlobalBlock().controllerMap), std::end(plugin.GetGlobalBlock().controllerMap),
            map.begin());
  return map;
}

}  // namespace

// ---- Program and bank files ----------------------------------------------------

std::vector<uint8_t> HalvoPlugin::BuildFxFileImage(bool isProgram, int32_t program) {
  // Index -1 passes through to GetChunkData. Any other program index must lie within the slot
  // range, or the image is empty.
  if (isProgram && program != -1 && (program < 0 || program >= kProgramSlotCount)) return {};
  PluginLock lock(m_mutex);
  void* chunk = nullptr;
  const int32_t size = GetChunkData(&chunk, isProgram, program);
  // An empty image tells callers that nothing was saved; WriteFxFile and SaveFxFile both test for
  // it.
  if (!chunk || size <= 0) return {};
  char name[kHostNameCapacity] = {};
  // Only program files carry a name; a bank file's name field stays zeroed.
  if (isProgram) getProgramName(name);
  // Program files declare the fixed program parameter count; bank files declare the number of
  // sounds.
  const int32_t count = isProgram ? kFxProgramParamCount : GetSoundCount();
  return BuildFxFile(isProgram, WrittenFileId(), count, name, chunk, static_cast<uint32_t>(size));
}

bool HalvoPlugin::WriteFxFile(BufferedFile& file, bool isProgram, int32_t program) {
  const std::vector<uint8_t> image = BuildFxFileImage(isProgram, program);
  const size_t headerSize = FxHeaderSize(isProgram);
  // An image no longer than its header has no chunk, and that includes the empty image built on
  // failure.
  if (image.size() <= headerSize) return false;
  return WriteExactly(file, image.data(), headerSize) &&
         WriteExactly(file, image.data() + headerSize, image.size() - headerSize);
}

bool HalvoPlugin::SaveFxFile(const char* path, bool isProgram, int32_t program, bool remember) {
  if (!path || !*path) return false;
  // The image is taken under the mutex inside BuildFxFileImage; the disk write below runs after
  // the lock has been released.
  const std::vector<uint8_t> image = BuildFxFileImage(isProgram, program);
  if (image.empty() || !platform::WriteFileAtomically(path, image.data(), image.size())) return false;
  // RememberBankPath ignores program files, so only bank paths are kept.
  if (remember) RememberBankPath(path, isProgram);
  return true;
}

bool HalvoPlugin::ReadFxFile(BufferedFile& file, bool isProgram, bool dryRun) {
  std::vector<uint8_t> chunk;
  // The whole chunk is read and checked before the mutex is taken.
  if (!ReadFxFileChunk(file, isProgram, [this](uint32_t id) { return AcceptsFileId(id); }, chunk)) return false;
  // A dry run reports whether the file is acceptable and changes nothing.
  if (dryRun) return true;
  PluginLock lock(m_mutex);
  // SetChunkData signals success with 1; any other value is a refusal.
  return SetChunkData(chunk.data(), static_cast<int32_t>(chunk.size()), isProgram) == 1;
}

bool HalvoPlugin::ReadFxFileAt(const char* path, bool isProgram, std::vector<uint8_t>& chunk) {
  BufferedFile file;
  // Takes no lock: the disk is read before any caller takes the mutex.
  return path && file.Open(path, kOpenRead) &&
         ReadFxFileChunk(file, isProgram, [this](uint32_t id) { return AcceptsFileId(id); }, chunk);
}

bool HalvoPlugin::ApplyFxFileChunk(const char* path, bool isProgram, const std::vector<uint8_t>& chunk) {
  // Takes no lock itself. LoadFxFile calls it unlocked, and LoadFxFileLocked holds the mutex only
  // around this step.
  if (SetChunkData(chunk.data(), static_cast<int32_t>(chunk.size()), isProgram) != 1) return false;
  RememberBankPath(path, isProgram);
  return true;
}

bool HalvoPlugin::LoadFxFile(const char* path, bool isProgram) {
  std::vector<uint8_t> chunk;
  // The chunk is applied only if it was read completely and accepted.
  return ReadFxFileAt(path, isProgram, chunk) && ApplyFxFileChunk(path, isProgram, chunk);
}

bool HalvoPlugin::LoadFxFileLocked(const char* path, bool isProgram) {
  std::vector<uint8_t> chunk;
  if (!ReadFxFileAt(path, isProgram, chunk)) return false;
  PluginLock lock(m_mutex);
  return ApplyFxFileChunk(path, isProgram, chunk);
}

bool HalvoPlugin::ReadFxData(const void* data, size_t size, bool isProgram, bool dryRun) {
  FxFileHeader header;
  const uint8_t* chunk = nullptr;
  // Checks an in-memory image; on success chunk points into data, so data must stay alive until
  // SetChunkData has run.
  if (!ParseFxImage(data, size, isProgram, [this](uint32_t id) { return AcceptsFileId(id); }, header, chunk))
    return false;
  if (dryRun) return true;
  {
    PluginLock lock(m_mutex);
    if (SetChunkData(chunk, static_cast<int32_t>(header.chunkSize), isProgram) != 1) return false;
  }
  // Selecting program 0 reads its file: that happens before the mutex is taken again.
  if (!isProgram) SelectProgramLocked(0);
  return true;
}

// Ignores its arguments and always reports failure.
bool HalvoPlugin::LoadFxResource(int32_t, bool, bool) { return false; }

bool HalvoPlugin::LoadDefaultBank() {
  // The per-user folder is tried first, then the shared one. The first file that opens and is
  // accepted wins, and a bad per-user file falls through to the shared one.
  for (const bool perUser : {true, false}) {
    char path[kPathCapacity] = {};
    GetDefaultBankPath(path, kPathCapacity, perUser);
    BufferedFile file;
    // Without a dry run, the accepted bank is applied under the mutex by ReadFxFile.
    if (path[0] && file.Open(path, kOpenRead) && ReadFxFile(file, false, false)) return true;
  }
  return false;
}

void HalvoPlugin::GetDefaultFileName(char* text, int32_t maxLen, bool isProgram) {
  if (!text || maxLen <= 0) return;
  if (!isProgram) {
    // For banks the default is the last remembered bank path.
    CopyBoundedText(text, m_szLastFxFilePath, static_cast<size_t>(maxLen));
    return;
  }
  char name[kHostNameCapacity] = {};
  getProgramName(name);
  for (char& c : name)
    if (c && std::strchr("\"'*/:;<>?\\", c)) c = '_';
  CopyBoundedText(text, name, static_cast<size_t>(maxLen));
}

void HalvoPlugin::RememberBankPath(const char* path, bool isProgram) {
  // Program files never replace the remembered bank path, which ExportBankAsPrograms names its
  // folder after.
  if (isProgram || !path) return;
  CopyBoundedText(m_szLastFxFilePath, path, sizeof m_szLastFxFilePath);
}

// ---- Folders -------------------------------------------------------------------

void HalvoPlugin::GetSettingsFolder(char* buffer, int32_t size, bool perUser) const {
  char product[kProductNameCapacity] = {};
  CopyProductName(product, sizeof product);
  // The vendor folder "PELM" with the product name below it, either per user or shared.
  GetAppDataPath(buffer, size, "PELM", product, perUser);
}

void HalvoPlugin::GetDefaultBankPath(char* buffer, int32_t size, bool perUser) const {
  char folder[kPathCapacity] = {};
  char name[kProductNameCapacity] = {};
  GetSettingsFolder(folder, kPathCapacity, perUser);
  GetDefaultBankFileName(name, kProductNameCapacity);
  // Left untouched when the joined path does not fit, so a zeroed buffer means there is no default
  // path.
  CopyPathIfFits(buffer, size, JoinPath(folder, name));
}

void HalvoPlugin::GetDefaultControllerMapPath(char* buffer, int32_t size, bool perUser) const {
  char folder[kPathCapacity] = {};
  char name[kProductNameCapacity] = {};
  GetSettingsFolder(folder, kPathCapacity, perUser);
  GetControllerMapFileName(name, kProductNameCapacity);
  CopyPathIfFits(buffer, size, JoinPath(folder, name));
}

std::string HalvoPlugin::GetGlobalFilePath() const {
  char folder[kPathCapacity] = {};
  char product[kProductNameCapacity] = {};
  // Always the per-user settings folder; there is no shared global file.
  GetSettingsFolder(folder, kPathCapacity, true);
  CopyProductName(product, sizeof product);
  // The file name is the product name followed by ".global".
  return JoinPath(folder, std::string(product) + ".global");
}

std::string HalvoPlugin::GetUserPresetFolder() const {
  // Documents/PELM/<plugin name>/Presets; both user saves and bank exports go below this folder.
  return library_folders::Join(GetUserDocumentsFolder(), {"PELM", GetPluginName(), "Presets"});
}

// ---- Controller maps -------------------------------------------------------------

bool HalvoPlugin::ReadControllerMap(BufferedFile& file, bool dryRun) {
  uint8_t bytes[kControllerMapFileSize];
  // A controller map file has a fixed size; a shorter file is refused.
  if (!ReadExactly(file, bytes, sizeof bytes)) return false;
  // A dry run parses without the mutex and changes nothing.
  if (dryRun) return ParseControllerMap(bytes, true);
  PluginLock lock(m_mutex);
  return ParseControllerMap(bytes, false);
}

bool HalvoPlugin::ParseControllerMap(const uint8_t* bytes, bool dryRun) {
  ControllerMap entries{};
  // The whole map is parsed into a local copy first, so a refused file leaves every controller as
  // it was.
  if (!ParseControllerMapFile(bytes, kControllerMapFileSize, [this](uint32_t id) { return AcceptsFileId(id); },
                              entries))
    return false;
  if (dryRun) return true;
  // Each assignment takes the parameter away from every other controller.
  for (int32_t c = 0; c < kControllerMapSize; ++c) SetParamOfController(c, entries[c]);
  return true;
}

bool HalvoPlugin::WriteControllerMap(BufferedFile& file) {
  // The map is copied under the mutex; the file is built and written without it.
  const auto bytes = BuildControllerMapFile(CopyControllerMap(*this), GetFileId(), kVendorVersion);
  return WriteExactly(file, bytes.data(), bytes.size());
}

bool HalvoPlugin::SaveControllerMapFile(const char* path, bool remember) {
  if (!path || !*path) return false;
  const auto bytes = BuildControllerMapFile(CopyControllerMap(*this), GetFileId(), kVendorVersion);
  if (!platform::WriteFileAtomically(path, bytes.data(), bytes.size())) return false;
  // Only an explicit save with remember set updates the path reported by GetControllerMapPath.
  if (remember) CopyBoundedText(m_szControllerMapPath, path, sizeof m_szControllerMapPath);
  return true;
}

bool HalvoPlugin::SaveDefaultControllerMap() {
  char folder[kPathCapacity] = {};
  char path[kPathCapacity] = {};
  // Defaults are saved only to the per-user folder, which is created first.
  GetSettingsFolder(folder, kPathCapacity, true);
  if (!folder[0]) return false;
  BufferedFile::CreateDirectories(folder);
  GetDefaultControllerMapPath(path, kPathCapacity, true);
  // The default save does not replace the remembered controller map path.
  return path[0] && SaveControllerMapFile(path, false);
}

bool HalvoPlugin::LoadDefaultControllerMap() {
  // Same order as LoadDefaultBank: the per-user map first, then the shared one.
  for (const bool perUser : {true, false}) {
    char path[kPathCapacity] = {};
    GetDefaultControllerMapPath(path, kPathCapacity, perUser);
    BufferedFile file;
    if (path[0] && file.Open(path, kOpenRead) && ReadControllerMap(file, false)) return true;
  }
  return false;
}

void HalvoPlugin::GetControllerMapPath(char* text, int32_t maxLen) const {
  // Copies nothing into a null or zero-sized buffer.
  if (text && maxLen > 0) CopyBoundedText(text, m_szControllerMapPath, static_cast<size_t>(maxLen));
}

// ---- Global settings file ---------------------------------------------------------

bool HalvoPlugin::LoadGlobalFile() {
  const std::string path = GetGlobalFilePath();
  BufferedFile file;
  if (path.empty() || !file.Open(path.c_str(), kOpenRead)) return false;
  // A shorter file is refused; of a longer one only the block is read.
  std::vector<uint8_t> bytes(kGlobalFileSize);
  if (!ReadExactly(file, bytes.data(), bytes.size())) return false;
  // The file is closed before the mutex is taken, so no disk access happens under the lock.
  file.Close();
  PluginLock lock(m_mutex);
  return ApplyGlobalData(bytes.data(), bytes.size());
}

bool HalvoPlugin::ApplyGlobalDataLocked(const void* data, size_t size) {
  // For callers that do not hold the mutex; ApplyGlobalData expects it to be held.
  PluginLock lock(m_mutex);
  return ApplyGlobalData(data, size);
}

bool HalvoPlugin::ApplyGlobalData(const void* data, size_t size) {
  GlobalBlock block;
  // Parsed into a local block, so a refused file leaves m_global unchanged.
  if (!ParseGlobalFile(data, size, block)) return false;
  m_global = block;
  // Sounding notes are cut before the new settings are resent and the edit buffer is reapplied.
  HandleAllSoundOff(0);
  ResendGlobalSettings();  // tuning and controller slots play what the file holds
  ApplyEditBuffer();
  return true;
}

bool HalvoPlugin::SaveGlobalFile() {
  const std::string path = GetGlobalFilePath();
  if (path.empty()) return false;
  // The folder is created before the lock; only building the image happens under the mutex.
  BufferedFile::CreateDirectories(std::filesystem::path(path).parent_path().c_str());
  std::vector<uint8_t> bytes;
  {
    PluginLock lock(m_mutex);
    bytes = BuildGlobalFile(m_global);
  }
  return platform::WriteFileAtomically(path, bytes.data(), bytes.size());
}

// ---- User preset folders -------------------------------------------------------------

bool HalvoPlugin::SaveProgramToUserFolder(const std::string& name) {
  const std::string folder = JoinPath(GetUserPresetFolder(), "User");
  // Presets go into the "User" subfolder, which is created if it is missing.
  if (folder.empty() || !MakeFolder(folder)) return false;
  std::string fileName = LegalFileName(name);
  // "My Lead" becomes "My Lead.fxp"; "Bass.FXP" is kept as it is.
  if (!HasExtension(fileName, kProgramExtension)) fileName += std::string(".") + kProgramExtension;
  // Saved with remember set, but as a program file, so the remembered bank path stays unchanged.
  return SaveFxFile(JoinPath(folder, fileName).c_str(), true, -1, true);
}

bool HalvoPlugin::ImportProgramToUserPresets(const std::string& loadedPath, std::string* written) {
  const std::string folder = JoinPath(GetUserPresetFolder(), "User");
  if (folder.empty() || !MakeFolder(folder)) return false;
  const size_t slash = loadedPath.find_last_of("/\\");
  std::string stem = LegalFileName(slash == std::string::npos ? loadedPath : loadedPath.substr(slash + 1));
  // Only an .fxp ending is cut; "Pad.fxp" gives the stem "Pad".
  if (HasExtension(stem, kProgramExtension)) stem.erase(stem.rfind('.'));
  if (stem.empty()) return false;
  const auto pathFor = [&](const std::string& name) { return JoinPath(folder, name + "." + kProgramExtension); };
  std::string target = pathFor(stem);
  // If "Pad.fxp" exists and is another file, "Pad 1.fxp", "Pad 2.fxp" and so on are tried. A file
  // that is the loaded one itself is overwritten in place.
  for (int number = 1; Exists(target) && !SameFile(target, loadedPath); ++number)
    target = pathFor(stem + " " + std::to_string(number));
  if (!SaveFxFile(target.c_str(), true, -1, true)) return false;
  if (written) *written = target;
  return true;
}

bool HalvoPlugin::ExportBankAsPrograms() {
  const std::string presets = GetUserPresetFolder();
  if (presets.empty()) return false;
  // The folder is named after the last remembered bank file without its extension.
  const std::string bankName = LegalFileName(FileStem(m_szLastFxFilePath));
  std::string folder = JoinPath(presets, bankName);
  // Unlike the imports, no space comes before the number: "Factory" is tried first, then
  // "Factory1", "Factory2" and so on.
  for (int number = 1; Exists(folder); ++number) folder = JoinPath(presets, bankName + std::to_string(number));
  if (!MakeFolder(folder)) return false;

  std::vector<std::string> slotNames;
  {
    PluginLock lock(m_mutex);
    // The names are copied under the mutex; each SaveFxFile below takes the mutex on its own.
    for (const ProgramRecord& slot : m_programs) slotNames.push_back(FieldText(slot.name));
  }
  bool written = true;
  for (int32_t i = 0; i < kProgramSlotCount; ++i) {
    char number[16];
    // A two-digit prefix keeps the files in slot order: slot 3 named "Pad" gives "03 Pad.fxp".
    std::snprintf(number, sizeof number, "%02d ", static_cast<int>(i));
    const std::string fileName = number + LegalFileName(slotNames[static_cast<size_t>(i)]) + "." + kProgramExtension;
    // The save comes first in the expression, so a failed slot does not stop the others; the
    // result is false if any slot failed.
    written = SaveFxFile(JoinPath(folder, fileName).c_str(), true, i, true) && written;
  }
  return written;
}

}  // namespace pelm::synth::halvo
