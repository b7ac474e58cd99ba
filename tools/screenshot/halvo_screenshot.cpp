// Pictures of the synthesizer editor without a display: a fresh instance
// (its folders in a temporary sandbox, so no user setting is read or
// changed) opens its editor offscreen at a view size or scale, is put into
// each named state and written as two PNGs per state: <state>.png, the
// composed 2048 x 1400 picture, and <state>_window.png, the window as the
// host shows it. The output folder (default: the current one) is made when
// missing.
//
//   halvo_screenshot [--out DIR] [--view-size 0..5 | --scale S] [--state NAME]... [--list] [--help]

#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "platform/AtomicFile.h"
#include "screenshot/EditorSnapshot.h"
#include "support/TestEnvironment.h"

namespace {

using halvo::snapshot::EditorSnapshot;
using halvo::snapshot::EditorState;
using halvo::snapshot::EditorStates;

constexpr int kUsageError = 2;

void Usage(std::FILE* to)
{
    std::fprintf(to, "usage: halvo_screenshot [--out DIR] [--view-size 0..5 | --scale S] [--state NAME]... [--list]"
                     " [--help]\n");
}

void Help()
{
    Usage(stdout);
    std::printf("Draws the synthesizer editor of a fresh instance offscreen and writes, for each\n"
                "state, STATE.png (the composed 2048 x 1400 picture) and STATE_window.png (the\n"
                "window as the host shows it).\n"
                "  --out DIR        folder for the pictures, made when missing (default: the current one)\n"
                "  --view-size N    view size 0 (Tiny) .. 5 (Extended); default Medium\n"
                "  --scale S        a scale above 0 up to 4 instead of a view size\n"
                "  --state NAME     draw only this state; may be given more than once (default: all)\n"
                "  --list           name every state and say what it shows\n"
                "  -h, --help       this text\n"
                "Exit status: 0 every picture written; 1 the editor did not open or a picture\n"
                "could not be written; 2 usage error.\n");
}

// A usage error: what was wrong, then the usage line.
int UsageError(const std::string& what)
{
    std::fprintf(stderr, "halvo_screenshot: %s\n", what.c_str());
    Usage(stderr);
    return kUsageError;
}

// A picture is written whole or not at all: a picture already at the path
// stays as it was when the new one cannot be written. Says why it failed.
bool WritePicture(const std::string& path, const std::vector<uint8_t>& png)
{
    if (png.empty()) {
        std::fprintf(stderr, "halvo_screenshot: cannot encode %s\n", path.c_str());
        return false;
    }
    if (pelm::platform::WriteFileAtomically(path, png.data(), png.size()))
        return true;
    std::fprintf(stderr, "halvo_screenshot: cannot write %s: %s\n", path.c_str(),
                 pelm::platform::LastSaveError().c_str());
    return false;
}

// The window's ARGB pixels as an opaque RGB PNG.
std::vector<uint8_t> EncodeWindow(const EditorSnapshot& snapshot)
{
    std::vector<uint8_t> samples;
    samples.reserve(snapshot.WindowPixels().size() * 3);
    for (uint32_t p : snapshot.WindowPixels())
        samples.insert(samples.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                       static_cast<uint8_t>(p)});
    return guitest::EncodePng(snapshot.WindowWidth(), snapshot.WindowHeight(), PNG_COLOR_TYPE_RGB, 8, samples);
}

bool ParseInt(const char* text, int32_t low, int32_t high, int32_t* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < low || value > high)
        return false;
    *out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out = ".";
    int32_t viewSize = -1;
    float scale = 0.0f;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--out" || arg == "--view-size" || arg == "--scale" || arg == "--state";
        if (takesValue && i + 1 >= argc)
            return UsageError(arg + " needs a value");
        const std::string value = takesValue ? argv[++i] : "";
        if (arg == "--help" || arg == "-h") {
            Help();
            return 0;
        } else if (arg == "--list") {
            for (const EditorState& state : EditorStates())
                std::printf("%-24s %s\n", state.name.c_str(), state.description.c_str());
            return 0;
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--view-size") {
            if (!ParseInt(value.c_str(), 0, 5, &viewSize))
                return UsageError("--view-size must be 0..5, got \"" + value + "\"");
        } else if (arg == "--scale") {
            char* end = nullptr;
            scale = std::strtof(value.c_str(), &end);
            if (value.empty() || *end || !(scale > 0.0f && scale <= 4.0f))
                return UsageError("--scale must be a number above 0 up to 4, got \"" + value + "\"");
        } else if (arg == "--state") {
            wanted.push_back(value);
        } else {
            return UsageError("unknown option \"" + arg + "\"");
        }
    }
    if (viewSize >= 0 && scale > 0.0f)
        return UsageError("give --view-size or --scale, not both");
    for (const std::string& name : wanted) {
        bool known = false;
        for (const EditorState& state : EditorStates())
            known = known || state.name == name;
        if (!known)
            return UsageError("unknown state \"" + name + "\" (--list names them)");
    }

    // The folder is made (or found unwritable) before the first state is drawn.
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error || access(out.c_str(), W_OK) != 0) {
        std::fprintf(stderr, "halvo_screenshot: cannot write into %s: %s\n", out.c_str(),
                     (error ? error : std::error_code(errno, std::generic_category())).message().c_str());
        return 1;
    }

    // A fresh instance of a fresh user at 96 dots per inch: the view size
    // alone decides the window's size.
    ScopedEnvironment sandbox;
    sandbox.UseFoldersInside(sandbox.root / "common", sandbox.root / "documents");
    sandbox.Set("HALVO_DISPLAY_SCALE", "1");
    // Pictures that do not depend on how fast this machine ticks.
    halvo::snapshot::snapshot_clock::Install();

    int failures = 0;
    for (const EditorState& state : EditorStates()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), state.name) == wanted.end())
            continue;
        EditorSnapshot snapshot(&halvo::snapshot::ModuleEditorEntry, viewSize);
        if (!snapshot.Open()) {
            std::fprintf(stderr, "halvo_screenshot: the editor did not open\n");
            return 1;
        }
        if (scale > 0.0f)
            snapshot.SetScale(scale);
        state.enter(snapshot);
        const std::string composed = out + "/" + state.name + ".png";
        const std::string window = out + "/" + state.name + "_window.png";
        if (!snapshot.Composed()) {
            std::fprintf(stderr, "halvo_screenshot: the editor drew no picture for %s\n", state.name.c_str());
            ++failures;
            continue;
        }
        if (!WritePicture(composed, guitest::EncodeBitmap(*snapshot.Composed())) ||
            !WritePicture(window, EncodeWindow(snapshot))) {
            ++failures;
            continue;
        }
        std::printf("%s (2048 x 1400), %s (%d x %d): %s\n", composed.c_str(), window.c_str(), snapshot.WindowWidth(),
                    snapshot.WindowHeight(), state.description.c_str());
    }
    return failures ? 1 : 0;
}
