// Requests on the multi-builder thread: the pending list's drop and cancel rules on a builder
// that runs only when asked, and a stress run of designs, version messages and range passes
// against a real builder thread.
#include "core/threads/CorvThread.h"
#include "core/threads/ThreadManager.h"
#include "core/threads/WorkerThread.h"
#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "tests/support/world/MultiTestWorld.h"
#include "tests/world/multis/MultiTestMessages.h"
#include "world/multis/MultiDesignMessages.h"
#include "world/multis/MultiRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

class MultiBuilderThreadTest : public ::testing::Test
{
protected:
    explicit MultiBuilderThreadTest(int32_t mode = 0)
    {
        threads.AddThread(new WorkerThread(2, "QM-MultiBuilderThread", mode));
        for (uint32_t type = 100; type < 130; ++type)
        {
            multis.world.services.AddDefinition(type);
        }
        multis.assets.Add(kTestCollection, {{100, -1, -1, 0}, {101, 1, 1, 0}});
    }
    ~MultiBuilderThreadTest() override
    {
        WaitForMultiBuilderIdle(1);
        RunMultiMainThreadCommands();
    }

    thread_monitor::ThreadManager threads{false};
    ScopedMultiWorld multis;
};

class MultiBuilderThreadStressTest : public MultiBuilderThreadTest
{
protected:
    MultiBuilderThreadStressTest() : MultiBuilderThreadTest(CorvThread::kModeThreaded) {}
};

std::vector<uint8_t> DesignEntries(uint32_t count, uint16_t firstId)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t id = static_cast<uint16_t>(firstId + i % 20);
        bytes.insert(bytes.end(), {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id),
                                   static_cast<uint8_t>(i % 5), static_cast<uint8_t>(i / 5 % 5), 0});
    }
    return bytes;
}
} // namespace

TEST_F(MultiBuilderThreadTest, ASecondConstructRequestWaitsForTheFirstAndADesignCancelsIt)
{
    RunMultiMainThreadCommands();
    WaitForMultiBuilderIdle(1);
    ASSERT_EQ(GetPendingMultiRequestCount(), 0u);
    auto* first = new MultiConstructRequest(kTestHouse + 7, nullptr, nullptr, false);
    SubmitMultiRequest(first);
    SubmitMultiRequest(new MultiConstructRequest(kTestHouse + 7, nullptr, nullptr, false));
    EXPECT_EQ(GetPendingMultiRequestCount(), 1u) << "the second is dropped";
    EXPECT_FALSE(first->IsCancelled());
    HouseDesignFields design;
    design.serial = kTestHouse + 7;
    SubmitMultiRequest(new MultiNetworkBuildRequest(design));
    EXPECT_TRUE(first->IsCancelled());
    EXPECT_EQ(GetPendingMultiRequestCount(), 2u);
    WaitForMultiBuilderIdle(1);
    EXPECT_EQ(GetPendingMultiRequestCount(), 0u);
    SubmitMultiRequest(new MultiConstructRequest(kTestHouse + 7, nullptr, nullptr, false));
    EXPECT_EQ(GetPendingMultiRequestCount(), 1u) << "accepted once the first has finished";
}

TEST_F(MultiBuilderThreadTest, OfTwoDesignsInARowOnlyTheSecondIsApplied)
{
    multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 3, 1, DesignEntries(1, 110)));
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 4, 2, DesignEntries(2, 112)));
    WaitForMultiBuilderIdle(1);
    RunMultiMainThreadCommands();
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetVersion(), 4u);
    EXPECT_EQ(multi->GetComponentCount(), 2u);
    EXPECT_EQ(multis.shell.Count("MULTI: Updating multi template (v0), object 1073741825\n"), 1u);
}

TEST_F(MultiBuilderThreadTest, ADesignForAnUnbuiltMultiBuildsItWithoutASecondRequest)
{
    const QMObjectPtr house = multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    WaitForMultiBuilderIdle(1);
    multis.manager->RemoveMulti(kTestHouse, 0);
    multis.manager->RegisterMultiComponent(kTestHouse, ScopedMultiWorld::MultiOf(house));
    HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, 5, 1, DesignEntries(1, 110)));
    EXPECT_EQ(GetPendingMultiRequestCount(), 1u);
    WaitForMultiBuilderIdle(1);
    RunMultiMainThreadCommands();
    EXPECT_EQ(GetPendingMultiRequestCount(), 0u);
    const auto multi = multis.manager->FindVisibleMulti(kTestHouse);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetVersion(), 5u);
    EXPECT_FALSE(multi->IsTemplateDirty()) << "the design's own request built it";
    EXPECT_EQ(multis.shell.Count("MULTI:    Creating 1073741825 from scratch, now in visible map\n"), 2u);
}

TEST_F(MultiBuilderThreadTest, ARequestWhoseMultiObjectWasDeletedBuildsNothing)
{
    QMObjectPtr house = multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    WaitForMultiBuilderIdle(1);
    RunMultiMainThreadCommands();
    const auto multi = std::make_shared<QMMultiStatics>(0, nullptr);
    multi->AddComponent(MultiComponent{110, 0, 0, 0});
    std::weak_ptr<QMObjectComponentMulti> component = ScopedMultiWorld::MultiOf(house);
    SubmitMultiRequest(new MultiConstructRequest(kTestHouse, multi, component.lock(), false));
    multis.world.manager->DeleteObject(house->GetId());
    house.reset();
    multis.world.manager->Update(2.0f);
    ASSERT_TRUE(component.expired());
    WaitForMultiBuilderIdle(1);
    EXPECT_TRUE(multi->IsTemplateDirty());
    EXPECT_EQ(GetPendingMultiRequestCount(), 0u);
}

TEST_F(MultiBuilderThreadStressTest, DesignsAndVersionsWhileThePlayerWalksInAndOut)
{
    multis.AddHouse(kTestHouse, kTestCollection, 10, 10);
    uint32_t revision = 0;
    for (int round = 0; round < 120; ++round)
    {
        ++revision;
        const uint32_t count = 5 + static_cast<uint32_t>(round % 7) * 10;
        const std::vector<uint8_t> entries = DesignEntries(count, 100);
        switch (round % 3)
        {
        case 0:
            HandleHouseDesign(HouseDesignMessage(0, round % 2, kTestHouse, revision,
                                                 static_cast<uint16_t>(count), entries));
            break;
        case 1:
        {
            const std::vector<uint8_t> packed = DeflateBytes(entries);
            std::vector<uint8_t> data = {
                static_cast<uint8_t>(entries.size() >> 8), static_cast<uint8_t>(entries.size()),
                static_cast<uint8_t>(packed.size() >> 8), static_cast<uint8_t>(packed.size())};
            data.insert(data.end(), packed.begin(), packed.end());
            HandleHouseDesign(
                HouseDesignMessage(1, 0, kTestHouse, revision, static_cast<uint16_t>(count), data));
            break;
        }
        default:
        {
            std::vector<uint8_t> design = {1};
            AppendDesignPlane(design, 0, 0, entries);
            HandleHouseDesign(
                HouseDesignMessage(3, 0, kTestHouse, revision, static_cast<uint16_t>(count), design));
            break;
        }
        }
        HandleMultiVersion(MultiVersionMessage(kTestHouse, revision));
        const bool near = (round / 10) % 2 == 0;
        multis.manager->UpdateVisibleMultis(near ? 12 : 3000, near ? 12 : 3000);
        std::vector<QMObjectPtr> tiles;
        multis.manager->CollectMultiObjectsAt(11, 11, tiles);
        RunMultiMainThreadCommands();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    multis.manager->UpdateVisibleMultis(12, 12);
    WaitForMultiBuilderIdle(1);
    RunMultiMainThreadCommands();
    EXPECT_EQ(GetPendingMultiRequestCount(), 0u);

    // The cache reopens cleanly and holds the last design.
    const std::string path = multis.manager->GetDiskCachePath();
    GetService<IObjectManagerMultis>().StopMultiManager();
    CircularPoolMemoryMappedFile pool(path.c_str());
    ASSERT_NE(pool.Open(), nullptr);
    int32_t length = 0;
    bool damaged = false;
    const uint8_t* payload = pool.GetRecord(static_cast<int32_t>(kTestHouse), &length, &damaged);
    EXPECT_FALSE(damaged);
    ASSERT_NE(payload, nullptr);
    ASSERT_GE(length, 8);
    EXPECT_EQ(uint32_t{payload[0]} | (uint32_t{payload[1]} << 8), revision & 0xFFFF);
    const uint32_t count = uint32_t{payload[4]} | (uint32_t{payload[5]} << 8);
    EXPECT_EQ(static_cast<uint32_t>(length), 8 + 5 * count);
    pool.Close();
    GetService<IObjectManagerMultis>().StartMultiManager();
}
