#pragma once
// The plug-in with its real sound library and audition player, in a sandbox:
// only the engine (a spy) and the effect units (stand-ins) are replaced.
// Helpers place program files in the factory and user preset roots.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PluginRig.h"
#include "plugin/PresetFiles.h"
#include "StubFxUnit.h"

namespace halvo::test {

class LibraryHalvo : public HalvoPlugin {
 public:
  explicit LibraryHalvo(audioMasterCallback master) : HalvoPlugin(master, std::make_unique<SpyDsp>()) {}
  SpyDsp& Spy() { return static_cast<SpyDsp&>(*GetEngine()); }

 protected:
  std::unique_ptr<pelm::synth::FxUnitPort> CreateFxUnit(int32_t) override {
    return std::make_unique<pelm::synth::StubFxUnit>();
  }
};

inline AEffect* LibraryEntry(audioMasterCallback master) {
  if (master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return pelm::synth::halvo::FinishPluginCreation(new LibraryHalvo(master));
}

inline LibraryHalvo* LibraryPlugin(AEffect* effect) {
  return static_cast<LibraryHalvo*>(static_cast<AudioEffect*>(effect->object));
}

// A current program file (2,805 bytes) of the init program with its own
// program name and sound type.
inline std::vector<uint8_t> ProgramFileBytes(const std::string& name, int32_t typeId = -1) {
  pelm::synth::ProgramRecord record = pelm::synth::InitProgramTemplate();
  pelm::synth::SetFieldText(record.name, name.c_str());
  record.infoTypeId = typeId;
  return pelm::synth::BuildFxFile(true, pelm::synth::kHalvoFileId, 224, name.c_str(), &record,
                                  static_cast<uint32_t>(sizeof record));
}

// The controller map the plug-in plays now.
inline pelm::synth::ControllerMap LiveMap(LibraryHalvo& plugin) {
  pelm::synth::ControllerMap map;
  std::copy(std::begin(plugin.GetGlobalBlock().controllerMap), std::end(plugin.GetGlobalBlock().controllerMap),
            map.begin());
  return map;
}

// A controller-map file with its header numbers little-endian, as older
// releases wrote them, and the given version.
inline std::vector<uint8_t> LittleEndianMap(std::vector<uint8_t> bytes, uint32_t version) {
  for (size_t at : {0u, 4u, 8u, 16u, 20u}) std::reverse(bytes.begin() + at, bytes.begin() + at + 4);
  for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(version >> (8 * i));
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// SandboxedTest with the product's folders below the sandbox.
class LibrarySandboxTest : public SandboxedTest {
 protected:
  // The plug-in closes (and its library writes its lists) before the sandbox goes.
  void TearDown() override {
    other.reset();
    host.reset();
    SandboxedTest::TearDown();
  }
  std::filesystem::path Home() const { return m_home; }
  std::filesystem::path CommonProduct() const { return Home() / "common" / "PELM" / "Halvo"; }
  std::filesystem::path FactoryPresets() const { return CommonProduct() / "Presets"; }
  std::filesystem::path UserPresets() const { return Home() / "documents" / "PELM" / "Halvo" / "Presets"; }
  std::filesystem::path UserSettings() const { return Home() / "config" / "PELM" / "Halvo"; }
  std::filesystem::path CommonSettings() const { return CommonProduct(); }

  std::filesystem::path FactorySound(const std::string& bank, const std::string& name, int32_t typeId = -1) const {
    const auto path = FactoryPresets() / bank / (name + ".fxp");
    WriteBytes(path, ProgramFileBytes(name, typeId));
    return path;
  }
  std::filesystem::path UserSound(const std::string& bank, const std::string& name, int32_t typeId = -1) const {
    const auto path = UserPresets() / bank / (name + ".fxp");
    WriteBytes(path, ProgramFileBytes(name, typeId));
    return path;
  }

  // Opens the plug-in over whatever the sandbox holds now.
  LibraryHalvo* Open() { return OpenIn(host); }
  // Another instance, in a host of its own.
  LibraryHalvo* OpenIn(std::unique_ptr<MiniHost>& into) {
    into = std::make_unique<MiniHost>(&LibraryEntry);
    AEffect* effect = into->Open();
    if (!effect) return nullptr;
    into->Start();
    return LibraryPlugin(effect);
  }

  std::unique_ptr<MiniHost> host;
  std::unique_ptr<MiniHost> other;
};

}  // namespace halvo::test
