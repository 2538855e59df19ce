// The seasonal substitution tables and the exempt regions. The tables hold the replacements the
// client knows; art the tables do not list keeps its id in every season.
#include "effects/game/SeasonalArt.h"

#include "effects/game/GameEffectsServices.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectTypes.h"

#include <algorithm>
#include <iterator>

namespace
{
struct Rect
{
    int32_t left, right, top, bottom;
};

// Bounds inclusive.
constexpr Rect kExemptRegions[] = {
    {3460, 3840, 1020, 1440}, {2570, 3000, 1920, 2368}, {3514, 3826, 1990, 2314}, {1026, 3172, 2798, 4062},
    {1310, 1484, 2736, 2800}, {5120, 7170, 0, 4092},    {900, 3170, 2560, 4092},  {4223, 4817, 796, 1632},
};

// A run of ids (first to last inclusive) that shows another art id.
struct ArtRun
{
    uint32_t first, last, replacement;
};

constexpr uint32_t kNoArt = 1;
constexpr uint32_t kSnowTerrain = 63;
constexpr uint32_t kOwnTypeOffset = 2000;
// Season 4 swaps art only west of this cell column.
constexpr int32_t kSeasonFourWestOf = 6144;

enum Season : uint8_t
{
    kSpring = 0,
    kAutumn = 2,
    kWinter = 3,
    kDesolation = 4,
    kSeasonFive = 5,
};

constexpr ArtRun kTableA[] = {
    {3127, 3128, 7086}, {3143, 3143, 7086}, {3141, 3141, 7068}, {3144, 3144, 7068}, {3150, 3150, 7068},
    {3142, 3142, 7069}, {3145, 3145, 7069}, {3254, 3254, 7069}, {3148, 3148, 6934}, {3204, 3204, 7044},
    {3211, 3211, 7044}, {3230, 3230, 4482}, {3305, 3305, 3799}, {3306, 3306, 3391}, {7038, 7038, 7732},
};
constexpr ArtRun kTableB[] = {
    {3204, 3204, 42625}, {3206, 3206, 42623}, {3211, 3211, 42624}, {3230, 3230, 42614},
    {3265, 3265, 42626}, {3278, 3279, 42615}, {3281, 3282, 42616}, {3303, 3304, 42622},
};
constexpr ArtRun kTableC[] = {
    {3239, 3239, 3204}, {3244, 3244, 3142}, {3245, 3245, 3144}, {3342, 3342, 3262},
    {3345, 3345, 3207}, {3346, 3346, 3128}, {3347, 3347, 3375},
};
constexpr ArtRun kTableD[] = {
    {3204, 3204, 42599}, {3206, 3206, 42597}, {3214, 3214, 42597}, {3211, 3211, 42598},
    {3230, 3230, 42588}, {3265, 3265, 42600}, {3278, 3279, 42589}, {3303, 3304, 42596},
};
constexpr ArtRun kTableE[] = {
    {3212, 3213, 3270}, {3239, 3239, 3144}, {3244, 3244, 6943}, {3245, 3245, 6944}, {3246, 3246, 6945},
    {3247, 3247, 3341}, {3248, 3248, 6946}, {3253, 3253, 3344}, {3254, 3254, 3371}, {3271, 3271, 3150},
    {3305, 3305, 3391}, {3306, 3306, 3392}, {3477, 3477, 3479}, {3481, 3481, 3483},
};
constexpr ArtRun kTableF[] = {
    {3141, 3150, kNoArt}, {3203, 3203, kNoArt}, {3205, 3210, kNoArt}, {3212, 3214, kNoArt},
    {3244, 3254, kNoArt}, {3257, 3258, kNoArt}, {3269, 3271, kNoArt}, {3340, 3353, kNoArt},
    {3369, 3369, kNoArt}, {3371, 3371, kNoArt}, {3373, 3373, kNoArt}, {3375, 3375, kNoArt},
    {3204, 3204, 6011},   {3211, 3211, 6011},   {3215, 3215, 42496},  {3216, 3216, 42497},
    {3217, 3217, 42748},  {3218, 3218, 42749},  {3230, 3230, 42601},  {3240, 3240, 3243},
    {3242, 3242, 3243},   {3255, 3256, 7070},   {3265, 3265, 42613},  {4797, 4797, 42747},
};
constexpr ArtRun kTableG[] = {
    {3127, 3128, 7086},  {3143, 3143, 7086},  {3141, 3141, 7068},  {3144, 3144, 7068},  {3150, 3150, 7068},
    {3142, 3142, 7069},  {3145, 3145, 7069},  {3254, 3254, 7069},  {3148, 3148, 6934},  {3204, 3204, 7044},
    {3211, 3211, 7044},  {3230, 3230, 42762}, {3305, 3305, 3799},  {3306, 3306, 3391},  {7038, 7038, 7732},
    {3277, 3277, 42763}, {3280, 3280, 42764}, {3283, 3283, 42765}, {3286, 3286, 42760}, {3288, 3288, 42761},
    {3290, 3290, 42766}, {3293, 3293, 42767}, {3296, 3296, 42768}, {3299, 3299, 42769}, {3302, 3302, 42770},
    {3320, 3320, 42771}, {3323, 3323, 42772}, {3326, 3326, 42773}, {3329, 3329, 42774},
};

struct TypeRun
{
    uint32_t first, last;
};
constexpr TypeRun kWinterTypes[] = {{1, 2}, {4, 4}, {20, 20}, {58, 60}, {69, 69}, {129, 144}};
constexpr TypeRun kSeasonFiveTypes[] = {{1, 4},   {6, 9},     {13, 13},   {20, 21},  {31, 31},
                                        {36, 36}, {46, 46},   {48, 50},   {54, 55},  {57, 67},
                                        {69, 70}, {145, 145}, {155, 155}, {190, 190}};
// Type 8 moves to its own type in season 5 but keeps its value.
constexpr uint32_t kSeasonFiveValueKept = 8;

template <size_t N> bool FindArt(const ArtRun (&table)[N], uint32_t art, uint32_t& replacement)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [art](const ArtRun& run) { return art >= run.first && art <= run.last; });
    if (found == std::end(table))
    {
        return false;
    }
    replacement = found->replacement;
    return true;
}

template <size_t N> bool InTypes(const TypeRun (&runs)[N], uint32_t type)
{
    return std::any_of(std::begin(runs), std::end(runs),
                       [type](const TypeRun& run) { return type >= run.first && type <= run.last; });
}

bool PlayerIsWestOfSeasonFourLine()
{
    IGameEffectsWorld& world = GetService<IGameEffectsWorld>();
    const std::shared_ptr<IQMObject> player = world.FindObject(static_cast<uint32_t>(world.GetPlayerId()));
    return player != nullptr && player->GetPosition().x < kSeasonFourWestOf;
}

// The type changes in the season at the cell (enabled already checked).
bool TerrainTypeChanges(uint8_t season, uint32_t type, int32_t x, int32_t y, bool forValue)
{
    switch (season)
    {
    case kWinter:
        return !IsSeasonExempt(x, y) && InTypes(kWinterTypes, type);
    case kSeasonFive:
        return InTypes(kSeasonFiveTypes, type) && !(forValue && type == kSeasonFiveValueKept);
    default:
        return false;
    }
}
} // namespace

bool IsSeasonExempt(int32_t x, int32_t y)
{
    if (!GetService<IGameEffectsWorld>().IsSeasonalArtEnabled())
    {
        return false;
    }
    return std::any_of(std::begin(kExemptRegions), std::end(kExemptRegions),
                       [x, y](const Rect& r)
                       { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; });
}

uint32_t SeasonalTerrainType(uint32_t type, int32_t x, int32_t y)
{
    IGameEffectsWorld& world = GetService<IGameEffectsWorld>();
    if (!world.IsSeasonalArtEnabled())
    {
        return type;
    }
    const uint8_t season = world.GetSeason();
    if (!TerrainTypeChanges(season, type, x, y, false))
    {
        return type;
    }
    return season == kWinter ? kSnowTerrain : type + kOwnTypeOffset;
}

uint32_t SeasonalTerrainValue(uint32_t type, uint32_t value, int32_t x, int32_t y)
{
    IGameEffectsWorld& world = GetService<IGameEffectsWorld>();
    if (!world.IsSeasonalArtEnabled())
    {
        return value;
    }
    return TerrainTypeChanges(world.GetSeason(), type, x, y, true) ? 0 : value;
}

uint32_t SeasonalArt(uint32_t art, int32_t x, int32_t y)
{
    IGameEffectsWorld& world = GetService<IGameEffectsWorld>();
    const uint8_t season = world.GetSeason();
    uint32_t replacement = art;
    if (season == kDesolation && FindArt(kTableA, art, replacement) && PlayerIsWestOfSeasonFourLine())
    {
        return replacement;
    }
    if (IsSeasonExempt(x, y))
    {
        return art;
    }
    const bool enabled = world.IsSeasonalArtEnabled();
    switch (season)
    {
    case kSpring:
        if ((enabled && FindArt(kTableB, art, replacement)) || FindArt(kTableC, art, replacement))
        {
            return replacement;
        }
        return art;
    case kAutumn:
        if ((enabled && FindArt(kTableD, art, replacement)) || FindArt(kTableE, art, replacement))
        {
            return replacement;
        }
        return art;
    case kWinter:
        return enabled && FindArt(kTableF, art, replacement) ? replacement : art;
    case kSeasonFive:
        return enabled && FindArt(kTableG, art, replacement) ? replacement : art;
    default:
        return art;
    }
}
