// The build installed into a prefix other than the configured one (the stage
// ctest installs) and used as a user would, with no HALVO_* variable set:
// each VST3 bundle loads the VST 2.4 library of that install and sounds, the
// library reads the factory content of that install, and the program starts
// with that install's library.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FreshXvfb.h"
#include "ProgramRun.h"
#include "support/TestEnvironment.h"
#include "support/Vst3TestHost.h"
#include "vst3/ProcessRig.h"

extern char** environ;

namespace halvo::test {
namespace {

namespace fs = std::filesystem;
using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kWaitSeconds = 30.0;

// The files a process has mapped, as /proc/<pid>/maps names them.
std::set<fs::path> MappedFiles(const std::string& pid)
{
    std::set<fs::path> files;
    std::ifstream maps("/proc/" + pid + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find('/');
        if (path != std::string::npos)
            files.insert(line.substr(path));
    }
    return files;
}

// Counts the opens of the watched files and folders.
class OpenCounter {
public:
    OpenCounter() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // Closes between the opens keep two opens from merging into one event.
    bool Watch(const fs::path& path)
    {
        return m_fd >= 0 && inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) >= 0;
    }
    int Opens()
    {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = read(m_fd, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                m_opens += (event->mask & IN_OPEN) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return m_opens;
    }

private:
    int m_fd;
    int m_opens = 0;
};

class InstalledPrefixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* staged = std::getenv("HALVO_INSTALL_STAGE"); staged && *staged)
            stage = fs::canonical(staged);
        if (stage.empty())
            GTEST_SKIP() << "runs on the staged install only (ctest installs it)";
        ASSERT_NE(stage, fs::weakly_canonical(HALVO_CONFIGURED_PREFIX)) << "the stage must not be the configured prefix";
        // Nothing tells the installed files where they are.
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::string text = *entry; text.rfind("HALVO_", 0) == 0)
                variables.push_back(text.substr(0, text.find('=')));
        for (const std::string& name : variables)
            environment.Unset(name);
        fs::create_directories(environment.root / "home");
        environment.Set("HOME", (environment.root / "home").string());
        environment.Set("XDG_CONFIG_HOME", (environment.root / "home" / ".config").string());
        environment.Set("XDG_DATA_HOME", (environment.root / "home" / ".local" / "share").string());
        environment.Unset("XDG_DOCUMENTS_DIR");
    }

    fs::path Library(const std::string& product) const
    {
        return fs::canonical(stage / HALVO_INSTALLED_VST2_DIR / (product + ".so"));
    }
    fs::path Content(const std::string& product) const
    {
        return stage / HALVO_INSTALLED_DATA_DIR / "PELM" / product;
    }

    ScopedEnvironment environment;
    fs::path stage;
};

TEST_F(InstalledPrefixTest, EachBundleLoadsItsInstalledLibraryReadsTheFactoryContentAndSounds)
{
    const struct {
        const char* product;
        int inputBuses;
    } bundles[] = {{"Halvo", 0}, {"HalvoFX", 1}};
    for (const auto& bundle : bundles) {
        SCOPED_TRACE(bundle.product);
        const std::string product = bundle.product;
        OpenCounter bank, presets;
        // Both editions' effect units share one start-up bank.
        ASSERT_TRUE(bank.Watch(Content("Halvo") / "Effects" / "Ostrel.fxb"));
        ASSERT_TRUE(presets.Watch(Content(product) / "Presets"));

        std::string error;
        const fs::path module = stage / HALVO_INSTALLED_VST3_DIR / (product + ".vst3") / "Contents" / "x86_64-linux" /
                                (product + ".so");
        auto host = Vst3TestHost::Load(module.string(), &error);
        ASSERT_TRUE(host) << error;
        auto instance = host->create();
        ASSERT_TRUE(instance);
        EXPECT_TRUE(MappedFiles("self").count(Library(product)));
        // Both effect units read their start-up bank; the sound library reads the factory sounds.
        EXPECT_GE(bank.Opens(), 2);
        EXPECT_GE(presets.Opens(), 1);

        ASSERT_EQ(instance->component->getBusCount(kAudio, kOutput), 1);
        BusInfo output {};
        ASSERT_EQ(instance->component->getBusInfo(kAudio, kOutput, 0, output), kResultTrue);
        EXPECT_EQ(output.channelCount, 2);
        EXPECT_EQ(instance->component->getBusCount(kAudio, kInput), bundle.inputBuses);

        ProcessSetup setup = SetupFor(48000.0, 256);
        ASSERT_EQ(instance->processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(instance->component->setActive(true), kResultOk);
        ProcessRig rig;
        rig.inputBuses.assign(static_cast<size_t>(bundle.inputBuses), 2);
        float peak = 0.0f;
        for (int block = 0; block < 40; ++block) {
            rig.ClearMessages();
            if (block == 0)
                rig.events.add(NoteOn(0, 0, 60, 0.9f));
            ProcessData& data = rig.Prepare(256);
            for (auto& bus : rig.inputs)
                for (auto& channel : bus)
                    std::fill(channel.begin(), channel.end(), 0.0f);
            ASSERT_EQ(instance->processor->process(data), kResultOk);
            for (const auto& channel : rig.outputs[0])
                for (float sample : channel) {
                    ASSERT_TRUE(std::isfinite(sample));
                    peak = std::max(peak, std::abs(sample));
                }
        }
        EXPECT_GT(peak, 1e-3f) << "a note gave no sound";
        EXPECT_EQ(instance->component->setActive(false), kResultOk);
    }
}

TEST_F(InstalledPrefixTest, TheProgramStartsWithItsInstalledLibrary)
{
    FreshXvfb server(kWaitSeconds);
    ASSERT_TRUE(server.ok()) << server.failure();
    const ProgramRun::Environment env = {
        {"DISPLAY", server.display()},
        // No audio device is needed to get this far; none is waited for.
        {"JACK_NO_START_SERVER", "1"},
        {"JACK_DEFAULT_SERVER", "halvo-no-such-server"},
    };
    ProgramRun run((stage / HALVO_INSTALLED_BINDIR / "Halvo").string(), env, environment.root.string());
    const fs::path library = Library("Halvo");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
    // Failing to find or open its library, the program shows a box and waits for it: the box's
    // text on standard error ends the wait.
    const auto failed = [&] {
        const std::string text = run.standardError();
        return text.find("Please reinstall Halvo") != std::string::npos || text.find("Failed to open.") != std::string::npos;
    };
    bool loaded = false;
    while (run.running() && !(loaded = MappedFiles(std::to_string(run.pid())).count(library) > 0) && !failed() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(loaded) << "exit code " << run.exitCode() << "\n" << run.standardError();
    EXPECT_FALSE(failed()) << run.standardError();
}

}  // namespace
}  // namespace halvo::test
