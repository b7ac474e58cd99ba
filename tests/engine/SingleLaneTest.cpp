// One lane on its own against the four-lane SSE2 values: each operation must
// give lane K exactly the bits the four-lane one gives there, in the corner
// cases too (NaN, signed zeros, infinities, truncation out of range), and
// loads, stores and the per-position sums must touch lane K alone.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/LaneVector.h"

#if defined(__SSE2__)
#include "engine/SingleLane.h"

namespace {

namespace z = pelm::synth;

constexpr float kInf = std::numeric_limits<float>::infinity();
// Corner values for every float operation: both signed zeros, the float just below 0.5, a
// denormal, both infinities, a NaN, ±3e9 outside the int32 range, the largest float below 2^31 and
// exactly -2^31, so truncation is checked at and past its limits.
const float kFloats[] = {0.0f,   -0.0f, 1.0f,  -1.5f,          0.49999997f,    511.99f,      1e-40f,
                         kInf,   -kInf, std::numeric_limits<float>::quiet_NaN(), 3e9f, -3e9f, 2147483520.0f,
                         -2147483648.0f};
// The int32 minimum and maximum make add, subtract and shift wrap.
const int32_t kInts[] = {0, 1, -1, 12345, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
constexpr float kOther = 7.25f;  // what the other lanes hold

// Bits are compared rather than floats, so a NaN equals a NaN with the same bits and -0 differs
// from +0, both of which float equality would get wrong.
uint32_t FloatBits(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Lane K of a result, as bits: floats and ints stored, masks by their bit.
template <int K>
uint32_t LaneBits(z::SseFloat4 x) {
    alignas(16) float v[4];
    x.Store(v);
    return FloatBits(v[K]);
}
template <int K>
uint32_t LaneBits(z::SingleFloat<K> x) {
    // Pre-filled because a single-lane Store writes lane K alone and leaves the other elements as
    // they were.
    alignas(16) float v[4] = {kOther, kOther, kOther, kOther};
    x.Store(v);
    return FloatBits(v[K]);
}
template <int K>
uint32_t LaneBits(z::SseInt4 x) {
    alignas(16) int32_t v[4];
    x.Store(v);
    return static_cast<uint32_t>(v[K]);
}
template <int K>
uint32_t LaneBits(z::SingleInt<K> x) {
    alignas(16) int32_t v[4] = {};
    x.Store(v);
    return static_cast<uint32_t>(v[K]);
}
template <int K>
uint32_t LaneBits(z::SseMask m) {
    // A mask's lane K is bit K of Bits(), for both mask kinds.
    return (m.Bits() >> K) & 1u;
}
template <int K>
uint32_t LaneBits(z::SingleMask<K> m) {
    return (m.Bits() >> K) & 1u;
}

// A lane array with x at lane K and something else in the others.
template <int K, class T>
std::array<T, 4> At(T x, T other) {
    // Used for both float and int lane arrays; other fills the three positions besides K.
    std::array<T, 4> v{other, other, other, other};
    v[K] = x;
    return v;
}

template <int K, class Op>
void ExpectSameOnFloats(const char* name, Op op) {
    using One = z::SingleLane<K>;
    for (const float a : kFloats) {
        for (const float b : kFloats) {
            alignas(16) const auto va = At<K>(a, kOther);
            // The other lanes hold kOther in a and -kOther in b, so an operation that read the
            // wrong lane would change lane K's bits.
            alignas(16) const auto vb = At<K>(b, -kOther);
            const uint32_t four = LaneBits<K>(op(z::SseFloat4::Load(va.data()), z::SseFloat4::Load(vb.data())));
            // The same arrays go through the four-lane and the single-lane types, and only lane K
            // of each result is compared.
            const uint32_t one = LaneBits<K>(op(One::F::Load(va.data()), One::F::Load(vb.data())));
            EXPECT_EQ(one, four) << name << " lane " << K << " of " << a << ", " << b;
        }
    }
}

template <int K, class Op>
void ExpectSameOnInts(const char* name, Op op) {
    using One = z::SingleLane<K>;
    for (const int32_t a : kInts) {
        for (const int32_t b : kInts) {
            alignas(16) const auto va = At<K>(a, 99);
            // Ints use 99 and -99 in the other lanes for the same reason.
            alignas(16) const auto vb = At<K>(b, -99);
            const uint32_t four = LaneBits<K>(op(z::SseInt4::Load(va.data()), z::SseInt4::Load(vb.data())));
            const uint32_t one = LaneBits<K>(op(One::I::Load(va.data()), One::I::Load(vb.data())));
            EXPECT_EQ(one, four) << name << " lane " << K << " of " << a << ", " << b;
        }
    }
}

template <int K>
void ExpectEveryOperationAsOnFourLanes() {
    ExpectSameOnFloats<K>("add", [](auto a, auto b) { return a + b; });
    ExpectSameOnFloats<K>("subtract", [](auto a, auto b) { return a - b; });
    ExpectSameOnFloats<K>("multiply", [](auto a, auto b) { return a * b; });
    // One-operand operations ignore the second operand; the pair loop then repeats each a once per
    // b.
    ExpectSameOnFloats<K>("negate", [](auto a, auto) { return -a; });
    ExpectSameOnFloats<K>("min", [](auto a, auto b) { return Min(a, b); });
    ExpectSameOnFloats<K>("max", [](auto a, auto b) { return Max(a, b); });
    ExpectSameOnFloats<K>("abs", [](auto a, auto) { return Abs(a); });
    ExpectSameOnFloats<K>("flush", [](auto a, auto) { return z::Flush(a); });
    ExpectSameOnFloats<K>("truncate", [](auto a, auto) { return Truncate(a); });
    // Truncate then ToFloat round-trips through the int lanes, including out-of-range and NaN
    // inputs.
    ExpectSameOnFloats<K>("to float", [](auto a, auto) { return ToFloat(Truncate(a)); });
    ExpectSameOnFloats<K>("less", [](auto a, auto b) { return a < b; });
    ExpectSameOnFloats<K>("less or equal", [](auto a, auto b) { return a <= b; });
    ExpectSameOnFloats<K>("greater", [](auto a, auto b) { return a > b; });
    ExpectSameOnFloats<K>("greater or equal", [](auto a, auto b) { return a >= b; });
    ExpectSameOnFloats<K>("equal", [](auto a, auto b) { return a == b; });
    ExpectSameOnFloats<K>("unequal", [](auto a, auto b) { return a != b; });
    // a == a is false and b != b true only for NaN, so this mixes and, or and not on masks that
    // NaN inputs flip.
    ExpectSameOnFloats<K>("mask logic", [](auto a, auto b) { return ~((a < b) & (a == a)) | (b != b); });
    ExpectSameOnFloats<K>("select", [](auto a, auto b) { return Select(a < b, a, b); });
    ExpectSameOnInts<K>("int add", [](auto a, auto b) { return a + b; });
    ExpectSameOnInts<K>("int subtract", [](auto a, auto b) { return a - b; });
    // A shift by 11 overflows for the larger kInts.
    ExpectSameOnInts<K>("int shift", [](auto a, auto) { return a << 11; });
    ExpectSameOnInts<K>("int equal", [](auto a, auto b) { return a == b; });
    ExpectSameOnInts<K>("int unequal", [](auto a, auto b) { return a != b; });
    ExpectSameOnInts<K>("int less", [](auto a, auto b) { return a < b; });
    ExpectSameOnInts<K>("int greater", [](auto a, auto b) { return a > b; });
    ExpectSameOnInts<K>("int select", [](auto a, auto b) { return Select(a < b, a, b); });
}

// K is a template parameter, so each lane position is instantiated and checked separately.
TEST(SingleLane, EveryOperationGivesTheLaneTheBitsOfTheFourLaneOne) {
    ExpectEveryOperationAsOnFourLanes<0>();
    ExpectEveryOperationAsOnFourLanes<1>();
    ExpectEveryOperationAsOnFourLanes<2>();
    ExpectEveryOperationAsOnFourLanes<3>();
}

template <int K>
void ExpectLaneKAlone() {
    using One = z::SingleLane<K>;
    // Stores write lane K and leave the others.
    alignas(16) float v[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    One::F::Broadcast(-8.0f).Store(v);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k], k == K ? -8.0f : k + 1.0f) << "lane " << K;
    // Masks: lane K's bit, from and to a block's bits.
    EXPECT_EQ(One::M::FromBits(0xfu).Bits(), 1u << K);
    EXPECT_EQ(One::M::FromBits(0xfu & ~(1u << K)).Bits(), 0u);
    // Look-ups read the entries the lane's index names.
    const float table[] = {10.0f, 11.0f, 12.0f, 13.0f, 14.0f};
    // Index 2 at lane K and 0 elsewhere: lane K must read table[2] = 12 and, for the pair,
    // table[3] = 13.
    alignas(16) const auto index = At<K>(int32_t{2}, int32_t{0});
    typename One::F at{}, next{};
    GatherPair(table, One::I::Load(index.data()), at, next);
    EXPECT_EQ(LaneBits<K>(at), FloatBits(12.0f));
    EXPECT_EQ(LaneBits<K>(next), FloatBits(13.0f));
    EXPECT_EQ(LaneBits<K>(Gather(table, One::I::Load(index.data()))), FloatBits(12.0f));
    // As a four-lane value: the lane in position K, +0 elsewhere.
    alignas(16) float four[4];
    z::PartOf(One::F::Broadcast(-0.0f), 0).Store(four);
    // Bit comparison tells the -0 at lane K apart from the +0 expected in the other positions.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FloatBits(four[k]), FloatBits(k == K ? -0.0f : 0.0f)) << "lane " << K;
}

TEST(SingleLane, LoadsStoresMasksAndSumsTouchTheirLaneAlone) {
    ExpectLaneKAlone<0>();
    ExpectLaneKAlone<1>();
    ExpectLaneKAlone<2>();
    ExpectLaneKAlone<3>();
}

}  // namespace

#endif
