#pragma once
// An effect's own parameter table (32 onwards) as a whole: which indices it owns
// and the reads that come straight from its rows (value kept by the effect,
// host default, name, label, plain display). Indices outside the table read as
// 0 and empty texts; the common parameters below 32 stay with the base.

#include <cstddef>
#include <cstdint>

#include "effects/FxCommonParams.h"
#include "effects/FxFormat.h"
#include "effects/FxParamDescriptor.h"

namespace pelm::synth {

class FxParamRows {
public:
    template <size_t N>
    constexpr explicit FxParamRows(const FxParamDescriptor (&rows)[N])
        : m_rows(rows), m_count(static_cast<int32_t>(N)) {}

    constexpr int32_t Count() const { return m_count; }
    constexpr bool Has(int32_t index) const {
        return index >= kFxParamOwnFirst && index < kFxParamOwnFirst + m_count;
    }
    // The row of an owned index (Has(index) must hold).
    constexpr const FxParamDescriptor& operator[](int32_t index) const { return m_rows[index - kFxParamOwnFirst]; }

    // values[k] is the normalised value of parameter 32 + k.
    void LoadDefaults(float* values) const {
        for (int32_t k = 0; k < m_count; ++k) values[k] = DescriptorDefault(m_rows[k]);
    }
    float Value(const float* values, int32_t index) const {
        return Has(index) ? values[index - kFxParamOwnFirst] : 0.0f;
    }
    // The row's value of a normalised one, 0 past the table.
    float RealValue(int32_t index, float normalised) const {
        return Has(index) ? DescriptorValue((*this)[index], normalised) : 0.0f;
    }
    float Default(int32_t index) const { return Has(index) ? DescriptorDefault((*this)[index]) : 0.0f; }
    void Name(int32_t index, char* text) const { CopyFxText(text, Has(index) ? (*this)[index].name : ""); }
    void Label(int32_t index, char* text) const { CopyFxText(text, Has(index) ? (*this)[index].label : ""); }

private:
    const FxParamDescriptor* m_rows;
    int32_t m_count;
};

}  // namespace pelm::synth
