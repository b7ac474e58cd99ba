// The screenshot tool's pictures: the editor offscreen at a view size gives a
// window of the size the host is told, and every named state shows something
// a fresh editor does not; the tool answers --help and names a wrong value,
// and a picture it cannot write leaves the old one and says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PicturePixels.h"
#include "editor/ViewSize.h"
#include "fxeditor/EffectPanel.h"
#include "fxeditor/EffectUnitEditor.h"
#include "gui/EditorScaleTable.h"
#include "gui/GuiLevelMeter.h"
#include "gui/GuiTestSupport.h"
#include "plugin/HalvoPlugin.h"
#include "screenshot/EditorSnapshot.h"
#include "support/SaveTargets.h"
#include "support/TestEnvironment.h"

namespace halvo::test {
namespace {

using snapshot::EditorSnapshot;
using snapshot::EditorStates;

// The level meters of both effect units' panels that show no level, by unit
// and meter; "no meters" for a unit whose panel has none.
std::vector<std::string> DarkEffectMeters(EditorSnapshot& snapshot)
{
    std::vector<std::string> dark;
    for (int32_t unit = 0; unit < 2; ++unit) {
        const std::string name = "unit " + std::to_string(unit);
        auto* editor = pelm::synth::fx::GetFxEditorOf(snapshot.Plugin()->GetFxUnit(unit)->GetEffectUnit());
        const std::vector<GuiControl*> none;
        const auto& controls = editor && editor->GetPanel() ? editor->GetPanel()->GetControls() : none;
        int32_t meters = 0;
        for (GuiControl* control : controls)
            if (auto* meter = dynamic_cast<GuiLevelMeter*>(control)) {
                if (!(meter->GetFloatValue() > meter->GetFloatMin()))
                    dark.push_back(name + " meter " + std::to_string(meters));
                ++meters;
            }
        if (meters == 0)
            dark.push_back(name + ": no meters");
    }
    return dark;
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.UseFoldersInside(env.root / "common", env.root / "documents");
        env.Set("HALVO_DISPLAY_SCALE", "1");
    }
    ScopedEnvironment env;
};

TEST_F(Screenshot, TheWindowHasTheSizeTheHostIsToldAtTheSmallestAndLargestViewSize)
{
    for (int32_t viewSize : {0, 5}) {
        SCOPED_TRACE(viewSize);
        EditorSnapshot snapshot(&snapshot::ModuleEditorEntry, viewSize);
        ERect* before = nullptr;
        ASSERT_EQ(snapshot.Host().Dispatch(effEditGetRect, 0, 0, &before), 1);
        const float scale = GuiFindNearestScale(pelm::synth::GetViewScale(viewSize)).scale;
        EXPECT_EQ(before->right - before->left, static_cast<int32_t>(2048 * scale));
        ASSERT_TRUE(snapshot.Open());
        EXPECT_EQ(snapshot.WindowWidth(), before->right - before->left);
        EXPECT_EQ(snapshot.WindowHeight(), before->bottom - before->top);
        EXPECT_EQ(snapshot.WindowPixels().size(),
                  static_cast<size_t>(snapshot.WindowWidth()) * static_cast<size_t>(snapshot.WindowHeight()));
        ASSERT_NE(snapshot.Composed(), nullptr);
        EXPECT_EQ(snapshot.Composed()->m_iWidth, 2048);
        EXPECT_EQ(snapshot.Composed()->m_iHeight, 1400);
    }
}

TEST_F(Screenshot, EachNamedStateShowsWhatAFreshEditorDoesNot)
{
    std::vector<uint32_t> fresh;
    {
        EditorSnapshot snapshot;
        ASSERT_TRUE(snapshot.Open());
        fresh = Pixels(*snapshot.Composed());
    }
    ASSERT_EQ(EditorStates().front().name, "fresh");
    for (size_t s = 1; s < EditorStates().size(); ++s) {
        const auto& state = EditorStates()[s];
        SCOPED_TRACE(state.name);
        EditorSnapshot snapshot;
        ASSERT_TRUE(snapshot.Open());
        state.enter(snapshot);
        GuiBitmap& picture = *snapshot.Composed();
        guitest::SaveScreenshot(picture, "snapshot_" + state.name + ".png");
        // More than a stray pixel or two: a cursor or a lamp does not count.
        const std::vector<uint32_t> shown = Pixels(picture);
        ASSERT_EQ(shown.size(), fresh.size());
        size_t differing = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            differing += shown[i] != fresh[i];
        EXPECT_GT(differing, 200u);
        // The effect-type states play a chord through both units: every meter shows its level.
        if (state.name.size() > 3 && state.name.compare(0, 3, "fx_") == 0 && std::isdigit(state.name[3])) {
            EXPECT_EQ(DarkEffectMeters(snapshot), std::vector<std::string>{});
        }
    }
}

// The tool's path for --scale: the window picture at scale 1.0 is the
// composed picture, pixel for pixel, in every state.
TEST_F(Screenshot, AtScaleOneTheWindowPictureIsTheComposedPicture)
{
    for (const auto& state : EditorStates()) {
        SCOPED_TRACE(state.name);
        EditorSnapshot snapshot;
        ASSERT_TRUE(snapshot.Open());
        snapshot.SetScale(1.0f);
        state.enter(snapshot);
        ASSERT_EQ(snapshot.WindowWidth(), 2048);
        ASSERT_EQ(snapshot.WindowHeight(), 1400);
        const std::vector<uint32_t> composed = Pixels(*snapshot.Composed());
        const std::vector<uint32_t>& window = snapshot.WindowPixels();
        ASSERT_EQ(window.size(), composed.size());
        size_t differing = 0;
        for (size_t i = 0; i < window.size(); ++i)
            differing += (window[i] & 0xFFFFFFu) != (composed[i] & 0xFFFFFFu);
        EXPECT_EQ(differing, 0u);
    }
}

// The built tool with its output kept: the exit status, stdout and stderr.
struct ToolRun {
    int exitCode = -1;
    std::string said, complained;
};

// shell: commands run before the tool in the same shell.
ToolRun RunScreenshotTool(const std::filesystem::path& folder, const std::string& arguments,
                          const std::string& shell = "")
{
    const auto outFile = folder / "stdout.txt", errFile = folder / "stderr.txt";
    const std::string command = shell + "'" + HALVO_SCREENSHOT_PATH + "' " + arguments + " >'" + outFile.string() +
                                "' 2>'" + errFile.string() + "'";
    const int status = std::system(command.c_str());
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(outFile), read(errFile)};
}

TEST_F(Screenshot, TheToolAnswersHelpOnStdoutAndNamesAWrongValue)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const ToolRun run = RunScreenshotTool(env.root, option);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.said.rfind("usage: halvo_screenshot", 0), 0u) << run.said;
        EXPECT_NE(run.said.find("--view-size"), std::string::npos);
        EXPECT_EQ(run.complained, "");
    }
    const struct {
        const char* arguments;
        const char* says;
    } wrong[] = {
        {"--view-size 9", "--view-size must be 0..5, got \"9\""},
        {"--scale abc", "--scale must be a number above 0 up to 4, got \"abc\""},
        {"--state nosuch", "unknown state \"nosuch\" (--list names them)"},
        {"--view-size 2 --scale 1", "not both"},
        {"--out", "--out needs a value"},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.arguments);
        const ToolRun run = RunScreenshotTool(env.root, std::string("--out '") + (env.root / "shots").string() + "' " +
                                                            w.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.said, "");
        EXPECT_EQ(run.complained.rfind("halvo_screenshot: ", 0), 0u) << run.complained;
        EXPECT_NE(run.complained.find(w.says), std::string::npos) << run.complained;
        EXPECT_FALSE(std::filesystem::exists(env.root / "shots"));
    }
}

// The tool writes each picture whole or not at all: one it cannot write
// leaves the file that was there, and the message names it and says why.
TEST_F(Screenshot, APictureThatCannotBeWrittenKeepsTheOldFileAndTheMessageSaysWhy)
{
    const std::filesystem::path shots = env.root / "shots";
    const std::filesystem::path picture = shots / "fresh.png";
    const std::string old(100000, 'o');
    const struct {
        const char* name;
        const char* shell;
        bool pipe;  // a named pipe at the picture's path, else an old picture
        const char* says;
    } cases[] = {
        // Files may grow to 32 KiB: the picture is cut short where it is written.
        {"file size limit", "ulimit -f 64; trap '' XFSZ; ", false, "File too large"},
        {"named pipe", "", true, "not a regular file (a named pipe)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        // A reader, so that a tool that opened the pipe would not wait for ever.
        std::optional<PipeReader> reader;
        if (c.pipe) {
            ASSERT_EQ(mkfifo(picture.c_str(), 0600), 0);
            reader.emplace(picture);
        } else {
            std::ofstream(picture, std::ios::binary) << old;
        }
        const ToolRun run = RunScreenshotTool(env.root, "--out '" + shots.string() + "' --state fresh", c.shell);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.complained, "halvo_screenshot: cannot write " + picture.string() + ": " + c.says + "\n");
        if (reader) {
            EXPECT_EQ(reader->Finish().size(), 0u) << "the pipe was written";
        } else {
            std::ifstream in(picture, std::ios::binary);
            EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == old) << "the old picture changed";
        }
        const std::filesystem::directory_iterator entries(shots);
        EXPECT_EQ(std::distance(entries, std::filesystem::directory_iterator()), 1);
    }
}

}  // namespace
}  // namespace halvo::test
