// The placement preview over the real object manager: its objects are built, shown, moved,
// marked, hidden and destroyed through graphics components that record what happens to them.
#include "game/handlers/MultiPreview.h"

#include "tests/support/world/FakeObjectManagerWorld.h"
#include "tests/support/world/QuietComponents.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/objects/IQMObject.h"

#include <gtest/gtest.h>

namespace
{

class PreviewGraphics final : public QuietGraphics<>
{
public:
    PreviewGraphics() : QuietGraphics(kGraphicsSprite) {}
    bool Detach() override
    {
        detached = true;
        return true;
    }
    bool IsBuilt() const override { return visible; }
    void SetAlpha(float value) override { alpha = value; }
    bool IsVisible() const override { return visible; }
    void Show() override
    {
        visible = true;
        ++shows;
        if (const std::shared_ptr<IQMObject> owner = GetOwner())
            shownAt.push_back(owner->GetPosition());
    }
    void Hide() override
    {
        visible = false;
        ++hides;
    }

    float alpha = -1.0f;
    bool visible = false;
    bool detached = false;
    int shows = 0;
    int hides = 0;
    std::vector<QMCellPosition> shownAt;
};

class PreviewRendering final : public IQMRenderingServices
{
public:
    std::shared_ptr<IQMObjectGraphics> CreateSprite() override { return Make(); }
    std::shared_ptr<IQMObjectGraphics> CreateFoliage() override { return Make(); }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationTile() override { return Make(); }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationMob() override { return Make(); }
    std::shared_ptr<IQMObjectGraphics> CreateAnimationCorpse(uint32_t) override { return Make(); }
    std::shared_ptr<IQMObjectLighting> CreateLighting() override { return nullptr; }
    std::shared_ptr<IQMObjectEffects> CreateEffects() override { return nullptr; }
    void LockLayerExclusive(int32_t) override {}
    void UnlockLayer(int32_t) override {}
    NiNode* GetLayerRoot(int32_t) override { return nullptr; }
    void StartDeathEffects() override {}
    void StopDeathEffects() override {}
    void AttachStencilEffect(const std::shared_ptr<IQMObject>&) override {}
    bool GetShowHidden() const override { return false; }

    std::vector<std::shared_ptr<PreviewGraphics>> made;

private:
    std::shared_ptr<IQMObjectGraphics> Make()
    {
        made.push_back(std::make_shared<PreviewGraphics>());
        return made.back();
    }
};

class ScopedCollectionAssets final : public IWorldAssets
{
public:
    ScopedCollectionAssets() = default;
    ScopedCollectionAssets(const ScopedCollectionAssets&) = delete;
    ScopedCollectionAssets& operator=(const ScopedCollectionAssets&) = delete;

    std::shared_ptr<QMMultiCollection> RequestMultiCollection(uint32_t id) override
    {
        auto found = collections.find(id);
        return found != collections.end() ? found->second : nullptr;
    }
    MultiCollectionExtents GetExtents(const QMMultiCollection&) override { return {}; }
    bool SequenceHasAction(int32_t, int32_t) override { return false; }

    std::map<uint32_t, std::shared_ptr<QMMultiCollection>> collections;

private:
    ScopedService<IWorldAssets> m_installed{this};
};

constexpr uint16_t kFloor = 0x0496;
constexpr uint16_t kWall = 0x0066;
constexpr uint16_t kSign = 0x0BD2;
constexpr uint16_t kHidden = 0x0BD3;

class MultiPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServiceSlot<IQMRenderingServices>::Install(&rendering);
        for (uint16_t graphic : {kFloor, kWall, kSign, uint16_t{38}, uint16_t{1168}})
            world.services.definitions[graphic] = std::make_shared<TestObjectDefinition>();
        auto hidden = std::make_shared<TestObjectDefinition>();
        hidden->tileFlags = uint64_t{1} << 33; // drawn by nobody: no graphics component
        world.services.definitions[kHidden] = hidden;

        auto house = std::make_shared<QMMultiCollection>(0x10, 3);
        house->SetComponent(0, kFloor, 0, 0, 0, false, false, {});
        house->SetComponent(1, kWall, -1, 2, 0, false, false, {});
        house->SetComponent(2, kSign, 1, 2, 7, true, false, {});
        assets.collections[0x10] = house;
    }
    void TearDown() override
    {
        preview.Clear();
        preview.SetHidden(false);
        preview.MoveTo(0, 0, 0);
        ServiceSlot<IQMRenderingServices>::Install(world.rendering.get());
    }

    std::shared_ptr<PreviewGraphics> GraphicsAt(size_t index) const
    {
        return std::dynamic_pointer_cast<PreviewGraphics>(
            preview.GetObjects().at(index)->GetComponent(kComponentGraphics));
    }

    ScopedObjectManagerWorld world;
    ScopedCollectionAssets assets;
    PreviewRendering rendering;
    MultiPreview& preview = GetMultiPreview();
};

TEST_F(MultiPreviewTest, TheMultiRequestBuildsClientObjectsAtTheOffsetsInTheGivenHue)
{
    ASSERT_TRUE(BeginMultiPlacementPreview(0x10, 1, 1, 2, 0x0021));
    ASSERT_EQ(preview.GetTiles().size(), 3u);
    const MultiPreviewTile& wall = preview.GetTiles()[1];
    EXPECT_EQ(wall.dx, -2);
    EXPECT_EQ(wall.dy, 1);
    EXPECT_EQ(wall.dz, -2);
    EXPECT_EQ(wall.graphic, kWall);
    EXPECT_EQ(wall.hue, 0x0021);
    // The sign keeps its own hue (none).
    EXPECT_EQ(preview.GetTiles()[2].hue, 0);

    ASSERT_EQ(preview.GetObjects().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const std::shared_ptr<IQMObject>& object = preview.GetObjects()[i];
        EXPECT_EQ(object->GetId(), ~uint64_t{0});
        EXPECT_EQ(object->GetStackIndex(), MultiPreview::kStackIndex);
        EXPECT_EQ(object->GetType(), preview.GetTiles()[i].graphic);
        EXPECT_EQ(object->GetHue(), preview.GetTiles()[i].hue);
        EXPECT_FLOAT_EQ(GraphicsAt(i)->alpha, 1.0f);
        EXPECT_TRUE(GraphicsAt(i)->visible);
    }
    EXPECT_EQ(preview.GetObjects()[1]->GetPosition().x, -2);
    EXPECT_EQ(preview.GetObjects()[1]->GetPosition().y, 1);
}

TEST_F(MultiPreviewTest, MovingToTheSamePlaceTwiceMovesOnce)
{
    preview.SetTiles({MultiPreviewTile{1, 2, 0, kFloor, 0, 0.5f}});
    const std::shared_ptr<PreviewGraphics> graphics = GraphicsAt(0);
    EXPECT_FLOAT_EQ(graphics->alpha, 0.5f);
    preview.MoveTo(100, 200, 5);
    preview.MoveTo(100, 200, 5);
    EXPECT_EQ(graphics->hides, 1);
    EXPECT_EQ(graphics->shows, 2);
    const QMCellPosition position = preview.GetObjects()[0]->GetPosition();
    EXPECT_EQ(position.x, 101);
    EXPECT_EQ(position.y, 202);
    EXPECT_EQ(position.z, 5);
}

TEST_F(MultiPreviewTest, HiddenBuildsWithoutShowingAndClearingHiddenShows)
{
    preview.SetHidden(true);
    preview.SetTiles({MultiPreviewTile{0, 0, 0, kFloor, 0, 1.0f}, MultiPreviewTile{1, 0, 0, kWall, 0, 1.0f}});
    ASSERT_EQ(preview.GetObjects().size(), 2u);
    EXPECT_FALSE(GraphicsAt(0)->visible);
    EXPECT_EQ(GraphicsAt(0)->shows, 0);
    preview.MoveTo(3, 3, 0);
    EXPECT_FALSE(GraphicsAt(1)->visible);
    preview.SetHidden(false);
    EXPECT_TRUE(GraphicsAt(0)->visible);
    EXPECT_TRUE(GraphicsAt(1)->visible);
}

TEST_F(MultiPreviewTest, MarkersReplaceTheGraphicsAndClearingRestoresThemInPlace)
{
    preview.SetTiles({MultiPreviewTile{0, 0, 0, kFloor, 3, 1.0f}, MultiPreviewTile{0, 1, 0, kWall, 3, 1.0f}});
    preview.MoveTo(10, 10, 0);
    preview.SetMarker(38);
    const std::shared_ptr<PreviewGraphics> first = GraphicsAt(0);
    const int shows = first->shows;
    preview.SetMarker(38); // the current marker: nothing happens
    EXPECT_EQ(first->shows, shows);
    EXPECT_EQ(preview.GetObjects()[0]->GetType(), 38u);
    EXPECT_EQ(preview.GetObjects()[1]->GetType(), 38u);

    preview.ClearMarker();
    EXPECT_EQ(preview.GetMarker(), 0);
    EXPECT_TRUE(first->detached); // the marked objects are gone
    ASSERT_EQ(preview.GetObjects().size(), 2u);
    EXPECT_EQ(preview.GetObjects()[0]->GetType(), kFloor);
    EXPECT_EQ(preview.GetObjects()[1]->GetType(), kWall);
    EXPECT_EQ(preview.GetObjects()[1]->GetPosition().x, 10);
    EXPECT_EQ(preview.GetObjects()[1]->GetPosition().y, 11);
    EXPECT_TRUE(GraphicsAt(1)->visible);
}

TEST_F(MultiPreviewTest, AnUnreadablePartOrAMissingMultiLeavesThePreviewAsItWas)
{
    ASSERT_TRUE(BeginMultiPlacementPreview(0x10, 0, 0, 0, 0));
    const std::shared_ptr<IQMObject> first = preview.GetObjects()[0];

    EXPECT_FALSE(BeginMultiPlacementPreview(0x11, 0, 0, 0, 0));
    const auto unreadable = [](uint32_t index, QMMultiComponentInfo& part)
    {
        part.itemId = kWall;
        return index < 1;
    };
    EXPECT_FALSE(BeginMultiPlacementPreview(2, unreadable, 0, 0, 0, 0));
    ASSERT_EQ(preview.GetObjects().size(), 3u);
    EXPECT_EQ(preview.GetObjects()[0], first);
    EXPECT_EQ(preview.GetTiles()[0].graphic, kFloor);
}

TEST_F(MultiPreviewTest, AnObjectWithoutGraphicsIsDroppedAndClearingEmptiesEverything)
{
    preview.SetTiles(
        {MultiPreviewTile{0, 0, 0, kHidden, 0, 1.0f}, MultiPreviewTile{0, 0, 0, kFloor, 0, 1.0f}});
    ASSERT_EQ(preview.GetObjects().size(), 1u);
    EXPECT_EQ(preview.GetObjects()[0]->GetType(), kFloor);
    EXPECT_TRUE(preview.HasTiles());
    const std::shared_ptr<PreviewGraphics> graphics = GraphicsAt(0);

    preview.SetMarker(1168);
    EXPECT_TRUE(ClearMultiPreview());
    EXPECT_FALSE(preview.HasTiles());
    EXPECT_TRUE(preview.GetObjects().empty());
    EXPECT_EQ(preview.GetMarker(), 0);
    EXPECT_FALSE(graphics->visible);
    EXPECT_TRUE(graphics->detached);
    // Clearing an empty preview.
    EXPECT_TRUE(ClearMultiPreview());
    EXPECT_EQ(preview.GetMarker(), 0);
}

TEST_F(MultiPreviewTest, EndClearsThePreviewAndTheActiveFlag)
{
    preview.SetActive();
    preview.SetTiles({MultiPreviewTile{0, 0, 0, kFloor, 0, 1.0f}});
    preview.End();
    EXPECT_FALSE(preview.IsActive());
    EXPECT_FALSE(preview.HasTiles());
}

} // namespace
