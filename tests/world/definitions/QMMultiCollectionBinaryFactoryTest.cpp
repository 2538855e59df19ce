// Multi collection records: components with tags from the string dictionary, the exact-end
// rule, cut and damaged records.
#include "world/definitions/QMMultiCollectionBinaryFactory.h"

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/AnimationRecordWriter.h"
#include "world/definitions/QMMultiCollection.h"

#include <gtest/gtest.h>

namespace
{

// An asset manager whose dictionary holds "", "door", "sign" (indexes 0..2).
class MultiCollectionRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateAssetManager());
        const std::vector<uint8_t> dictionary = MakeStringDictionary({"", "door", "sign"}, 8);
        GetAssetManager()->LoadStringDictionaryFrom(*AnimationRecordWriter::MakeBlob(dictionary));
    }
    void TearDown() override { DestroyAssetManager(); }

    static MultiCollectionRecord House()
    {
        MultiCollectionRecord record;
        record.collectionId = 0x4C;
        record.components.push_back(MultiComponentRecord{100, -3, 2, 0, 0, 0, {}});
        record.components.push_back(MultiComponentRecord{101, 4, -7, 20, 1, 0, {1, 0, 2, 99}});
        record.components.push_back(MultiComponentRecord{102, 1, 1, -5, 0, 7, {}});
        return record;
    }

    static std::shared_ptr<QMMultiCollection> ReadBytes(const std::vector<uint8_t>& bytes, bool& ok)
    {
        ok = true;
        return QMMultiCollectionBinaryFactory::Read(AnimationRecordWriter::MakeBlob(bytes), ok);
    }
};

TEST_F(MultiCollectionRecordTest, ReadsComponentsWithTheirFlagsAndNonEmptyTags)
{
    bool ok = false;
    auto collection = ReadBytes(AnimationRecordWriter::MultiCollection(House()), ok);
    ASSERT_NE(nullptr, collection);
    EXPECT_TRUE(ok);
    EXPECT_EQ(0x4Cu, collection->GetCollectionId());
    EXPECT_EQ(3u, collection->GetComponentCount());
    EXPECT_EQ((QMCellPosition{-3, -7, -5}), collection->GetMin());
    EXPECT_EQ((QMCellPosition{4, 2, 20}), collection->GetMax());
    EXPECT_EQ(7, collection->GetRadius());
    QMMultiComponentInfo info;
    ASSERT_TRUE(collection->GetComponent(1, info));
    EXPECT_EQ(101u, info.itemId);
    EXPECT_TRUE(info.firstFlag);
    // Index 0 is the empty string and 99 lies past the dictionary: both dropped.
    EXPECT_EQ((std::vector<std::string>{"door", "sign"}), info.tags);
    ASSERT_TRUE(collection->GetComponent(2, info));
    EXPECT_TRUE(info.secondFlag);
    EXPECT_EQ(-5, info.z);
}

TEST_F(MultiCollectionRecordTest, OneByteMoreThanTheComponentsStillLoadsWithOkCleared)
{
    std::vector<uint8_t> bytes = AnimationRecordWriter::MultiCollection(House());
    bytes.push_back(0);
    bool ok = true;
    auto collection = ReadBytes(bytes, ok);
    ASSERT_NE(nullptr, collection);
    EXPECT_FALSE(ok);
    EXPECT_EQ(3u, collection->GetComponentCount());
    EXPECT_EQ(7, collection->GetRadius());
}

TEST_F(MultiCollectionRecordTest, NoComponentsReadsAnEmptyCollection)
{
    MultiCollectionRecord record;
    record.collectionId = 5;
    bool ok = false;
    auto collection = ReadBytes(AnimationRecordWriter::MultiCollection(record), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(0u, collection->GetComponentCount());
    EXPECT_TRUE(collection->IsBoundsPending());
}

TEST_F(MultiCollectionRecordTest, EveryCutOfARecordYieldsACollectionWithOkCleared)
{
    const std::vector<uint8_t> whole = AnimationRecordWriter::MultiCollection(House());
    for (size_t size = 1; size < whole.size(); ++size)
    {
        bool ok = true;
        auto collection = ReadBytes(
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), ok);
        ASSERT_NE(nullptr, collection) << size;
        EXPECT_FALSE(ok) << size;
        EXPECT_LE(collection->GetComponentCount(), 3u) << size;
    }
}

TEST_F(MultiCollectionRecordTest, AHugeComponentCountAllocatesOnlyWhatTheRecordCanHold)
{
    MultiCollectionRecord record = House();
    record.componentCountOverride = 0xFFFFFFFFu;
    const std::vector<uint8_t> bytes = AnimationRecordWriter::MultiCollection(record);
    bool ok = true;
    auto collection = ReadBytes(bytes, ok);
    EXPECT_FALSE(ok);
    // At most one component per 14 bytes after the 8-byte head.
    EXPECT_LE(collection->GetComponentCount(), (bytes.size() - 8) / 14);
    QMMultiComponentInfo info;
    ASSERT_TRUE(collection->GetComponent(0, info));
    EXPECT_EQ(100u, info.itemId);
}

TEST_F(MultiCollectionRecordTest, FactoryAnswersTheCollectionAsAnAsset)
{
    QMMultiCollectionBinaryFactory factory;
    EXPECT_EQ(kFormatPacked, factory.GetFormat());
    auto asset = factory.CreateAssetFromRecord(
        kResourceMultiCollections, 0x4C, 0,
        AnimationRecordWriter::MakeBlob(AnimationRecordWriter::MultiCollection(House())));
    ASSERT_NE(nullptr, std::dynamic_pointer_cast<QMMultiCollection>(asset));
    EXPECT_EQ(nullptr, factory.CreateAssetFromRecord(kResourceMultiCollections, 1, 0, nullptr));
}

TEST(MultiCollectionRecordWithoutManagerTest, TagsAreDroppedWhenThereIsNoDictionary)
{
    MultiCollectionRecord record;
    record.components.push_back(MultiComponentRecord{7, 0, 0, 0, 0, 0, {1}});
    bool ok = true;
    auto collection = QMMultiCollectionBinaryFactory::Read(
        AnimationRecordWriter::MakeBlob(AnimationRecordWriter::MultiCollection(record)), ok);
    EXPECT_TRUE(ok);
    QMMultiComponentInfo info;
    ASSERT_TRUE(collection->GetComponent(0, info));
    EXPECT_TRUE(info.tags.empty());
}

} // namespace
