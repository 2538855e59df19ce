// Region build records (one per region with a layout source, found by number) with their
// distant scene files, and the two distant-scene operations.
#include "tools/assetdb/zones/RegionBuilds.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/SourceKinds.h"
#include "core/threads/JobRequest.h"
#include "core/threads/ThreadManager.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiTriShape.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/TestShaderFactory.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using CorvAssets::Database;

void AddLayoutSource(Database& db, int region)
{
    const std::string name = "region" +
                             std::string(region < 10    ? "00"
                                         : region < 100 ? "0"
                                                        : "") +
                             std::to_string(region);
    ASSERT_GE(db.GetSourceIndex(name.c_str(), true, CorvAssets::kKindZones, 0, "layout"), 0);
}

TEST(RegionBuildRecords, ARegionWithALayoutGetsOneRecord)
{
    Database db;
    db.SetBaseFolder();
    tessmor::AddRegion(db, 12);
    EXPECT_EQ(tessmor::GetRegionCount(db), 0u) << "no layout source, no record";
    AddLayoutSource(db, 12);
    const int source = db.GetSourceIndex("region012", false, CorvAssets::kKindZones, 0, "layout");
    tessmor::AddRegion(db, 12);
    tessmor::AddRegion(db, 12);
    ASSERT_EQ(tessmor::GetRegionCount(db), 1u);

    const uint8_t* record = tessmor::GetRegion(db, 0);
    ASSERT_NE(record, nullptr);
    const uint32_t words[8] = {1, 1, 32, 12, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
    for (uint32_t w = 0; w < 8; ++w)
        EXPECT_EQ(ReadRecordWord(record, w), words[w]) << "word " << w;
    EXPECT_EQ(ReadRecordWord(record, 8), static_cast<uint32_t>(source)) << "the dependency entry's source";
    EXPECT_EQ(ReadRecordWord(record, 9) | ReadRecordWord(record, 10) | ReadRecordWord(record, 11), 0u);
    EXPECT_EQ(tessmor::RegionNumberOf(record), 12);
    EXPECT_EQ(tessmor::GetRegion(db, 1), nullptr);
    EXPECT_EQ(tessmor::GetRegion(db, -1), nullptr);
    EXPECT_FALSE(tessmor::RegionNeedsUpdating(db, 0));
    EXPECT_FALSE(tessmor::RebuildRegion(db, 0));

    tessmor::AddRegion(db, 13);
    EXPECT_EQ(tessmor::GetRegionCount(db), 1u) << "region 13 has no layout";
}

TEST(RegionBuildRecords, RegionsAddedOutOfOrderAreFoundByTheSortedIndex)
{
    Database db;
    for (int region : {3, 1, 2, 250, 1000})
        AddLayoutSource(db, region);
    for (int region : {3, 1, 2})
        tessmor::AddRegion(db, region);
    ASSERT_EQ(tessmor::GetRegionCount(db), 3u);
    EXPECT_EQ(tessmor::RegionNumberOf(tessmor::GetRegion(db, 0)), 3) << "records stay in the order made";

    for (int round = 0; round < 2; ++round)
    {
        for (int region : {1, 2, 3})
            tessmor::AddRegion(db, region);
        EXPECT_EQ(tessmor::GetRegionCount(db), 3u);
    }
    EXPECT_EQ(db.regionOrder, (std::vector<int32_t>{1, 2, 0}));

    tessmor::AddRegion(db, 1000);
    tessmor::AddRegion(db, 250);
    tessmor::AddRegion(db, 1000);
    EXPECT_EQ(tessmor::GetRegionCount(db), 5u);
    EXPECT_EQ(db.regionOrder, (std::vector<int32_t>{1, 2, 0, 4, 3}));
}

TEST(RegionBuildRecords, TheDistantSceneFileName)
{
    Database db;
    db.SetBaseFolder();
    AddLayoutSource(db, 7);
    tessmor::AddRegion(db, 7);
    char name[tessmor::kRegionFileNameCapacity];
    ASSERT_TRUE(tessmor::GetRegionFileName(db, 0, name));
    EXPECT_STREQ(name, "assetdb\\regions/0.7.distant.nif");
    db.SetKindFolder(CorvAssets::kDerivedRegions, "far");
    ASSERT_TRUE(tessmor::GetRegionFileName(db, 0, name));
    EXPECT_STREQ(name, "far\\regions/0.7.distant.nif");

    name[0] = 'x';
    EXPECT_FALSE(tessmor::GetRegionFileName(db, 1, name));
    EXPECT_STREQ(name, "");
    db.regions.Append(nullptr);
    name[0] = 'x';
    EXPECT_FALSE(tessmor::GetRegionFileName(db, 1, name));
    EXPECT_STREQ(name, "");
}

class RegionCompletionCount final : public JobRequest::CompletionCallback
{
public:
    explicit RegionCompletionCount(int& count) : m_count(count) {}
    void OnRequestComplete(JobRequest* /*request*/) override { ++m_count; }

private:
    int& m_count;
};

TEST(RegionBuildRecords, ARequestWithoutARecordCompletesAtOnce)
{
    Database db;
    int completions = 0;
    FileLoadJobRequest request(5, 5);
    request.SetCompletionCallback(new RegionCompletionCount(completions));
    tessmor::RequestRegionFile(db, &request, 0);
    EXPECT_EQ(request.GetJobType(), 0);
    EXPECT_EQ(request.GetPriority(), 0x7fff);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request.GetFileName(), "");

    std::unique_ptr<CorvInputFile> file;
    EXPECT_EQ(&tessmor::LoadRegionFile(db, 3, file), &file);
    EXPECT_EQ(file, nullptr);
}

TEST(RegionBuildRecords, TheDistantSceneLoadsFromTheArchivesOnADiskThread)
{
    ScopedWorkingFolder working;
    Database db;
    db.SetBaseFolder();
    AddLayoutSource(db, 4);
    AddLayoutSource(db, 5);
    tessmor::AddRegion(db, 4);
    tessmor::AddRegion(db, 5);
    char name[tessmor::kRegionFileNameCapacity];
    ASSERT_TRUE(tessmor::GetRegionFileName(db, 0, name));
    std::string entry = name;
    std::replace(entry.begin(), entry.end(), '\\', '/');
    const std::vector<uint8_t> bytes = {'f', 'a', 'r', 1, 2, 3};
    QmpWriter archive;
    archive.Add(entry, bytes, 1);
    ASSERT_TRUE(archive.WriteFile(working.Folder() / "regions.qmp"));
    const std::string archivePath = working.Folder() / "regions.qmp";
    ASSERT_TRUE(FileSystem::MountArchive(archivePath.c_str()));
    {
        thread_monitor::ThreadManager manager(true);
        std::unique_ptr<CorvInputFile> file;
        tessmor::LoadRegionFile(db, 0, file);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetSize(), bytes.size());
        std::unique_ptr<CorvInputFile> missing;
        tessmor::LoadRegionFile(db, 1, missing);
        EXPECT_EQ(missing, nullptr) << "region 5 has no distant scene";
    }
    FileSystem::UnmountArchive(archivePath.c_str());
}

// Scenes here need the engine the suite's environment starts.
class DistantScene : public ::testing::Test
{
};

NiNodePtr RegionNode(const char* name)
{
    NiNodePtr node = new NiNode;
    if (name != nullptr)
        node->SetName(name);
    return node;
}

NiPointer<NiTriShape> RegionShape(const char* name)
{
    NiPointer<NiTriShape> shape =
        new NiTriShape(4, geomtest::EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0, 0,
                       2, geomtest::EngineArray(geomtest::SquareTriangles()));
    if (name != nullptr)
        shape->SetName(name);
    return shape;
}

TEST_F(DistantScene, TheFirstFarDrawObjectInChildOrder)
{
    EXPECT_EQ(tessmor::FindFarDrawObject(nullptr), nullptr);
    NiNodePtr own = RegionNode("FarDraw_main");
    own->AttachChild(RegionNode("fardraw_inner"));
    EXPECT_EQ(tessmor::FindFarDrawObject(own), own.operator->());

    // root > (a > (shape b, node "FARDRAW low")), (c > fardraw high)
    NiNodePtr root = RegionNode("scene");
    NiNodePtr a = RegionNode("a");
    NiNodePtr c = RegionNode("c");
    NiNodePtr low = RegionNode("FARDRAW low");
    NiNodePtr high = RegionNode("fardraw high");
    a->AttachChild(RegionShape("b"));
    a->AttachChild(low);
    c->AttachChild(high);
    root->AttachChild(RegionNode(nullptr));
    root->AttachChild(a);
    root->AttachChild(c);
    EXPECT_EQ(tessmor::FindFarDrawObject(root), low.operator->()) << "two levels down, first in child order";
    a->DetachChild(low);
    EXPECT_EQ(tessmor::FindFarDrawObject(root), high.operator->()) << "past the empty slot";
    c->DetachChild(high);
    EXPECT_EQ(tessmor::FindFarDrawObject(root), nullptr);
    EXPECT_EQ(tessmor::FindFarDrawObject(RegionShape("far")), nullptr) << "not the prefix";
    EXPECT_NE(tessmor::FindFarDrawObject(RegionShape("fardrawing")), nullptr) << "a shape can be the object";
}

class ColourShaderFactory : public TestShaderFactory
{
public:
    NiShader* RetrieveShader(const char* name, uint32_t implementation, bool reportFailure) override
    {
        asked.emplace_back(name);
        EXPECT_EQ(implementation, 0u);
        EXPECT_TRUE(reportFailure);
        return std::string(name) == "CorvelColorShader" && shader != nullptr ? shader.operator->() : nullptr;
    }

    NiPointer<NiShader> shader = new NiShader;
    std::vector<std::string> asked;
};

std::vector<std::string> RegionChildNames(const NiNode* node)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        if (const NiAVObject* child = node->GetAt(i))
            names.emplace_back(static_cast<const char*>(child->GetName()));
    }
    return names;
}

TEST_F(DistantScene, ShapesAreNamedShadedStrippedAndMoved)
{
    NiShaderFactory* previous = NiShaderFactory::GetInstance();
    ColourShaderFactory factory;
    factory.shader->SetName("CorvelColorShader");
    NiShaderFactory::SetInstance(&factory);

    NiNodePtr scene = RegionNode("scene");
    NiNodePtr group = RegionNode("group");
    NiPointer<NiTriShape> rock = RegionShape("rock");
    rock->AttachProperty(new NiMaterialProperty);
    NiPointer<NiTriShape> plain = RegionShape(nullptr);
    NiPointer<NiTriShape> empty = RegionShape("");
    group->AttachChild(plain);
    group->AttachChild(RegionNode("leafnode"));
    scene->AttachChild(rock);
    scene->AttachChild(group);
    group->AttachChild(empty);

    NiNodePtr parent = RegionNode("distant");
    parent->AttachChild(RegionNode("kept"));
    parent->DetachChild(parent->GetAt(0));
    tessmor::AttachDistantGeometry(parent, scene, 5, 17);
    NiShaderFactory::SetInstance(previous);

    EXPECT_EQ(RegionChildNames(parent),
              (std::vector<std::string>{"zone 5 id 17 (rock)", "zone 5 id 17", "zone 5 id 17"}));
    EXPECT_EQ(parent->GetAt(0), rock.operator->()) << "the first empty slot is taken";
    EXPECT_EQ(rock->GetParent(), parent.operator->());
    EXPECT_EQ(RegionChildNames(group), (std::vector<std::string>{"leafnode"})) << "only shapes move";
    EXPECT_EQ(scene->GetChildCount(), 1u);
    EXPECT_TRUE(rock->GetPropertyList().IsEmpty());
    EXPECT_EQ(factory.asked.size(), 3u);
    ASSERT_EQ(rock->GetMaterialCount(), 1u);
    EXPECT_STREQ(rock->GetActiveMaterial()->GetName(), "CorvelColorShader");
}

TEST_F(DistantScene, WithoutTheShaderShapesKeepTheirsAndNullsDoNothing)
{
    NiShaderFactory* previous = NiShaderFactory::GetInstance();
    ColourShaderFactory factory;
    factory.shader = nullptr;
    NiShaderFactory::SetInstance(&factory);
    NiNodePtr parent = RegionNode("distant");
    NiPointer<NiTriShape> rock = RegionShape("rock");
    tessmor::AttachDistantGeometry(parent, rock, -3, 0);
    tessmor::AttachDistantGeometry(nullptr, RegionShape("lost"), 1, 1);
    tessmor::AttachDistantGeometry(parent, nullptr, 1, 1);
    NiShaderFactory::SetInstance(previous);
    EXPECT_EQ(RegionChildNames(parent), (std::vector<std::string>{"zone -3 id 0 (rock)"}));
    EXPECT_EQ(rock->GetMaterialCount(), 0u);

    // A long old name is cut to the name's 199 characters.
    NiNodePtr other = RegionNode("other");
    tessmor::AttachDistantGeometry(other, RegionShape(std::string(300, 'n').c_str()), 1, 2);
    ASSERT_EQ(RegionChildNames(other).size(), 1u);
    EXPECT_EQ(RegionChildNames(other)[0], "zone 1 id 2 (" + std::string(199 - 13, 'n'));
}
} // namespace
