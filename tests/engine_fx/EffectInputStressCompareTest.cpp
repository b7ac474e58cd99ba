// The engine's stress comparison of the fast path against the reference
// kernels, on the effect-input edition's engine: the seeded host input then
// reaches every lane's mixer sum and the external signal processor.
#define HALVO_STRESS_SUITE EffectInputStressCompare
#include "../engine/EngineStressCompareTest.cpp"
