#include "tools/assetdb/character/Fixtures.h"

#include "assetdb/database/Database.h"
#include "core/threads/ThreadManager.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
using CorvAssets::Database;
using tessmor::AxisBox;

std::unique_ptr<CorvMemoryInputFile> MemoryFile(const std::vector<uint8_t>& bytes)
{
    auto* buffer =
        static_cast<uint8_t*>(FileSystem::AllocateBuffer(std::max<size_t>(bytes.size(), 1), "FixtureTest"));
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return std::make_unique<CorvMemoryInputFile>(buffer, bytes.size());
}

TEST(FixtureRecords, TheSameSourceGivesOneRecordAndAnUnknownOneNone)
{
    Database db;
    db.SetBaseFolder();
    EXPECT_EQ(tessmor::GetFixtureIndex(&db, false, CorvAssets::kKindFixtures, "rock.nif"), -1);
    EXPECT_EQ(tessmor::GetFixtureCount(&db), 0u);
    const int32_t rock = tessmor::GetFixtureIndex(&db, true, CorvAssets::kKindFixtures, "models\\Rock.nif");
    const int32_t tree = tessmor::GetFixtureIndex(&db, true, CorvAssets::kKindFixtures, "tree.nif");
    EXPECT_EQ(rock, 0);
    EXPECT_EQ(tree, 1);
    EXPECT_EQ(tessmor::GetFixtureIndex(&db, false, CorvAssets::kKindFixtures, "ROCK.nif"), rock);
    EXPECT_EQ(tessmor::GetFixtureIndex(&db, true, CorvAssets::kKindFixtures, "rock.nif"), rock);
    EXPECT_EQ(tessmor::GetFixtureIndex(&db, false, CorvAssets::kKindItems, "rock.nif"), -1) << "another kind";
    EXPECT_EQ(tessmor::GetFixtureCount(&db), 2u);
    EXPECT_EQ(ReadRecordWord(db.fixtures.Get(tree), 0), static_cast<uint32_t>(db.sources.size() - 1));
}

TEST(FixtureRecords, NamesAndPlaceholders)
{
    Database db;
    db.SetBaseFolder();
    const int32_t rock = tessmor::GetFixtureIndex(&db, true, CorvAssets::kKindFixtures, "rock.nif");
    db.fixtures.Append(nullptr);
    EXPECT_STREQ(tessmor::GetFixtureName(&db, rock), db.GetSourceName(0));
    EXPECT_STREQ(tessmor::GetFixtureName(&db, 1), "(NULL FIXTURE REFERENCE)");
    EXPECT_STREQ(tessmor::GetFixtureName(&db, 2), "(INVALID FIXTURE INDEX)");
    EXPECT_STREQ(tessmor::GetFixtureName(&db, -1), "(INVALID FIXTURE INDEX)");

    char path[tessmor::kFixtureFileNameSize] = "junk";
    ASSERT_TRUE(tessmor::GetFixtureFileName(&db, rock, path));
    char stem[Database::kSourceStemSize] = {};
    ASSERT_TRUE(db.FormatSourceStem(0, stem));
    EXPECT_EQ(std::string(path), std::string("assetdb\\fixtures/") + stem + ".nif");
    std::strcpy(path, "junk");
    EXPECT_FALSE(tessmor::GetFixtureFileName(&db, 1, path));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(tessmor::GetFixtureFileName(&db, 7, path));
}

TEST(FixtureRecords, ANeverBuiltFixtureHasTheEmptyBox)
{
    Database db;
    const int32_t rock = tessmor::GetFixtureIndex(&db, true, CorvAssets::kKindFixtures, "rock.nif");
    AxisBox box;
    tessmor::MakeBoxZero(box);
    EXPECT_TRUE(tessmor::GetFixtureBounds(&db, box, rock));
    EXPECT_EQ(std::bit_cast<uint32_t>(box.min[0]), 0x7F7FFFFFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(box.max[2]), 0xFF7FFFFFu);
    EXPECT_FALSE(tessmor::IsBoxValid(box));

    tessmor::MakeBoxZero(box);
    EXPECT_FALSE(tessmor::GetFixtureBounds(&db, box, 5));
    EXPECT_EQ(box.min[1], AxisBox::kLargest);

    const uint8_t* details = tessmor::GetFixtureDetails(&db, rock);
    EXPECT_EQ(details, db.fixtures.Get(rock) + 16);
    const uint8_t* none = tessmor::GetFixtureDetails(&db, 9);
    EXPECT_EQ(std::count(none, none + 16, 0), 16);
}

TEST(FixtureRecords, SwappingTwiceRestoresTheRecordAndLeavesTheDetails)
{
    uint8_t record[tessmor::kFixtureRecordSize];
    for (uint32_t i = 0; i < sizeof record; ++i)
    {
        record[i] = static_cast<uint8_t>(i);
    }
    uint8_t swapped[tessmor::kFixtureRecordSize];
    tessmor::CopyFixtureRecord(swapped, record);
    tessmor::SwapFixtureRecord(swapped);
    EXPECT_EQ(swapped[0], 3);
    EXPECT_EQ(swapped[15], 12);
    EXPECT_EQ(std::memcmp(swapped + 16, record + 16, 16), 0);
    EXPECT_EQ(swapped[32], 35);
    EXPECT_EQ(swapped[55], 52);
    tessmor::SwapFixtureRecord(swapped);
    EXPECT_EQ(std::memcmp(swapped, record, sizeof record), 0);
}

TEST(FixtureRecords, SettingsKeepWhatIsSet)
{
    EXPECT_EQ(tessmor::GetFixtureFlag(), 1);
    EXPECT_EQ(tessmor::GetFixtureLodIndex(), 0);
    tessmor::SetFixtureFlag(0);
    tessmor::SetFixtureLodIndex(3);
    EXPECT_EQ(tessmor::GetFixtureFlag(), 0);
    EXPECT_EQ(tessmor::GetFixtureLodIndex(), 3);
    tessmor::SetFixtureFlag(1);
    tessmor::SetFixtureLodIndex(0);
}

TEST(FixtureRecords, BoxHelpersOnEngineValues)
{
    AxisBox box;
    tessmor::SetBox(box, 0, 0, 0, 2, 4, 6);
    NiTransform t;
    t.m_Translate = NiPoint3(1, 2, 3);
    t.m_fScale = 0.5f;
    const AxisBox moved = tessmor::TransformBox(box, t);
    EXPECT_FLOAT_EQ(moved.min[0], 1);
    EXPECT_FLOAT_EQ(moved.max[2], 6);
    AxisBox copy;
    tessmor::CopyBox(copy, moved);
    EXPECT_EQ(std::memcmp(&copy, &moved, sizeof copy), 0);

    NiCameraPtr camera = new NiCamera;
    camera->Update(0.0f);
    float w = 0;
    float h = 0;
    tessmor::SetBox(box, 9, -1, -1, 11, 1, 1);
    tessmor::BoxScreenSize(box, *camera, w, h);
    const NiFrustum& f = camera->GetViewFrustum();
    EXPECT_FLOAT_EQ(w, std::sqrt(12.0f) / 10.0f / (f.m_fRight - f.m_fLeft));
}

TEST(FixtureFileNameSearch, OffersTheBareFileNameOnce)
{
    tessmor::FixtureFileNameSearch search;
    search.SetFilePath("textures\\rock.dds");
    char buffer[64];
    ASSERT_TRUE(search.GetNextSearchPath(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "rock.dds");
    EXPECT_FALSE(search.GetNextSearchPath(buffer, sizeof buffer));
    search.Reset();
    EXPECT_FALSE(search.GetNextSearchPath(buffer, sizeof buffer)) << "once in its life";

    tessmor::FixtureFileNameSearch small;
    small.SetFilePath("a/b/longname.dds");
    char four[4];
    ASSERT_TRUE(small.GetNextSearchPath(four, sizeof four));
    EXPECT_STREQ(four, "lon");
}

TEST(FixtureFileNameSearch, BareNameRules)
{
    struct Case
    {
        const char* path;
        const char* bare;
    };
    for (const Case c :
         {Case{"textures\\rock.dds", "rock.dds"}, Case{"/x.dds", "/x.dds"}, Case{"a/b\\c.dds", "c.dds"},
          Case{"a\\b/c.dds", "c.dds"}, Case{"plain.dds", "plain.dds"}, Case{"\\x.dds", "x.dds"}})
    {
        EXPECT_STREQ(tessmor::FixtureFileNameSearch::BareFileName(c.path), c.bare) << c.path;
    }
}

TEST(FixtureTextureSource, AnswersNoTextureAndKeepsNothing)
{
    NiPointer<tessmor::FixtureTextureSource> source = new tessmor::FixtureTextureSource;
    NiSourceTexturePtr texture = NiSourceTexture::Create("rock.dds");
    source->SetTexture("rock.dds", texture);
    EXPECT_EQ(source->GetTexture("rock.dds", nullptr), nullptr);
}

NiNodePtr TexturedScene()
{
    NiNodePtr root = new NiNode;
    root->SetName("fixture");
    auto shape = NiPointer<NiTriShape>(
        new NiTriShape(4, geomtest::EngineArray(geomtest::SquarePositions()), nullptr, nullptr,
                       geomtest::EngineArray(std::vector<NiPoint2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1, 0, 2,
                       geomtest::EngineArray(geomtest::SquareTriangles())));
    shape->SetName("slab");
    NiTexturingPropertyPtr texturing = new NiTexturingProperty;
    NiSourceTexturePtr texture = NiSourceTexture::Create("textures\\stone.dds");
    texturing->SetBaseTexture(texture);
    shape->AttachProperty(texturing);
    root->AttachChild(shape);
    return root;
}

TEST(ReadFixtureScene, AGeneratedSceneLoadsWithoutTextures)
{
    NiNodePtr saved = TexturedScene();
    const auto file = MemoryFile(niftest::SaveScene({saved}));
    NiAVObjectPtr scene;
    tessmor::ReadFixtureScene(file.get(), scene, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->GetName(), "fixture");
    auto* node = NiDynamicCast(NiNode, scene);
    ASSERT_NE(node, nullptr);
    auto* shape = NiDynamicCast(NiTriShape, node->GetAt(0));
    ASSERT_NE(shape, nullptr);
    auto* texturing = static_cast<NiTexturingProperty*>(shape->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    ASSERT_NE(texturing->GetBaseMap(), nullptr);
    auto* texture = NiDynamicCast(NiSourceTexture, texturing->GetBaseMap()->GetTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetSourcePixelData(), nullptr) << "no pixels were read";
}

TEST(ReadFixtureScene, NoFileEmptyFileOrUnreadableBytesGiveNoScene)
{
    NiAVObjectPtr scene = new NiNode;
    tessmor::ReadFixtureScene(nullptr, scene, nullptr);
    EXPECT_EQ(scene, nullptr);
    scene = new NiNode;
    tessmor::ReadFixtureScene(MemoryFile({}).get(), scene, nullptr);
    EXPECT_EQ(scene, nullptr);
    scene = new NiNode;
    tessmor::ReadFixtureScene(MemoryFile({'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'e'}).get(),
                              scene, nullptr);
    EXPECT_EQ(scene, nullptr);
}

TEST(LoadFixtureScene, AnUnknownFixtureLoadsNothingAndDoesNotWait)
{
    Database db;
    NiAVObjectPtr scene = new NiNode;
    tessmor::LoadFixtureSceneByName(&db, scene, CorvAssets::kKindFixtures, "missing.nif", nullptr);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(tessmor::GetFixtureCount(&db), 0u);

    FileLoadJobRequest request(1, 1);
    tessmor::RequestFixtureFileByName(&db, &request, CorvAssets::kKindFixtures, "missing.nif");
    EXPECT_TRUE(request.GetFileName().empty());
    EXPECT_FALSE(tessmor::FixtureNeedsUpdating(&db, 0));
    EXPECT_FALSE(tessmor::RebuildFixture(&db, 0));
    EXPECT_FALSE(tessmor::DiscardFixtureFile(&db, 0, MemoryFile({1, 2, 3})));
}

TEST(LoadFixtureScene, ReadsThePreparedFileFromTheArchivesOnADiskThread)
{
    ScopedWorkingFolder working;
    Database db;
    db.SetBaseFolder();
    const int32_t rock = tessmor::GetFixtureIndex(&db, true, CorvAssets::kKindFixtures, "rock.nif");
    const int32_t tree = tessmor::GetFixtureIndex(&db, true, CorvAssets::kKindFixtures, "tree.nif");
    char path[tessmor::kFixtureFileNameSize];
    ASSERT_TRUE(tessmor::GetFixtureFileName(&db, rock, path));
    std::string entry = path;
    std::replace(entry.begin(), entry.end(), '\\', '/');
    NiNodePtr saved = TexturedScene();
    QmpWriter archive;
    archive.Add(entry, niftest::SaveScene({saved}), 1);
    ASSERT_TRUE(archive.WriteFile(working.Folder() / "fixtures.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive((working.Folder() / "fixtures.qmp").c_str()));
    thread_monitor::ThreadManager manager(true);

    NiAVObjectPtr scene;
    tessmor::LoadFixtureScene(&db, scene, rock, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->GetName(), "fixture");
    NiAVObjectPtr byName;
    tessmor::LoadFixtureSceneByName(&db, byName, CorvAssets::kKindFixtures, "ROCK.nif", nullptr);
    EXPECT_NE(byName, nullptr);
    NiAVObjectPtr missing = new NiNode;
    tessmor::LoadFixtureScene(&db, missing, tree, nullptr);
    EXPECT_EQ(missing, nullptr) << "no prepared file for the tree";
}

class CountedRequest : public FileLoadJobRequest
{
public:
    explicit CountedRequest(int* destroyed) : FileLoadJobRequest(1, 1), m_destroyed(destroyed) {}
    ~CountedRequest() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(RequestFixtureFile, ARequestWithNothingToLoadIsHandedBackThroughItsDeleter)
{
    Database db;
    int destroyed = 0;
    {
        thread_monitor::ThreadManager manager(true);
        auto* request = new CountedRequest(&destroyed);
        request->SetCompletionCallback(new JobRequest::CompletionDeleter);
        tessmor::RequestFixtureFile(&db, 3, request);
        manager.Update();
    }
    EXPECT_EQ(destroyed, 1);
}
} // namespace
