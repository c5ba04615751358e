#include <qle/utilities/crc32.hpp>

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

using QuantLib::npz::crc32_update;

TEST(Crc32Test, MatchesZlibForEveryLengthAndSplit) {
    std::mt19937 rng(7);
    std::vector<unsigned char> buf(4096 + 17);
    for (auto& b : buf)
        b = static_cast<unsigned char>(rng());
    // every length around the block sizes, and long ones, from aligned and unaligned starts
    for (std::size_t offset : {0u, 1u, 3u, 8u}) {
        for (std::size_t len = 0; len < 300; ++len) {
            uLong expected = crc32_z(0, buf.data() + offset, len);
            ASSERT_EQ(crc32_update(0, buf.data() + offset, len), expected) << len;
        }
        for (std::size_t len : {960u, 968u, 1024u, 4096u}) {
            uLong expected = crc32_z(0, buf.data() + offset, len);
            ASSERT_EQ(crc32_update(0, buf.data() + offset, len), expected) << len;
        }
    }
    // chaining in pieces gives the checksum of the whole
    std::uint32_t crc = 0;
    std::size_t pos = 0;
    for (std::size_t piece : {5u, 968u, 64u, 1000u, 7u, 2000u}) {
        crc = crc32_update(crc, buf.data() + pos, piece);
        pos += piece;
    }
    EXPECT_EQ(crc, crc32_z(0, buf.data(), pos));
    // the check value of the ZIP CRC
    EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
}
