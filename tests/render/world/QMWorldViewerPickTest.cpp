// Picking under the mouse: sprites and terrain found along the pick ray in order, the texel test
// of each sprite, the viewport's strict and inclusive edges, the player left out on request, the
// circle of transparency's filter, the multi preview at the first terrain cell; the screen
// projection's inclusive edges; the target list's top point and circle filter.
#include "render/world/QMWorldViewer.h"

#include "engine/collision/NiPick.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShapeData.h"
#include "net/core/GameServerConnection.h"
#include "render/components/QMObjectComponentSprite.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMTarget.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/data/WorldCoordinates.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace worldpick
{
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kHoleArt = 1300;
constexpr uint32_t kSolidArt = 1301;
constexpr const char* kHoleTexture = "Data\\SpriteArt\\hole.tga";
constexpr const char* kSolidTexture = "Data\\SpriteArt\\solid.tga";
// The cell the camera looks at.
constexpr int32_t kCentre = 100;

class PickShell final : public IWorldViewerShell
{
public:
    WorldViewportSettings GetViewportSettings() override { return viewport; }
    void SetViewportSettings(const WorldViewportSettings& settings) override { viewport = settings; }
    void GetResolution(uint32_t& w, uint32_t& h) override
    {
        w = kWidth;
        h = kHeight;
    }
    bool GetCircleOfTransparency() override { return circle; }
    bool GetMousePosition(int32_t& x, int32_t& y) override
    {
        x = mouseX;
        y = mouseY;
        return true;
    }
    bool IsCursorShown() override { return cursorShown; }
    bool GetIgnoreMouseActionsOnSelf() override { return ignoreSelf; }
    void GetUiScreenSize(float& w, float& h) override
    {
        w = uiWidth;
        h = uiHeight;
    }

    WorldViewportSettings viewport;
    bool circle = false;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    bool cursorShown = true;
    bool ignoreSelf = false;
    float uiWidth = kWidth;
    float uiHeight = kHeight;
};

class PickWorld final : public IWorldViewerWorld
{
public:
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    bool HasObjectManager() override { return true; }
    int32_t GetTerrainZ(int32_t, int32_t) override { return terrainZ; }
    bool GetTileContents(int32_t, int32_t, std::vector<std::shared_ptr<IQMObject>>& list) override
    {
        list = contents;
        return true;
    }
    bool IsHouseCustomising() override { return customising; }
    void MoveMultiPreview(int32_t x, int32_t y, int32_t z) override { moves.push_back({x, y, z}); }

    std::shared_ptr<IQMObject> player;
    int32_t terrainZ = 0;
    std::vector<std::shared_ptr<IQMObject>> contents;
    bool customising = false;
    std::vector<std::vector<int32_t>> moves;
};

// The engine's quad data: corners in order top-left, top-right, bottom-left, bottom-right.
NiTriShapeData* MakePickQuad(const NiPoint3 (&corners)[4], const NiPoint2 (&uvs)[4])
{
    auto* const vertices = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
    auto* const texture = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 4));
    auto* const indices = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
    const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
    {
        vertices[i] = corners[i];
        texture[i] = uvs[i];
    }
    for (int i = 0; i < 6; ++i)
        indices[i] = triangles[i];
    return new NiTriShapeData(4, vertices, nullptr, nullptr, texture, 1, 0, 2, indices);
}

class WorldViewerPickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServiceSlot<IWorldViewerAccess>::Install(nullptr);
        m_archive.Add("Data/SpriteArt/hole.tga", WriteTga32(HalfHole()));
        m_archive.AddTexture("Data/SpriteArt/solid.tga", 40, 40);
        m_archive.AddTexture("Data/SystemTextures/missing.tga", 8, 8);
        ASSERT_TRUE(m_archive.Mount());
        m_renderer = std::make_unique<TestRenderer>(kWidth, kHeight);
        m_viewer = CreateWorldViewer();
        ASSERT_NE(m_viewer, nullptr);
        m_viewer->SetZoom(kMinZoom);
        LookAt(kCentre, kCentre);
    }
    void TearDown() override
    {
        m_objects.clear();
        m_world.player = nullptr;
        m_world.contents.clear();
        DestroyWorldViewer();
        DestroyGameServerConnection();
        m_renderer.reset();
    }

    // 40 x 40: the left half transparent, the right half opaque.
    static ArtImage HalfHole()
    {
        ArtImage image = MakeCheckerArt(40, 40, 40, 0xFFFFFFFFu, 0xFFFFFFFFu);
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 20; ++x)
                image.pixels[size_t{y} * 40 + x] = 0;
        return image;
    }

    void LookAt(int32_t x, int32_t y)
    {
        m_viewer->GetCamera()->SetTranslate(
            m_viewer->CellToRender(static_cast<float>(x), static_cast<float>(y), 0.0f) +
            m_viewer->GetCameraOffset());
        m_viewer->GetCamera()->Update(0.0f, true);
    }

    // A sprite object of 40 x 40 texels at the cell, built, with its pick node in the pick layer.
    std::shared_ptr<QMObject> MakeSprite(uint32_t art, const char* texture, uint64_t id, int32_t x, int32_t y,
                                         int32_t z, int32_t stack)
    {
        auto definition = std::make_shared<QMObjectDefinition>();
        definition->SetArtId(art);
        definition->SetBlockA({0, 0, 40, 40, static_cast<uint32_t>(-20), 0});
        definition->SetShader0(MakeQMShaderFilename(texture));
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(art);
        object->SetDisplayGraphic(art);
        object->SetPosition({x, y, z});
        object->SetStackIndex(stack);
        auto sprite = std::dynamic_pointer_cast<QMObjectComponentSprite>(m_viewer->CreateSprite());
        EXPECT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->Attach(object, definition));
        object->AddComponent(kComponentGraphics, sprite);
        sprite->Build();
        NiPointer<NiNode> holder = new NiNode;
        sprite->AttachToNode(holder, false);
        QMSceneGraph::AttachPickNode(holder);
        m_objects.push_back(object);
        return object;
    }

    // A level quad of terrain over cells [x0, x0 + n) x [y0, y0 + n) at a height, its texture
    // coordinates counting cells from the chunk's first cell.
    void AddTerrain(uint32_t chunkKey, int32_t x0, int32_t y0, int32_t n, int32_t z)
    {
        int32_t facet = 0;
        int32_t cx = 0;
        int32_t cy = 0;
        UnpackChunkKey(chunkKey, facet, cx, cy);
        const auto fx = static_cast<float>(x0);
        const auto fy = static_cast<float>(y0);
        const auto fn = static_cast<float>(n);
        const auto fz = static_cast<float>(z);
        const NiPoint3 corners[4] = {
            m_viewer->CellToRender(fx, fy, fz), m_viewer->CellToRender(fx + fn, fy, fz),
            m_viewer->CellToRender(fx, fy + fn, fz), m_viewer->CellToRender(fx + fn, fy + fn, fz)};
        const auto u0 = static_cast<float>(x0 - cx);
        const auto v0 = static_cast<float>(y0 - cy);
        const NiPoint2 uvs[4] = {{u0, v0}, {u0 + fn, v0}, {u0, v0 + fn}, {u0 + fn, v0 + fn}};
        QMSceneGraph::AttachPickNode(new QMTerrainCollisionNode(chunkKey, MakePickQuad(corners, uvs)));
    }

    // The window pixel of a render-space point.
    void ScreenOf(const NiPoint3& point, int32_t& x, int32_t& y) const
    {
        ASSERT_TRUE(m_viewer->WorldToScreen(point, x, y));
    }

    // A point of the sprite's quad: across and up as fractions of its width and height.
    NiPoint3 OnSprite(const QMObject& object, float across, float up) const
    {
        auto sprite =
            std::dynamic_pointer_cast<QMObjectComponentSprite>(object.GetComponent(kComponentGraphics));
        NiPoint3 corners[4];
        EXPECT_TRUE(sprite->GetPickCorners(corners)); // bottom-left, bottom-right, top-left, top-right
        const NiPoint3 bottom = corners[0] + (corners[1] - corners[0]) * across;
        const NiPoint3 top = corners[2] + (corners[3] - corners[2]) * across;
        return bottom + (top - bottom) * up;
    }

    void PickAt(const NiPoint3& point)
    {
        ScreenOf(point, m_shell.mouseX, m_shell.mouseY);
        m_viewer->PickUnderCursor(false);
    }

    std::vector<std::shared_ptr<IQMObject>> Picked() const
    {
        std::vector<std::shared_ptr<IQMObject>> picked;
        const QMTarget& target = *m_viewer->GetTarget();
        for (int32_t i = 0; i < target.GetObjectCount(); ++i)
            picked.push_back(target.GetObject(i));
        return picked;
    }

    // The cell where the ray through the mouse meets the level ground at height z.
    void GroundCellUnderMouse(int32_t z, int32_t& x, int32_t& y) const
    {
        NiPoint3 origin;
        NiPoint3 direction;
        ASSERT_TRUE(
            m_viewer->GetCamera()->WindowPointToRay(m_shell.mouseX, m_shell.mouseY, origin, direction));
        // The ground plane holds the cell corners at height z: the plane through three of them.
        const NiPoint3 a = m_viewer->CellToRender(0.0f, 0.0f, static_cast<float>(z));
        const NiPoint3 b = m_viewer->CellToRender(1.0f, 0.0f, static_cast<float>(z));
        const NiPoint3 c = m_viewer->CellToRender(0.0f, 1.0f, static_cast<float>(z));
        const NiPoint3 normal = (b - a).Cross(c - a);
        const float t = (a - origin).Dot(normal) / direction.Dot(normal);
        const NiPoint3 hit = origin + direction * t;
        // Along the cell axes: x from the first axis, y from the second.
        const NiPoint3 ex = b - a;
        const NiPoint3 ey = c - a;
        const NiPoint3 d = hit - a;
        const float sx = d.Dot(ex) / ex.Dot(ex);
        const float sy = d.Dot(ey) / ey.Dot(ey);
        x = static_cast<int32_t>(std::floor(sx));
        y = static_cast<int32_t>(std::floor(sy));
    }

    qm::test::SpriteArtEngine m_engine;
    qm::test::ArtArchive m_archive;
    PickShell m_shell;
    PickWorld m_world;
    ScopedService<IWorldViewerShell> m_shellSlot{&m_shell};
    ScopedService<IWorldViewerWorld> m_worldSlot{&m_world};
    std::unique_ptr<TestRenderer> m_renderer;
    QMWorldViewer* m_viewer = nullptr;
    std::vector<std::shared_ptr<QMObject>> m_objects;
};

TEST_F(WorldViewerPickTest, AnItemOverAStaticOverTheTerrainIsPickedNearestFirst)
{
    AddTerrain(MakeChunkKey(64, 64, 0), 64, 64, 96, 0);
    auto statik = MakeSprite(kSolidArt, kSolidTexture, 0x0000000100000001ull, kCentre, kCentre, 0, 1);
    auto item = MakeSprite(kHoleArt, kHoleTexture, 0x40000001ull, kCentre, kCentre, 0, 5);

    // On the item's opaque half: the item, then the static behind it, then the ground.
    PickAt(OnSprite(*item, 0.75f, 0.5f));
    EXPECT_EQ(Picked(), (std::vector<std::shared_ptr<IQMObject>>{item, statik}));
    ASSERT_EQ(m_viewer->GetTarget()->GetTerrainPointCount(), 1u);
    int32_t x = 0;
    int32_t y = 0;
    GroundCellUnderMouse(0, x, y);
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPoint(0).x, x);
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPoint(0).y, y);
    EXPECT_EQ(m_viewer->GetFirstClickableObjectId(), item->GetId());

    // On its transparent half the item is passed over and the static behind it is listed.
    PickAt(OnSprite(*item, 0.25f, 0.5f));
    EXPECT_EQ(Picked(), (std::vector<std::shared_ptr<IQMObject>>{statik}));
    // A static is no object a click reaches.
    EXPECT_EQ(m_viewer->GetFirstClickableObjectId(), 0u);

    // Off both sprites only the ground is left.
    PickAt(OnSprite(*item, 3.0f, 0.5f));
    EXPECT_TRUE(Picked().empty());
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPointCount(), 1u);

    // A gone object reads as null and gives no id.
    PickAt(OnSprite(*item, 0.75f, 0.5f));
    const uint64_t itemId = item->GetId();
    ASSERT_EQ(m_viewer->GetFirstClickableObjectId(), itemId);
    m_objects.clear();
    item.reset();
    EXPECT_EQ(m_viewer->GetTarget()->GetObject(0), nullptr);
    EXPECT_EQ(m_viewer->GetFirstClickableObjectId(), 0u);
}

TEST_F(WorldViewerPickTest, TheViewportsLeftAndTopEdgesAreOutsideAndItsRightAndBottomInside)
{
    m_shell.viewport = {0.5f, 0.5f, 0.25f, 0.25f};
    m_viewer->ApplyViewportRect();
    LookAt(kCentre, kCentre);
    AddTerrain(MakeChunkKey(0, 0, 0), 0, 0, 200, 0);
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    m_viewer->GetViewportRect(left, right, top, bottom);
    ASSERT_EQ(left, 160.0f);
    ASSERT_EQ(right, 480.0f);
    ASSERT_EQ(top, 120.0f);
    ASSERT_EQ(bottom, 360.0f);
    struct Case
    {
        int32_t x;
        int32_t y;
        bool picked;
    };
    const Case cases[] = {{160, 240, false}, {161, 240, true}, {480, 240, true}, {481, 240, false},
                          {320, 120, false}, {320, 121, true}, {320, 360, true}, {320, 361, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        m_shell.mouseX = c.x;
        m_shell.mouseY = c.y;
        m_viewer->PickUnderCursor(false);
        EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPointCount(), c.picked ? 1u : 0u);
    }
    // Skipped, or with the cursor hidden, the list is only emptied.
    m_shell.mouseX = 320;
    m_shell.mouseY = 240;
    m_viewer->PickUnderCursor(true);
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPointCount(), 0u);
    m_shell.cursorShown = false;
    m_viewer->PickUnderCursor(false);
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPointCount(), 0u);
}

TEST_F(WorldViewerPickTest, ThePlayerIsLeftOutWhenMouseActionsOnSelfAreIgnored)
{
    auto player = MakeSprite(kSolidArt, kSolidTexture, 0x40000002ull, kCentre, kCentre, 0, 5);
    m_world.player = player;
    auto statik = MakeSprite(kSolidArt, kSolidTexture, 0x0000000100000001ull, kCentre, kCentre, 0, 1);
    PickAt(OnSprite(*player, 0.5f, 0.5f));
    EXPECT_EQ(Picked(), (std::vector<std::shared_ptr<IQMObject>>{player, statik}));
    m_shell.ignoreSelf = true;
    m_viewer->PickUnderCursor(false);
    EXPECT_EQ(Picked(), (std::vector<std::shared_ptr<IQMObject>>{statik}));
}

TEST_F(WorldViewerPickTest, TheCircleOfTransparencyKeepsServerObjectsAndNormalListStaticsInOrder)
{
    // The player stands high: a low surface static is out of the normal list.
    auto player = std::make_shared<QMObject>();
    player->SetPosition({kCentre, kCentre, 40});
    m_world.player = player;
    auto surface = MakeSprite(kSolidArt, kSolidTexture, 0x0000000100000003ull, kCentre, kCentre, 0, 1);
    surface->SetFlags(QMSceneGraph::kRoofFlagSurface);
    auto statik = MakeSprite(kSolidArt, kSolidTexture, 0x0000000100000001ull, kCentre, kCentre, 0, 3);
    auto item = MakeSprite(kSolidArt, kSolidTexture, 0x40000001ull, kCentre, kCentre, 0, 5);
    const NiPoint3 point = OnSprite(*item, 0.5f, 0.5f);

    // A stencil quad between the camera and the sprites.
    NiPoint3 origin;
    NiPoint3 direction;
    ScreenOf(point, m_shell.mouseX, m_shell.mouseY);
    ASSERT_TRUE(m_viewer->GetCamera()->WindowPointToRay(m_shell.mouseX, m_shell.mouseY, origin, direction));
    const NiPoint3 centre =
        origin + direction * ((point - origin).Dot(direction) / direction.Dot(direction) * 0.5f);
    const NiPoint3 up = m_viewer->GetCamera()->GetWorldUpVector();
    const NiPoint3 right = m_viewer->GetCamera()->GetWorldRightVector();
    const NiPoint3 corners[4] = {centre + up - right, centre + up + right, centre - up - right,
                                 centre - up + right};
    const NiPoint2 uvs[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    QMSceneGraph::AttachPickNode(new QMStencilCollisionNode(MakePickQuad(corners, uvs)));

    m_viewer->SetCircleOfTransparency(false);
    m_viewer->PickUnderCursor(false);
    EXPECT_EQ(Picked(), (std::vector<std::shared_ptr<IQMObject>>{item, statik, surface}));
    m_viewer->SetCircleOfTransparency(true);
    m_viewer->PickUnderCursor(false);
    EXPECT_EQ(Picked(), (std::vector<std::shared_ptr<IQMObject>>{item, statik}));
}

TEST_F(WorldViewerPickTest, TwoTerrainHitsGiveTwoPointsAndOnlyTheFirstMovesThePreview)
{
    // Two levels over different chunks: the upper one is met first.
    AddTerrain(MakeChunkKey(64, 64, 0), 64, 64, 96, 20);
    AddTerrain(MakeChunkKey(0, 0, 1), 0, 0, 200, 0);
    // Off the cell corners under the centre, where rounding could tip a hit either way.
    m_shell.mouseX = 331;
    m_shell.mouseY = 247;
    m_world.terrainZ = 7;
    auto high = std::make_shared<QMObject>();
    high->SetPosition({1, 1, 12});
    auto low = std::make_shared<QMObject>();
    low->SetPosition({1, 1, 3});
    m_world.contents = {low, high};
    m_viewer->PickUnderCursor(false);
    ASSERT_EQ(m_viewer->GetTarget()->GetTerrainPointCount(), 2u);
    int32_t x = 0;
    int32_t y = 0;
    GroundCellUnderMouse(20, x, y);
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPoint(0).x, x);
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPoint(0).y, y);
    GroundCellUnderMouse(0, x, y);
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPoint(1).x, x);
    EXPECT_EQ(m_viewer->GetTarget()->GetTerrainPoint(1).y, y);
    const QMTarget::TerrainPoint first = m_viewer->GetTarget()->GetTerrainPoint(0);
    EXPECT_EQ(m_world.moves, (std::vector<std::vector<int32_t>>{{first.x, first.y, 12}}));

    // While a house is being customised the preview stays.
    m_world.customising = true;
    m_viewer->PickUnderCursor(false);
    EXPECT_EQ(m_world.moves.size(), 1u);
}

TEST_F(WorldViewerPickTest, WorldToScreenCountsEveryEdgeAsInside)
{
    const NiPoint3 point = m_viewer->CellToRender(kCentre + 2.0f, kCentre + 1.0f, 0.0f);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(m_viewer->WorldToScreen(point, x, y));
    ASSERT_GT(x, 4);
    ASSERT_GT(y, 4);
    // The edges are computed from the interface's screen size: size them onto the point.
    struct Case
    {
        WorldViewportSettings viewport;
        float uiWidth;
        float uiHeight;
        bool inside;
    };
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.0f}, 2.0f * fx, 2.0f * fy, true},         // left edge on x
        {{0.5f, 0.5f, 0.5f, 0.0f}, 2.0f * fx + 2.0f, 2.0f * fy, false}, // left edge past x
        {{0.5f, 0.5f, 0.0f, 0.0f}, 2.0f * fx, 2.0f * fy, true},         // right edge on x
        {{0.5f, 0.5f, 0.0f, 0.0f}, 2.0f * fx - 2.0f, 2.0f * fy, false}, // right edge before x
        {{0.5f, 0.5f, 0.0f, 0.5f}, 2.0f * fx, 2.0f * fy, true},         // top edge on y
        {{0.5f, 0.5f, 0.0f, 0.5f}, 2.0f * fx, 2.0f * fy + 2.0f, false}, // top edge past y
        {{0.5f, 0.5f, 0.0f, 0.0f}, 2.0f * fx, 2.0f * fy - 2.0f, false}, // bottom edge before y
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.uiWidth << " x " << c.uiHeight);
        m_shell.viewport = c.viewport;
        m_shell.uiWidth = c.uiWidth;
        m_shell.uiHeight = c.uiHeight;
        int32_t px = -1;
        int32_t py = -1;
        EXPECT_EQ(m_viewer->WorldToScreen(point, px, py), c.inside);
        EXPECT_EQ(px, x);
        EXPECT_EQ(py, y);
    }
}

TEST(TargetListTest, TheTopPointIsTheHighestSurfaceObjectElseTheHighestTerrainCell)
{
    class Heights final : public IWorldViewerWorld
    {
    public:
        int32_t GetTerrainZ(int32_t x, int32_t) override { return x == 5 ? 30 : 10; }
    } world;
    ScopedService<IWorldViewerWorld> slot{&world};
    const std::shared_ptr<QMTarget> target = QMTarget::Create();
    int32_t x = -1;
    int32_t y = -1;
    int32_t z = -1;
    target->GetTopPoint(x, y, z);
    EXPECT_EQ((std::vector<int32_t>{x, y, z}), (std::vector<int32_t>{0, 0, 0}));

    target->AddTerrainPoint(4, 4);
    target->AddTerrainPoint(5, 6);
    target->AddTerrainPoint(7, 7);
    target->GetTopPoint(x, y, z);
    EXPECT_EQ((std::vector<int32_t>{x, y, z}), (std::vector<int32_t>{5, 6, 30}));

    // A surface object wins over the terrain; the higher top of two.
    auto table = std::make_shared<QMObject>();
    table->SetFlags(0x200);
    table->SetHeight(6);
    auto shelf = std::make_shared<QMObject>();
    shelf->SetFlags(0x200);
    shelf->SetHeight(12);
    auto wall = std::make_shared<QMObject>(); // no surface: not counted however high
    wall->SetHeight(80);
    target->AddObject(wall);
    target->AddObject(table);
    target->AddObject(shelf);
    target->GetTopPoint(x, y, z);
    EXPECT_EQ(z, 12);
    shelf.reset();
    target->GetTopPoint(x, y, z);
    EXPECT_EQ(z, 6);
}

TEST(TargetListTest, OutOfRangeAndGoneEntriesReadAsNullAndTheCircleDropsGoneObjects)
{
    const std::shared_ptr<QMTarget> target = QMTarget::Create();
    auto item = std::make_shared<QMObject>();
    item->SetId(0x40000001ull);
    auto gone = std::make_shared<QMObject>();
    gone->SetId(0x40000002ull);
    target->AddObject(gone);
    target->AddObject(item);
    gone.reset();
    EXPECT_EQ(target->GetObject(0), nullptr);
    EXPECT_EQ(target->GetObject(1), item);
    EXPECT_EQ(target->GetObject(2), nullptr);
    EXPECT_EQ(target->GetObject(-1), nullptr);
    target->KeepCircleObjects();
    ASSERT_EQ(target->GetObjectCount(), 1);
    EXPECT_EQ(target->GetObject(0), item);
    target->ClearObjects();
    EXPECT_EQ(target->GetObjectCount(), 0);
}
} // namespace worldpick

namespace worldpick
{
TEST(PickNodeDetachTest, WithoutLayersAPickNodeIsDetachedAtOnce)
{
    NiInit(nullptr);
    {
        NiPointer<NiNode> parent = new NiNode;
        NiPointer<NiNode> node = new NiNode;
        parent->AttachChild(node, true);
        ASSERT_FALSE(QMSceneGraph::IsInitialised());
        QMSceneGraph::DetachPickNode(node);
        EXPECT_EQ(node->GetParent(), nullptr);
        EXPECT_EQ(QMSceneGraph::GetPendingPickDetachCount(), 0u);
    }
    NiShutdown();
}
} // namespace worldpick
