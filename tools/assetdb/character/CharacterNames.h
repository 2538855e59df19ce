// The fixed word tables of character art: body locations and their groups, races and genders,
// with the forgiving name comparison that lets art sources write "Right Arm", "right_arm" or
// "RIGHTARM" for the same word. Constant data; safe from any thread.
#pragma once

#include <cstdint>

namespace tessmor
{
constexpr int kLocationCount = 59;
constexpr int kRaceCount = 12;
constexpr int kGenderCount = 3;

// One race: its name, two-letter abbreviation and the character-art numbers that go with it.
struct RaceRecord
{
    const char* name;
    int32_t id;
    const char* abbreviation;
    int32_t genderCount;         // how many of allowedGenders are valid
    int32_t allowedGenders[3];   // free slots -1
    int32_t defaultAnimation[3]; // by gender id
    int32_t fallbackRaces[2];
};

struct GenderRecord
{
    const char* name;
    int32_t id;
    const char* abbreviation;
};

// The candidate matches the (lower-case) word when, stepping over white space and punctuation
// of the candidate and lowering its capitals, both end together with every character equal.
bool NamesMatch(const char* candidate, const char* word);

// Location id 0..58, or -1.
int GetAttachmentLocation(const char* name);
// Group id 0..3 (body, head, xtraa, xtrab), or -1.
int GetLocationGroup(const char* name);
// Race id 0..11, or -1.
int GetRaceIndex(const char* name);
// Gender id 0..2, or -1.
int GetGenderIndex(const char* name);

// The record of race id 0..11 / gender id 0..2; null outside.
const RaceRecord* GetRaceRecord(int race);
const GenderRecord* GetGenderRecord(int gender);
} // namespace tessmor
