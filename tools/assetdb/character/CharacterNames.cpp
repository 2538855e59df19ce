// The location, group, race and gender tables and their lookups.
#include "tools/assetdb/character/CharacterNames.h"

#include <cctype>

namespace tessmor
{
namespace
{
struct LocationRecord
{
    const char* shortName;
    const char* longName;
    int32_t id;
    int32_t group;
};

constexpr LocationRecord kLocations[kLocationCount] = {
    {"ubody", "upperbody", 0, 0},
    {"belt", nullptr, 1, 0},
    {"lbody", "lowerbody", 2, 0},
    {"legs", nullptr, 3, 0},
    {"lboot", "leftboot", 4, 0},
    {"rboot", "rightboot", 5, 0},
    {"larm", "leftarm", 6, 0},
    {"lhand", "lefthand", 7, 0},
    {"rarm", "rightarm", 8, 0},
    {"rhand", "righthand", 9, 0},
    {"lshoulder", "leftshoulder", 10, 0},
    {"rshoulder", "rightshoulder", 11, 0},
    {nullptr, nullptr, 12, -1},
    {nullptr, nullptr, 13, -1},
    {nullptr, nullptr, 14, -1},
    {nullptr, nullptr, 15, -1},
    {nullptr, nullptr, 16, -1},
    {nullptr, nullptr, 17, -1},
    {nullptr, nullptr, 18, -1},
    {"helm", nullptr, 19, 1},
    {"head", nullptr, 20, 1},
    {"ltusk", "lefttusk", 21, 1},
    {"rtusk", "righttusk", 22, 1},
    {"hair", nullptr, 23, 1},
    {"beard", nullptr, 24, 1},
    {"hr2", nullptr, 25, 1},
    {nullptr, nullptr, 26, -1},
    {"jewelry", nullptr, 27, 1},
    {"cloak", nullptr, 28, 1},
    {nullptr, nullptr, 29, -1},
    {nullptr, nullptr, 30, -1},
    {nullptr, nullptr, 31, -1},
    {nullptr, nullptr, 32, -1},
    {nullptr, nullptr, 33, -1},
    {nullptr, nullptr, 34, -1},
    {nullptr, nullptr, 35, -1},
    {nullptr, nullptr, 36, -1},
    {nullptr, nullptr, 37, -1},
    {nullptr, nullptr, 38, -1},
    {"xtraa01", "xtraa1", 39, 2},
    {"xtraa02", "xtraa2", 40, 2},
    {"xtraa03", "xtraa3", 41, 2},
    {"xtraa04", "xtraa4", 42, 2},
    {"xtraa05", "xtraa5", 43, 2},
    {"xtraa06", "xtraa6", 44, 2},
    {"xtraa07", "xtraa7", 45, 2},
    {"xtraa08", "xtraa8", 46, 2},
    {"xtraa09", "xtraa9", 47, 2},
    {"xtraa10", "xtraa10", 48, 2},
    {"xtrab01", "xtrab1", 49, 3},
    {"xtrab02", "xtrab2", 50, 3},
    {"xtrab03", "xtrab3", 51, 3},
    {"xtrab04", "xtrab4", 52, 3},
    {"xtrab05", "xtrab5", 53, 3},
    {"xtrab06", "xtrab6", 54, 3},
    {"xtrab07", "xtrab7", 55, 3},
    {"xtrab08", "xtrab8", 56, 3},
    {"xtrab09", "xtrab9", 57, 3},
    {"xtrab10", "xtrab10", 58, 3},
};

struct GroupRecord
{
    const char* name;
    int32_t id;
};

constexpr GroupRecord kGroups[] = {{"body", 0}, {"head", 1}, {"xtraa", 2}, {"xtrab", 3}};

// The races of this game's character art. The numbers (genders, default animations, fallback
// races) are the ones its art and animation sets were made for.
constexpr RaceRecord kRaces[kRaceCount] = {
    {"none", 0, "", 3, {0, 1, 2}, {-1, -1, -1}, {2, 6}},
    {"highlander", 1, "hl", 2, {1, 2, -1}, {-1, 3, 4}, {2, 7}},
    {"lowlander", 2, "ll", 2, {1, 2, -1}, {-1, 5, 6}, {2, 3}},
    {"sylvan", 3, "sy", 2, {1, 2, -1}, {-1, 5, 6}, {2, 4}},
    {"stoneborn", 4, "sb", 2, {1, 2, -1}, {-1, -1, -1}, {4, 2}},
    {"marshkin", 5, "mk", 2, {1, 2, -1}, {-1, -1, -1}, {3, 2}},
    {"wyrmling", 6, "wy", 1, {0, -1, -1}, {1, 1, 1}, {6, 9}},
    {"ashwalker", 7, "aw", 1, {0, -1, -1}, {2, 2, 2}, {5, 9}},
    {"tidecaller", 8, "tc", 1, {0, -1, -1}, {20, 20, 20}, {8, 2}},
    {"emberkin", 9, "ek", 2, {1, 2, -1}, {21, 21, 21}, {7, 2}},
    {"duskwing", 10, "dw", 1, {0, -1, -1}, {22, 22, 22}, {5, 6}},
    {"frostborn", 11, "fb", 2, {1, 2, -1}, {-1, 5, 6}, {3, 2}},
};

constexpr GenderRecord kGenders[kGenderCount] = {{"none", 0, ""}, {"male", 1, "M"}, {"female", 2, "F"}};
} // namespace

bool NamesMatch(const char* candidate, const char* word)
{
    if (candidate == nullptr || word == nullptr)
        return false;
    for (;;)
    {
        auto c = static_cast<unsigned char>(*candidate);
        if (std::isspace(c) || std::ispunct(c))
            c = static_cast<unsigned char>(*++candidate);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(*word))
            return false;
        if (c == 0)
            return true;
        ++candidate;
        ++word;
    }
}

int GetAttachmentLocation(const char* name)
{
    for (const LocationRecord& record : kLocations)
    {
        if (record.shortName != nullptr && NamesMatch(name, record.shortName))
            return record.id;
        if (record.longName != nullptr && NamesMatch(name, record.longName))
            return record.id;
    }
    return -1;
}

int GetLocationGroup(const char* name)
{
    for (const GroupRecord& record : kGroups)
    {
        if (NamesMatch(name, record.name))
            return record.id;
    }
    return -1;
}

int GetRaceIndex(const char* name)
{
    for (const RaceRecord& record : kRaces)
    {
        if (NamesMatch(name, record.name))
            return record.id;
    }
    return -1;
}

int GetGenderIndex(const char* name)
{
    for (const GenderRecord& record : kGenders)
    {
        if (NamesMatch(name, record.name))
            return record.id;
    }
    return -1;
}

const RaceRecord* GetRaceRecord(int race)
{
    return race >= 0 && race < kRaceCount ? &kRaces[race] : nullptr;
}

const GenderRecord* GetGenderRecord(int gender)
{
    return gender >= 0 && gender < kGenderCount ? &kGenders[gender] : nullptr;
}
} // namespace tessmor
