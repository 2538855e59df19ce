// The animation and multi factories registered with the asset manager: records found through
// the asset map in a package archive are built into their assets and cached, tag strings come
// from the archive's string dictionary, and a record cut short still yields its asset.
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/AnimationRecordWriter.h"
#include "tools/datalib/QmpWriter.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationDefinitionBinaryFactory.h"
#include "world/definitions/QMAnimationFrameSetFactory.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/definitions/QMMultiCollectionBinaryFactory.h"

#include <gtest/gtest.h>

namespace
{

constexpr const char* kAssetMap = R"(<assetmap>
  <patternmap resourcetype="11" fileFormat="packed" directory="anim/" prefix="a" suffix=".def"/>
  <patternmap resourcetype="12" fileFormat="packed" directory="seq/" prefix="s" suffix=".seq"/>
  <patternmap resourcetype="16" fileFormat="packed" directory="frames/" prefix="f" suffix=".fs"/>
  <patternmap resourcetype="19" fileFormat="packed" directory="multi/" prefix="m" suffix=".col"/>
</assetmap>)";

class AnimationAssetLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationDefinitionRecord definition;
        definition.definitionId = 8;
        definition.firstFrameSetId = 1;
        definition.secondFrameSetId = 1;
        AnimationFrameSetRecord set;
        set.key = 1;
        set.frames.push_back(AnimationFrameRecord{4000, {}, {}});
        definition.frameSets.push_back(set);

        AnimationSequenceRecord sequence;
        sequence.sequenceId = 400;
        SequenceActionRecord stand;
        stand.framesPerDirection = 4;
        stand.frameRate = 10.0f;
        sequence.actions.push_back(stand);

        MultiCollectionRecord multi;
        multi.collectionId = 0x4C;
        multi.components.push_back(MultiComponentRecord{100, -3, 2, 0, 0, 0, {1}});
        multi.components.push_back(MultiComponentRecord{101, 4, -7, 20, 0, 1, {}});
        const std::vector<uint8_t> multiBytes = AnimationRecordWriter::MultiCollection(multi);

        QmpWriter writer;
        writer.Add("Data/assetmap.xml", TextBytes(kAssetMap), 1);
        writer.Add("Build/StringDictionary/string_dictionary.bin", MakeStringDictionary({"", "mast"}, 8), 1);
        writer.Add("anim/a8.def", AnimationRecordWriter::AnimationDefinition(definition), 1);
        writer.Add("seq/s400.seq", AnimationRecordWriter::AnimationSequence(sequence), 1);
        writer.Add("frames/f102404.fs",
                   AnimationRecordWriter::MobFrameSet(MobFrameSetRecord{1, 2, 3, 1, {}, {}, true}), 1);
        writer.Add("multi/m76.col", multiBytes, 1);
        writer.Add("multi/m77.col", std::vector<uint8_t>(multiBytes.begin(), multiBytes.end() - 3), 1);
        ASSERT_TRUE(writer.WriteFile(m_working.Folder() / "MainMisc.qmp"));

        ASSERT_TRUE(CreateAssetManager());
        m_manager = GetAssetManager();
        m_manager->MountPackages();
        m_manager->LoadStringDictionary();
        m_manager->InitAssetMap();
        ResourceTypeRegistry& registry = m_manager->GetRegistry();
        registry.Register(kResourceAnimationDefinition,
                          std::make_shared<QMAnimationDefinitionBinaryFactory>());
        registry.Register(kResourceAnimationSequence, std::make_shared<QMAnimationSequenceBinaryFactory>());
        auto frameSets = std::make_shared<QMAnimationFrameSetFactory>();
        registry.Register(kResourceAnimationFrameSet, frameSets);
        registry.Register(kResourcePaperdollFrameSet, frameSets);
        registry.Register(kResourceMultiCollections, std::make_shared<QMMultiCollectionBinaryFactory>());
    }

    template <typename T> std::shared_ptr<T> Acquire(uint32_t number, uint32_t type)
    {
        return std::dynamic_pointer_cast<T>(m_manager->AcquireAsset(AssetKey::Make(number, type), false));
    }

    ScopedWorkingFolder m_working;
    AssetManager* m_manager = nullptr;
};

TEST_F(AnimationAssetLoadingTest, EachRecordBecomesItsAssetAndStaysCached)
{
    auto definition = Acquire<QMAnimationDefinition>(8, kResourceAnimationDefinition);
    ASSERT_NE(nullptr, definition);
    EXPECT_EQ(4000u, definition->GetFrameId(0, 1, 0));
    EXPECT_EQ(definition, Acquire<QMAnimationDefinition>(8, kResourceAnimationDefinition));

    auto sequence = Acquire<QMAnimationSequence>(400, kResourceAnimationSequence);
    ASSERT_NE(nullptr, sequence);
    EXPECT_EQ(1u, sequence->GetFirstFrame(0, 3).frame);

    auto frameSet = Acquire<QMMobFrameSet>(400 * 256 + 4, kResourceAnimationFrameSet);
    ASSERT_NE(nullptr, frameSet);
    EXPECT_EQ(1u, frameSet->GetFrameTableCount());

    auto multi = Acquire<QMMultiCollection>(0x4C, kResourceMultiCollections);
    ASSERT_NE(nullptr, multi);
    QMMultiComponentInfo info;
    ASSERT_TRUE(multi->GetComponent(0, info));
    EXPECT_EQ((std::vector<std::string>{"mast"}), info.tags);
    EXPECT_EQ(7, multi->GetRadius());
}

TEST_F(AnimationAssetLoadingTest, ARecordCutShortStillYieldsItsAsset)
{
    auto multi = Acquire<QMMultiCollection>(77, kResourceMultiCollections);
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ(0x4Cu, multi->GetCollectionId());
    QMMultiComponentInfo info;
    ASSERT_TRUE(multi->GetComponent(0, info));
    EXPECT_EQ(100u, info.itemId);
}

TEST_F(AnimationAssetLoadingTest, AMissingRecordYieldsNothing)
{
    EXPECT_EQ(nullptr, Acquire<QMMultiCollection>(99, kResourceMultiCollections));
    EXPECT_EQ(nullptr, Acquire<QMAnimationDefinition>(9, kResourceAnimationDefinition));
}

} // namespace
