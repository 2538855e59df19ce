// The tile effect: its object from the definition, the frames it shows, the listed effects that
// end it early, its draw sequence on objects, following the object it is linked to, and the
// server's requests of a graphic at a place and on an object.
#include "EffectObjectsTestKit.h"

#include "effects/game/EffectRequests.h"
#include "effects/game/QMTileEffect.h"
#include "render/components/QMObjectComponentGraphics.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/QMEffectRequest.h"

#include <gtest/gtest.h>

namespace tileeffect
{
using effectkit::TaggedEffect;

constexpr uint32_t kFlash = 0x3709;
constexpr uint32_t kSparkle = 0x373A;
constexpr uint32_t kHidden = 0x3728;
constexpr uint32_t kOwner = 21;

class QMTileEffectTest : public effectkit::EffectObjectsTest
{
protected:
    void SetUp() override
    {
        EffectObjectsTest::SetUp();
        definitions.Add(kFlash);
        definitions.Add(kSparkle)->AddEffect(Tagged("sparkle"));
        // Flag bit 33: no graphics of its own.
        definitions.Add(kHidden)->SetTileFlags(1ull << 33);
    }
    static QMTileEffectDefinition Tile(uint32_t graphic, int32_t count, QMCellPosition cell = {7, 8, 9})
    {
        QMTileEffectDefinition definition;
        definition.graphic = static_cast<int32_t>(graphic);
        definition.count = count;
        definition.x = cell.x;
        definition.y = cell.y;
        definition.z = cell.z;
        return definition;
    }
    static std::shared_ptr<QMObjectComponentGraphics> GraphicsOf(const QMTileEffect& effect)
    {
        return std::dynamic_pointer_cast<QMObjectComponentGraphics>(
            effect.GetObject()->GetComponent(kComponentGraphics));
    }
};

TEST_F(QMTileEffectTest, TheObjectTakesTheDefinitionsGraphicPlaceHueAndRenderMode)
{
    QMTileEffectDefinition definition = Tile(kFlash, 3);
    definition.hue = 1201;
    definition.renderMode = 6;
    definition.effectMarker = true;
    QMTileEffect effect;
    ASSERT_TRUE(effect.Initialize(&definition));
    const std::shared_ptr<QMObject> object = effect.GetObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), kFlash);
    EXPECT_EQ(object->GetDisplayGraphic(), kFlash);
    EXPECT_EQ(object->GetPosition(), (QMCellPosition{7, 8, 9}));
    EXPECT_EQ(object->GetHue(), 1201u);
    EXPECT_EQ(object->GetEffectMode(), 6u);
    EXPECT_EQ(object->GetEffectFlag(), 1);
    // Not on an object: the ordinary draw sequence.
    EXPECT_NE(object->GetStackIndex(), 200);
    const auto graphics = GraphicsOf(effect);
    ASSERT_NE(graphics, nullptr);
    EXPECT_FLOAT_EQ(graphics->GetAlpha(), 0.25f);
    EXPECT_EQ(EffectsOf(*object), nullptr);

    // Without a definition or an object definition nothing is made.
    QMTileEffect missing;
    EXPECT_FALSE(missing.Initialize(nullptr));
    QMTileEffectDefinition unknown = Tile(0x4444, 3);
    EXPECT_FALSE(missing.Initialize(&unknown));
    EXPECT_EQ(missing.GetObject(), nullptr);
    EXPECT_TRUE(missing.IsFinished());

    // A graphic that asks for no graphics gets none.
    QMTileEffectDefinition hidden = Tile(kHidden, 3);
    QMTileEffect bare;
    ASSERT_TRUE(bare.Initialize(&hidden));
    EXPECT_EQ(bare.GetObject()->GetComponent(kComponentGraphics), nullptr);
}

TEST_F(QMTileEffectTest, ItShowsForItsCountOfUpdatesWhateverTheTime)
{
    const struct
    {
        int32_t count;
        int updatesShown;
    } cases[] = {{0, 0}, {-4, 0}, {1, 1}, {3, 3}};
    for (const auto& c : cases)
    {
        QMTileEffectDefinition definition = Tile(kFlash, c.count);
        QMTileEffect effect;
        ASSERT_TRUE(effect.Initialize(&definition));
        int shown = 0;
        while (!effect.IsFinished() && shown < 10)
        {
            EXPECT_TRUE(effect.Update(shown % 2 == 0 ? 5.0f : 0.0f));
            ++shown;
        }
        EXPECT_EQ(shown, c.updatesShown) << c.count;
    }
}

TEST_F(QMTileEffectTest, ListedEffectsPlayBesideTheGraphicAndEndTheTileEarly)
{
    QMTileEffectDefinition definition = Tile(kSparkle, 50);
    QMTileEffect effect;
    ASSERT_TRUE(effect.Initialize(&definition));
    // The graphic stays beside the effects.
    EXPECT_NE(GraphicsOf(effect), nullptr);
    const auto effects = EffectsOf(*effect.GetObject());
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->GetEffects().size(), 1u);
    const auto sparkle = std::dynamic_pointer_cast<TaggedEffect>(effects->GetEffects()[0]);
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->starts, 1);
    EXPECT_TRUE(IsActiveEffect(sparkle.get()));
    effect.Update(0.0f);
    EXPECT_FALSE(effect.IsFinished());
    sparkle->finished = true;
    EXPECT_TRUE(effect.IsFinished());
    EXPECT_EQ(effect.GetFramesLeft(), 49);

    // Out of frames first: the effects are stopped and let go.
    QMTileEffectDefinition short_ = Tile(kSparkle, 1);
    QMTileEffect brief;
    ASSERT_TRUE(brief.Initialize(&short_));
    const auto briefEffects = EffectsOf(*brief.GetObject());
    journal.clear();
    brief.Update(0.0f);
    EXPECT_TRUE(brief.IsFinished());
    EXPECT_EQ(journal, (effectkit::Journal{"sparkle stop"}));
    EXPECT_TRUE(briefEffects->GetEffects().empty());

    // A failing last listed effect fails the tile.
    definitions.Add(kSparkle)->AddEffect(Tagged("broken", effectkit::TaggedDefinition::kFails));
    QMTileEffect failing;
    EXPECT_FALSE(failing.Initialize(&short_));
}

TEST_F(QMTileEffectTest, OnAnObjectItDrawsLastAndFollowsTheObject)
{
    const std::shared_ptr<QMObject> owner = AddObject(kOwner, {30, 40, 2}, true);
    QMEffectRequest request;
    request.type = 3;
    request.sourceId = kOwner;
    request.graphic = kFlash;
    request.sourceX = 30;
    request.sourceY = 40;
    request.sourceZ = 2;
    request.duration = 12;
    request.hue = 5;
    ASSERT_TRUE(PlayServerEffect(request));
    ASSERT_EQ(GetActiveEffectCount(), 1u);
    const auto tile = std::dynamic_pointer_cast<QMTileEffect>(GetActiveEffects()[0]);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetFramesLeft(), 12);
    EXPECT_EQ(tile->GetDrawSequence(), 200);
    EXPECT_EQ(tile->GetObject()->GetStackIndex(), 200);
    EXPECT_EQ(tile->GetObject()->GetHue(), 6u);
    ASSERT_EQ(EffectsOf(*owner)->GetEffects().size(), 1u);
    EXPECT_EQ(EffectsOf(*owner)->GetEffects()[0], tile);

    owner->SetPosition({31, 44, 3});
    EXPECT_EQ(tile->GetObject()->GetPosition(), (QMCellPosition{31, 44, 3}));

    // At a place: not linked, the ordinary sequence; the marked number is the same tile.
    request.type = 2;
    request.effectNumber = 9502;
    ASSERT_TRUE(PlayServerEffect(request));
    ASSERT_EQ(GetActiveEffectCount(), 2u);
    const auto placed = std::dynamic_pointer_cast<QMTileEffect>(GetActiveEffects()[1]);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetDrawSequence(), 0);
    EXPECT_EQ(placed->GetObject()->GetEffectFlag(), 1);
    EXPECT_EQ(EffectsOf(*owner)->GetEffects().size(), 1u);

    // An unknown graphic plays nothing.
    request.graphic = 0x4444;
    EXPECT_FALSE(PlayServerEffect(request));
    EXPECT_EQ(GetActiveEffectCount(), 2u);
}

TEST_F(QMTileEffectTest, ShutdownTakesTheObjectOutAndLetsItGo)
{
    QMTileEffectDefinition definition = Tile(kSparkle, 5);
    QMTileEffect effect;
    ASSERT_TRUE(effect.Initialize(&definition));
    const std::weak_ptr<QMObject> object = effect.GetObject();
    journal.clear();
    EXPECT_TRUE(effect.Shutdown());
    EXPECT_TRUE(object.expired());
    EXPECT_TRUE(effect.IsFinished());
    EXPECT_EQ(journal, (effectkit::Journal{"sparkle stop"}));
    // Nothing to move any more.
    effect.SetCellPosition({1, 1, 1});
    effect.SetDrawSequence(7);
    EXPECT_EQ(effect.GetDrawSequence(), 7);
}
} // namespace tileeffect
