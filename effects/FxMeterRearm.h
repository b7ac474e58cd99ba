#pragma once
// Meters of the dynamics effects that the editor reads while the audio thread
// writes them. A reading re-arms its meter: the next processing call restarts it
// from its rest value, so each reading shows the extreme since the previous one.
// The meter values live in the work area; the flags belong to the DSP object.
// 32-bit relaxed loads and stores are the only synchronisation (a reading may miss
// the latest block).

#include <array>
#include <atomic>

namespace pelm::synth {

inline float LoadMeter(float& meter) { return std::atomic_ref<float>(meter).load(std::memory_order_relaxed); }
inline void StoreMeter(float& meter, float value) {
    std::atomic_ref<float>(meter).store(value, std::memory_order_relaxed);
}

template <int N>
class FxMeterRearm {
public:
    FxMeterRearm() { Clear(); }
    FxMeterRearm(const FxMeterRearm&) = delete;
    FxMeterRearm& operator=(const FxMeterRearm&) = delete;

    static constexpr int Count() { return N; }

    // Editor side: the meter's value; its next processing call restarts it.
    float Read(int index, float& meter) {
        const float value = LoadMeter(meter);
        m_flags[static_cast<size_t>(index)].store(true, std::memory_order_relaxed);
        return value;
    }

    // Audio side, at the start of a processing call: restarts the meter if it was read.
    void RestartIfRead(int index, float& meter, float rest) {
        if (m_flags[static_cast<size_t>(index)].exchange(false, std::memory_order_relaxed)) StoreMeter(meter, rest);
    }

    // Editor side, for meters of a state that may not be located yet (null): 0.0 then
    // and for an index outside 0..N-1.
    float ReadOrZero(int index, float* meters) {
        if (meters == nullptr || index < 0 || index >= N) return 0.0f;
        return Read(index, meters[index]);
    }

    // Audio side, around a processing call: restarts the read meters at rest(i) (or at one
    // rest value) and loads all N into the call's own copies, which End stores back.
    template <class RestFn>
    void Begin(float* meters, float* local, RestFn&& rest) {
        for (int i = 0; i < N; ++i) {
            RestartIfRead(i, meters[i], rest(i));
            local[i] = LoadMeter(meters[i]);
        }
    }
    void Begin(float* meters, float* local, float rest) {
        Begin(meters, local, [rest](int) { return rest; });
    }
    static void End(float* meters, const float* local) {
        for (int i = 0; i < N; ++i) StoreMeter(meters[i], local[i]);
    }

    void Clear() {
        for (auto& flag : m_flags) flag.store(false, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<bool>, N> m_flags;
};

}  // namespace pelm::synth
