/*
 * Keeps the host's lock-free parameter copy in step with the edit buffer. Publish hands the
 * record's field array to PublishFields and each effect unit's parameter array to PublishFxParams.
 * Both compare against the storage they last published (m_fields, m_fxParams) and store only the
 * parameters whose source bits changed. kParamsOfField, built at compile time from
 * SynthParamTable, leads from a changed field back to the parameters read from it. Host indices
 * hold the synthesizer parameters first, then 64 slots for each effect unit.
 */
#include "plugin/HostParamMirror.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "plugin/SynthParamTable.h"

namespace pelm::synth {

namespace {

// Fixes the layout that Get and PublishFxParams index by: synthesizer parameters first, then unit
// 0's slots, then unit 1's.
static_assert(kSynthPageParamCount == kSynthParamCount && kFxProgramParamSlots == 64 &&
              kHostParamCount == kSynthParamCount + 2 * kFxProgramParamSlots);

// The parameters stored in each field of the program record (a few share one).
struct FieldParams {
  int count = 0;
  // Room for three parameters per field; a table giving a field a fourth would index past the
  // array during constant evaluation and fail the build.
  int index[3] = {};
};
constexpr auto kParamsOfField = [] {
  std::array<FieldParams, kProgramFieldCount> table{};
  for (int i = 0; i < kSynthParamCount; ++i) {
    const int field = SynthParamTable[static_cast<size_t>(i)].field;
    // Parameters with no field are stored only by a full publication, since no field change leads
    // to them.
    if (field == kNoField) continue;
    FieldParams& entry = table[static_cast<size_t>(field)];
    entry.index[entry.count++] = i;
  }
  return table;
}();

// Bitwise, so a stored NaN counts as unchanged and is not republished forever.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

}  // namespace

HostParamMirror::HostParamMirror() {
  // Every value reads 0 until the first Publish.
  for (auto& value : m_values) value.store(0.0f, std::memory_order_relaxed);
}

void HostParamMirror::Publish(const ProgramRecord& editBuffer, int32_t reservedChannel) {
  PublishFields(editBuffer.fields, reservedChannel);
  PublishFxParams(0, editBuffer.fx1.param);
  PublishFxParams(1, editBuffer.fx2.param);
  m_published = true;
}

void HostParamMirror::PublishFields(const float* fields, int32_t reservedChannel) {
  const auto store = [&](int i) {
    m_values[static_cast<size_t>(i)].store(GetSynthParamFromFields(i, fields, reservedChannel),
                                           std::memory_order_relaxed);
  };
  // A new reserved channel can change every value without any field changing, so the whole page is
  // stored again.
  if (!m_published || reservedChannel != m_reservedChannel) {
    std::memcpy(m_fields, fields, sizeof m_fields);
    m_reservedChannel = reservedChannel;
    for (int i = 0; i < kSynthParamCount; ++i) store(i);
    return;
  }
  // Usually one value changed: look for it a block at a time.
  constexpr int kBlock = 16;
  // With 16-float blocks, one changed field costs one memcmp per block plus up to 16 bit
  // comparisons in its own block.
  for (int first = 0; first < kProgramFieldCount; first += kBlock) {
    const int end = std::min(first + kBlock, kProgramFieldCount);
    if (std::memcmp(fields + first, m_fields + first, sizeof(float) * static_cast<size_t>(end - first)) == 0) continue;
    for (int field = first; field < end; ++field) {
      if (SameBits(fields[field], m_fields[field])) continue;
      m_fields[field] = fields[field];
      const FieldParams& params = kParamsOfField[static_cast<size_t>(field)];
      // Each parameter is recomputed from the whole new field array, so a parameter that shares
      // this field gets its full current value.
      for (int k = 0; k < params.count; ++k) store(params.index[k]);
    }
  }
}

void HostParamMirror::PublishFxParams(int32_t unit, const float* params) {
  float* published = m_fxParams[unit];
  // Before the first publication both checks are skipped and all 64 slots are written; for unit 1,
  // base is kSynthParamCount + 64.
  if (m_published && std::memcmp(params, published, sizeof m_fxParams[unit]) == 0) return;
  const size_t base = static_cast<size_t>(kSynthParamCount + unit * kFxProgramParamSlots);
  for (int i = 0; i < kFxProgramParamSlots; ++i) {
    if (m_published && SameBits(params[i], published[i])) continue;
    published[i] = params[i];
    m_values[base + static_cast<size_t>(i)].store(params[i], std::memory_order_relaxed);
  }
}

}  // namespace pelm::synth
