// Both bundles as a DAW built on JUCE loads them: JUCE's own VST3 hosting
// (juce::VST3PluginFormat, with its copy of the host-side helpers) scans,
// instantiates, plays and saves each bundle, independently of the project's
// own VST3 test host. The VST 2.4 libraries sit in a Program Files folder of
// the test's own, where the bundles look for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "standalone/Vst2Plugin.h"
#include "tests/support/TestEnvironment.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

struct Bundle {
  const char* product;
  const char* library;   // the VST 2.4 library the bundle loads
  const char* category;  // as JUCE reads the class's sub-categories
  bool instrument;
  int inputs;
};

void PrintTo(const Bundle& bundle, std::ostream* out) { *out << bundle.product; }

const Bundle kBundles[] = {
    {"Halvo", HALVO_MODULE_PATH, "Instrument|Synth", true, 0},
    {"HalvoFX", HALVO_FX_MODULE_PATH, "Fx", false, 2},
};

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// The library's automatable parameter names, asked directly through its VST 2.4 interface.
class SilentHost : public pelm::standalone::Vst2Host {
 public:
  VstIntPtr OnHostCallback(VstInt32 opcode, VstInt32, VstIntPtr, void*, float) override {
    return opcode == audioMasterVersion ? 2400 : 0;
  }
};

std::vector<std::string> AutomatableNames(const std::string& library) {
  SilentHost host;
  std::string error;
  auto plugin = pelm::standalone::Vst2Plugin::Open(library, host, &error);
  EXPECT_TRUE(plugin) << error;
  std::vector<std::string> names;
  if (!plugin)
    return names;
  for (VstInt32 i = 0; i < plugin->effect()->numParams; ++i)
    if (plugin->Dispatch(effCanBeAutomated, i) > 0)
      names.push_back(plugin->GetString(effGetParamName, i));
  return names;
}

class JuceVst3Host : public ::testing::TestWithParam<Bundle> {
 protected:
  void SetUp() override {
    env.UseFoldersInside(env.root / "common", env.root / "documents");
    env.Set("HALVO_PROGRAM_FILES_DIR", (env.root / "programs").string());
    env.Set("HALVO_DISPLAY_SCALE", "1");
    const fs::path folder = env.root / "programs" / "Common Files" / "PELM" / "Tessary";
    fs::create_directories(folder);
    fs::create_symlink(GetParam().library, folder / (std::string(GetParam().product) + ".so"));
    formats.addFormat(new juce::VST3PluginFormat());
  }

  // The bundle's one description, as JUCE's scan reads it.
  std::unique_ptr<juce::PluginDescription> Scan() {
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, BundlePath());
    EXPECT_EQ(found.size(), 1);
    if (found.isEmpty())
      return nullptr;
    return std::make_unique<juce::PluginDescription>(*found[0]);
  }
  std::unique_ptr<juce::AudioPluginInstance> Create() {
    auto description = Scan();
    if (!description)
      return nullptr;
    juce::String error;
    auto instance = formats.createPluginInstance(*description, kRate, kBlock, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
  }
  juce::String BundlePath() const {
    return juce::String(HALVO_BUILD_DIR) + "/" + GetParam().product + ".vst3";
  }

  ScopedEnvironment env;
  juce::AudioPluginFormatManager formats;
};

TEST_P(JuceVst3Host, DescriptionAndParameterList) {
  auto description = Scan();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->name, GetParam().product);
  EXPECT_EQ(description->pluginFormatName, "VST3");
  EXPECT_EQ(description->category, GetParam().category);
  EXPECT_EQ(description->isInstrument, GetParam().instrument);
  EXPECT_EQ(description->manufacturerName, "PELM");

  auto instance = Create();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->getTotalNumInputChannels(), GetParam().inputs);
  EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
  EXPECT_TRUE(instance->acceptsMidi());
  EXPECT_TRUE(instance->hasEditor());

  // The library's automatable parameters in order, the program change, then
  // one parameter per controller, pitch bend and after-touch on 16 channels.
  const std::vector<std::string> names = AutomatableNames(GetParam().library);
  ASSERT_FALSE(names.empty());
  const auto& parameters = instance->getParameters();
  ASSERT_EQ(parameters.size(), static_cast<int>(names.size()) + 1 + 16 * 130);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(parameters[static_cast<int>(i)]->getName(128).toStdString(), names[i]) << i;
  const int midi = static_cast<int>(names.size()) + 1;
  EXPECT_EQ(parameters[midi - 1]->getName(128), "ProgramChange");
  EXPECT_EQ(parameters[midi]->getName(128), "Ch1 CC#000");
  EXPECT_EQ(parameters[parameters.size() - 1]->getName(128), "Ch16 PitchBend");
  EXPECT_EQ(instance->getNumPrograms(), 128);
}

// Both output channels over a run of blocks: a held note (with a sine at the
// inputs when asked) through processBlock. Every sample must be finite.
std::vector<float> HeldNote(juce::AudioPluginInstance& instance, bool sineAtInputs) {
  const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
  juce::AudioBuffer<float> buffer(channels, kBlock);
  std::vector<float> out;
  long position = 0;
  for (int block = 0; block < 60; ++block) {
    buffer.clear();
    if (sineAtInputs)
      for (int c = 0; c < instance.getTotalNumInputChannels(); ++c)
        for (int i = 0; i < kBlock; ++i)
          buffer.setSample(c, i, 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 330.0 * double(position + i) / kRate)));
    position += kBlock;
    juce::MidiBuffer midi;
    if (block == 0)
      midi.addEvent(juce::MidiMessage::noteOn(1, 48, static_cast<juce::uint8>(110)), 0);
    instance.processBlock(buffer, midi);
    for (int c = 0; c < instance.getTotalNumOutputChannels(); ++c)
      for (int i = 0; i < kBlock; ++i) {
        EXPECT_TRUE(std::isfinite(buffer.getSample(c, i)));
        out.push_back(buffer.getSample(c, i));
      }
  }
  return out;
}

double Rms(const std::vector<float>& samples) {
  double sum = 0.0;
  for (float sample : samples)
    sum += double(sample) * sample;
  return std::sqrt(sum / double(std::max<size_t>(1, samples.size())));
}

// Root-mean-square difference of two runs.
double Distance(const std::vector<float>& a, const std::vector<float>& b) {
  std::vector<float> difference(std::min(a.size(), b.size()));
  for (size_t i = 0; i < difference.size(); ++i)
    difference[i] = a[i] - b[i];
  return Rms(difference);
}

TEST_P(JuceVst3Host, ANoteSoundsAndTheEffectEditionHearsItsInputs) {
  auto instance = Create();
  ASSERT_NE(instance, nullptr);
  instance->prepareToPlay(kRate, kBlock);
  const std::vector<float> note = HeldNote(*instance, false);
  EXPECT_GT(Rms(note), 1e-3) << "a held note sounds";
  if (GetParam().inputs > 0) {
    // Runs are repeatable, so a difference comes from the inputs.
    auto other = Create();
    ASSERT_NE(other, nullptr);
    other->prepareToPlay(kRate, kBlock);
    EXPECT_GT(Distance(HeldNote(*other, true), note), 1e-2) << "the sine at the inputs is heard";
  }
}

TEST_P(JuceVst3Host, StateRoundTripsIntoAFreshInstance) {
  auto first = Create(), second = Create(), fresh = Create();
  ASSERT_TRUE(first && second && fresh);
  juce::AudioBuffer<float> silent(std::max(2, first->getTotalNumInputChannels()), kBlock);
  juce::MidiBuffer midi;
  // The first instance's oscillator waveform changes with its next block;
  // every instance runs that one block, so all three go on alike.
  auto* waveform = first->getParameters()[0];
  waveform->setValue(waveform->getValue() < 0.5f ? 1.0f : 0.0f);
  for (auto* instance : {first.get(), second.get(), fresh.get()}) {
    instance->prepareToPlay(kRate, kBlock);
    silent.clear();
    instance->processBlock(silent, midi);
  }
  juce::MemoryBlock saved;
  first->getStateInformation(saved);
  ASSERT_GT(saved.getSize(), 0u);
  second->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
  juce::MemoryBlock again;
  second->getStateInformation(again);
  EXPECT_TRUE(again == saved) << "the state comes back as it was saved";
  // The host shows the loaded values at once, not the fresh instance's.
  EXPECT_EQ(second->getParameters()[0]->getValue(), waveform->getValue());

  // The loaded instance plays as the saved one does, unlike a fresh one.
  const std::vector<float> played = HeldNote(*first, false);
  const double loaded = Distance(HeldNote(*second, false), played);
  const double unchanged = Distance(HeldNote(*fresh, false), played);
  EXPECT_GT(unchanged, 1e-2) << "the changed waveform is heard";
  EXPECT_LT(loaded, unchanged / 3.0);
}

INSTANTIATE_TEST_SUITE_P(Bundles, JuceVst3Host, ::testing::ValuesIn(kBundles),
                         [](const auto& info) { return std::string(info.param.product); });

// The editor through JUCE's view embedding, on the shared Xvfb.
struct XWindowFinder {
  Display* display = nullptr;
  // Windows under `from` whose class hint names our editor's window class.
  std::vector<Window> EditorWindows(Window from) {
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, from, &root, &parent, &children, &count))
      return found;
    for (unsigned i = 0; i < count; ++i) {
      XClassHint hint {};
      if (XGetClassHint(display, children[i], &hint)) {
        if (hint.res_class && std::string(hint.res_class).rfind("QelVstEditorClass_", 0) == 0)
          found.push_back(children[i]);
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
      for (Window w : EditorWindows(children[i]))
        found.push_back(w);
    }
    if (children)
      XFree(children);
    return found;
  }
};

// Runs JUCE's message loop until `done` holds, for at most 30 s: a loaded
// machine is slow, not broken.
template <typename Done>
bool RunMessagesUntil(Done done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < giveUp)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  return done();
}

// How many colours a window shows (counted up to `enough`); none before it is mapped at its size.
size_t ColoursOf(Display* display, Window window, size_t enough) {
  XWindowAttributes attributes {};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
      attributes.width < 1024 || attributes.height < 700)
    return 0;
  XImage* image = XGetImage(display, window, 0, 0, 1024, 700, AllPlanes, ZPixmap);
  if (!image)
    return 0;
  std::vector<unsigned long> colours;
  for (int py = 0; py < 700 && colours.size() < enough; ++py)
    for (int px = 0; px < 1024 && colours.size() < enough; ++px) {
      const unsigned long pixel = XGetPixel(image, px, py) & 0xFFFFFF;
      if (std::find(colours.begin(), colours.end(), pixel) == colours.end())
        colours.push_back(pixel);
    }
  XDestroyImage(image);
  return colours.size();
}

fs::path ScreenshotFolder() {
  const char* folder = std::getenv("HALVO_SCREENSHOT_DIR");
  const fs::path dir = folder && *folder ? fs::path(folder) : fs::path(HALVO_BUILD_DIR) / "screenshots";
  fs::create_directories(dir);
  return dir;
}

TEST_P(JuceVst3Host, EditorOpensInJucesWindowAndClosesCleanly) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name)
    GTEST_SKIP() << "no X display (this test runs under the x11 tests' shared Xvfb)";
  auto instance = Create();
  ASSERT_NE(instance, nullptr);
  XWindowFinder x {XOpenDisplay(nullptr)};
  ASSERT_NE(x.display, nullptr);
  const Window root = DefaultRootWindow(x.display);
  {
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->setTopLeftPosition(0, 0);
    editor->setVisible(true);
    editor->addToDesktop(0);
    // JUCE's run loop idles the plug-in's editor from the message thread: it runs until the
    // editor's window shows its panel.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
    RunMessagesUntil([&] {
      XSync(x.display, False);
      const std::vector<Window> shown = x.EditorWindows(root);
      return shown.size() == 1u && ColoursOf(x.display, shown[0], 64) >= 64u;
    });
    EXPECT_EQ(editor->getWidth(), 1024);
    EXPECT_EQ(editor->getHeight(), 700);

    XSync(x.display, False);
    const std::vector<Window> windows = x.EditorWindows(root);
    ASSERT_EQ(windows.size(), 1u);
    XImage* image = XGetImage(x.display, windows[0], 0, 0, 1024, 700, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    juce::Image shot(juce::Image::RGB, 1024, 700, false);
    std::vector<unsigned long> colours;
    for (int py = 0; py < 700; ++py)
      for (int px = 0; px < 1024; ++px) {
        const unsigned long pixel = XGetPixel(image, px, py) & 0xFFFFFF;
        shot.setPixelAt(px, py, juce::Colour(static_cast<juce::uint32>(0xFF000000u | pixel)));
        if (colours.size() < 64 && std::find(colours.begin(), colours.end(), pixel) == colours.end())
          colours.push_back(pixel);
      }
    XDestroyImage(image);
    EXPECT_GE(colours.size(), 64u) << "the editor's panel, not a uniform picture";
    juce::FileOutputStream out(juce::File(
        (ScreenshotFolder() / (std::string("juce-vst3-") + GetParam().product + ".png")).string()));
    out.setPosition(0);
    out.truncate();
    EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(shot, out));
  }
  juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
  RunMessagesUntil([&] {
    XSync(x.display, False);
    return x.EditorWindows(root).empty();
  });
  XSync(x.display, False);
  EXPECT_TRUE(x.EditorWindows(root).empty()) << "no window of the plug-in is left";
  XCloseDisplay(x.display);
}

}  // namespace
