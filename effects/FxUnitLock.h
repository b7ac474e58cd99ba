#pragma once
// The lock the effect unit's own entry points take. On its own the unit locks
// a mutex of its own; embedded in the synthesizer it locks the owner's mutex,
// so the unit's editor and the owner's direct calls are serialised.

#include <mutex>

namespace pelm::synth {

class FxUnitLock {
public:
    virtual ~FxUnitLock() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

class FxUnitOwnMutex final : public FxUnitLock {
public:
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

}  // namespace pelm::synth
