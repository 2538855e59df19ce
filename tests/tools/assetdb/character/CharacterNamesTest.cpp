// The location, group, race and gender lookups and the loose name comparison behind them.
#include "tools/assetdb/character/CharacterNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace tessmor;

namespace character_names_test
{
TEST(CharacterNamesTest, LocationsAreFoundByEitherNameWrittenLoosely)
{
    struct Case
    {
        const char* candidate;
        int location;
    };
    const Case cases[] = {
        {"Left-Hand", 7}, {"lefthand", 7}, {"LHAND", 7},      {"hand", -1},     {"Right Arm", 8},
        {"right_arm", 8}, {"RIGHTARM", 8}, {"xtraa10", 48},   {"xtraa010", -1}, {"XtraA1", 39},
        {"xtraa01", 39},  {"xtrab10", 58}, {"Head", 20},      {"cloak", 28},    {"ubody", 0},
        {"", -1},         {"  -_.:", -1},  {"lhand ", 7},     {"lhandx", -1},   {"l hand", 7},
        {"helm", 19},     {"hr2", 25},     {"upper.body", 0}, {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAttachmentLocation(c.candidate), c.location) << (c.candidate ? c.candidate : "(null)");
}

TEST(CharacterNamesTest, OnlyTheCandidateIsLoosenedAndItMustEndWithTheWord)
{
    EXPECT_TRUE(NamesMatch("Right_Arm", "rightarm"));
    EXPECT_FALSE(NamesMatch("rightarm", "right_arm")) << "the word is compared as stored";
    EXPECT_FALSE(NamesMatch("xtraa1", "xtraa01"));
    EXPECT_FALSE(NamesMatch("right", "rightarm"));
    EXPECT_FALSE(NamesMatch("rightarms", "rightarm"));
    EXPECT_FALSE(NamesMatch("", "body"));
}

TEST(CharacterNamesTest, GroupsGendersAndRacesHaveTheirOwnTables)
{
    EXPECT_EQ(GetLocationGroup("Head"), 1);
    EXPECT_EQ(GetLocationGroup("BODY"), 0);
    EXPECT_EQ(GetLocationGroup("xtra-b"), 3);
    EXPECT_EQ(GetLocationGroup("lhand"), -1) << "locations are not groups";

    EXPECT_EQ(GetGenderIndex("Male"), 1);
    EXPECT_EQ(GetGenderIndex("female"), 2);
    EXPECT_EQ(GetGenderIndex("none"), 0);
    EXPECT_EQ(GetGenderIndex("m"), -1) << "abbreviations are not searched";
    EXPECT_EQ(GetGenderIndex(""), -1);

    EXPECT_EQ(GetRaceIndex("none"), 0);
    EXPECT_EQ(GetRaceIndex("unheard of"), -1);
    for (int race = 0; race < kRaceCount; ++race)
    {
        const RaceRecord* record = GetRaceRecord(race);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->id, race);
        EXPECT_EQ(GetRaceIndex(record->name), race) << record->name;
        std::string shouted = record->name;
        for (char& c : shouted)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(GetRaceIndex(shouted.c_str()), race) << shouted;
        if (race > 0)
        {
            EXPECT_EQ(std::string(record->abbreviation).size(), 2u);
        }
    }
    EXPECT_EQ(GetRaceRecord(kRaceCount), nullptr);
    EXPECT_STREQ(GetGenderRecord(1)->abbreviation, "M");
    EXPECT_STREQ(GetGenderRecord(0)->abbreviation, "");
}
} // namespace character_names_test
