/*
 * Inflates a compressed state chunk into a buffer the caller owns. The zlib stream after the
 * header is inflated by a single inflate call into the space after the header. The original header
 * is then copied in front, with its compressed flag cleared and written back byte by byte. Any
 * failure returns 0.
 */
#include "plugin/ChunkInflate.h"

#include <zlib.h>

#include <climits>
#include <cstring>

namespace pelm::synth {

size_t InflateChunk(const void* chunk, size_t size, void* output, size_t capacity)
{
    if (!chunk || !output || size < kChunkHeaderSize || capacity < kChunkHeaderSize)
        return 0;
    // zlib counts its input and output space in uInt, so a larger size is rejected rather than cut
    // short.
    if (size - kChunkHeaderSize > UINT_MAX || capacity - kChunkHeaderSize > UINT_MAX)
        return 0;
    auto* out = static_cast<uint8_t*>(output);
    const auto* in = static_cast<const uint8_t*>(chunk);

    z_stream stream {};
    stream.next_in = const_cast<Bytef*>(in + kChunkHeaderSize);
    stream.avail_in = static_cast<uInt>(size - kChunkHeaderSize);
    stream.next_out = out + kChunkHeaderSize;
    stream.avail_out = static_cast<uInt>(capacity - kChunkHeaderSize);
    if (inflateInit(&stream) != Z_OK)
        return 0;
    // A single Z_NO_FLUSH call must reach Z_STREAM_END. A stream that fills the output space
    // before it ends returns 0.
    const int result = inflate(&stream, Z_NO_FLUSH);
    const size_t left = stream.avail_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return 0;

    // The copied header now describes a plain chunk.
    std::memcpy(out, in, kChunkHeaderSize);
    ChunkHeader header;
    ReadChunkHeader(out, kChunkHeaderSize, header);
    header.flags &= ~kChunkFlagCompressed;
    // The flags are written low byte first, whatever byte order the host uses.
    const uint8_t flagBytes[4] = {static_cast<uint8_t>(header.flags), static_cast<uint8_t>(header.flags >> 8),
                                  static_cast<uint8_t>(header.flags >> 16), static_cast<uint8_t>(header.flags >> 24)};
    std::memcpy(out + offsetof(ChunkHeader, flags), flagBytes, 4);
    // The result counts the header plus the inflated bytes. For example, capacity 1000 with 200
    // bytes of space left gives 800.
    return capacity - left;
}

}  // namespace pelm::synth
