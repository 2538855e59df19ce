// The demonstration data's English string table, written by the team: the names of the user's
// folders, the skills with their descriptions, and the texts the default interface and the
// message handlers look up in the demonstration world; and the skill table that names them.
#include "files/strings/FolderNameStrings.h"
#include "tools/datalib/LocalizedStringRecordWriter.h"
#include "tools/datalib/WorldDataWriter.h"

#include <cstdint>
#include <string>

namespace
{
struct DemoSkill
{
    const char* name;
    const char* description;
};

// Skills 1 to 58 in their list order; the server numbers them from 0.
constexpr DemoSkill kDemoSkills[] = {
    {"Herbcraft", "Finding and drying healing herbs."},
    {"Smithing", "Working iron and bronze at the forge."},
    {"Sailing", "Handling a boat in wind and current."},
    {"Archery", "Shooting with bow and crossbow."},
    {"Bladework", "Fighting with swords and knives."},
    {"Brewing", "Making ales, tonics and draughts."},
    {"Woodworking", "Shaping wood into tools and furniture."},
    {"Mapmaking", "Drawing maps of the lands walked."},
    {"Climbing", "Scaling walls, cliffs and trees."},
    {"Cookery", "Turning raw food into meals."},
    {"Dowsing", "Finding water and ore under the ground."},
    {"Angling", "Catching fish with rod and line."},
    {"Fletching", "Making arrows and bolts."},
    {"Foraging", "Gathering berries, roots and nuts."},
    {"Gemcutting", "Cutting and polishing stones."},
    {"Glassblowing", "Blowing bottles, lenses and beads."},
    {"Mending", "Binding wounds and setting bones."},
    {"Trailcraft", "Reading the tracks that others leave."},
    {"Animal Care", "Feeding, calming and training animals."},
    {"Juggling", "Keeping many things in the air at once."},
    {"Leatherwork", "Making belts, bags and armour of leather."},
    {"Lockcraft", "Making locks, and opening them."},
    {"Masonry", "Building with stone and mortar."},
    {"Meditation", "Gathering the mind's strength again."},
    {"Prospecting", "Finding where ore and stone are rich."},
    {"Lute Playing", "Playing tunes that soothe or rouse."},
    {"Stargazing", "Telling the hour and the way by the stars."},
    {"Painting", "Painting signs, portraits and walls."},
    {"Pottery", "Throwing and firing clay."},
    {"Riding", "Staying in the saddle at any pace."},
    {"Ropework", "Making rope and tying sure knots."},
    {"Runecraft", "Carving runes that hold a charm."},
    {"Scribing", "Copying books and writing scrolls."},
    {"Sculpting", "Carving statues of wood and stone."},
    {"Weaving", "Spinning yarn and weaving cloth."},
    {"Shieldwork", "Turning blows aside with a shield."},
    {"Singing", "Lifting the spirits of those near."},
    {"Tanning", "Turning hides into leather."},
    {"Slinging", "Hurling stones with a sling."},
    {"Spearwork", "Fighting with spear and pike."},
    {"Sneaking", "Moving unseen and unheard."},
    {"Storytelling", "Holding a crowd with a tale."},
    {"Swimming", "Crossing rivers and lakes."},
    {"Dyeing", "Colouring cloth and leather."},
    {"Bargaining", "Buying for less and selling for more."},
    {"Beekeeping", "Keeping hives for honey and wax."},
    {"Candlemaking", "Pouring candles of wax and tallow."},
    {"Gardening", "Growing vegetables and flowers."},
    {"Weather Lore", "Knowing the weather a day ahead."},
    {"First Aid", "Keeping the wounded alive until help comes."},
    {"Wrestling", "Fighting with bare hands."},
    {"Staff Fighting", "Fighting with a quarterstaff."},
    {"Axework", "Fighting and felling with the axe."},
    {"Heraldry", "Knowing the arms of houses and towns."},
    {"Bookbinding", "Binding pages into books."},
    {"Clockwork", "Building gears, springs and clocks."},
    {"Beast Lore", "Knowing the ways of wild creatures."},
    {"Wayfinding", "Never losing the road home."},
};
static_assert(sizeof(kDemoSkills) / sizeof(kDemoSkills[0]) == demo_strings::kSkillCount);

// Sailing needs the harbour entitlement; every other skill is open to all.
constexpr uint32_t kDemoSailingSkill = 3;
constexpr uint32_t kDemoHarbourEntitlement = 4;

struct DemoText
{
    uint32_t id;
    const char* text;
};

// The user's folders, and the other texts looked up by number in the demonstration world.
constexpr DemoText kDemoTexts[] = {
    {kFolderNameProduct, "QMClient"},
    {kFolderNameClient, "Client"},
    {kFolderNameSettings, "Settings"},
    {kFolderNameShaderCache, "ShaderCache"},
    {kFolderNameScreenshots, "Screenshots"},
    {kFolderNameSharedFirst, "Hotbar"},
    {kFolderNameSharedSecond, "Files"},
    // The lines of the test shard's property lists (the items' names in the backpack window).
    {1050000, "~1_NAME~"},
    {1050001, "Weight: ~1_WEIGHT~ stones"},
    // The facet and its town (the facet definition, the town's waypoint), the starting city.
    {1075000, "The Meadows"},
    {1075001, "Haven"},
    {1075072, "A quiet market town on the edge of the meadows."},
    // The test shard's fixed waypoint, named with two arguments.
    {1075080, "~1_WHO~'s camp by ~2_PLACE~"},
    // The abilities and the bug report's categories of the game-data tables.
    {1076001, "Mend"},
    {1076002, "Strike"},
    {1076003, "Beacon"},
    {1078001, "Interface"},
    {1078002, "World"},
    {1078003, "Combat"},
    // The entries of the test shard's vendor menu.
    {3006103, "Buy"},
    {3006150, "Ask about the harbour"},
};
} // namespace

std::string DemoSkillDataCsv()
{
    std::string text = "SkillId,NameTextId,DescriptionTextId,ListIndex,Name,EntitlementMask,Notes,IconId\n";
    for (uint32_t number = 1; number <= demo_strings::kSkillCount; ++number)
    {
        const bool sailing = number == kDemoSailingSkill;
        text += std::to_string(number) + "," + std::to_string(demo_strings::SkillNameId(number)) + "," +
                std::to_string(demo_strings::SkillDescriptionId(number)) + "," + std::to_string(number - 1) +
                "," + kDemoSkills[number - 1].name + "," +
                std::to_string(sailing ? kDemoHarbourEntitlement : 0) + "," +
                (sailing ? "needs the harbour flag" : "") + "," +
                std::to_string(demo_strings::kSkillIconBase + number) + "\n";
    }
    return text;
}

std::vector<uint8_t> DemoEnglishStringTable()
{
    LocalizedStringRecordWriter table;
    for (const DemoText& entry : kDemoTexts)
        table.Add(entry.id, entry.text);
    for (uint32_t number = 1; number <= demo_strings::kSkillCount; ++number)
    {
        table.Add(demo_strings::SkillNameId(number), kDemoSkills[number - 1].name);
        table.Add(demo_strings::SkillDescriptionId(number), kDemoSkills[number - 1].description);
    }
    return table.Build();
}

void AddDemoStrings(WorldDataSet& data)
{
    data.SetGameDataTable("skilldata.csv", DemoSkillDataCsv());
    data.SetFile(demo_strings::kEnglishTablePath, DemoEnglishStringTable());
}
