// The effects component: effects added while hidden start hidden and are placed at the owner's
// anchor and cell, a move drops played-out effects without stopping them and moves the rest,
// a detach stops every effect, the finished test, and the anchor of flying objects.
#include "render/components/QMObjectComponentEffects.h"

#include "render/components/QMObjectComponentSprite.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/world/BareEffect.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace effectscomponent
{
// An effect instance that records what the component asks of it.
class RecordingEffect final : public BareEffect
{
public:
    explicit RecordingEffect(std::vector<std::string>& journal, std::string name)
        : m_journal(journal), m_name(std::move(name))
    {
    }
    bool Stop() override
    {
        ++stops;
        m_journal.push_back("stop " + m_name);
        return true;
    }
    void SetHidden(bool value) override
    {
        hidden = value;
        m_journal.push_back(std::string(value ? "hide " : "show ") + m_name);
    }
    bool IsFinished() const override { return finished; }
    void SetPosition(const NiPoint3& value) override
    {
        ++placements;
        point = value;
    }
    void SetCellPosition(const QMCellPosition& value) override
    {
        ++cellPlacements;
        cell = value;
    }

    bool hidden = false;
    bool finished = false;
    int stops = 0;
    int placements = 0;
    int cellPlacements = 0;
    NiPoint3 point{-1.0f, -1.0f, -1.0f};
    QMCellPosition cell{-1, -1, -1};

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

void ExpectNearPoint(const NiPoint3& actual, const NiPoint3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class EffectsComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A camera whose directions are easy to follow: depth along x, heights lift along -y.
        SetSpriteArtCamera(
            NiMatrix3(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f)),
            NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.2f, -1.0f, 0.3f));
        m_owner = std::make_shared<QMObject>();
        m_owner->SetPosition({40, 60, 10});
        m_owner->SetWorldPosition(NiPoint3(40.5f, -1.25f, -61.5f));
        m_effects = std::make_shared<QMObjectComponentEffects>();
        ASSERT_TRUE(m_effects->Attach(m_owner, nullptr));
        m_owner->AddComponent(kComponentEffects, m_effects);
    }

    std::shared_ptr<RecordingEffect> MakeEffect(const std::string& name)
    {
        return std::make_shared<RecordingEffect>(m_journal, name);
    }

    // The world position moved by the sprites' depth offset along the view direction (x).
    NiPoint3 GroundAnchor() const
    {
        const float depth =
            QMObjectComponentSprite::DepthOffsetFactor(m_owner->GetDrawOrderKey(), m_owner->GetStackIndex());
        return m_owner->GetWorldPosition() + NiPoint3(depth, 0.0f, 0.0f);
    }

    ScopedFakeObjectWorld m_world;
    std::vector<std::string> m_journal;
    std::shared_ptr<QMObject> m_owner;
    std::shared_ptr<QMObjectComponentEffects> m_effects;
};

TEST_F(EffectsComponentTest, AnEffectIsPlacedAtTheOwnersAnchorAndCell)
{
    EXPECT_EQ(m_effects->GetType(), kComponentEffects);
    EXPECT_EQ(m_effects->GetOwner(), m_owner);
    const auto effect = MakeEffect("a");
    EXPECT_TRUE(m_effects->AddEffect(effect));
    EXPECT_FALSE(m_effects->AddEffect(nullptr));
    ASSERT_EQ(m_effects->GetEffects().size(), 1u);
    EXPECT_FALSE(effect->hidden);
    ExpectNearPoint(effect->point, GroundAnchor());
    EXPECT_EQ(effect->cell, (QMCellPosition{40, 60, 10}));
}

TEST_F(EffectsComponentTest, AnEffectAddedWhileHiddenStartsHiddenAndShowsWithTheOthers)
{
    const auto first = MakeEffect("first");
    m_effects->AddEffect(first);
    m_effects->SetEffectsVisible(1);
    EXPECT_TRUE(m_effects->AreEffectsHidden());
    EXPECT_TRUE(first->hidden);
    const auto second = MakeEffect("second");
    m_effects->AddEffect(second);
    EXPECT_TRUE(second->hidden);
    m_effects->SetEffectsVisible(0);
    EXPECT_FALSE(first->hidden);
    EXPECT_FALSE(second->hidden);
    // Each effect is told in the order it was added.
    EXPECT_EQ(m_journal, (std::vector<std::string>{"show first", "hide first", "hide second", "show first",
                                                   "show second"}));
}

TEST_F(EffectsComponentTest, AFinishedEffectStaysUntilTheOwnerMovesAndIsThenDroppedWithoutAStop)
{
    const auto done = MakeEffect("done");
    const auto running = MakeEffect("running");
    m_effects->AddEffect(done);
    m_effects->AddEffect(running);
    done->finished = true;
    EXPECT_EQ(m_effects->GetEffects().size(), 2u);
    // A change that is not a move keeps it.
    m_effects->OnObjectChanged(kChangeHue);
    EXPECT_EQ(m_effects->GetEffects().size(), 2u);

    m_owner->SetWorldPosition(NiPoint3(44.5f, -2.0f, -70.5f));
    m_effects->OnObjectChanged(kChangeWorldPosition);
    ASSERT_EQ(m_effects->GetEffects().size(), 1u);
    EXPECT_EQ(m_effects->GetEffects()[0], running);
    EXPECT_EQ(done->stops, 0);
    EXPECT_EQ(done->placements, 1); // only when it was added
    ExpectNearPoint(running->point, GroundAnchor());

    // A cell move places the cell the same way, and drops the next finished one.
    running->finished = true;
    const auto late = MakeEffect("late");
    m_effects->AddEffect(late);
    m_owner->SetPosition({44, 70, 12});
    m_effects->OnObjectChanged(kChangePosition);
    ASSERT_EQ(m_effects->GetEffects().size(), 1u);
    EXPECT_EQ(late->cell, (QMCellPosition{44, 70, 12}));
    EXPECT_EQ(running->stops, 0);
    EXPECT_EQ(running->cellPlacements, 1);
}

TEST_F(EffectsComponentTest, AnEmptyListCountsAsAllFinished)
{
    EXPECT_TRUE(m_effects->AreAllEffectsFinished());
    const auto first = MakeEffect("first");
    const auto second = MakeEffect("second");
    m_effects->AddEffect(first);
    m_effects->AddEffect(second);
    EXPECT_FALSE(m_effects->AreAllEffectsFinished());
    first->finished = true;
    EXPECT_FALSE(m_effects->AreAllEffectsFinished());
    second->finished = true;
    EXPECT_TRUE(m_effects->AreAllEffectsFinished());
}

TEST_F(EffectsComponentTest, DetachStopsEveryEffectInOrderAndEmptiesTheList)
{
    const auto first = MakeEffect("first");
    const auto second = MakeEffect("second");
    m_effects->AddEffect(first);
    m_effects->AddEffect(second);
    m_journal.clear();
    EXPECT_TRUE(m_effects->Detach());
    EXPECT_TRUE(m_effects->GetEffects().empty());
    EXPECT_EQ(m_journal, (std::vector<std::string>{"stop first", "stop second"}));
}

TEST_F(EffectsComponentTest, WithTheOwnerGoneEffectsKeepTheirPlaceAndAMoveGoesToTheOrigin)
{
    auto owner = std::make_shared<QMObject>();
    owner->SetPosition({7, 8, 9});
    QMObjectComponentEffects effects;
    effects.Attach(owner, nullptr);
    const auto placed = MakeEffect("placed");
    effects.AddEffect(placed);
    EXPECT_EQ(placed->cell, (QMCellPosition{7, 8, 9}));
    owner.reset();
    EXPECT_EQ(effects.GetOwner(), nullptr);
    const auto orphan = MakeEffect("orphan");
    EXPECT_TRUE(effects.AddEffect(orphan));
    EXPECT_EQ(orphan->placements, 0);
    EXPECT_EQ(orphan->cellPlacements, 0);
    effects.OnObjectChanged(kChangeWorldPosition);
    ExpectNearPoint(placed->point, NiPoint3(0.0f, 0.0f, 0.0f));
    effects.OnObjectChanged(kChangePosition);
    EXPECT_EQ(placed->cell, (QMCellPosition{0, 0, 0}));
    EXPECT_EQ(effects.GetEffects().size(), 2u);
}

TEST_F(EffectsComponentTest, AFlyingObjectIsAnchoredFifteenUnitsAboveItsCellWithoutTheHalfCellShift)
{
    m_world.world.flyingAnimation = true;
    m_owner->SetStatusFlags(0x04);
    ASSERT_TRUE(m_owner->IsFlying(false));
    // h = -(10 + 15) x 0.12856454; (x + a h, b h, -y + c h) with (a, b, c) = (0.2, -1, 0.3).
    const float h = -25.0f * 0.12856454f;
    const float depth =
        QMObjectComponentSprite::DepthOffsetFactor(m_owner->GetDrawOrderKey(), m_owner->GetStackIndex());
    const NiPoint3 expected(40.0f + 0.2f * h + depth, -h, -60.0f + 0.3f * h);
    ExpectNearPoint(QMObjectComponentEffects::GetEffectAnchor(*m_owner), expected);
    // Without the flying animations the same object stands at its world position.
    m_world.world.flyingAnimation = false;
    ExpectNearPoint(QMObjectComponentEffects::GetEffectAnchor(*m_owner), GroundAnchor());
}
} // namespace effectscomponent
