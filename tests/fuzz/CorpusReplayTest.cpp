// Every checked-in fuzz corpus file, replayed through its target's body: a
// broken invariant aborts, a memory fault shows under the sanitizer build.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzTargets.h"

namespace halvo::fuzz {
namespace {

namespace fs = std::filesystem;

// folder is the corpus subfolder under HALVO_FUZZ_CORPUS, and body is the target run on each
// file's bytes.
struct Target {
  const char* folder;
  int (*body)(const uint8_t*, size_t);
};

class CorpusReplayTest : public ::testing::TestWithParam<Target> {};

// Each regular file in the target's folder goes through the body, which must return 0. Any
// invariant check in the body aborts the whole run.
TEST_P(CorpusReplayTest, EveryCorpusFileRunsClean) {
  const fs::path folder = fs::path(HALVO_FUZZ_CORPUS) / GetParam().folder;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  size_t files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses keep the declaration from being read as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(GetParam().body(bytes.data(), bytes.size()), 0);
    ++files;
  }
  // Releases the shared fuzz instance before the next target. At least one corpus file must have
  // been found.
  Finish();
  EXPECT_GT(files, 0u);
}

// Each instance is named after its corpus folder.
INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest,
                         ::testing::Values(Target{"set_chunk_bank", &SetChunkBank},
                                           Target{"set_chunk_program", &SetChunkProgram},
                                           Target{"read_fx_data", &ReadFxData},
                                           Target{"controller_map", &ControllerMap},
                                           Target{"global_block", &GlobalBlock},
                                           Target{"png_decode", &PngDecode}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
}  // namespace halvo::fuzz
