// The generator's rule check and its determinism.

#include "Canvas.h"
#include "Generator.h"
#include "Manifest.h"
#include "Rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool Mentions(const std::vector<std::string>& problems, const std::string& word)
{
    // Matches by substring, so a case only has to quote part of a problem's text.
    for (const std::string& p : problems)
        if (p.find(word) != std::string::npos)
            return true;
    return false;
}

// Each placeholder appears exactly once, in one of the two rows, so Small sets each value with a
// single replacement.
const char kSmallManifest[] = R"(
palette ink 0xFFE4E7EB
palette dark 0xFF262B33
palette grey 0xFF707070
pair ink dark
element Panel 2x 64 32 1 one panel "chosen" label=%LABEL% stroke=%STROKE%
element Caption 2x 64 32 1 one panel "chosen" ink=%INK% surface=dark
)";

std::string Small(const std::string& label, const std::string& stroke, const std::string& ink)
{
    std::string text = kSmallManifest;
    auto put = [&](const std::string& key, const std::string& value) {
        // Replaces the first occurrence; a key absent from the text makes find return npos, and
        // replace then throws std::out_of_range.
        text.replace(text.find(key), key.size(), value);
    };
    put("%LABEL%", label);
    put("%STROKE%", stroke);
    put("%INK%", ink);
    return text;
}

TEST(SkinRules, RejectRowsThatBreakTheLegibilityRules)
{
    struct Case {
        const char* what;
        std::string manifest;
        const char* problem;  // nullptr: the manifest is sound
    };
    // Each failing case changes one value of the sound baseline ("21", "2", "ink") or appends one
    // row, so the expected problem can only come from that change.
    const Case cases[] = {
        {"sound", Small("21", "2", "ink"), nullptr},
        {"small label", Small("16", "2", "ink"), "label text"},
        // 20 pixels leave capitals of 5.8 screen pixels at the smallest view size.
        {"capitals under 6 pixels at Tiny", Small("20", "2", "ink"), "label text"},
        {"thin stroke", Small("21", "1", "ink"), "strokes"},
        {"low contrast", Small("21", "2", "grey"), "contrast"},
        {"unknown colour", Small("21", "2", "nothing"), "unknown colour"},
        {"strip too long", Small("21", "2", "ink") + "element Long 2x 64 200 100 stack knob \"chosen\"\n", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CheckRules returns a list of problem texts, and an empty list means the manifest is
        // sound.
        const auto problems = skingen::CheckRules(skingen::ParseManifest(c.manifest));
        if (!c.problem)
            EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        else
            EXPECT_TRUE(Mentions(problems, c.problem)) << problems.size() << " problems";
    }
}

TEST(SkinRules, ContrastOfThePairsIsMeasured)
{
    // White on black and a colour against itself mark the two ends of the ratio's scale, 21 and 1.
    EXPECT_NEAR(skingen::ContrastRatio(0xFFFFFFFF, 0xFF000000), 21.0, 0.01);
    EXPECT_NEAR(skingen::ContrastRatio(0xFF777777, 0xFF777777), 1.0, 0.01);
    // White on the selected-row teal the code fixes passes; the teal as text on the panel does not.
    EXPECT_GE(skingen::ContrastRatio(0xFFFFFFFF, 0xFF176E72), 4.5);
    EXPECT_LT(skingen::ContrastRatio(0xFF176E72, 0xFF1A1D23), 4.5);
}

TEST(SkinRules, TheProjectManifestIsSound)
{
    // The full project manifest must raise no problem at all; on failure only the first is
    // printed.
    const auto problems = skingen::CheckRules(skingen::LoadManifest(HALVO_SKIN_MANIFEST));
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
}

TEST(SkinRules, MalformedRowsNameTheirLine)
{
    try {
        skingen::ParseManifest("palette a 0xFF000000\nelement X both 10 ten 1 one knob \"chosen\"\n");
        FAIL() << "a bad number was accepted";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the file in binary mode; a file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(SkinGenerator, TwoRunsGiveByteIdenticalFiles)
{
    // A per-process folder keeps concurrent runs apart, and it is cleared first in case an earlier
    // run left files behind.
    const fs::path root = fs::temp_directory_path() / ("halvo_skin_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const skingen::Manifest manifest = skingen::LoadManifest(HALVO_SKIN_MANIFEST);
    // Two complete generations go into sibling folders a and b, each with its table header inside
    // its own folder.
    for (const char* run : {"a", "b"}) {
        skingen::Options options;
        options.outDir = (root / run).string();
        options.tableHeader = (root / run / "SkinTables.h").string();
        skingen::Generate(manifest, options);
    }
    // Folder a must hold exactly the header plus every file OutputFiles lists, with nothing
    // missing and nothing extra.
    std::set<std::string> expected {"SkinTables.h"};
    for (const skingen::Element& element : manifest.elements)
        for (const std::string& name : skingen::OutputFiles(element))
            expected.insert(name);
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(root / "a"))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected);
    for (const skingen::Element& element : manifest.elements)
        for (const std::string& name : skingen::OutputFiles(element)) {
            SCOPED_TRACE(name);
            const std::string a = ReadAll(root / "a" / name), b = ReadAll(root / "b" / name);
            // Requiring content keeps two missing or empty files from comparing equal.
            ASSERT_FALSE(a.empty());
            EXPECT_TRUE(a == b);
            // No time or text chunks.
            EXPECT_EQ(a.find("tIME"), std::string::npos);
            EXPECT_EQ(a.find("tEXt"), std::string::npos);
        }
    EXPECT_EQ(ReadAll(root / "a" / "SkinTables.h"), ReadAll(root / "b" / "SkinTables.h"));
    fs::remove_all(root);
}

// The effect editor's images come later as manifest rows only: 99-frame knob
// strips, 876 x 176 panel backgrounds, meters and slide switches draw with the
// styles that exist.
TEST(SkinGenerator, EffectEditorKindsNeedOnlyManifestRows)
{
    // Builds a small manifest from the project file's palette lines and the four strip elements,
    // then adds the new rows after them.
    std::ifstream project(HALVO_SKIN_MANIFEST);
    std::string text, line;
    // The common strip every panel draws lays its names out around the project's knob, LED, text and button.
    const std::vector<std::string> stripImages = {"Zq4_Effect_Knob", "Ostrel_LedRedInvert", "CmnLcdCharBlack",
                                                  "Zq4_ButtonTemplate"};
    while (std::getline(project, line)) {
        // rfind(prefix, 0) == 0 is a prefix test; the trailing space in the element match keeps
        // longer names with the same start from being taken.
        if (line.rfind("palette ", 0) == 0)
            text += line + "\n";
        for (const std::string& name : stripImages)
            if (line.rfind("element " + name + " ", 0) == 0)
                text += line + "\n";
    }
    text += R"(
element Zq4_Effect_Background_Test both 876 176 1 one fxpanel "fixed: 876 x 176" name=CHORUS
element CmnVuMeter 1x 312 4 1 one vumeter "fixed: plain only" lit=1
element CmnVuMeterOff 1x 312 4 1 one vumeter "fixed: plain only" lit=0
element Ostrel_SlideSwitchLedRed1 both 40 60 3 stack slideswitch "chosen"
element CmnHFaderTop both 46 24 1 one faderhandle "fixed: grab area 46 x 24"
element Ostrel_LedRed both 20 20 2 stack led "chosen" steps=2
)";
    const fs::path root = fs::temp_directory_path() / ("halvo_skin_fx_" + std::to_string(::getpid()));
    fs::remove_all(root);
    skingen::Options options;
    options.outDir = root.string();
    const skingen::Manifest manifest = skingen::ParseManifest(text);
    // Generation must accept every row kind listed below without throwing.
    ASSERT_NO_THROW(skingen::Generate(manifest, options));
    for (const skingen::Element& element : manifest.elements)
        for (const std::string& name : skingen::OutputFiles(element)) {
            SCOPED_TRACE(name);
            int width = 0, height = 0;
            // Files without "_2X" are plain images at half size; for example, the 876 x 176
            // background becomes 438 x 88.
            const bool plain = name.find("_2X") == std::string::npos;
            skingen::ReadPngRgba((root / name).string(), width, height);
            EXPECT_EQ(width, plain ? element.width / 2 : element.width);
            EXPECT_EQ(height, plain ? element.StripHeight() / 2 : element.StripHeight());
        }
    // Removes the temporary folder so that repeated runs start empty.
    fs::remove_all(root);
}

}  // namespace
