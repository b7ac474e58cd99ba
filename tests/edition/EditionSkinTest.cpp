// Both modules carry the effect editor's images: every image file the skin
// generator drew for an entry of the effect image table is embedded, byte
// for byte, in Halvo.so and in HalvoFX.so.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fxeditor/EffectSkinTable.h"

namespace {

std::vector<char> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EditionSkin, BothModulesEmbedTheEffectImages)
{
    const std::filesystem::path skin = HALVO_SKIN_DIR;
    for (const char* module : {HALVO_MODULE_PATH, HALVO_FX_MODULE_PATH}) {
        SCOPED_TRACE(module);
        const std::vector<char> binary = ReadAll(module);
        ASSERT_FALSE(binary.empty());
        std::set<std::string> names;
        for (int32_t i = 0; i < pelm::synth::fx::kEffectSkinCount; ++i)
            if (*pelm::synth::fx::EffectSkinResourceName(i))
                names.insert(pelm::synth::fx::EffectSkinResourceName(i));
        int images = 0;
        for (const std::string& name : names) {
            int files = 0;
            for (const std::string& file : {name + "_2X.png", name + ".png"}) {
                if (!std::filesystem::exists(skin / file))
                    continue;
                ++files;
                const std::vector<char> png = ReadAll(skin / file);
                ASSERT_GT(png.size(), 8u) << file;
                const std::boyer_moore_horspool_searcher searcher(png.begin(), png.end());
                EXPECT_NE(std::search(binary.begin(), binary.end(), searcher), binary.end()) << file;
                ++images;
            }
            EXPECT_GE(files, 1) << name;
        }
        // 37 names: 33 drawn at both sizes, 4 plain only.
        EXPECT_EQ(images, 33 * 2 + 4);
    }
}

}  // namespace
