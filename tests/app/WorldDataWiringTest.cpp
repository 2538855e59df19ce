// The world manager's services as the shell installs them: its events reach the handlers on the
// application's event processor (the world viewer listens for the facet change there), and the
// house-contents question reads the user setting.
#include "app/settings/UserSettings.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/ProcessServices.h"
#include "app/shell/QMApplication.h"
#include "core/events/BaseProcessorObj.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "net/login/CrashReport.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/terrain/TerrainTriShape.h"
#include "tests/app/ScopedFolderNames.h"
#include "tests/app/ShellTestFixture.h"
#include "tests/support/render/TerrainChunkRecords.h"
#include "world/data/FacetChangeEvent.h"
#include "world/data/WorldDataServices.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint32_t kOtherEvent = 0x30004;

class EventRecorder final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        ids.push_back(event.GetId());
        if (const auto* change = dynamic_cast<const FacetChangeEvent*>(&event))
        {
            facets.push_back(change->GetFacet());
        }
    }
    std::vector<uint32_t> ids;
    std::vector<int32_t> facets;
};

class WorldDataWiringTest : public ShellTest
{
protected:
    ScopedFolderNames m_names;
};

TEST_F(WorldDataWiringTest, TheWorldsEventsReachTheApplicationsHandlers)
{
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    InstallProcessServices();
    EventRecorder recorder;
    EventProcessor* processor = app.GetEventProcessor();
    ASSERT_NE(processor, nullptr);
    processor->AddHandler(&recorder, FacetChangeEvent::kId, &recorder);
    processor->AddHandler(&recorder, kOtherEvent, &recorder);

    GetService<WorldDataServices>().DispatchFacetChange(3);
    GetService<WorldDataServices>().DispatchEvent(kOtherEvent);
    EXPECT_EQ(recorder.ids, (std::vector<uint32_t>{FacetChangeEvent::kId, kOtherEvent}));
    EXPECT_EQ(recorder.facets, std::vector<int32_t>{3});

    EXPECT_FALSE(GetService<WorldDataServices>().GetDisplayAllHouseContents());
    GetUserSettings().graphics.bDisplayAllHouseContents = true;
    EXPECT_TRUE(GetService<WorldDataServices>().GetDisplayAllHouseContents());

    processor->RemoveHandler(FacetChangeEvent::kId, &recorder);
    processor->RemoveHandler(kOtherEvent, &recorder);
    RemoveProcessServices();
    GetService<WorldDataServices>().DispatchFacetChange(4);
    EXPECT_EQ(recorder.facets, std::vector<int32_t>{3}) << "removed with the other services";
    app.Shutdown();
}

TEST_F(WorldDataWiringTest, TheStoredLocationReachesTheCrashReport)
{
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    InstallProcessServices();
    GetService<WorldDataServices>().LastLocationStored(1500, 1600, -5, 2);
    CrashReport record;
    BuildCrashReport(record, nullptr, "CRASH");
    EXPECT_EQ(record.x, 1500);
    EXPECT_EQ(record.y, 1600);
    EXPECT_EQ(record.z, 251) << "a negative height keeps its byte";
    EXPECT_EQ(record.facet, 2);
    SetCrashReportPosition(0, 0, 0, 0);
    RemoveProcessServices();
    app.Shutdown();
}

TEST_F(WorldDataWiringTest, ChunkJobsBuildTheTerrainAndItsPickMesh)
{
    NiInit(nullptr);
    InstallProcessServices();
    {
        auto chunk = qm::test::MakeTerrainChunk(64, 32, 4, 3);
        NiPointer<NiNode> pick = new NiNode;
        NiPointer<NiNode> terrain = new NiNode;
        GetService<WorldDataServices>().BuildTerrainGeometry(64, 32, *chunk, pick, terrain);
        ASSERT_EQ(pick->GetChildCount(), 1u);
        auto* node = NiDynamicCast(QMTerrainCollisionNode, pick->GetAt(0));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetChunkKey(), chunk->key.load());
        ASSERT_EQ(terrain->GetChildCount(), 1u);
        auto* shape = NiDynamicCast(TerrainTriShape, terrain->GetAt(0));
        ASSERT_NE(shape, nullptr);
        // Ready to draw: the shape's properties were pushed down.
        EXPECT_NE(shape->GetPropertyState(), nullptr);
    }
    RemoveProcessServices();
    NiShutdown();
}
} // namespace
