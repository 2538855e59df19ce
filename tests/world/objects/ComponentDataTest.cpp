// The object description's construction, and the data components: spellbook bits, skill
// entries and the movement components' carrier and offsets.
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentMovement.h"
#include "world/objects/QMObjectComponentSkill.h"
#include "world/objects/QMObjectComponentSpellbook.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <gtest/gtest.h>

namespace
{

TEST(QMObjectCreateInfoTest, ConstructorTakesTheIdLowWordFirstAndClearsTheRest)
{
    const QMObjectCreateInfo info(0x11223344u, 0x55667788u, 3617, true, 0x21, 10, -20, 5, 4, true, false);
    EXPECT_EQ(0x5566778811223344ull, info.id);
    EXPECT_EQ(3617u, info.type);
    EXPECT_TRUE(info.inWorld);
    EXPECT_EQ(0x21u, info.hue);
    EXPECT_EQ(10, info.x);
    EXPECT_EQ(-20, info.y);
    EXPECT_EQ(5, info.z);
    EXPECT_EQ(4, info.direction);
    EXPECT_TRUE(info.CreateFlag);
    EXPECT_FALSE(info.countsAsMobile);
    EXPECT_EQ(1, info.graphicsSteps[0]);
    EXPECT_EQ(0, info.graphicsSteps[1] | info.graphicsSteps[2]);
    EXPECT_FALSE(info.PreviewFlag || info.AuxFlag || info.isMulti);
    EXPECT_EQ(0u, info.corpseBody | info.corpseAnimFlag | info.multiArg | info.statusFlags | info.amount);
    EXPECT_EQ(nullptr, info.extra);
}

TEST(SpellbookTest, SpellNIsBitNMinusOneOfTheLowThenHighWord)
{
    QMObjectComponentSpellbook book(3834, 1, 0x80000001u, 0x80000000u);
    EXPECT_EQ(kComponentSpellbook, book.GetType());
    EXPECT_TRUE(book.HasSpell(1));
    EXPECT_FALSE(book.HasSpell(2));
    EXPECT_TRUE(book.HasSpell(32));
    EXPECT_FALSE(book.HasSpell(33));
    EXPECT_TRUE(book.HasSpell(64));
    EXPECT_FALSE(book.HasSpell(0));
    EXPECT_FALSE(book.HasSpell(65));

    book.SetContents(8787, 401, 0, 2);
    EXPECT_EQ(8787, book.GetObjType());
    EXPECT_EQ(401, book.GetFirstSpellNum());
    EXPECT_TRUE(book.HasSpell(34));
    EXPECT_FALSE(book.HasSpell(1));
}

TEST(SkillTest, AttachClearsTheValuesOfAll58Entries)
{
    ScopedFakeObjectWorld fake;
    QMObjectComponentSkill skills;
    EXPECT_EQ(kComponentSkill, skills.GetType());
    QMSkillEntry* last = skills.GetEntry(57);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(nullptr, skills.GetEntry(58));
    EXPECT_EQ(nullptr, skills.GetEntry(-1));
    last->RealSkillValue = 1000;
    last->SkillCap = 1200;
    last->SkillState = 2;

    auto player = std::make_shared<QMObject>();
    EXPECT_TRUE(skills.Attach(player, nullptr));
    EXPECT_EQ(player, skills.GetOwner());
    EXPECT_EQ(0, last->RealSkillValue);
    EXPECT_EQ(0, last->SkillCap);
    EXPECT_EQ(0, last->SkillState);
    EXPECT_TRUE(skills.Refresh());
}

class StandingMovement final : public QMObjectComponentMovement
{
public:
    int32_t GetMovementKind() const override { return 0; }
    bool Update(float) override { return true; }
};

TEST(MovementDataTest, CarrierAndOffsetsAreStoredAndTheOwnerIsWeak)
{
    StandingMovement movement;
    EXPECT_EQ(kComponentMovement, movement.GetType());
    EXPECT_EQ(1, movement.GetCurrentSpeed());
    EXPECT_EQ(0u, movement.GetCarrierId());

    movement.SetCarrier(0x4000, 2, -3, 5);
    EXPECT_EQ(0x4000u, movement.GetCarrierId());
    EXPECT_EQ((QMCellPosition{2, -3, 5}), movement.GetCarrierOffset());
    movement.AddCellOffset(1, 1, 0);
    movement.AddWorldOffset(0.5f, 0.0f, -0.5f);
    EXPECT_EQ((QMCellPosition{1, 1, 0}), movement.GetCellOffset());
    EXPECT_EQ(NiPoint3(0.5f, 0.0f, -0.5f), movement.GetWorldOffset());

    {
        auto owner = std::make_shared<QMObject>();
        movement.Attach(owner, nullptr);
        EXPECT_EQ(owner, movement.GetOwner());
    }
    EXPECT_EQ(nullptr, movement.GetOwner());
}

} // namespace
