// The party and pet lists and the entitlement mask on their own.
#include "game/systems/PartyList.h"
#include "game/systems/Entitlements.h"
#include "game/systems/PartySystemServices.h"
#include "tests/support/net/RecordingPartyServices.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using NamesOnly = qm::test::RecordingPartyServices;

TEST(PartyListTest, AddingAnExistingMemberChangesNothingNotEvenItsName)
{
    NamesOnly services;
    ScopedService<IPartySystemServices> installed(&services);
    PartyList party;
    services.names[5] = u"First";
    party.AddMember(5);
    services.names[5] = u"Second";
    party.AddMember(5);
    party.SetMemberName(5, u"Third");
    EXPECT_EQ(party.GetMemberCount(), 1u);
    EXPECT_EQ(party.GetMemberName(5), u"First");
    party.AddMember(6); // unknown to the item properties: no name
    EXPECT_EQ(party.GetMemberName(6), u"");
}

TEST(PartyListTest, MembersByIndexRemovalAndClear)
{
    PartyList party;
    EXPECT_EQ(party.GetFirstMember(), 0u);
    EXPECT_FALSE(party.ContainsEntry(0));
    for (uint64_t id : {7u, 8u, 9u})
        party.AddMember(id);
    party.SetMemberName(8, u"Eight");
    EXPECT_EQ(party.GetMember(1), 8u);
    EXPECT_EQ(party.GetMember(3), 0u);
    party.RemoveMember(8);
    EXPECT_EQ(party.GetMember(1), 9u);
    EXPECT_EQ(party.GetMemberName(8), u"");
    EXPECT_FALSE(party.ContainsEntry(0x100000007ull)); // both halves compared
    party.SetMemberName(9, u"Nine");
    party.Clear();
    EXPECT_EQ(party.GetMemberCount(), 0u);
    EXPECT_EQ(party.GetMemberName(9), u"");
}

TEST(PartyListTest, FlagsStartAsDocumented)
{
    PartyList party;
    EXPECT_EQ(party.GetIsLeader(), 1);
    EXPECT_EQ(party.GetAmLootable(), 0);
    EXPECT_EQ(party.GetInvitePending(), 0);
    EXPECT_EQ(party.GetInviterId(), 0u);
    party.SetIsLeader(0);
    party.SetInviterId(12);
    EXPECT_EQ(party.GetIsLeader(), 0);
    EXPECT_EQ(party.GetInviterId(), 12u);
}

TEST(PetListTest, Operations)
{
    PetList pets;
    EXPECT_FALSE(pets.RemoveLast());
    pets.Append(3);
    pets.Append(4);
    pets.Append(3);
    pets.SetListValue(99);
    EXPECT_TRUE(pets.Contains(4));
    EXPECT_TRUE(pets.RemoveEntry(3));
    EXPECT_EQ((std::vector<uint64_t>{pets.begin(), pets.end()}), (std::vector<uint64_t>{4, 3}));
    EXPECT_EQ(pets.GetEntry(5), 0u);
    EXPECT_TRUE(pets.RemoveLast());
    EXPECT_EQ(pets.GetCount(), 1u);
    EXPECT_EQ(pets.GetListValue(), 99u);
}

TEST(EntitlementsTest, MaskOperations)
{
    Entitlements::SetMask(0);
    EXPECT_TRUE(Entitlements::Has(0));
    EXPECT_FALSE(Entitlements::Has(1));
    Entitlements::Grant(4 | 16);
    EXPECT_TRUE(Entitlements::Has(5));
    EXPECT_FALSE(Entitlements::Has(8));
    Entitlements::Revoke(4);
    EXPECT_EQ(Entitlements::GetMask(), 16u);
    Entitlements::SetMask(0);
}

} // namespace
