// Raw frame-set records (types 16 and 18): header words, the record kept whole, and the frame
// table check that keeps the renderer inside the record.
#include "world/definitions/QMAnimationFrameSetFactory.h"

#include "files/assets/AssetKey.h"
#include "files/assets/Blob.h"
#include "tools/datalib/AnimationRecordWriter.h"
#include "world/definitions/QMMobFrameSet.h"

#include <gtest/gtest.h>

namespace
{

std::shared_ptr<QMMobFrameSet> ReadFrameSetBytes(const std::vector<uint8_t>& bytes, bool& ok)
{
    ok = true;
    return QMAnimationFrameSetFactory::Read(AnimationRecordWriter::MakeBlob(bytes), ok);
}

TEST(QMAnimationFrameSetFactoryTest, KeepsTheRecordWithItsHeaderWordsAndFrameTable)
{
    MobFrameSetRecord record{7, 8, 900, 3, {}, {}, true};
    bool ok = false;
    auto frameSet = ReadFrameSetBytes(AnimationRecordWriter::MobFrameSet(record), ok);
    ASSERT_NE(nullptr, frameSet);
    EXPECT_TRUE(ok);
    EXPECT_EQ(7u, frameSet->GetWord0());
    EXPECT_EQ(8u, frameSet->GetWord1());
    EXPECT_EQ(900u, frameSet->GetWord2());
    EXPECT_EQ(frameSet->GetRecord()->GetData(), frameSet->GetData());
    EXPECT_EQ(40u + 3 * 16, frameSet->GetSize());
    ASSERT_TRUE(frameSet->HasFrameTable());
    EXPECT_EQ(3u, frameSet->GetFrameTableCount());
    EXPECT_EQ(40u, frameSet->GetFrameTableOffset());
    EXPECT_EQ(3, frameSet->GetData()[frameSet->GetFrameTableOffset() + 2 * 16]);
    EXPECT_GE(frameSet->GetMemorySize(), 900u);
    EXPECT_TRUE(frameSet->CanRelease());
}

TEST(QMAnimationFrameSetFactoryTest, AFrameTableOutsideTheRecordIsReportedEmpty)
{
    struct Case
    {
        const char* what;
        MobFrameSetRecord record;
        bool ok;
        uint32_t count;
    };
    const Case cases[] = {
        {"table fits", {1, 2, 3, 2, {}, {}, true}, true, 2},
        {"empty table at the end", {1, 2, 3, 0, {}, {}, true}, true, 0},
        {"count one too many", {1, 2, 3, 2, 3u, {}, true}, false, 0},
        {"offset past the end", {1, 2, 3, 1, {}, 41u, true}, false, 0},
        {"count that wraps 32 bits", {1, 2, 3, 1, 0x10000000u, 40u, true}, false, 0},
        {"offset near the top", {1, 2, 3, 1, 1u, 0xFFFFFFF8u, true}, false, 0},
        {"no table words", {1, 2, 3, 0, {}, {}, false}, false, 0},
    };
    for (const Case& c : cases)
    {
        bool ok = true;
        auto frameSet = ReadFrameSetBytes(AnimationRecordWriter::MobFrameSet(c.record), ok);
        ASSERT_NE(nullptr, frameSet) << c.what;
        EXPECT_EQ(c.ok, ok) << c.what;
        EXPECT_EQ(c.ok, frameSet->HasFrameTable()) << c.what;
        EXPECT_EQ(c.count, frameSet->GetFrameTableCount()) << c.what;
        EXPECT_EQ(3u, frameSet->GetWord2()) << c.what;
    }
}

TEST(QMAnimationFrameSetFactoryTest, AShortRecordLeavesTheUnreadWordsZeroAndIsStillReturned)
{
    const std::vector<uint8_t> whole =
        AnimationRecordWriter::MobFrameSet(MobFrameSetRecord{5, 6, 7, 0, {}, {}, false});
    bool ok = true;
    auto frameSet = ReadFrameSetBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + 6), ok);
    ASSERT_NE(nullptr, frameSet);
    EXPECT_FALSE(ok);
    EXPECT_EQ(5u, frameSet->GetWord0());
    EXPECT_EQ(0u, frameSet->GetWord1());
    EXPECT_EQ(0u, frameSet->GetWord2());
    EXPECT_FALSE(frameSet->HasFrameTable());
    EXPECT_EQ(6u, frameSet->GetSize());
}

TEST(QMAnimationFrameSetFactoryTest, FactoryServesBothFrameSetTypes)
{
    QMAnimationFrameSetFactory factory;
    EXPECT_EQ(kFormatPacked, factory.GetFormat());
    const auto bytes = AnimationRecordWriter::MobFrameSet(MobFrameSetRecord{1, 2, 3, 1, {}, {}, true});
    for (uint8_t type : {uint8_t{kResourceAnimationFrameSet}, uint8_t{kResourcePaperdollFrameSet}})
    {
        auto asset = factory.CreateAssetFromRecord(type, 400 * 256 + 4, AssetKey::Make(0, type).typeWord,
                                                   AnimationRecordWriter::MakeBlob(bytes));
        EXPECT_NE(nullptr, std::dynamic_pointer_cast<QMMobFrameSet>(asset));
    }
    EXPECT_EQ(nullptr, factory.CreateAssetFromRecord(kResourceAnimationFrameSet, 1, 0, nullptr));
    EXPECT_EQ(nullptr,
              factory.CreateAssetFromRecord(kResourceAnimationFrameSet, 1, 0, std::make_shared<Blob>()));
}

} // namespace
