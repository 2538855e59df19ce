#include "files/assets/Blob.h"
#include "files/assets/BinaryAsset.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

namespace
{
std::shared_ptr<Blob> MakeBlob(const std::vector<uint8_t>& bytes)
{
    auto blob = std::make_shared<Blob>();
    auto* data = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "test"));
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    blob->Assign(data, static_cast<uint32_t>(bytes.size()));
    return blob;
}

struct ReadCase
{
    uint32_t cursor;
    uint32_t count;
    bool succeeds;
    uint32_t cursorAfter;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << "cursor " << c.cursor << " count " << c.count;
}

class ReadBlobBytesTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadBlobBytesTest, CopiesOnlyWhatLiesInsideTheBlob)
{
    const ReadCase c = GetParam();
    const auto blob = MakeBlob({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    uint8_t destination[16];
    std::memset(destination, 0xEE, sizeof(destination));
    uint32_t cursor = c.cursor;
    bool ok = true;
    EXPECT_EQ(ReadBlobBytes(*blob, cursor, c.count, destination, ok), c.succeeds);
    EXPECT_EQ(ok, c.succeeds);
    EXPECT_EQ(cursor, c.cursorAfter);
    for (uint32_t i = 0; i < c.count && i < sizeof(destination); ++i)
        EXPECT_EQ(destination[i], c.succeeds ? c.cursor + i : 0xEE) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, ReadBlobBytesTest,
                         ::testing::Values(ReadCase{6, 4, true, 10}, ReadCase{10, 1, false, 10},
                                           ReadCase{10, 0, true, 10}, ReadCase{8, 4, false, 8},
                                           ReadCase{8, 2, true, 10}, ReadCase{0, 10, true, 10},
                                           ReadCase{0xFFFFFFF0u, 0x20, false, 0xFFFFFFF0u},
                                           ReadCase{1, 0xFFFFFFFFu, false, 1}));

TEST(BlobReaderTest, FailedReadDoesNotMoveTheCursorAndAShorterReadStillWorks)
{
    const auto blob = MakeBlob({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    uint32_t cursor = 8;
    bool ok = true;
    uint32_t word = 0x11111111;
    EXPECT_FALSE(ReadBlobValue(*blob, cursor, word, ok));
    EXPECT_EQ(word, 0x11111111u);
    EXPECT_EQ(cursor, 8u);
    uint16_t half = 0;
    EXPECT_TRUE(ReadBlobValue(*blob, cursor, half, ok));
    EXPECT_EQ(half, 0x0908);
    // The flag is only ever cleared.
    EXPECT_FALSE(ok);
}

TEST(BlobReaderTest, ValuesAreLittleEndian)
{
    const auto blob = MakeBlob({0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F});
    uint32_t cursor = 0;
    bool ok = true;
    uint32_t word = 0;
    float one = 0;
    ASSERT_TRUE(ReadBlobValue(*blob, cursor, word, ok));
    ASSERT_TRUE(ReadBlobValue(*blob, cursor, one, ok));
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_EQ(one, 1.0f);
    EXPECT_TRUE(ok);
}

TEST(BlobTest, AppendTerminatorGrowsByOneZeroByte)
{
    const auto blob = MakeBlob({'h', 'e', 'l', 'l', 'o'});
    ASSERT_TRUE(Blob::AppendTerminator(*blob));
    ASSERT_EQ(blob->GetSize(), 6u);
    EXPECT_EQ(std::memcmp(blob->GetData(), "hello", 5), 0);
    EXPECT_EQ(blob->GetData()[5], 0);
    Blob empty;
    ASSERT_TRUE(Blob::AppendTerminator(empty));
    ASSERT_EQ(empty.GetSize(), 1u);
    EXPECT_EQ(empty.GetData()[0], 0);
}

TEST(BlobTest, SetFromFileTakesTheFilesBufferAndSize)
{
    auto* data = static_cast<uint8_t*>(FileSystem::AllocateBuffer(3, "test"));
    std::memcpy(data, "abc", 3);
    auto* file = new CorvMemoryInputFile(data, 3);
    Blob blob;
    Blob::SetFromFile(file, blob); // deletes the file
    ASSERT_EQ(blob.GetSize(), 3u);
    EXPECT_EQ(blob.GetData(), data);
}

TEST(BinaryAssetTest, ReportsTheBlobsSize)
{
    const auto asset = std::make_shared<BinaryAsset>(MakeBlob(std::vector<uint8_t>(100, 7)));
    EXPECT_EQ(asset->GetMemorySize(), 100u);
    EXPECT_EQ(asset->GetData()[99], 7);
    EXPECT_TRUE(asset->CanRelease());
    const BinaryAsset none(nullptr);
    EXPECT_EQ(none.GetMemorySize(), 0u);
    EXPECT_EQ(none.GetData(), nullptr);
}
} // namespace
