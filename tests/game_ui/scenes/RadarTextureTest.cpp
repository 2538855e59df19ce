// The radar texture: zoom to level and scale, texture sizes, the conversions between window and
// world, the largest zoom of an area, the teleport request without a radar, the facet tables, the
// due-check of the image and the texture coordinates the radar model publishes.
#include "RadarTestSupport.h"
#include "core/static/ServiceSlot.h"
#include "tests/support/ScriptApiHostCheck.h"

namespace RadarTest
{
namespace
{
using qm_scenes::RadarTexture;

TEST_F(RadarFixture, TheZoomChoosesTheLevelAndScaleAndAnUnchangedZoomUpdatesNothing)
{
    const struct
    {
        const char* call;
        int32_t facet;
        float zoom;
        uint32_t level;
        float scale;
    } cases[] = {
        {"QMSetRadarZoom(5)", 0, 1.0f, 4, 0.505f},
        {"QMSetRadarZoom(-3)", 0, -2.0f, 0, 3.0f},
        {"QMSetRadarZoom(0.1)", 0, 0.1f, 0, 0.7505f},
        {"QMSetRadarZoom(0.5)", 0, 0.5f, 2, 0.7525f},
        {"QMSetRadarZoom(0)", 0, 0.0f, 0, 1.0f},
        // Two levels only: the level stops at the last, the scale stays the zoom's.
        {"QMSetRadarZoom(1)", 1, 1.0f, 1, 0.505f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        RadarTexture& radar = CentredRadar(500, 500, 0, c.facet);
        radar.SetZoom(0.25f);
        EXPECT_EQ(Call(c.call), "");
        EXPECT_EQ(radar.GetZoom(), c.zoom);
        EXPECT_EQ(radar.GetLevel(), c.level);
        EXPECT_NEAR(radar.GetZoomScale(), c.scale, 1e-6f);
        // Marked dirty, any update would rebuild: the same zoom again must not reach one.
        const uint32_t rebuilds = radar.GetRebuildCount();
        qm_scenes::MarkRadarDirty();
        EXPECT_EQ(Call(c.call), "");
        EXPECT_EQ(radar.GetRebuildCount(), rebuilds);
        EXPECT_TRUE(qm_scenes::IsRadarDirty());
        qm_scenes::ClearRadarDirty();
        qm_scenes::DestroyRadarTexture();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(RadarFixture, TheTextureIsTheWindowRaisedToPowersOfTwoUnderItsName)
{
    qm_scenes::CreateRadarTexture();
    const struct
    {
        const char* call;
        uint32_t width;
        uint32_t height;
    } cases[] = {
        {"QMRadarSetWindowSize(200, 150, true, false)", 256, 256},
        {"QMRadarSetWindowSize(3, 3, true, false)", 4, 4},
        {"QMRadarSetWindowSize(257, 64, false, true)", 512, 64},
        {"QMRadarSetWindowSize(-20, 0, true, false)", 4, 4},
        {"QMRadarSetWindowSize(1e9, 100, true, false)", 4096, 128},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        publisher.calls.clear();
        EXPECT_EQ(Call(c.call), "");
        const RadarTexture& radar = *qm_scenes::FindRadarTexture();
        EXPECT_EQ(radar.GetTextureWidth(), c.width);
        EXPECT_EQ(radar.GetTextureHeight(), c.height);
        EXPECT_EQ(radar.GetPixels()->GetWidth(0), c.width);
        EXPECT_EQ(radar.GetPixels()->GetHeight(0), c.height);
        EXPECT_EQ(publisher.calls, std::vector<std::string>{"set radar_texture"});
        EXPECT_NE(publisher.Texture("radar_texture"), nullptr);
    }
    qm_scenes::DestroyRadarTexture();
    EXPECT_FALSE(publisher.Has("radar_texture"));
}

TEST_F(RadarFixture, WindowAndWorldPositionsConvertBothWays)
{
    const struct
    {
        float zoom;
        float rotation;
        int32_t centreX;
        int32_t worldX, worldY;
        int32_t radarX, radarY;
    } cases[] = {
        {0.0f, 0.0f, 500, 500, 500, 100, 100},
        {0.0f, 0.0f, 500, 510, 480, 110, 80},
        {0.0f, 90.0f, 500, 510, 500, 100, 110},
        {-1.0f, 0.0f, 500, 510, 500, 120, 100},
        // Level 2: a radar pixel is four cells, at scale 0.7525.
        {0.5f, 0.0f, 500, 540, 500, 107, 100},
        // A centre of -1 halves to 0 at level 1: the cells count one to one there.
        {0.3f, 0.0f, -1, 9, 500, 107, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.rotation << " " << c.worldX);
        RadarTexture& radar = CentredRadar(c.centreX, 500);
        radar.SetZoom(c.zoom);
        radar.SetRotation(c.rotation);
        EXPECT_EQ(
            Call("QMGetWorldPosToRadar(" + std::to_string(c.worldX) + ", " + std::to_string(c.worldY) + ")"),
            std::to_string(c.radarX) + "," + std::to_string(c.radarY));
        if (c.zoom <= 0.0f)
        {
            EXPECT_EQ(Call("QMGetRadarPosToWorld(" + std::to_string(c.radarX) + ", " +
                           std::to_string(c.radarY) + ", false)"),
                      std::to_string(c.worldX) + "," + std::to_string(c.worldY));
        }
        qm_scenes::DestroyRadarTexture();
    }
    // Screen positions lose the window's offset first (the UI scale is 1 without an interface).
    CentredRadar(500, 500).SetRotation(0.0f);
    Call("QMSetRadarZoom(0)");
    EXPECT_EQ(Call("QMRadarSetWindowOffset(50.7, 60)"), "");
    EXPECT_EQ(Call("QMGetRadarPosToWorld(160, 150, true)"), "510,490");
    EXPECT_EQ(Call("QMGetRadarPosToWorld(160, 150, false)"), "560,550");
}

TEST_F(RadarFixture, TheLargestZoomOfAnAreaGrowsWithItsSize)
{
    EXPECT_EQ(Call("QMRadarGetMaxZoomForMap(0, 1)"), "0") << "e is about 636";
    const std::string wide = Call("QMRadarGetMaxZoomForMap(0, 2)");
    EXPECT_NEAR(std::stod(wide), 0.25, 1e-3) << "e is about 1400";
    EXPECT_EQ(Call("QMRadarGetMaxZoomForMap(0, 3)"), "1") << "no rectangle, no bounds";
    EXPECT_EQ(Call("QMRadarGetMaxZoomForMap(0, 9)"), "1");
    EXPECT_EQ(Call("QMRadarGetMaxZoomForMap(4, 0)"), "1") << "no definition";
    EXPECT_EQ(Call("QMRadarGetMaxZoomForMap(-1, 0)"), "1");
}

TEST_F(RadarFixture, ATeleportRequestGoesOutWithoutARadarAndTheRadarsFunctionsAnswerNothing)
{
    TeleportRecorder recorder;
    application.bus.AddHandler(&recorder, Core::TeleportRequest::kEventId, &recorder);
    EXPECT_EQ(Call("QMCenterRadarOnLocation(1200.9, 1300, 1, 0, true)"), "");
    EXPECT_EQ(Call("QMCenterRadarOnLocation(1, 2, 0, 0, false)"), "");
    EXPECT_EQ(recorder.requests, (std::vector<std::array<int32_t, 3>>{{1200, 1300, 1}}));
    for (const char* call :
         {"QMGetRadarFacet()", "QMGetPhysicalRadarFacet()", "QMGetRadarArea()", "QMGetRadarCenter()",
          "QMGetWorldPosToRadar(1, 2)", "QMGetRadarPosToWorld(1, 2, true)", "QMSetRadarZoom(0.5)",
          "QMRadarSetWindowSize(10, 10, true, true)"})
        EXPECT_EQ(Call(call), "") << call;
    EXPECT_EQ(qm_scenes::FindRadarTexture(), nullptr);

    // With a radar the same call moves it as well.
    CentredRadar(500, 500);
    EXPECT_EQ(Call("QMCenterRadarOnLocation(300, 310, 1, 1, true)"), "");
    EXPECT_EQ(Call("QMGetRadarCenter()"), "300,310");
    EXPECT_EQ(Call("QMGetRadarFacet()"), "1");
    EXPECT_EQ(Call("QMGetPhysicalRadarFacet()"), "0") << "area 1 of facet 1 shows facet 0's images";
    EXPECT_EQ(Call("QMGetRadarArea()"), "1");
    EXPECT_EQ(recorder.requests.size(), 2u);
    application.bus.RemoveHandler(Core::TeleportRequest::kEventId, &recorder);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RadarFixture, TheFacetTablesAnswerFromTheDefinitions)
{
    const struct
    {
        const char* call;
        const char* result;
    } cases[] = {
        {"QMRadarGetFacetLabel(0)", "1075000"},
        {"QMRadarGetFacetLabel(1.8)", "1075001"},
        {"QMRadarGetFacetLabel(2)", ""},
        {"QMRadarGetAreaLabel(0, 2)", "1076002"},
        {"QMRadarGetAreaLabel(5, 2)", ""},
        {"QMRadarGetFacetDimensions(0)", "1024,1024"},
        {"QMRadarGetFacetDimensions(-1)", ""},
        {"QMRadarGetAreaDimensions(0, 1)", "100,100,600,500"},
        {"QMRadarGetAreaCount(0)", "4"},
        {"QMRadarGetAreaCount(1)", "2"},
        {"QMRadarGetAreaCount(3)", ""},
        {"QMRadarIsLocationInArea(600, 500, 0, 1)", "true"},
        {"QMRadarIsLocationInArea(601, 500, 0, 1)", "false"},
        {"QMRadarIsLocationInArea(10, 10, 0, -1)", "false"},
        {"QMRadarIsLocationInArea(10, 10, 3, 0)", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.call), c.result) << c.call;
    EXPECT_TRUE(messages.empty());
}

// Arguments that do not match: no values, no error (the script goes on to its next statement,
// which is what gives the empty answer here), no message, and the radar as it was.
TEST_F(RadarFixture, ArgumentsThatDoNotMatchAnswerNothingQuietlyAndChangeNothing)
{
    RadarTexture& radar = CentredRadar(500, 500);
    for (const char* call :
         {"QMSetRadarZoom('near')", "QMSetRadarZoom()", "QMSetRadarZoom(1, 2)", "QMSetRadarRotation({})",
          "QMRadarSetWindowSize(10, 10, 1, true)", "QMGetRadarPosToWorld(1, 2)",
          "QMRadarSetCenterOnPlayer(1)", "QMCenterRadarOnLocation(700, 700, 0, 0)",
          "QMRadarSetWindowOffset(nil, 3)", "QMGetWorldPosToRadar('a', 1)", "QMRadarGetFacetLabel('a')",
          "QMRadarGetAreaLabel(0)", "QMRadarGetFacetDimensions()", "QMRadarGetAreaDimensions(0, false)",
          "QMRadarGetAreaCount('a')", "QMRadarIsLocationInArea(600, 500, 0)",
          "QMRadarGetMaxZoomForMap(true, 0)"})
        EXPECT_EQ(Call(call), "") << call;
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(radar.GetZoom(), 0.1f);
    EXPECT_EQ(radar.GetTextureWidth(), 256u);
    EXPECT_EQ(radar.GetCentreX(), 500);
    EXPECT_EQ(radar.GetCentreY(), 500);
    // The same script goes on past a call that does not match.
    EXPECT_EQ(Call("QMSetRadarZoom('near'), QMRadarGetAreaCount(0)"), "nil,4");
}

TEST_F(RadarFixture, TheImageIsCutAgainOnlyWhenItIsDue)
{
    const struct
    {
        const char* what;
        std::function<void(RadarTexture&)> change;
        bool rebuilt;
    } cases[] = {
        {"nothing", [](RadarTexture& r) { r.Update(); }, false},
        {"dirty", [](RadarTexture&) { qm_scenes::UpdateRadarIfDirty(); }, false},
        {"marked dirty",
         [](RadarTexture&)
         {
             qm_scenes::MarkRadarDirty();
             qm_scenes::UpdateRadarIfDirty();
         },
         true},
        {"a rotation", [](RadarTexture& r) { r.SetRotation(90.0f); }, false},
        {"a move inside the covered rectangle", [](RadarTexture& r) { r.SetCenter(527, 473, 0, 0, 0); },
         false},
        {"a move to its edge", [](RadarTexture& r) { r.SetCenter(528, 500, 0, 0, 0); }, true},
        {"a move past its top", [](RadarTexture& r) { r.SetCenter(500, 472, 0, 0, 0); }, true},
        {"another area", [](RadarTexture& r) { r.SetCenter(500, 500, 0, 1, 0); }, true},
        {"another facet", [](RadarTexture& r) { r.SetCenter(500, 500, 0, 0, 1); }, true},
        {"another level", [](RadarTexture& r) { r.SetZoom(0.5f); }, true},
        {"an invalid image", [](RadarTexture& r) { r.SetWindowSize(200, 200, true, false); }, true},
        {"an image that cannot be cut", [](RadarTexture& r) { r.SetCenter(500, 500, 0, 0, 4); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RadarTexture& radar = CentredRadar(500, 500);
        ASSERT_TRUE(radar.IsValid());
        // A 256-texel texture around 500, its corner on a block.
        EXPECT_EQ(radar.GetCovered(), (qm_maps::MapWindow{372, 628, 372, 628}));
        const uint32_t before = radar.GetRebuildCount();
        c.change(radar);
        EXPECT_EQ(radar.GetRebuildCount(), before + (c.rebuilt ? 1u : 0u));
        EXPECT_FALSE(qm_scenes::IsRadarDirty());
        qm_scenes::DestroyRadarTexture();
    }
}

TEST_F(RadarFixture, AnImageThatCannotBeCutLeavesThePreviousOne)
{
    RadarTexture& radar = CentredRadar(500, 500);
    const std::vector<uint8_t> image(radar.GetPixels()->GetPixels(0),
                                     radar.GetPixels()->GetPixels(0) + radar.GetPixels()->GetSizeInBytes(0));
    radar.SetCenter(300, 300, 0, 0, 4);
    EXPECT_EQ(radar.GetCovered(), (qm_maps::MapWindow{372, 628, 372, 628}));
    EXPECT_EQ(radar.GetBuiltFacet(), 0);
    EXPECT_EQ(std::vector<uint8_t>(radar.GetPixels()->GetPixels(0),
                                   radar.GetPixels()->GetPixels(0) + radar.GetPixels()->GetSizeInBytes(0)),
              image);
    // The facet's own images came through: the copy traced block (0, 0) of the texture to
    // block (93, 93) of level 0.
    const std::array<uint8_t, 8> corner = facetimage::TracedBlock(0, 93, 93);
    EXPECT_EQ(std::memcmp(image.data(), corner.data(), corner.size()), 0);
}

TEST_F(RadarFixture, TheRadarModelSeesTheViewsTexelScaleAndRotation)
{
    RadarTexture& radar = CentredRadar(500, 500);
    const struct
    {
        const char* what;
        std::function<void()> change;
        int32_t x, y;
        float scale, rotation;
    } cases[] = {
        {"at the start", [] {}, 28, 28, 0.7505f, 45.0f},
        {"moved inside", [&] { radar.SetCenter(510, 490, 0, 0, 0); }, 38, 18, 0.7505f, 45.0f},
        // Centre (255, 245) at level 1; the texture's corner (127, 117) down to a block.
        {"zoomed to level 1", [&] { radar.SetZoom(0.3f); }, 31, 29, 0.7515f, 45.0f},
        {"turned", [&] { Call("QMSetRadarRotation(30)"); }, 31, 29, 0.7515f, 30.0f},
        {"a narrow window",
         [&]
         {
             radar.SetWindowSize(101, 60, true, false);
             radar.SetCenter(510, 490, 0, 0, 0);
         },
         17, 3, 0.7515f, 30.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        const qm_minimodels::RadarTextureCoordinates coordinates =
            ServiceSlot<qm_minimodels::IRadarTextureView>::GetInstalled()->GetTextureCoordinates();
        EXPECT_EQ(coordinates.x, c.x);
        EXPECT_EQ(coordinates.y, c.y);
        EXPECT_NEAR(coordinates.scale, c.scale, 1e-6f);
        EXPECT_EQ(coordinates.rotation, c.rotation);
    }
    qm_scenes::DestroyRadarTexture();
    EXPECT_EQ(ServiceSlot<qm_minimodels::IRadarTextureView>::GetInstalled(), nullptr);
}

TEST_F(RadarFixture, TheCentreMovedEventRecentresTheRadarThatFollowsNobodyOnlyWithAPlayer)
{
    RadarTexture& radar = *qm_scenes::CreateRadarTexture();
    ASSERT_EQ(application.bus.SubscriberCount(qm_scenes::kRadarCentreMovedEvent), 1u);
    radar.SetWindowSize(200, 200, true, true);
    radar.SetCenter(400, 400, 0, 0, 0);
    Event moved(qm_scenes::kRadarCentreMovedEvent);
    application.bus.Dispatch(moved);
    EXPECT_EQ(radar.GetCentreX(), 400) << "no player, nothing happens";
    qm_scenes::DestroyRadarTexture();
    EXPECT_EQ(application.bus.SubscriberCount(qm_scenes::kRadarCentreMovedEvent), 0u);
}

TEST(RadarFunctionNames, TheRegisteredNamesAreTheReferenceList)
{
    LuaScriptHost host;
    qm_scenes::RegisterRadarLuaFunctions(host);
    const NameDifferences differences = CompareHostWithScriptApi(host, {"radar"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
    EXPECT_TRUE(differences.duplicated.empty());
}
} // namespace
} // namespace RadarTest
