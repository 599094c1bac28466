/*
 * Checks a growable in-memory byte stream that stores its data in fixed-size blocks. Writes past
 * the end add whole blocks, and writes inside the data overwrite in place. Seeks are clipped to
 * the current length. A read that runs short returns only what is stored and sets the EOF state,
 * which a later seek clears. SetEndOfStream cuts the length at the current position.
 */
#include "QvGrowMemXferBytes.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Byte i holds i*7+3 truncated to uint8 (0 gives 3, 1 gives 10, 2 gives 17), so a byte read back
// from the wrong offset shows as a mismatch.
std::vector<uint8> Pattern(size_t n)
{
    std::vector<uint8> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8>(i * 7 + 3);
    return v;
}

TEST(QvGrowMemXferBytes, GrowsByBlocksAndReadsBackToTheEnd)
{
    QvGrowMemXferBytes bytes(10);
    std::vector<uint8> data = Pattern(25);
    EXPECT_EQ(bytes.Write(data.data(), 25), 25u);
    // With blocks of 10, the 25 bytes take 10 + 10 + 5, so three blocks.
    EXPECT_EQ(bytes.GetBlockCount(), 3u);
    EXPECT_EQ(bytes.Seek(0, IXferBytes::kSeekFromEnd), 25u);
    EXPECT_EQ(bytes.Seek(0, IXferBytes::kSeekFromStart), 0u);
    std::vector<uint8> back(40, 0);
    // Asking for 40 bytes returns only the 25 stored, and the short read is what sets EOF.
    EXPECT_EQ(bytes.Read(back.data(), 40), 25u);
    EXPECT_EQ(bytes.GetStreamState(), IXferBytes::kStreamStateEOF);
    back.resize(25);
    EXPECT_EQ(back, data);
    // Seeking alone resets the state to good; no read is needed.
    bytes.Seek(0, IXferBytes::kSeekFromStart);
    EXPECT_EQ(bytes.GetStreamState(), IXferBytes::kStreamStateGood);
}

TEST(QvGrowMemXferBytes, WritingPastAFullBlockAddsOne)
{
    QvGrowMemXferBytes bytes(8);
    std::vector<uint8> data = Pattern(8);
    bytes.Write(data.data(), 8);
    EXPECT_EQ(bytes.Seek(0, IXferBytes::kSeekFromEnd), 8u);
    uint8 one = 0xAB;
    // The first 8 bytes filled the single 8-byte block exactly, so this ninth byte needs a second
    // one.
    EXPECT_EQ(bytes.Write(&one, 1), 1u);
    EXPECT_EQ(bytes.GetBlockCount(), 2u);
    EXPECT_EQ(bytes.Seek(0, IXferBytes::kSeekFromCurrent), 9u);
    EXPECT_EQ(bytes.Seek(0, IXferBytes::kSeekFromEnd), 9u);
}

TEST(QvGrowMemXferBytes, SeekRules)
{
    QvGrowMemXferBytes bytes(4);
    std::vector<uint8> data = Pattern(5);
    bytes.Write(data.data(), 5);
    bytes.Seek(0, IXferBytes::kSeekFromStart);
    EXPECT_EQ(bytes.Seek(10, IXferBytes::kSeekFromCurrent), 5u); // clipped to the end
    EXPECT_EQ(bytes.Seek(-1, IXferBytes::kSeekFromStart), 5u);   // before the start counts as beyond the end
    EXPECT_EQ(bytes.Seek(2, IXferBytes::kSeekFromStart), 2u);
    uint8 b = 0;
    EXPECT_EQ(bytes.Read(&b, 1), 1u);
    EXPECT_EQ(b, data[2]);
    // Length 5 minus 2 puts the position at 3.
    EXPECT_EQ(bytes.Seek(-2, IXferBytes::kSeekFromEnd), 3u);
    // Truncates at position 3, so the stream now holds only data[0..2].
    bytes.SetEndOfStream();
    EXPECT_EQ(bytes.Seek(0, IXferBytes::kSeekFromEnd), 3u);
    std::vector<uint8> rest(10);
    bytes.Seek(0, IXferBytes::kSeekFromStart);
    EXPECT_EQ(bytes.Read(rest.data(), 10), 3u);
}

TEST(QvGrowMemXferBytes, OverwritesInPlace)
{
    QvGrowMemXferBytes bytes(4);
    std::vector<uint8> data = Pattern(10);
    bytes.Write(data.data(), 10);
    bytes.Seek(3, IXferBytes::kSeekFromStart);
    uint8 patch[3] = {1, 2, 3};
    // Bytes 3 to 5 lie inside the 10 stored, so length stays 10 and the block count stays
    // ceil(10/4) = 3.
    EXPECT_EQ(bytes.Write(patch, 3), 3u);
    EXPECT_EQ(bytes.Seek(0, IXferBytes::kSeekFromEnd), 10u);
    EXPECT_EQ(bytes.GetBlockCount(), 3u);
    bytes.Seek(0, IXferBytes::kSeekFromStart);
    std::vector<uint8> back(10);
    bytes.Read(back.data(), 10);
    data[3] = 1, data[4] = 2, data[5] = 3;
    EXPECT_EQ(back, data);
}

} // namespace
