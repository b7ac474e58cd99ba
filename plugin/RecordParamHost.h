#pragma once
// The parameter rows' setters reaching a record that is not live: they store
// into its fields as they would into the edit buffer, and every engine,
// reload, display and host request goes nowhere.

#include "plugin/StateRecords.h"
#include "plugin/SynthParamTable.h"

namespace pelm::synth {

class RecordParamHost final : public SynthParamHost {
public:
    explicit RecordParamHost(ProgramRecord& record, bool hasAudioInput = false)
        : m_record(record), m_hasAudioInput(hasAudioInput) {}

    float ReadField(int field) const override {
        return field >= 0 && field < kProgramFieldCount ? m_record.fields[field] : 0.0f;
    }
    void WriteField(int field, float value) override {
        if (field >= 0 && field < kProgramFieldCount) m_record.fields[field] = value;
    }
    void SetSynthParam(int index, float value, int sampleOffset) override {
        RunSynthParamSetter(*this, index, ClampParamValue(value), sampleOffset);
    }
    void BeginPatchReload() override {}
    void SendParamToEngine(int, float, int) override {}
    void SetExtModSource(int, int) override {}
    void SetMgTempoSync(bool) override {}
    void ApplyMgTempo(float) override {}
    float GetEffectiveTempo() override { return 120.0f; }
    void NotifyParamChanged(int, float) override {}
    bool IsTandrelHost() const override { return false; }
    void StoreEditBufferAsSaved() override {}
    void SetReservedChannel(int) override {}
    bool HasAudioInput() const override { return m_hasAudioInput; }

private:
    ProgramRecord& m_record;
    bool m_hasAudioInput;
};

}  // namespace pelm::synth
