/*
 * Checks InflateChunk, which expands a chunk into a fixed buffer of kInflateBufferSize bytes. Such
 * a chunk has a 16-byte header with flag bit 2 set, followed by a zlib stream of the body.
 * Compressed builds these chunks from plain records with zlib's compress, copying the header and
 * setting the flag. The fixture's buffer starts filled with 0xCC, and InflateChunk returns the
 * plain size or 0 on any failure.
 */
#include "StateFixtures.h"

#include "plugin/ChunkInflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

using namespace state_test;

namespace {

// Header (with the compressed flag) followed by the zlib stream of body.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& plain)
{
    // Only the body after the 16-byte header is compressed; the header is copied as it is.
    std::vector<uint8_t> body(plain.begin() + 16, plain.end());
    uLongf length = compressBound(body.size());
    std::vector<uint8_t> chunk(16 + length);
    EXPECT_EQ(compress(chunk.data() + 16, &length, body.data(), body.size()), Z_OK);
    // compressBound gives the worst case, so the chunk is shrunk to the length compress actually
    // wrote.
    chunk.resize(16 + length);
    std::copy(plain.begin(), plain.begin() + 16, chunk.begin());
    // Byte 12 is the low byte of the header's flags word. OR-ing in 2 leaves other flag bits, such
    // as the 0x10 set in PlainBank, in place.
    chunk[12] |= 2;
    return chunk;
}

std::vector<uint8_t> PlainBank()
{
    auto image = std::make_unique<AllDataChunk>();
    image->global = GlobalBlockTemplate();
    image->global.header.flags = 0x10;  // other flag bits survive
    for (ProgramRecord& slot : image->programs)
        slot = InitProgram();
    image->editBuffer = InitProgram();
    image->savedEditBuffer = InitProgram();
    return Bytes(*image);
}

class ChunkInflateTest : public ::testing::Test {
protected:
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kInflateBufferSize, 0xCC);
    size_t Inflate(const std::vector<uint8_t>& chunk, size_t size)
    {
        return InflateChunk(chunk.data(), size, buffer.data(), buffer.size());
    }
};

}  // namespace

TEST_F(ChunkInflateTest, BankRoundTripClearsOnlyTheCompressedFlag)
{
    const std::vector<uint8_t> plain = PlainBank();
    const std::vector<uint8_t> chunk = Compressed(plain);
    ASSERT_TRUE(IsCompressedChunk(chunk.data(), chunk.size()));
    const size_t size = Inflate(chunk, chunk.size());
    ASSERT_EQ(size, plain.size());
    // The inflated copy matches plain byte for byte, so the compressed flag is gone and 0x10
    // remains. The result then passes as an uncompressed bank.
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin()));
    EXPECT_FALSE(IsCompressedChunk(buffer.data(), size));
    auto image = std::make_unique<AllDataChunk>();
    EXPECT_TRUE(UpgradeBankBlock(buffer.data(), size, *image));
}

TEST_F(ChunkInflateTest, ProgramChunkInflatesTheSameWay)
{
    const std::vector<uint8_t> plain = Bytes(InitProgram());
    const std::vector<uint8_t> chunk = Compressed(plain);
    ASSERT_EQ(Inflate(chunk, chunk.size()), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin()));
}

TEST_F(ChunkInflateTest, BrokenStreamsFail)
{
    const std::vector<uint8_t> chunk = Compressed(PlainBank());
    // Truncated streams, and input too short for a header.
    for (size_t size : {chunk.size() - 1, chunk.size() / 2, size_t {17}, size_t {16}, size_t {15}, size_t {0}})
        EXPECT_EQ(Inflate(chunk, size), 0u) << size;
    // A corrupted stream.
    std::vector<uint8_t> corrupted = chunk;
    for (size_t i = 40; i < 60; ++i)
        corrupted[i] ^= 0x5A;
    EXPECT_EQ(Inflate(corrupted, corrupted.size()), 0u);
    // Random bytes after the header.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(5000);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    std::copy(chunk.begin(), chunk.begin() + 16, noise.begin());
    EXPECT_EQ(Inflate(noise, noise.size()), 0u);
    EXPECT_EQ(InflateChunk(nullptr, 100, buffer.data(), buffer.size()), 0u);
}

TEST_F(ChunkInflateTest, StreamsLargerThanTheBufferFail)
{
    // 10 MB of zeros: a few kilobytes of stream that would not fit.
    std::vector<uint8_t> bomb(16 + 10'000'000, 0);
    std::copy_n(PlainBank().begin(), 16, bomb.begin());
    // The 10,000,016-byte input squeezes to a short stream, so the failure comes from the output
    // bound, not the input length.
    EXPECT_EQ(Inflate(Compressed(bomb), Compressed(bomb).size()), 0u);

    // Exactly the space after the header fits; one byte more does not.
    std::vector<uint8_t> fits(kInflateBufferSize, 1);
    std::vector<uint8_t> chunk = Compressed(fits);
    // Even an all-ones header inflates, because OR-ing in 2 still sets the flag, so the inflate
    // step does not look for a bank or program magic. The 95,634 body bytes plus 16 header bytes
    // exactly fill the buffer.
    EXPECT_EQ(Inflate(chunk, chunk.size()), kInflateBufferSize);
    fits.push_back(1);
    chunk = Compressed(fits);
    EXPECT_EQ(Inflate(chunk, chunk.size()), 0u);
    EXPECT_EQ(kInflateBufferSize - 16, 95634u);
}
