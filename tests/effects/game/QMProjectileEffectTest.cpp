// The projectile effect: its flight set up from the request's places and objects (time, curve,
// facing, flying targets, the fallback graphic, the straight flight of a marked request), the
// listed effects that stand in for its graphic, the render mode's alpha, the explosion (an effect
// by id or the default tile, linked to the target, and the sound) and the one trip back.
#include "EffectObjectsTestKit.h"

#include "effects/game/EffectRequests.h"
#include "effects/game/QMProjectileEffect.h"
#include "effects/game/QMTileEffect.h"
#include "render/components/QMObjectComponentGraphics.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/QMEffectRequest.h"
#include "world/objects/QMObjectComponentMovementProjectile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace projectileeffect
{
using effectkit::TaggedEffect;

constexpr uint32_t kBolt = 0x379F;
constexpr uint32_t kPlain = 0x0F51;
constexpr uint32_t kCaster = 11;
constexpr uint32_t kVictim = 12;
constexpr uint32_t kBare = 13;
constexpr float kTolerance = 1e-4f;

class QMProjectileEffectTest : public effectkit::EffectObjectsTest
{
protected:
    void SetUp() override
    {
        EffectObjectsTest::SetUp();
        // The bolt lists an effect, so it flies high; the plain graphic has none.
        definitions.Add(kBolt)->AddEffect(Tagged("glow"));
        definitions.Add(kPlain);
        definitions.Add(QMProjectileEffect::kExplosionGraphic);
    }

    static QMProjectileEffectDefinition Flight(uint32_t graphic, QMCellPosition from, QMCellPosition to,
                                               float speed = 1.0f)
    {
        QMProjectileEffectDefinition definition;
        definition.graphic = static_cast<int32_t>(graphic);
        definition.sourceX = from.x;
        definition.sourceY = from.y;
        definition.sourceZ = from.z;
        definition.targetX = to.x;
        definition.targetY = to.y;
        definition.targetZ = to.z;
        definition.speed = speed;
        return definition;
    }
    static std::shared_ptr<QMObjectComponentMovementProjectile> MovementOf(const QMProjectileEffect& effect)
    {
        return std::dynamic_pointer_cast<QMObjectComponentMovementProjectile>(
            effect.GetObject()->GetComponent(kComponentMovement));
    }
    static std::shared_ptr<QMObjectComponentGraphics> GraphicsOf(const QMProjectileEffect& effect)
    {
        return std::dynamic_pointer_cast<QMObjectComponentGraphics>(
            effect.GetObject()->GetComponent(kComponentGraphics));
    }
    // Flies the effect to its end in one step of its whole flight time.
    static void Arrive(QMProjectileEffect& effect)
    {
        const auto movement = MovementOf(effect);
        while (!movement->HasArrived())
            movement->Update(movement->GetFlightTime());
    }
    template <class Effect> std::vector<std::shared_ptr<Effect>> ActiveOf()
    {
        std::vector<std::shared_ptr<Effect>> found;
        for (const std::shared_ptr<IQMEffect>& effect : GetActiveEffects())
            if (auto cast = std::dynamic_pointer_cast<Effect>(effect))
                found.push_back(cast);
        return found;
    }
};

TEST_F(QMProjectileEffectTest, TheFlightTakesItsTimeAlongARaisedCurveFacingTheTarget)
{
    QMProjectileEffect effect;
    ASSERT_TRUE(effect.Initialize(Flight(kBolt, {100, 100, 0}, {110, 100, 0})));
    const auto movement = MovementOf(effect);
    ASSERT_NE(movement, nullptr);
    // d = 10 at v = 2 x 1 + 6.
    EXPECT_FLOAT_EQ(movement->GetFlightTime(), 1.25f);
    EXPECT_EQ(movement->GetFacingX(), 1.0f);
    EXPECT_EQ(movement->GetFacingY(), 0.0f);
    EXPECT_FALSE(effect.IsFinished());

    // Half-way the object stands on the raised middle point.
    movement->Update(0.625f);
    const NiPoint3 middle = effect.GetObject()->GetWorldPosition();
    EXPECT_NEAR(middle.x, 104.375f, kTolerance);
    EXPECT_NEAR(middle.y, -0.5f, kTolerance);
    EXPECT_NEAR(middle.z, -99.375f, kTolerance);
    EXPECT_FALSE(effect.IsFinished());
    movement->Update(0.625f);
    EXPECT_TRUE(effect.IsFinished());
    const NiPoint3 end = effect.GetObject()->GetWorldPosition();
    EXPECT_NEAR(end.x, 110.0f, kTolerance);
    EXPECT_NEAR(end.z, -100.0f, kTolerance);
}

TEST_F(QMProjectileEffectTest, FlightTimesPathsAndFacingsFollowThePlaces)
{
    const struct
    {
        QMCellPosition from, to;
        float speed;
        float seconds;
        float facingX, facingY;
    } cases[] = {
        // The same cell flies for 1/v.
        {{50, 50, 0}, {50, 50, 0}, 1.0f, 0.125f, 0.0f, 1.0f},
        {{50, 50, 0}, {50, 50, 0}, 0.0f, 1.0f / 6.0f, 0.0f, 1.0f},
        {{0, 0, 0}, {30, 40, 0}, 2.0f, 5.0f, 1.0f, 1.0f},
        {{10, 10, 0}, {10, 0, 0}, 7.0f, 0.5f, 0.0f, -1.0f},
        {{10, 10, 0}, {0, 0, 0}, 1.0f, std::sqrt(200.0f) / 8.0f, -1.0f, -1.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(QMProjectileEffect::FlightTime(c.from, c.to, c.speed), c.seconds, 1e-5f) << c.seconds;
        float x = 0.0f;
        float y = 0.0f;
        QMProjectileEffect::FlightFacing(c.from, c.to, x, y);
        EXPECT_EQ(x, c.facingX) << c.seconds;
        EXPECT_EQ(y, c.facingY) << c.seconds;
    }
    // A graphic with nothing listed flies straight: on one cell its three points coincide.
    NiPoint3 points[3];
    QMProjectileEffect::FlightPath({50, 50, 3}, {50, 50, 9}, false, points);
    EXPECT_EQ(points[0], NiPoint3(50.0f, 0.0f, -50.0f));
    EXPECT_EQ(points[1], points[0]);
    EXPECT_EQ(points[2], points[0]);
}

TEST_F(QMProjectileEffectTest, ObjectsGiveTheirCellsAndAFlyingTargetIsAimedHigherWithFlyingAnimationsOn)
{
    AddObject(kCaster, {20, 30, 5}, false);
    const std::shared_ptr<QMObject> target = AddObject(kVictim, {40, 30, 7}, false);
    target->SetStatusFlags(kStatusFlagFlying);
    const struct
    {
        bool flyingAnimations;
        bool targetFlies;
        int32_t targetZ;
    } cases[] = {{true, true, 22}, {false, true, 7}, {true, false, 7}};
    for (const auto& c : cases)
    {
        m_objectWorld.world.flyingAnimation = c.flyingAnimations;
        target->SetStatusFlags(c.targetFlies ? kStatusFlagFlying : 0);
        QMProjectileEffectDefinition definition = Flight(kPlain, {1, 2, 3}, {4, 5, 6});
        definition.sourceId = kCaster;
        definition.targetId = kVictim;
        QMProjectileEffect effect;
        ASSERT_TRUE(effect.Initialize(definition));
        EXPECT_EQ(effect.GetSourcePosition(), (QMCellPosition{20, 30, 5}));
        EXPECT_EQ(effect.GetTargetPosition(), (QMCellPosition{40, 30, c.targetZ}));
        // Found objects draw the flight over their cell's other things; it starts at the source.
        EXPECT_EQ(effect.GetObject()->GetStackIndex(), 200);
        EXPECT_EQ(effect.GetObject()->GetPosition(), (QMCellPosition{20, 30, 5}));
    }
    // Objects that are gone leave the request's places, and no raised drawing.
    QMProjectileEffectDefinition definition = Flight(kPlain, {1, 2, 3}, {4, 5, -6});
    definition.sourceId = 98;
    definition.targetId = 99;
    QMProjectileEffect effect;
    ASSERT_TRUE(effect.Initialize(definition));
    EXPECT_EQ(effect.GetSourcePosition(), (QMCellPosition{1, 2, 3}));
    EXPECT_EQ(effect.GetTargetPosition(), (QMCellPosition{4, 5, -6}));
    EXPECT_NE(effect.GetObject()->GetStackIndex(), 200);
}

TEST_F(QMProjectileEffectTest, AGraphicWithoutDefinitionIsBuiltFromTheFallbackButFails)
{
    QMProjectileEffect withoutFallback;
    EXPECT_FALSE(withoutFallback.Initialize(Flight(0x1234, {0, 0, 0}, {5, 0, 0})));
    EXPECT_EQ(withoutFallback.GetObject(), nullptr);
    EXPECT_TRUE(withoutFallback.IsFinished());

    definitions.Add(QMProjectileEffect::kFallbackGraphic);
    QMProjectileEffect withFallback;
    EXPECT_FALSE(withFallback.Initialize(Flight(0x1234, {0, 0, 0}, {5, 0, 0})));
    ASSERT_NE(withFallback.GetObject(), nullptr);
    // The object keeps the requested graphic.
    EXPECT_EQ(withFallback.GetObject()->GetType(), 0x1234u);
    EXPECT_EQ(withFallback.GetObject()->GetDisplayGraphic(), 0x1234u);
    EXPECT_NE(MovementOf(withFallback), nullptr);

    // Through a request nothing is registered.
    QMEffectRequest request;
    request.type = 0;
    request.graphic = 0x1234;
    request.targetX = 5;
    EXPECT_FALSE(PlayServerEffect(request));
    EXPECT_EQ(GetActiveEffectCount(), 0u);
}

TEST_F(QMProjectileEffectTest, ListedEffectsStandInForTheGraphicUnlessTheRequestIsMarked)
{
    QMProjectileEffectDefinition definition = Flight(kBolt, {100, 100, 0}, {110, 100, 0});
    QMProjectileEffect listed;
    ASSERT_TRUE(listed.Initialize(definition));
    EXPECT_EQ(GraphicsOf(listed), nullptr);
    const auto effects = EffectsOf(*listed.GetObject());
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->GetEffects().size(), 1u);
    const auto glow = std::dynamic_pointer_cast<TaggedEffect>(effects->GetEffects()[0]);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->starts, 1);
    EXPECT_TRUE(IsActiveEffect(glow.get()));

    // Marked (effect number 9502): a straight flight, the graphic and no effects.
    definition.effectMarker = true;
    QMProjectileEffect marked;
    ASSERT_TRUE(marked.Initialize(definition));
    EXPECT_NE(GraphicsOf(marked), nullptr);
    EXPECT_EQ(EffectsOf(*marked.GetObject()), nullptr);
    // A drawn flight advances at most a tenth of a second per frame.
    const auto movement = MovementOf(marked);
    movement->Update(0.5f);
    EXPECT_FLOAT_EQ(movement->GetElapsed(), 0.1f);
    for (int step = 0; step < 7; ++step)
        movement->Update(0.075f);
    const NiPoint3 middle = marked.GetObject()->GetWorldPosition();
    EXPECT_NEAR(middle.x, 105.0f, 1e-3f);
    EXPECT_NEAR(middle.y, 0.0f, 1e-3f);
    EXPECT_NEAR(middle.z, -100.0f, 1e-3f);

    // The last listed effect failing fails the projectile.
    definitions.Add(kBolt)->AddEffect(Tagged("broken", effectkit::TaggedDefinition::kFails));
    QMProjectileEffect failing;
    EXPECT_FALSE(failing.Initialize(Flight(kBolt, {0, 0, 0}, {1, 0, 0})));
}

TEST_F(QMProjectileEffectTest, TheRenderModeSetsTheGraphicsAlpha)
{
    const struct
    {
        int32_t renderMode;
        float alpha;
    } cases[] = {{0, 1.0f}, {4, 0.5f}, {6, 0.25f}, {1, 0.7f}, {-3, 0.7f}};
    for (const auto& c : cases)
    {
        QMProjectileEffectDefinition definition = Flight(kPlain, {0, 0, 0}, {3, 3, 0});
        definition.renderMode = c.renderMode;
        QMProjectileEffect effect;
        ASSERT_TRUE(effect.Initialize(definition));
        const auto graphics = GraphicsOf(effect);
        ASSERT_NE(graphics, nullptr);
        EXPECT_FLOAT_EQ(graphics->GetAlpha(), c.alpha) << c.renderMode;
        EXPECT_EQ(effect.GetObject()->GetEffectMode(), static_cast<uint32_t>(c.renderMode));
    }
}

TEST_F(QMProjectileEffectTest, TheDefaultExplosionIsATileOnTheTargetEvenWithoutItsEffectsComponent)
{
    const std::shared_ptr<QMObject> bare = AddObject(kBare, {60, 70, 2}, false);
    QMProjectileEffectDefinition definition = Flight(kPlain, {50, 70, 0}, {0, 0, 0});
    definition.targetId = kBare;
    definition.explode = true;
    definition.explosionSound = 0x207;
    definition.hue = 34;
    definition.renderMode = 4;
    QMProjectileEffect effect;
    ASSERT_TRUE(effect.Initialize(definition));
    // Nothing happens before the arrival.
    EXPECT_TRUE(effect.Update(0.1f));
    EXPECT_TRUE(ActiveOf<QMTileEffect>().empty());

    Arrive(effect);
    EXPECT_FALSE(effect.Update(0.1f));
    const auto tiles = ActiveOf<QMTileEffect>();
    ASSERT_EQ(tiles.size(), 1u);
    const std::shared_ptr<QMObject> tile = tiles[0]->GetObject();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetType(), QMProjectileEffect::kExplosionGraphic);
    EXPECT_EQ(tile->GetPosition(), (QMCellPosition{60, 70, 2}));
    EXPECT_EQ(tile->GetHue(), 34u);
    EXPECT_EQ(tile->GetEffectMode(), 4u);
    EXPECT_EQ(tile->GetEffectFlag(), 1);
    EXPECT_EQ(tile->GetStackIndex(), 200);
    EXPECT_EQ(tiles[0]->GetFramesLeft(), QMProjectileEffect::kExplosionFrames);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].number, 0x207);
    EXPECT_EQ(sounds.played[0].kind, IAudioSoundEffects::kPositional);
    EXPECT_EQ(sounds.played[0].cell, (QMCellPosition{60, 70, 2}));

    // A target with an effects component holds the explosion, and the update succeeds.
    const std::shared_ptr<QMObject> victim = AddObject(kVictim, {61, 70, 0}, true);
    definition.targetId = kVictim;
    QMProjectileEffect linked;
    ASSERT_TRUE(linked.Initialize(definition));
    Arrive(linked);
    EXPECT_TRUE(linked.Update(0.0f));
    ASSERT_EQ(EffectsOf(*victim)->GetEffects().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<QMTileEffect>(EffectsOf(*victim)->GetEffects()[0]), nullptr);
}

TEST_F(QMProjectileEffectTest, AnExplosionByIdIsPlacedAtTheTargetAndLinkedToIt)
{
    AddCollection(41, {Tagged("blast")});
    const std::shared_ptr<QMObject> victim = AddObject(kVictim, {20, 10, 4}, true);
    QMProjectileEffectDefinition definition = Flight(kPlain, {0, 10, 0}, {0, 0, 0});
    definition.targetId = kVictim;
    definition.explode = true;
    definition.explosionEffect = 42;
    QMProjectileEffect effect;
    ASSERT_TRUE(effect.Initialize(definition));
    Arrive(effect);
    EXPECT_TRUE(effect.Update(0.0f));
    // Made, placed at the target's world point, then linked (placed at the target's anchor),
    // then started.
    EXPECT_EQ(journal, (effectkit::Journal{"blast made", "blast place", "blast place", "blast start"}));
    EXPECT_EQ(EffectsOf(*victim)->GetEffects().size(), 1u);
    EXPECT_TRUE(sounds.played.empty());

    // A target that is gone: placed and started all the same, but the update fails.
    journal.clear();
    world.objects.erase(kVictim);
    QMProjectileEffect orphan;
    ASSERT_TRUE(orphan.Initialize(definition));
    Arrive(orphan);
    EXPECT_FALSE(orphan.Update(0.0f));
    EXPECT_EQ(journal, (effectkit::Journal{"blast made", "blast place", "blast start"}));
}

TEST_F(QMProjectileEffectTest, AReturnTripFliesBackOnceWithoutExploding)
{
    AddObject(kCaster, {5, 5, 0}, false);
    QMEffectRequest request;
    request.type = 0;
    request.sourceId = kCaster;
    request.graphic = kPlain;
    request.sourceX = 1;
    request.sourceY = 1;
    request.targetX = 9;
    request.targetY = 5;
    request.targetZ = -2;
    request.speed = 3;
    request.hue = 17;
    request.flags = 3;
    ASSERT_TRUE(PlayServerEffect(request));
    auto flights = ActiveOf<QMProjectileEffect>();
    ASSERT_EQ(flights.size(), 1u);
    const std::shared_ptr<QMProjectileEffect> out = flights[0];
    EXPECT_EQ(out->GetObject()->GetHue(), 18u);
    Arrive(*out);
    TickActiveEffects(0.0f);
    // The flight out ended (after its explosion); the way back and the explosion play.
    flights = ActiveOf<QMProjectileEffect>();
    ASSERT_EQ(flights.size(), 1u);
    const std::shared_ptr<QMProjectileEffect> back = flights[0];
    EXPECT_NE(back, out);
    EXPECT_EQ(ActiveOf<QMTileEffect>().size(), 1u);
    EXPECT_EQ(back->GetSourcePosition(), (QMCellPosition{9, 5, -2}));
    EXPECT_EQ(back->GetTargetPosition(), (QMCellPosition{5, 5, 0}));
    EXPECT_EQ(back->GetObject()->GetType(), kPlain);
    EXPECT_EQ(back->GetObject()->GetHue(), 18u);
    EXPECT_FLOAT_EQ(MovementOf(*back)->GetFlightTime(),
                    QMProjectileEffect::FlightTime({9, 5, -2}, {5, 5, 0}, 3.0f));

    Arrive(*back);
    TickActiveEffects(0.0f);
    EXPECT_TRUE(ActiveOf<QMProjectileEffect>().empty());
    // No second explosion: only the first tile is still showing.
    EXPECT_EQ(ActiveOf<QMTileEffect>().size(), 1u);
}

TEST_F(QMProjectileEffectTest, AMovingRequestFliesWhenTheFilterShowsEitherEnd)
{
    world.playerId = kCaster;
    const struct
    {
        uint32_t filter;
        uint32_t source, target;
        bool played;
    } cases[] = {
        {1, kCaster, kVictim, true},  {1, kVictim, kCaster, true}, {1, kVictim, kBare, false},
        {0, kCaster, kCaster, false}, {3, kVictim, kBare, true},   {4, kVictim, kBare, true},
    };
    for (const auto& c : cases)
    {
        settings.particleFilter = c.filter;
        QMEffectRequest request;
        request.type = 0;
        request.sourceId = c.source;
        request.targetId = c.target;
        request.graphic = kPlain;
        EXPECT_EQ(PlayServerEffect(request), c.played) << c.filter << " " << c.source;
        EXPECT_EQ(GetActiveEffectCount(), c.played ? 1u : 0u) << c.filter << " " << c.source;
        ClearActiveEffects();
    }
}

TEST_F(QMProjectileEffectTest, ShutdownLetsTheObjectGo)
{
    QMProjectileEffect effect;
    ASSERT_TRUE(effect.Initialize(Flight(kBolt, {0, 0, 0}, {4, 0, 0})));
    const std::weak_ptr<QMObject> object = effect.GetObject();
    const auto glow =
        std::dynamic_pointer_cast<TaggedEffect>(EffectsOf(*effect.GetObject())->GetEffects()[0]);
    EXPECT_TRUE(effect.Shutdown());
    EXPECT_EQ(effect.GetObject(), nullptr);
    EXPECT_TRUE(effect.IsFinished());
    EXPECT_TRUE(object.expired());
    // Its listed effects were stopped with the effects component.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "glow stop"), journal.end());
}
} // namespace projectileeffect
