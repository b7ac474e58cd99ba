#include "tools/factory/ValueReading.h"

#include <algorithm>

namespace pelm::synth::factory {

namespace {

// Grids the readings are looked for on, coarse first: the thousand steps of a
// knob, then steps fine enough to land inside the narrowest reading of any
// parameter (a hundredth of a semitone on the 24-semitone knob is 1/2400 of
// its range).
constexpr int kGrids[] = {1000, 4800};
constexpr int kEdgeIterations = 40;

// Narrows [outside, inside] to the edge where the reading starts to show.
float FindEdge(const ValueFormatter& format, const std::string& reading, float outside, float inside) {
    for (int i = 0; i < kEdgeIterations; ++i) {
        const float middle = 0.5f * (outside + inside);
        if (middle == outside || middle == inside) break;
        if (WithoutBlanks(format(middle)) == reading)
            inside = middle;
        else
            outside = middle;
    }
    return inside;
}

}  // namespace

std::string WithoutBlanks(const std::string& text) {
    std::string result;
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), [](char c) { return c != ' '; });
    return result;
}

std::optional<float> FindValueForReading(const ValueFormatter& format, const std::string& reading) {
    const std::string wanted = WithoutBlanks(reading);
    for (const int steps : kGrids) {
        const auto grid = [steps](int k) { return static_cast<float>(k) / static_cast<float>(steps); };
        int first = -1;
        for (int k = 0; k <= steps && first < 0; ++k)
            if (WithoutBlanks(format(grid(k))) == wanted) first = k;
        if (first < 0) continue;
        int last = first;
        while (last < steps && WithoutBlanks(format(grid(last + 1))) == wanted) ++last;

        // A reading that reaches an end of the range is that end: a knob at its stop.
        if (first == 0) return 0.0f;
        if (last == steps) return 1.0f;
        const float low = FindEdge(format, wanted, grid(first - 1), grid(first));
        const float high = FindEdge(format, wanted, grid(last + 1), grid(last));
        const float middle = 0.5f * (low + high);
        // The middle of a range that bends (it never should) still has to show the reading.
        return WithoutBlanks(format(middle)) == wanted ? middle : grid(first);
    }
    return std::nullopt;
}

}  // namespace pelm::synth::factory
