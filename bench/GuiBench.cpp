// Drawing benchmarks: layer composition (vectorised against the scalar rule
// in the same run), the scaled copy of the window (its fast paths against
// the general one in the same run), a line of text, and decoding a
// panel-sized PNG.
#include <benchmark/benchmark.h>
#include <png.h>

#include <string>
#include <vector>

#include "gui/GuiBitmap.h"
#include "gui/GuiDrawContext.h"
#include "gui/GuiPixelRules.h"
#include "gui/GuiScaler.h"
#include "gui/GuiVstEditor.h"
#include "platform/MemoryWindowBackend.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/ports/EditorPort.h"

namespace {

// Panel size in pixels, shared by the layer, scaler, PNG and editor benchmarks; rows have no
// padding, so a row's stride is kWidth pixels.
constexpr int32_t kWidth = 2048;
constexpr int32_t kHeight = 1400;

// A layer of the panel's size: opaque everywhere, or transparent but for a
// few control-sized patches (how most layers above the panel look).
std::vector<uint32_t> Layer(bool opaque)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // Each channel comes from a different function of x and y, masked to 8 bits; for x =
            // 10, y = 4 that gives red 70, green 12 and blue 14.
            const uint32_t colour = static_cast<uint32_t>((x * 7) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | ((x ^ y) & 0xFF);
            // Patches are 48 by 48 pixels, one per 256 columns and 200 rows, so about 4.5% of a
            // transparent layer is not fully clear.
            const bool patch = (x % 256) < 48 && (y % 200) < 48;
            // Inside a patch, alpha follows (x + y) & 0xFF, so the patches hold clear, partial and
            // opaque pixels alike.
            const uint32_t alpha = opaque ? 0xFF : patch ? static_cast<uint32_t>((x + y) & 0xFF) : 0;
            pixels[static_cast<size_t>(y) * kWidth + x] = alpha << 24 | colour;
        }
    return pixels;
}

void BM_CompositeLayer(benchmark::State& state)
{
    const bool opaque = state.range(0) != 0;
    const bool vector = state.range(1) != 0;
    // The unsupported case is reported as an error before any setup, so it is never timed on the
    // scalar path by mistake.
    if (vector && !GuiHasVectorComposite()) {
        state.SkipWithError("no SSE4.1 on this processor");
        return;
    }
    const std::vector<uint32_t> layer = Layer(opaque);
    std::vector<uint32_t> base(layer.size(), 0xFF202428u);
    for (auto _ : state) {
        // base is not reset between iterations, so every pass after the first composites onto the
        // previous result.
        for (int32_t y = 0; y < kHeight; ++y) {
            uint32_t* dst = &base[static_cast<size_t>(y) * kWidth];
            const uint32_t* src = &layer[static_cast<size_t>(y) * kWidth];
            if (vector)
                GuiCompositeRow(dst, src, kWidth);
            else
                GuiCompositeRowScalar(dst, src, kWidth);
        }
        benchmark::DoNotOptimize(base.data());
        benchmark::ClobberMemory();
    }
    // Rate counters multiply by iterations and divide by time, and kInvert flips that; with the
    // 1e-9 factor the counter reads time / (pixels × 1e-9), which is nanoseconds per pixel.
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(kWidth) * kHeight * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    state.SetLabel(std::string(opaque ? "opaque" : "mostly transparent") + (vector ? ", SSE4.1" : ", scalar"));
}
// Four runs: opaque or mostly transparent, each with the vectorised and the scalar row.
BENCHMARK(BM_CompositeLayer)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond);

// The whole window at one view size (0 Tiny .. 5 Extended), widened to whole
// blocks as the editor copies it: the scaler's pick of path (1) against its
// general path (0).
void BM_ScaleWindow(benchmark::State& state)
{
    struct Ratio {
        int32_t n, d;
    };
    // View sizes as n/d, indexed by the first argument; each group of d source pixels becomes n.
    constexpr Ratio kViewSizes[] = {{2, 5}, {9, 20}, {1, 2}, {11, 20}, {3, 5}, {13, 20}};
    const Ratio ratio = kViewSizes[state.range(0)];
    const bool fast = state.range(1) != 0;
    // Rounded up to a multiple of d: for 9/20, 2048 becomes 2060 and 1400 stays 1400.
    const int32_t width = (kWidth + ratio.d - 1) / ratio.d * ratio.d;
    const int32_t height = (kHeight + ratio.d - 1) / ratio.d * ratio.d;
    std::vector<uint32_t> source(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint32_t>(i * 2654435761u);
    // For 2/5 the source is 2050 × 1400, and the destination is 820 × 560.
    const int32_t dstWidth = width / ratio.d * ratio.n;
    std::vector<uint32_t> scaled(static_cast<size_t>(dstWidth) * (height / ratio.d * ratio.n));
    for (auto _ : state) {
        if (fast)
            GuiScaleBlocks(source.data(), width * 4, width, height, ratio.n, ratio.d, scaled.data(), dstWidth * 4);
        else
            GuiScaleBlocksGeneral(source.data(), width * 4, width, height, ratio.n, ratio.d, scaled.data(),
                                  dstWidth * 4);
        benchmark::DoNotOptimize(scaled.data());
        benchmark::ClobberMemory();
    }
    // The label shows the ratio and the path.
    state.SetLabel(std::to_string(ratio.n) + "/" + std::to_string(ratio.d) + (fast ? " fast" : " general"));
}
BENCHMARK(BM_ScaleWindow)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_DrawText(benchmark::State& state)
{
    GuiOffscreenContext context(400, 40);
    for (auto _ : state)
        context.DrawText(0, 0, 400, 40, "Cutoff  12345 Hz", "Arial", 12.0f, 0xFFFFFFFF, 0);
    // One item is one line of text drawn.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawText)->Unit(benchmark::kMicrosecond);

// libpng write callback: appends each chunk to the vector registered as the I/O pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to flush, since the output is already in memory.
void Flush(png_structp) {}

std::vector<uint8_t> PanelPng()
{
    const std::vector<uint32_t> pixels = Layer(false);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on a write error; the empty result then makes each decode in
    // BM_DecodePng fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, Flush);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The pixels are 32-bit ARGB words, so on a little-endian machine their bytes are B, G, R, A;
    // the swap writes them as RGBA.
    png_set_bgr(png);
    for (int32_t y = 0; y < kHeight; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[static_cast<size_t>(y) * kWidth]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void BM_DecodePng(benchmark::State& state)
{
    const std::vector<uint8_t> png = PanelPng();
    GuiBitmap bitmap;
    for (auto _ : state)
        if (!bitmap.LoadPngData(png.data(), png.size()))
            state.SkipWithError("decode failed");
    // Bytes counted are the decoded pixels, 4 per pixel, not the compressed size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

// An effect with one program, one parameter and no output, for the editor to attach to.
struct SilentEffect : AudioEffectX {
    SilentEffect() : AudioEffectX(nullptr, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// An open editor of the panel's size on the memory back-end.
struct OpenEditor {
    explicit OpenEditor(float scale)
    {
        // The memory back-end is installed before open so the editor's window is made on it; the
        // destructor closes first, then restores the previous back-end.
        previous = pelm::platform::SetWindowBackend(&backend);
        editor.SetSize(kWidth, kHeight, 0, 1.0f);
        editor.open(nullptr);
        editor.SetScale(scale);
    }
    ~OpenEditor()
    {
        editor.close();
        pelm::platform::SetWindowBackend(previous);
    }
    // Members are declared in the order the editor needs them: backend and effect are built before
    // editor and destroyed after it.
    pelm::platform::MemoryWindowBackend backend;
    pelm::platform::WindowBackend* previous = nullptr;
    SilentEffect effect;
    GuiVstEditor editor{&effect};
};

void BM_BlitScaled(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    OpenEditor open(scale);
    open.editor.BlitScaled(nullptr);  // first touch of the buffers and the window's picture
    for (auto _ : state)
        open.editor.BlitScaled(nullptr);
    // std::to_string gives six decimals, such as "0.400000", and the cut keeps "0.40".
    state.SetLabel("scale " + std::to_string(scale).substr(0, 4));
}
// Arguments are the scale in percent.
BENCHMARK(BM_BlitScaled)->Arg(40)->Arg(45)->Arg(50)->Arg(55)->Arg(60)->Arg(65)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_RefreshGate(benchmark::State& state)
{
    pelm::synth::RefreshGate gate;
    for (auto _ : state) {
        gate.EnterBlock();
        // Keeps the compiler from merging or dropping the enter and leave pair.
        benchmark::ClobberMemory();
        gate.LeaveBlock();
    }
}
BENCHMARK(BM_RefreshGate);

void BM_IdleTimer(benchmark::State& state)
{
    OpenEditor open(1.0f);
    open.editor.OnTimer();  // the pending reblit of the open
    for (auto _ : state)
        open.editor.OnTimer();
}
BENCHMARK(BM_IdleTimer);

}  // namespace
