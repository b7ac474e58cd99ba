// The renderer's plain rectangle fill: a large one is drawn from a scratch of
// its edges only, and must give exactly the pixels of the general road, over
// any destination, at any fractional position, clipped or not, in every
// smoothing mode.
#include "platform/VectorRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using pelm::platform::PixelView;
using pelm::platform::Smoothing;
using pelm::platform::VectorRenderer;

namespace {

struct Picture {
    Picture(int32_t width, int32_t height, uint32_t seed) : pixels(static_cast<size_t>(width) * height)
    {
        view = PixelView{pixels.data(), width, height, width * 4};
        uint32_t state = seed;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Runs of one pixel (as a cleared or filled area gives) and odd ones.
            if (i % 37 < 20)
                state = state * 1664525u + 1013904223u;
            pixels[i] = (i / 300) % 3 == 0 ? 0u : state;
        }
    }
    std::vector<uint32_t> pixels;
    PixelView view;
};

struct Fill {
    float x, y, w, h;
};

}  // namespace

TEST(VectorRenderer, LargePlainRectanglesGiveThePixelsOfTheGeneralRoad)
{
    const Fill fills[] = {
        {-0.5f, -0.5f, 400.0f, 300.0f},   // the whole picture, as FillRect (int) asks
        {0.0f, 0.0f, 400.0f, 300.0f},     // the whole picture on whole pixels
        {57.5f, 127.5f, 348.0f, 152.0f},  // a panel, half pixels
        {10.25f, 3.75f, 65.5f, 200.125f},
        {-30.3f, 40.6f, 500.0f, 70.0f},   // clipped left and right
        {100.0f, -20.0f, 50.0f, 400.0f},  // clipped above and below, too narrow to fold across
        {3.0f, 5.0f, 390.9f, 2.0f},       // one way only: a rule two rows high
        {150.5f, 80.5f, 1.0f, 1.0f},      // small: the general road either way
    };
    const uint32_t colours[] = {0xDD000000u, 0xFF0F1012u, 0x80FF8040u, 0x01FFFFFFu};
    const Smoothing modes[] = {Smoothing::AntiAlias, Smoothing::None, Smoothing::HighQuality};
    VectorRenderer folded, general;
    general.SetPlainRectFolding(false);
    for (Smoothing mode : modes)
        for (const Fill& f : fills)
            for (uint32_t colour : colours) {
                Picture a(400, 300, colour), b(400, 300, colour);
                folded.SetSmoothing(mode);
                general.SetSmoothing(mode);
                folded.FillRoundRect(a.view, f.x, f.y, f.w, f.h, 0.0f, colour);
                general.FillRoundRect(b.view, f.x, f.y, f.w, f.h, 0.0f, colour);
                size_t wrong = 0;
                for (size_t i = 0; i < a.pixels.size(); ++i)
                    wrong += a.pixels[i] != b.pixels[i];
                EXPECT_EQ(wrong, 0u) << "fill " << f.x << "," << f.y << " " << f.w << "x" << f.h << " colour "
                                     << std::hex << colour << " mode " << static_cast<int>(mode);
            }
}
