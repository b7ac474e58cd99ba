#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "effects/FxBandCoefficientMailbox.h"

using namespace pelm::synth;

namespace {

constexpr int kBands = 4;

// State n: every value of band b is n + b / 8, so a torn copy mixes two n.
void FillState(FilterCoefficients (&bands)[kBands], uint32_t n)
{
    for (int b = 0; b < kBands; ++b) {
        const float v = static_cast<float>(n) + static_cast<float>(b) / 8.0f;
        bands[b] = {v, v, v, v, v};
    }
}

}  // namespace

TEST(FxBandCoefficientMailbox, ReadsNothingBeforeTheFirstPublication)
{
    FxBandCoefficientMailbox<kBands> mailbox;
    FilterCoefficients out[kBands];
    out[2].b1 = 7.0f;
    EXPECT_FALSE(mailbox.Read(out));
    EXPECT_EQ(out[2].b1, 7.0f);
}

// A writer thread publishes numbered states while this thread reads: every
// successful read is one whole state, and the states read never go back.
TEST(FxBandCoefficientMailbox, EveryReadIsOneWrittenStateWhileAWriterRuns)
{
    FxBandCoefficientMailbox<kBands> mailbox;
    constexpr uint32_t kStates = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        FilterCoefficients bands[kBands];
        for (uint32_t n = 1; n <= kStates; ++n) {
            FillState(bands, n);
            mailbox.Publish(bands);
        }
        done.store(true);
    });
    float last = 0.0f;
    int reads = 0, torn = 0, backwards = 0;
    while (!done.load() || reads == 0) {
        FilterCoefficients out[kBands];
        if (!mailbox.Read(out))
            continue;
        ++reads;
        const float n = out[0].b0;
        for (int b = 0; b < kBands; ++b) {
            const float v = n + static_cast<float>(b) / 8.0f;
            if (out[b].b0 != v || out[b].b1 != v || out[b].b2 != v || out[b].a1 != v || out[b].a2 != v)
                ++torn;
        }
        if (n < last)
            ++backwards;
        last = n;
    }
    writer.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    FilterCoefficients out[kBands];
    ASSERT_TRUE(mailbox.Read(out));
    EXPECT_EQ(out[3].a2, static_cast<float>(kStates) + 3.0f / 8.0f);
}
