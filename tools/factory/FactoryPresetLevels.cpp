/*
 * Measures a stereo render's level while it sounds. Both channels are cut into 50 ms windows and
 * each window's mean power is taken. The windows within 20 dB of the loudest are averaged, and the
 * average is given in dB.
 */
#include "tools/factory/FactoryPresetLevels.h"

#include <algorithm>
#include <cmath>

namespace pelm::synth::factory {

double ActiveLevelDb(const std::vector<float>& left, const std::vector<float>& right, double sampleRate) {
    const auto window = static_cast<size_t>(0.05 * sampleRate);
    const size_t frames = std::min(left.size(), right.size());
    if (window == 0) return -300.0;
    std::vector<double> powers;
    for (size_t begin = 0; begin + window <= frames; begin += window) {
        double sum = 0.0;
        for (size_t i = begin; i < begin + window; ++i)
            sum += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
        // Dividing by 2 * window gives the mean over the samples of both channels together.
        powers.push_back(sum / static_cast<double>(2 * window));
    }
    if (powers.empty()) return -300.0;
    const double loudest = *std::max_element(powers.begin(), powers.end());
    if (!(loudest > 0.0)) return -300.0;
    double active = 0.0;
    size_t count = 0;
    for (double power : powers) {
        // 20 dB is a power ratio of 0.01. The loudest window always passes, so count is never zero
        // here.
        if (power >= loudest * 0.01) {
            active += power;
            ++count;
        }
    }
    return 10.0 * std::log10(active / static_cast<double>(count));
}

}  // namespace pelm::synth::factory
