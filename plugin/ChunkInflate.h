#pragma once
// Inflation of compressed state chunks: a 16-byte ChunkHeader whose flags mark
// a zlib stream, followed by that stream. The caller owns the output buffer
// (the plug-in keeps one per process) and whatever lock guards it.

#include "plugin/StateRecords.h"

#include <cstddef>

namespace pelm::synth {

// The process-wide inflate buffer: a bank image and 256 bytes to spare.
inline constexpr size_t kInflateBufferSize = kAllDataChunkSize + 256;

// Copies the header to the start of output with the compressed flag cleared,
// and inflates the stream after it into the rest of output in one call. Only a
// stream that ends within the space counts. Answers the size of the inflated
// chunk (header included), or 0 for input below 16 bytes, a stream that is
// broken, truncated, or larger than capacity - 16 bytes. Allocates nothing
// beyond zlib's own state.
size_t InflateChunk(const void* chunk, size_t size, void* output, size_t capacity);

}  // namespace pelm::synth
