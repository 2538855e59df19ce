// Buff changes (0xDF), the ability reset (0xBF 0x21), war mode (0x72) and damage (0x0B) into the
// buff store, the targeting, the player's mobile and the damage numbers.
#include "game/handlers/AbilityUpdateMessageHandler.h"
#include "game/handlers/CombatPacketHandler.h"
#include "game/handlers/DamagePacketHandler.h"
#include "game/systems/BuffDebuffSystem.h"
#include "game/systems/DamageNumbers.h"
#include "game/systems/PartySystemServices.h"
#include "tests/game/handlers/ChatTestSupport.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/game/handlers/RecordingTargetingService.h"
#include "tests/support/net/RecordingPartyServices.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

struct BuffEntry
{
    uint16_t duration = 0;
    uint32_t nameId = 0;
    uint32_t tooltipId = 0;
    std::u16string nameArguments;
    std::u16string tooltipArguments;
    // Written as counted though the count says otherwise, when set.
    int nameCountOverride = -1;
};

// Arguments go out with their bytes swapped, as the token replacement swaps them back.
void WriteArguments(Writer& writer, const std::u16string& text, int countOverride)
{
    writer.U16(static_cast<uint16_t>(countOverride >= 0 ? countOverride : static_cast<int>(text.size())));
    for (char16_t unit : text)
        writer.U8(static_cast<uint8_t>(unit)).U8(static_cast<uint8_t>(unit >> 8));
}

Bytes BuffBody(uint16_t buffId, const std::vector<BuffEntry>& entries, int countOverride = -1)
{
    Writer writer;
    writer.U32(0xABC).U16(buffId).U16(
        static_cast<uint16_t>(countOverride >= 0 ? countOverride : entries.size()));
    for (const BuffEntry& entry : entries)
    {
        writer.U16(1).U16(2).U16(3).U16(4).U8(5).U8(6).U8(7).U8(8);
        writer.U16(entry.duration).U8(9).U8(9).U8(9);
        writer.U32(entry.nameId).U32(entry.tooltipId).U32(0x77);
        WriteArguments(writer, entry.nameArguments, entry.nameCountOverride);
        WriteArguments(writer, entry.tooltipArguments, -1);
        writer.U16(2).U16('x').U16('y'); // the third text
    }
    return writer.bytes;
}

using CombatServices = qm::test::RecordingPartyServices;

class CombatMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buffs = CreateBuffDebuffSystem();
        ServiceSlot<IPartySystemServices>::Install(&services);
    }
    void TearDown() override
    {
        ServiceSlot<IPartySystemServices>::Install(nullptr);
        DestroyBuffDebuffSystem();
    }
    size_t CountLog(const std::string& line) const
    {
        return static_cast<size_t>(std::count(world.world.log.begin(), world.world.log.end(), line));
    }

    ScopedFakeObjectWorld world;
    ScopedLanguageTable language{{{1075655, u"Bless"},
                                  {1075656, u"Raises ~1_STAT~ by ~2_VAL~"},
                                  {1075657, u"Curse of ~1_NAME~"},
                                  {1075658, u"Lowers everything"}}};
    RecordingTargetingService targeting;
    CombatServices services;
    BuffDebuffSystem* buffs = nullptr;
    AbilityUpdateMessageHandler abilities;
    CombatPacketHandler combat;
    DamagePacketHandler damage;
};

TEST_F(CombatMessagesTest, ABuffWithoutEntriesIsRemovedAndStillPublished)
{
    abilities.OnBuffUpdate(Received(0xDF, BuffBody(1010, {}), true));
    EXPECT_EQ(buffs->GetCurrentBuffId(), 1010u);
    EXPECT_TRUE(buffs->GetBuffs().empty());
    EXPECT_EQ(CountLog("mini-model 18 0"), 1u);
}

TEST_F(CombatMessagesTest, EntriesGiveNamesAndTooltipsInOrderAndTheLastDurationCounts)
{
    const std::vector<BuffEntry> entries = {
        {30, 1075655, 1075656, u"", u"Strength\t10"},
        {45, 1075657, 1075658, u"Ann", u""},
        {0, 1075655, 1075658, u"", u""},
    };
    abilities.OnBuffUpdate(Received(0xDF, BuffBody(1010, entries), true));
    BuffDebuffRecord record;
    ASSERT_FALSE(buffs->FindBuff(1010, record));
    EXPECT_EQ(record.names, (std::vector<std::u16string>{u"Bless", u"Curse of Ann", u"Bless"}));
    EXPECT_EQ(record.tooltips, (std::vector<std::u16string>{u"Raises Strength by 10", u"Lowers everything",
                                                            u"Lowers everything"}));
    EXPECT_TRUE(record.hasTimer);
    EXPECT_EQ(record.timerSeconds, 45);
    EXPECT_EQ(record.buffId, 1010);
    EXPECT_EQ(CountLog("mini-model 18 0"), 1u);
}

TEST_F(CombatMessagesTest, EntriesWithoutDurationLeaveNoTimerAndNoArgumentsLeaveTheTokens)
{
    // A name with tokens but a zero argument count stays as it is localized.
    BuffEntry entry{0, 1075657, 1075656, u"", u""};
    abilities.OnBuffUpdate(Received(0xDF, BuffBody(1011, {entry, entry}), true));
    BuffDebuffRecord record;
    ASSERT_FALSE(buffs->FindBuff(1011, record));
    EXPECT_FALSE(record.hasTimer);
    EXPECT_EQ(record.timerSeconds, -1);
    EXPECT_EQ(record.names, (std::vector<std::u16string>{u"Curse of ~1_NAME~", u"Curse of ~1_NAME~"}));
}

TEST_F(CombatMessagesTest, AnEntryCountBeyondTheMessageStopsAtItsEnd)
{
    abilities.OnBuffUpdate(Received(0xDF, BuffBody(1012, {{10, 1075655, 1075658, u"", u""}}, 5000), true));
    BuffDebuffRecord record;
    ASSERT_FALSE(buffs->FindBuff(1012, record));
    EXPECT_EQ(record.names.size(), 1u);
    EXPECT_EQ(record.timerSeconds, 10);

    // Counted texts longer than the message are cut where it ends.
    BuffEntry longName{0, 1075657, 1075658, u"Bo", u""};
    longName.nameCountOverride = 60000;
    Bytes body = BuffBody(1013, {longName});
    body.resize(body.size() - 8); // the tooltip count and third text are gone
    abilities.OnBuffUpdate(Received(0xDF, body, true));
    ASSERT_FALSE(buffs->FindBuff(1013, record));
    ASSERT_EQ(record.names.size(), 1u);
    EXPECT_EQ(record.tooltips, (std::vector<std::u16string>{u"Lowers everything"}));
}

TEST_F(CombatMessagesTest, TheAbilityResetAsksWithTheFlagSet)
{
    abilities.OnAbilityReset(Received(0xBF, {}, true, 0x21));
    EXPECT_EQ(targeting.log, (std::vector<std::string>{"reset ability 1"}));
}

class WarModeTest : public CombatMessagesTest
{
protected:
    void SetUp() override
    {
        CombatMessagesTest::SetUp();
        player = std::make_shared<QMObject>();
        player->SetId(0xABC);
        player->SetType(10000400);
        auto status = std::make_shared<QMObjectComponentPlayerStatus>();
        status->Attach(player, nullptr);
        player->AddComponent(kComponentStatus, status);
        player->AddComponent(kComponentGraphics, animation);
        world.world.objects[0xABC] = player;
        world.world.player = player;
    }

    std::shared_ptr<QMObject> player;
    std::shared_ptr<FakeMobileAnimation> animation = std::make_shared<FakeMobileAnimation>();
};

TEST_F(WarModeTest, AnyNonZeroValueSwitchesWarOnOnce)
{
    combat.OnWarMode(Received(0x72, {2, 0, 0x32, 0}, false));
    combat.OnWarMode(Received(0x72, {2, 0, 0x32, 0}, false));
    int32_t warMode = -1;
    ASSERT_TRUE(GetMobileWarMode(warMode, player));
    EXPECT_EQ(warMode, 1);
    EXPECT_EQ(world.world.warModeState, 1);
    EXPECT_EQ(animation->stances.size(), 1u);

    combat.OnWarMode(Received(0x72, {0, 0, 0x32, 0}, false));
    ASSERT_TRUE(GetMobileWarMode(warMode, player));
    EXPECT_EQ(warMode, 0);
    EXPECT_EQ(animation->stances.size(), 2u);
}

TEST_F(CombatMessagesTest, WarModeWithoutAPlayerDoesNothing)
{
    combat.OnWarMode(Received(0x72, {1, 0, 0, 0}, false));
    EXPECT_EQ(world.world.warModeState, 0);
}

TEST_F(CombatMessagesTest, DamageReachesTheDamageNumbersAndZeroShowsNothing)
{
    const uint32_t before = DamageNumbers::GetNumWindow();
    damage.OnDamage(Received(0x0B, Writer().U32(0x2000).U16(0).bytes, false));
    EXPECT_TRUE(services.events.empty());
    EXPECT_EQ(DamageNumbers::GetNumWindow(), before);

    damage.OnDamage(Received(0x0B, Writer().U32(0x2000).U16(17).bytes, false));
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30009}));
    EXPECT_EQ(DamageNumbers::GetMobileId(), 0x2000u);
    EXPECT_EQ(DamageNumbers::GetDamageNumber(), 17);
    EXPECT_EQ(DamageNumbers::GetGreen(), 0);
}

} // namespace
