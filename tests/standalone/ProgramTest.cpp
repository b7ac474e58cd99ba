// The Halvo program as a user meets it: run as its own process under the
// test's Xvfb, with a sandboxed home and Program Files folder, JACK's dummy
// back-end as the audio device, and the probe library or the real Halvo.so
// in the library's place.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <fstream>
#include <memory>
#include <string>

#include "support/AudioMeasure.h"
#include "support/ScreenKeyboardPoint.h"
#include "FreshXvfb.h"
#include "JackRig.h"
#include "ProgramRun.h"
#include "support/TestEnvironment.h"
#include "X11Rig.h"
#include "standalone/PlugInHostApplication.h"
#include "standalone/SettingsFile.h"
// After Xlib: JUCE undefines Xlib's KeyPress macro only in the first of its headers included.
#include "MessageWait.h"

namespace {

namespace fs = std::filesystem;
using halvo::test::JackRecorder;
using halvo::test::JackServer;
using halvo::test::kWaitSeconds;
using halvo::test::ProgramRun;
using halvo::test::RunMessagesUntil;
using halvo::test::X11Rig;
using pelm::standalone::PlugInHostApplication;

constexpr size_t kRate = JackServer::kSampleRate;

// Screenshots go to HALVO_SCREENSHOT_DIR when set, else to the build tree.
std::string ScreenshotPath(const std::string& name) {
  const char* folder = std::getenv("HALVO_SCREENSHOT_DIR");
  const fs::path dir = folder != nullptr ? folder : HALVO_DEFAULT_SCREENSHOT_DIR;
  fs::create_directories(dir);
  return (dir / name).string();
}

// Screenshots `window` into `path` until `drawn` holds for the picture or kWaitSeconds pass: a
// window is drawn some time after it is mapped. The last picture taken (invalid when none was).
template <typename Condition>
juce::Image ScreenshotOnceDrawn(X11Rig& x11, Window window, const std::string& path, Condition drawn) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
  juce::Image picture;
  while (true) {
    if (x11.Screenshot(window, path))
      picture = juce::ImageFileFormat::loadFrom(juce::File(path));
    if ((picture.isValid() && drawn(picture)) || std::chrono::steady_clock::now() > deadline)
      return picture;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// How many colours the picture has below the menu bar, sampled every `step` pixels.
size_t ColoursBelowMenuBar(const juce::Image& picture, int step) {
  const int menuBar = juce::LookAndFeel::getDefaultLookAndFeel().getDefaultMenuBarHeight();
  std::set<juce::uint32> colours;
  for (int py = menuBar; py < picture.getHeight(); py += step)
    for (int px = 0; px < picture.getWidth(); px += step)
      colours.insert(picture.getPixelAt(px, py).getARGB());
  return colours.size();
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x11.ok())
      GTEST_SKIP() << "no X display (these tests run under the Xvfb fixture)";
    root = environment.root;
    fs::create_directories(root / "home");
    fs::create_directories(LibraryFolder());
  }

  fs::path LibraryFolder() const { return root / "programs" / "Common Files" / "PELM" / "Tessary"; }
  fs::path LibraryPath() const { return LibraryFolder() / "Halvo.so"; }
  fs::path SettingsPath() const { return root / "home" / ".Halvo" / "Halvo.settings"; }
  void InstallLibrary(const std::string& from) { fs::create_symlink(from, LibraryPath()); }
  // A copy of the real library cut after `bytes`, as an interrupted copy leaves it.
  void InstallTruncatedLibrary(uintmax_t bytes) {
    fs::copy_file(HALVO_MODULE_PATH, LibraryPath());
    fs::resize_file(LibraryPath(), std::min(bytes, fs::file_size(LibraryPath())));
  }

  ProgramRun::Environment Env(bool jack) const {
    ProgramRun::Environment env = {
        {"HOME", (root / "home").string()},
        {"XDG_CONFIG_HOME", (root / "home" / ".config").string()},
        {"HALVO_COMMON_DATA_DIR", (root / "common").string()},
        {"HALVO_DOCUMENTS_DIR", (root / "documents").string()},
        {"HALVO_PROGRAM_FILES_DIR", (root / "programs").string()},
        {"JACK_NO_START_SERVER", "1"},
        {"HALVO_PROBE_TONE", std::nullopt},
        {"HALVO_PROBE_EDITOR", std::nullopt},
        {"HALVO_PROBE_ENTRY", std::nullopt},
    };
    if (!jack)
      env["JACK_DEFAULT_SERVER"] = "halvo-no-such-server";
    return env;
  }


  // Starts the program with the real Halvo.so on the saved JACK device.
  std::unique_ptr<ProgramRun> StartRealHalvo() {
    ChooseJackInSettings();
    InstallLibrary(HALVO_MODULE_PATH);
    return std::make_unique<ProgramRun>(HALVO_PROGRAM_PATH, Env(true), root.string());
  }

  // Writes a settings file that chooses the JACK device, as the audio settings dialog would.
  void ChooseJackInSettings() {
    juce::AudioDeviceManager devices;
    ASSERT_EQ(devices.initialiseWithDefaultDevices(0, 2), juce::String());
    devices.setCurrentAudioDeviceType("JACK", true);
    ASSERT_EQ(devices.getCurrentAudioDeviceType(), "JACK");
    // The first two outputs chosen explicitly, as the dialog records a choice.
    auto setup = devices.getAudioDeviceSetup();
    setup.useDefaultOutputChannels = false;
    setup.outputChannels.clear();
    setup.outputChannels.setRange(0, 2, true);
    ASSERT_EQ(devices.setAudioDeviceSetup(setup, true), juce::String());
    // Saved as the dialog saves it, once the device has counted the outputs JACK connected.
    ASSERT_TRUE(RunMessagesUntil(
        [&] { return devices.getAudioDeviceSetup().outputChannels.toInteger() == 0b11; },
        "the JACK device to count both outputs connected"));
    auto state = PlugInHostApplication::DeviceStateToSave(devices);
    ASSERT_NE(state, nullptr);
    devices.closeAudioDevice();
    ScopedEnvironment home;
    home.Set("HOME", (root / "home").string());
    juce::PropertiesFile settings(PlugInHostApplication::SettingsOptions());
    settings.setValue(PlugInHostApplication::kDeviceStateKey, state.get());
    ASSERT_TRUE(pelm::standalone::SaveSettingsFile(settings));
    ASSERT_TRUE(fs::exists(SettingsPath()));
  }

  static bool NoCoreFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("core", 0) == 0)
        return false;
    return true;
  }

  ScopedEnvironment environment;
  fs::path root;
  X11Rig x11;
  JackServer jack;
};


TEST_F(ProgramTest, EachStartFailureShowsItsOneBoxOrMessageAndEndsAsDescribed) {
  const std::string library = LibraryPath().string();
  const struct {
    const char* name;
    std::function<void()> prepare;
    bool display;
    const char* box;        // title of the one box, or null
    std::string stderrText;
    bool endsAfterBox;      // false: the program goes on with its window "Halvo"
    int exitCode;
  } cases[] = {
      {"library missing", [] {}, true, "Error",
       "Please reinstall Halvo\n(Couldn't find " + library + ")", true, 1},
      {"a text file in the library's place", [&] { std::ofstream(LibraryPath()) << "not a library\n"; }, true,
       "Error", "Failed to open.\nCannot load " + library + ": not an ELF file", true, 1},
      {"the library cut inside its header", [&] { InstallTruncatedLibrary(40); }, true, "Error",
       "Failed to open.\nCannot load " + library + ": damaged", true, 1},
      {"the library cut after its header", [&] { InstallTruncatedLibrary(4096); }, true, "Error",
       "Failed to open.\nCannot load " + library + ": damaged", true, 1},
      {"the library cut inside its code", [&] { InstallTruncatedLibrary(65536); }, true, "Error", "Failed to open.\nCannot load " + library + ": damaged", true, 1},
      {"no display", [&] { InstallLibrary(HALVO_PROBE_PATH); }, false, nullptr, "cannot open the X display",
       true, 2},
      {"no audio device", [&] { InstallLibrary(HALVO_PROBE_PATH); }, true, "Error",
       "No audio output device could be opened", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(LibraryPath());
    c.prepare();
    auto env = Env(false);
    if (!c.display)
      env["DISPLAY"] = std::nullopt;
    ProgramRun run(HALVO_PROGRAM_PATH, env, root.string());
    if (c.box != nullptr) {
      const Window box = x11.WaitForWindow(c.box, kWaitSeconds);
      ASSERT_NE(box, 0u) << run.standardError();
      EXPECT_EQ(x11.WindowsTitled(c.box).size(), 1u);
      std::string shot = std::string("standalone-box-") + c.name + ".png";
      std::replace_if(shot.begin(), shot.end(), [](char ch) { return ch == ' ' || ch == '\''; }, '-');
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      x11.Screenshot(box, ScreenshotPath(shot));
      x11.PressKey(box, XK_Return);
      if (!c.endsAfterBox) {
        const Window main = x11.WaitForWindow(PlugInHostApplication::kWindowTitle, kWaitSeconds);
        ASSERT_NE(main, 0u);
        EXPECT_TRUE(run.running());
        x11.RequestClose(main);
      }
    }
    ASSERT_TRUE(run.Wait(kWaitSeconds)) << "the program did not end";
    EXPECT_FALSE(run.endedBySignal());
    EXPECT_EQ(run.exitCode(), c.exitCode);
    EXPECT_NE(run.standardError().find(c.stderrText), std::string::npos) << run.standardError();
    EXPECT_TRUE(NoCoreFile(root));
  }
}

// A server that resets when its last client leaves forgets the window-manager atoms the program
// makes at start unless the program stays connected: it would then ignore the close request.
TEST_F(ProgramTest, AsTheFirstClientOfAResettingServerItEndsOnACloseRequest) {
  START_JACK_OR_SKIP(jack);
  halvo::test::FreshXvfb server(kWaitSeconds);
  ASSERT_TRUE(server.ok()) << server.failure();
  InstallLibrary(HALVO_PROBE_PATH);
  auto env = Env(true);
  env["DISPLAY"] = server.display();
  ProgramRun run(HALVO_PROGRAM_PATH, env, root.string());
  // The test connects only once the program has: as the first client it must be the program.
  ASSERT_TRUE(RunMessagesUntil([&] { return !run.running() || halvo::test::HoldsSocket(run.pid()); },
                               "the program to connect to its display"));
  X11Rig own(server.display().c_str());
  ASSERT_TRUE(own.ok());
  const Window main = own.WaitForWindow(PlugInHostApplication::kWindowTitle, kWaitSeconds);
  ASSERT_NE(main, 0u) << run.standardError();
  own.RequestClose(main);
  ASSERT_TRUE(run.Wait(kWaitSeconds)) << "the program ignored the close request";
  EXPECT_FALSE(run.endedBySignal()) << run.standardError();
  EXPECT_EQ(run.exitCode(), 0) << run.standardError();
}

TEST_F(ProgramTest, FirstStartShowsTheEditorOpensAndClosesTheDialogAndWritesNoSettings) {
  START_JACK_OR_SKIP(jack);
  InstallLibrary(HALVO_PROBE_PATH);
  auto env = Env(true);
  env["HALVO_PROBE_EDITOR"] = "300x200";
  ProgramRun run(HALVO_PROGRAM_PATH, env, root.string());
  const Window main = x11.WaitForWindow(PlugInHostApplication::kWindowTitle, kWaitSeconds);
  ASSERT_NE(main, 0u) << run.standardError();
  EXPECT_TRUE(x11.WindowsTitled("Error").empty());

  // The probe's editor (a plain window of colour 0x3366cc) is the content, whole, below the menu bar.
  const int menuBar = juce::LookAndFeel::getDefaultLookAndFeel().getDefaultMenuBarHeight();
  int x = 0, y = 0, width = 0, height = 0;
  const auto sized = [&] { return width == 300 && height == 200 + menuBar; };
  // The window takes its size after it is mapped.
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
       !sized() && std::chrono::steady_clock::now() < deadline;) {
    ASSERT_TRUE(x11.Geometry(main, x, y, width, height));
    if (!sized())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200 + menuBar);
  const auto blue = [](const juce::Image& picture, int px, int py) {
    return (picture.getPixelAt(px, py).getARGB() & 0xFFFFFF) == 0x3366CCu;
  };
  const juce::Image picture =
      ScreenshotOnceDrawn(x11, main, ScreenshotPath("standalone-probe-editor.png"), [&](const juce::Image& p) {
        return blue(p, 150, menuBar + 1) && blue(p, 299, height - 1) && !blue(p, 150, menuBar / 2);
      });
  ASSERT_TRUE(picture.isValid());
  EXPECT_EQ(picture.getPixelAt(150, menuBar + 1).getARGB() & 0xFFFFFF, 0x3366CCu);
  EXPECT_EQ(picture.getPixelAt(299, height - 1).getARGB() & 0xFFFFFF, 0x3366CCu);
  EXPECT_NE(picture.getPixelAt(150, menuBar / 2).getARGB() & 0xFFFFFF, 0x3366CCu);

  x11.PressKey(main, XK_comma, true);
  const Window dialog = x11.WaitForWindow("Audio Settings", kWaitSeconds);
  ASSERT_NE(dialog, 0u);
  int dx = 0, dy = 0, dw = 0, dh = 0;
  ASSERT_TRUE(x11.Geometry(dialog, dx, dy, dw, dh));
  // 500 wide; JUCE's selector then fits its own height to its rows.
  EXPECT_GE(dw, 500);
  EXPECT_LE(dw, 504);
  // Its choices are written: the device type box (right of the labels' column) holds light text.
  const auto textPixels = [dw](const juce::Image& settings) {
    int count = 0;
    for (int py = 15; py < 40; ++py)
      for (int px = dw * 37 / 100; px < dw * 80 / 100; ++px)
        if (settings.getPixelAt(px, py).getBrightness() > 0.8f)
          ++count;
    return count;
  };
  const juce::Image settings = ScreenshotOnceDrawn(x11, dialog, ScreenshotPath("standalone-audio-settings.png"),
                                                   [&](const juce::Image& p) { return textPixels(p) > 20; });
  ASSERT_TRUE(settings.isValid());
  EXPECT_GT(textPixels(settings), 20) << "the device type box is blank";
  x11.PressKey(dialog, XK_Escape);
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
       !x11.WindowsTitled("Audio Settings").empty() && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(x11.WindowsTitled("Audio Settings").empty());

  x11.RequestClose(main);
  ASSERT_TRUE(run.Wait(kWaitSeconds)) << "closing the window did not end the program";
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_FALSE(fs::exists(SettingsPath()));
}

// The program's ports come once it has opened its device.
bool ConnectWhenThere(JackRecorder& recorder, const std::string& port, int channel) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
  while (!recorder.Connect(port, channel)) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Opens the recorder and connects the program's two outputs to its two channels.
::testing::AssertionResult RecordProgram(JackRecorder& recorder, const ProgramRun& run) {
  std::string error;
  if (!recorder.Open(&error))
    return ::testing::AssertionFailure() << error;
  for (int channel = 0; channel < 2; ++channel)
    if (!ConnectWhenThere(recorder, "Halvo:out_" + std::to_string(channel + 1), channel))
      return ::testing::AssertionFailure() << "waited " << kWaitSeconds << " s for a port Halvo:out_" << channel + 1
                                           << " to record\n"
                                           << run.standardError();
  return ::testing::AssertionSuccess();
}

TEST_F(ProgramTest, SavedJackDeviceCarriesEachProbeToneToItsOutputAndASecondStartLeavesTheFirstPlaying) {
  START_JACK_OR_SKIP(jack);
  ChooseJackInSettings();
  InstallLibrary(HALVO_PROBE_PATH);
  auto env = Env(true);
  env["HALVO_PROBE_TONE"] = "1";
  ProgramRun first(HALVO_PROGRAM_PATH, env, root.string());
  const Window main = x11.WaitForWindow(PlugInHostApplication::kWindowTitle, kWaitSeconds);
  ASSERT_NE(main, 0u) << first.standardError();

  JackRecorder recorder(2, 60.0);
  ASSERT_TRUE(RecordProgram(recorder, first));
  // Output k of the probe plays 220 * (k + 1) Hz at 0.25. Judged in 50 ms
  // windows (whole periods of both tones), some of which may hold the phase
  // jump of a JACK cycle missed on a busy machine.
  auto expectTones = [&](const char* when) {
    SCOPED_TRACE(when);
    constexpr size_t kWindow = kRate / 20;
    constexpr size_t kWindows = 10;
    const size_t from = recorder.frames();
    ASSERT_TRUE(recorder.WaitFrames(kWindow * kWindows, kWaitSeconds)) << "no audio recorded";
    const auto left = recorder.Take(0, from, from + kWindow * kWindows);
    const auto right = recorder.Take(1, from, from + kWindow * kWindows);
    size_t clean = 0;
    for (size_t w = 0; w < kWindows; ++w) {
      const size_t begin = w * kWindow, end = begin + kWindow;
      using halvo::test::Goertzel;
      if (Goertzel(left, 220.0, kRate, begin, end) > 0.2 && Goertzel(left, 440.0, kRate, begin, end) < 0.01 &&
          Goertzel(right, 440.0, kRate, begin, end) > 0.2 && Goertzel(right, 220.0, kRate, begin, end) < 0.01)
        ++clean;
    }
    EXPECT_GE(clean, kWindows / 2);
  };
  recorder.WaitFrames(kRate / 10, kWaitSeconds);
  expectTones("first start");

  ProgramRun second(HALVO_PROGRAM_PATH, env, root.string());
  ASSERT_TRUE(second.Wait(kWaitSeconds)) << "the second start did not end by itself";
  EXPECT_FALSE(second.endedBySignal());
  EXPECT_EQ(x11.WindowsTitled(PlugInHostApplication::kWindowTitle).size(), 1u);
  EXPECT_TRUE(first.running());
  expectTones("after the second start");

  x11.RequestClose(main);
  ASSERT_TRUE(first.Wait(kWaitSeconds));
  EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramTest, TheRealPluginStreamsThroughJackAndQuitsOnACloseRequest) {
  START_JACK_OR_SKIP(jack);
  const auto run = StartRealHalvo();
  const Window main = x11.WaitForWindow(PlugInHostApplication::kWindowTitle, kWaitSeconds);
  ASSERT_NE(main, 0u) << run->standardError();

  JackRecorder recorder(2, 10.0);
  ASSERT_TRUE(RecordProgram(recorder, *run));
  const size_t from = recorder.frames();
  ASSERT_TRUE(recorder.WaitFrames(kRate, kWaitSeconds)) << "no audio streamed";
  for (int channel = 0; channel < 2; ++channel) {
    const auto samples = recorder.Take(channel, from, from + kRate);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); }));
  }
  // The synthesizer's editor is the content: below the menu bar the window shows a drawn panel, not one colour.
  const juce::Image picture = ScreenshotOnceDrawn(x11, main, ScreenshotPath("standalone-halvo.png"),
                                                  [](const juce::Image& p) { return ColoursBelowMenuBar(p, 3) > 100; });
  ASSERT_TRUE(picture.isValid());
  EXPECT_GT(ColoursBelowMenuBar(picture, 3), 100u);

  x11.RequestClose(main);
  ASSERT_TRUE(run->Wait(kWaitSeconds)) << "the program did not quit";
  EXPECT_EQ(run->exitCode(), 0);
  EXPECT_FALSE(run->endedBySignal());
}

// The loudest sample of [begin, end) over both recorded channels.
float Peak(const JackRecorder& recorder, size_t begin, size_t end) {
  float peak = 0.0f;
  for (int channel = 0; channel < 2; ++channel)
    for (float v : recorder.Take(channel, begin, end))
      peak = std::max(peak, std::abs(v));
  return peak;
}

// The editor takes no key while none of its controls holds the keyboard: the
// program's own shortcut works with the pointer over the editor.
TEST_F(ProgramTest, ControlCommaOpensThePreferencesWithThePointerOverTheRealEditor) {
  START_JACK_OR_SKIP(jack);
  const auto run = StartRealHalvo();
  const Window main = x11.WaitForWindow(PlugInHostApplication::kWindowTitle, kWaitSeconds);
  ASSERT_NE(main, 0u) << run->standardError();
  const int menuBar = juce::LookAndFeel::getDefaultLookAndFeel().getDefaultMenuBarHeight();
  const bool drawn =
      ColoursBelowMenuBar(ScreenshotOnceDrawn(x11, main, ScreenshotPath("standalone-halvo-preferences-key.png"),
                                              [](const juce::Image& p) { return ColoursBelowMenuBar(p, 7) > 100; }),
                          7) > 100;
  ASSERT_TRUE(drawn) << "the editor never showed";

  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(x11.Geometry(main, x, y, width, height));
  x11.MovePointer(main, width / 2, menuBar + (height - menuBar) / 2);
  x11.PressKey(main, XK_comma, true);
  const Window dialog = x11.WaitForWindow("Audio Settings", kWaitSeconds);
  EXPECT_NE(dialog, 0u) << "Ctrl+, did not reach the program";
  if (dialog != 0) {
    x11.PressKey(dialog, XK_Escape);
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
         !x11.WindowsTitled("Audio Settings").empty() && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  x11.RequestClose(main);
  ASSERT_TRUE(run->Wait(kWaitSeconds)) << "the program did not quit";
  EXPECT_EQ(run->exitCode(), 0);
}

TEST_F(ProgramTest, AKeyPressedOnTheRealPluginsScreenKeyboardIsHeardUntilItsReleaseAndTail) {
  START_JACK_OR_SKIP(jack);
  const auto run = StartRealHalvo();
  const Window main = x11.WaitForWindow(PlugInHostApplication::kWindowTitle, kWaitSeconds);
  ASSERT_NE(main, 0u) << run->standardError();
  JackRecorder recorder(2, 90.0);
  ASSERT_TRUE(RecordProgram(recorder, *run));

  // The editor is drawn (not one colour below the menu bar) before the key is pressed.
  const int menuBar = juce::LookAndFeel::getDefaultLookAndFeel().getDefaultMenuBarHeight();
  const std::string shot = ScreenshotPath("standalone-halvo-key-held.png");
  const bool drawn = ColoursBelowMenuBar(ScreenshotOnceDrawn(x11, main, shot,
                                                             [](const juce::Image& p) {
                                                               return ColoursBelowMenuBar(p, 7) > 100;
                                                             }),
                                         7) > 100;
  ASSERT_TRUE(drawn) << "the editor never showed";

  const size_t quarter = kRate / 4;
  size_t from = recorder.frames();
  ASSERT_TRUE(recorder.WaitFrames(quarter, kWaitSeconds));
  EXPECT_LT(Peak(recorder, from, from + quarter), 1e-5f) << "sound before any key was pressed";

  // Heard while held: the program takes the press from the X server when it gets to it, so the
  // quarter seconds are judged one after another until one sounds, for at most 30 s of audio.
  const auto key = halvo::test::kMiddleCKeyOnOpenedEditor;
  x11.SetButton(main, key.x, key.y + menuBar, true);
  bool heard = false;
  for (int window = 0; window < 120 && !heard; ++window) {
    from = recorder.frames();
    ASSERT_TRUE(recorder.WaitFrames(quarter, kWaitSeconds));
    heard = Peak(recorder, from, from + quarter) > 0.01f;
  }
  EXPECT_TRUE(heard) << "the held key is not heard";
  ASSERT_TRUE(x11.Screenshot(main, shot));

  x11.SetButton(main, key.x, key.y + menuBar, false);
  // Silent once the release and its tail are over: a quiet quarter second within ten seconds.
  bool silent = false;
  for (int window = 0; window < 40 && !silent; ++window) {
    from = recorder.frames();
    ASSERT_TRUE(recorder.WaitFrames(quarter, kWaitSeconds));
    silent = Peak(recorder, from, from + quarter) <= 1e-5f;
  }
  EXPECT_TRUE(silent) << "the note still sounds after its release";

  x11.RequestClose(main);
  ASSERT_TRUE(run->Wait(kWaitSeconds)) << "the program did not quit";
  EXPECT_EQ(run->exitCode(), 0);
}

}  // namespace
