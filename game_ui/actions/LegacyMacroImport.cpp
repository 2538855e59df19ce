// Takes the character's legacy macro file ("macros2d.txt") into the macro list: each run of
// command lines closed by "#" becomes a macro, each command one step by a fixed table of the
// legacy command names. The file is only read.
#include "core/text/SafePathComponent.h"
#include "core/text/TextConvert.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "files/fs/TextBuffer.h"
#include "files/gamedata/GameData.h"
#include "game_ui/actions/Abilities.h"
#include "game_ui/actions/ActingActions.h"
#include "game_ui/actions/EquipmentActions.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionSpeech.h"
#include "game_ui/actions/TargetingWorld.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/interface/InterfaceShell.h"
#include "net/login/LoginManager.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

namespace qm_actions
{
namespace
{
constexpr int kLegacyMacroFolderIndex = 7;
constexpr const char kLegacyMacroFileName[] = "macros2d.txt";
// Both joins of the path are cut to this many characters.
constexpr size_t kLegacyPathMax = 259;
// A line is read into this many bytes; longer lines are cut.
constexpr size_t kLegacyLineBytes = 260;

// How a table row fills its step.
enum class LegacyParameter
{
    kNone,
    kText,
    kSkill,
    kSpell,
    kVirtue,
    kHand,
    kDelay,
    kStepIdOne,
    kStepIdTwo,
    kTargetKind,
};

struct LegacyCommandRow
{
    const char16_t* word;
    int32_t type; // for the target kinds, the column of kLegacyTargetKinds
    uint32_t icon;
    LegacyParameter parameter;
};

constexpr LegacyCommandRow kLegacyCommands[] = {
    {u"Say", 52, 632, LegacyParameter::kText},
    {u"Emote", 53, 624, LegacyParameter::kText},
    {u"Whisper", 54, 638, LegacyParameter::kText},
    {u"Yell", 55, 639, LegacyParameter::kText},
    {u"War/Peace", 10, 635, LegacyParameter::kNone},
    {u"OpenDoor", 24, 641, LegacyParameter::kNone},
    {u"UseSkill", 4, 0, LegacyParameter::kSkill},
    {u"LastSkill", 14, 617, LegacyParameter::kNone},
    {u"CastSpell", 1, 0, LegacyParameter::kSpell},
    {u"LastSpell", 15, 640, LegacyParameter::kNone},
    {u"LastObject", 16, 629, LegacyParameter::kNone},
    {u"Bow", 22, 622, LegacyParameter::kNone},
    {u"Salute", 23, 631, LegacyParameter::kNone},
    {u"AllNames", 21, 619, LegacyParameter::kNone},
    {u"LastTarget", 31, 644, LegacyParameter::kNone},
    {u"TargetSelf", 29, 645, LegacyParameter::kNone},
    {u"Arm/Disarm", 25, 677, LegacyParameter::kHand},
    {u"WaitForTarg", 20, 618, LegacyParameter::kNone},
    {u"TargetNext", 32, 772, LegacyParameter::kNone},
    {u"AttackLast", 19, 774, LegacyParameter::kNone},
    {u"Delay", 7, 623, LegacyParameter::kDelay},
    {u"Command", 61, 790, LegacyParameter::kText},
    {u"AlwaysRun", 99, 789, LegacyParameter::kNone},
    {u"CircleTrans", 100, 791, LegacyParameter::kNone},
    {u"PrimaryAbility", 2, 0, LegacyParameter::kStepIdOne},
    {u"SecondaryAbility", 2, 0, LegacyParameter::kStepIdTwo},
    {u"InvokeVirtue", 13, 0, LegacyParameter::kVirtue},
    {u"SelectNext", 0, 0, LegacyParameter::kTargetKind},
    {u"SelectPrevious", 1, 0, LegacyParameter::kTargetKind},
    {u"SelectNearest", 2, 0, LegacyParameter::kTargetKind},
    {u"AttackSelectedTarget", 18, 773, LegacyParameter::kNone},
    {u"UseSelectedTarget", 17, 646, LegacyParameter::kNone},
    {u"CurrentTarget", 30, 643, LegacyParameter::kNone},
    {u"ToggleGargoyleFlying", 3, 0, LegacyParameter::kStepIdOne},
    {u"EquipLastWeapon", 101, 792, LegacyParameter::kNone},
    {u"QuitGame", 104, 795, LegacyParameter::kNone},
    {u"BandageSelf", 102, 793, LegacyParameter::kNone},
    {u"BandageTarget", 103, 794, LegacyParameter::kNone},
};

struct LegacyTypeIcon
{
    int32_t type;
    uint32_t icon;
};

struct LegacyTargetKind
{
    const char16_t* name;
    LegacyTypeIcon byColumn[3]; // SelectNext, SelectPrevious, SelectNearest
};

constexpr LegacyTargetKind kLegacyTargetKinds[] = {
    {u"Hostile", {{35, 648}, {41, 778}, {47, 784}}},  {u"Party", {{36, 649}, {42, 779}, {48, 785}}},
    {u"Follower", {{37, 775}, {43, 780}, {49, 786}}}, {u"Object", {{38, 776}, {44, 781}, {50, 787}}},
    {u"Mobile", {{39, 708}, {45, 782}, {51, 788}}},
};

// In skill index order, with each skill's icon.
struct LegacySkill
{
    const char16_t* name;
    uint32_t icon;
};
constexpr LegacySkill kLegacySkills[] = {
    {u"Alchemy", 2001},
    {u"Anatomy", 2002},
    {u"Animal Lore", 2003},
    {u"Item Identification", 2027},
    {u"Arms Lore", 2006},
    {u"Parrying", 2038},
    {u"Begging", 2007},
    {u"Blacksmithy", 2008},
    {u"Bowcraft/Fletching", 2020},
    {u"Peacemaking", 2039},
    {u"Camping", 2010},
    {u"Carpentry", 2011},
    {u"Cartography", 2012},
    {u"Cooking", 2014},
    {u"Detect Hidden", 2015},
    {u"Discordance", 2016},
    {u"Evaluating Intelligence", 2017},
    {u"Healing", 2023},
    {u"Fishing", 2019},
    {u"Forensic Evaluation", 2022},
    {u"Herding", 2024},
    {u"Hiding", 2025},
    {u"Provocation", 2041},
    {u"Inscription", 2026},
    {u"Lockpicking", 2028},
    {u"Magery", 2031},
    {u"Resisting Spells", 2032},
    {u"Tactics", 2049},
    {u"Snooping", 2043},
    {u"Musicianship", 2035},
    {u"Poisoning", 2040},
    {u"Archery", 2005},
    {u"Spirit Speak", 2045},
    {u"Stealing", 2046},
    {u"Tailoring", 2050},
    {u"Animal Taming", 2004},
    {u"Taste Identification", 2051},
    {u"Tinkering", 2052},
    {u"Tracking", 2053},
    {u"Veterinary", 2054},
    {u"Swordsmanship", 2048},
    {u"Mace Fighting", 2030},
    {u"Fencing", 2018},
    {u"Wrestling", 2055},
    {u"Lumberjacking", 2029},
    {u"Mining", 2034},
    {u"Meditation", 2033},
    {u"Stealth", 2047},
    {u"Remove Trap", 2042},
    {u"Necromancy", 2036},
    {u"Focus", 2021},
    {u"Chivalry", 2013},
    {u"Bushido", 2009},
    {u"Ninjitsu", 2037},
    {u"Spellweaving", 2044},
    {u"Mysticism", 2056},
    {u"Imbuing", 2057},
    {u"Throwing", 2058},
};

// The spell ids run in blocks; within a block the names follow each other.
struct LegacySpellBlock
{
    uint32_t firstId;
    std::initializer_list<const char16_t*> names;
};
const LegacySpellBlock kLegacySpellBlocks[] = {
    {1,
     {u"Clumsy",
      u"Create Food",
      u"Feeblemind",
      u"Heal",
      u"Magic Arrow",
      u"Night Sight",
      u"Reactive Armor",
      u"Weaken",
      u"Agility",
      u"Cunning",
      u"Cure",
      u"Harm",
      u"Magic Trap",
      u"Magic Untrap",
      u"Protection",
      u"Strength",
      u"Bless",
      u"Fireball",
      u"Magic Lock",
      u"Poison",
      u"Telekinesis",
      u"Teleport",
      u"Unlock",
      u"Wall of Stone",
      u"Arch Cure",
      u"Arch Protection",
      u"Curse",
      u"Fire Field",
      u"Greater Heal",
      u"Lightning",
      u"Mana Drain",
      u"Recall",
      u"Blade Spirits",
      u"Dispel Field",
      u"Incognito",
      u"Magic Reflection",
      u"Mind Blast",
      u"Paralyze",
      u"Poison Field",
      u"Summ. Creature",
      u"Dispel",
      u"Energy Bolt",
      u"Explosion",
      u"Invisibility",
      u"Mark",
      u"Mass Curse",
      u"Paralyze Field",
      u"Reveal",
      u"Chain Lightning",
      u"Energy Field",
      u"Flame Strike",
      u"Gate Travel",
      u"Mana Vampire",
      u"Mass Dispel",
      u"Meteor Swarm",
      u"Polymorph",
      u"Earthquake",
      u"Energy Vortex",
      u"Resurrection",
      u"Air Elemental",
      u"Summon Daemon",
      u"Earth Elemental",
      u"Fire Elemental",
      u"Water Elemental"}},
    {101,
     {u"Animate Dead", u"Blood Oath", u"Corpse Skin", u"Curse Weapon", u"Evil Omen", u"Horrific Beast",
      u"Lich Form", u"Mind Rot", u"Pain Spike", u"Poison Strike", u"Strangle", u"Summon Familiar",
      u"Vampiric Embrace", u"Vengeful Spirit", u"Wither", u"Wraith Form", u"Exorcism"}},
    {201,
     {u"Cleanse by Fire", u"Close Wounds", u"Consecrate Weapon", u"Dispel Evil", u"Divine Fury",
      u"Enemy of One", u"Holy Light", u"Noble Sacrifice", u"Remove Curse", u"Sacred Journey"}},
    {401,
     {u"Honorable Execution", u"Confidence", u"Evasion", u"Counter Attack", u"Lightning Strike",
      u"Momentum Strike"}},
    {501,
     {u"Focus Attack", u"Death Strike", u"Animal Form", u"Ki Attack", u"Surprise Attack", u"Backstab",
      u"Shadowjump", u"Mirror Image"}},
    {601,
     {u"Arcane Circle", u"Gift of Renewal", u"Immolating Weapon", u"Attunement", u"Thunderstorm",
      u"Nature's Fury", u"Summon Fey", u"Summon Fiend", u"Reaper Form", u"Wildfire", u"Essence of Wind",
      u"Dryad Allure", u"Ethereal Voyage", u"Word of Death", u"Gift of Life", u"Arcane Empowerment"}},
    {678,
     {u"Nether Bolt", u"Healing Stone", u"Purge Magic", u"Enchant", u"Sleep", u"Eagle Strike",
      u"Animated Weapon", u"Stone Form", u"Spell Trigger", u"Mass Sleep", u"Cleansing Winds", u"Bombard",
      u"Spell Plague", u"Hail Storm", u"Nether Cyclone", u"Rising Colossus"}},
};

struct LegacyVirtue
{
    const char16_t* name;
    uint32_t id;
    uint32_t icon;
};
constexpr LegacyVirtue kLegacyVirtues[] = {
    {u"Honor", 1, 701},   {u"Sacrifice", 2, 706}, {u"Valor", 3, 700},   {u"Compassion", 4, 702},
    {u"Honesty", 5, 704}, {u"Humility", 6, 707},  {u"Justice", 7, 703}, {u"Spirituality", 8, 705},
};

uint32_t FindLegacySpellId(std::u16string_view name)
{
    for (const LegacySpellBlock& block : kLegacySpellBlocks)
    {
        uint32_t id = block.firstId;
        for (const char16_t* spell : block.names)
        {
            if (name == spell)
                return id;
            ++id;
        }
    }
    return 0;
}

// The icon the abilities table gives the player's weapon ability of that number (type 2) or the
// racial ability of that number (type 3); 0 without a player or a row.
uint32_t FindPlayerAbilityIcon(int32_t type, int32_t number)
{
    constexpr int32_t kWeaponAbilityType = 2;
    const uint64_t player = GetService<ITargetingWorld>().GetPlayerId();
    if (player == 0)
        return 0;
    const int32_t ability = type == kWeaponAbilityType
                                ? FindWeaponAbilityId(number, player)
                                : FindRacialAbilityId(player, static_cast<uint16_t>(number));
    const AbilityRecord* record = ability > 0 ? FindAbilityRecord(static_cast<uint32_t>(ability)) : nullptr;
    // Column 5 of the row is the ability's icon, as the scripts read it through GetAbilityData.
    return record != nullptr && record->values[0] > 0 ? static_cast<uint32_t>(record->values[0]) : 0;
}

// The decimal number the text begins with; 0 when it begins with none.
float ParseLegacyDelay(std::u16string_view text)
{
    const std::string narrow = NarrowString(text);
    return std::strtof(narrow.c_str(), nullptr);
}

// The legacy file's path: folder 7, then the account, shard and character folders. Each name
// becomes one plain folder name first: the shard and character names come from the servers.
std::string LegacyMacroPath()
{
    const LoginManager* login = GetLoginManager();
    if (login == nullptr || login->GetAccount().empty() || login->GetShardName().empty() ||
        login->GetCharacterName().empty())
        return {};
    const std::string folder =
        GetService<qm_interface::IInterfaceApplication>().GetDirectory(kLegacyMacroFolderIndex);
    if (folder.empty())
        return {};
    std::string characterFolder = folder + "/" + MakeSafePathComponent(login->GetAccount()) + "/" +
                                  MakeSafePathComponent(login->GetShardName()) + "/" +
                                  MakeSafePathComponent(login->GetCharacterName());
    characterFolder.resize(std::min(characterFolder.size(), kLegacyPathMax));
    std::string path = characterFolder + "/" + kLegacyMacroFileName;
    path.resize(std::min(path.size(), kLegacyPathMax));
    return path;
}

// Only a loose file: the legacy file never comes from a package.
std::unique_ptr<CorvInputFile> OpenLegacyMacroFile()
{
    const std::string path = LegacyMacroPath();
    if (path.empty())
        return nullptr;
    return FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupLoose);
}

// The UTF-16 little-endian text after the "+", up to its first zero unit.
std::u16string LegacyLineText(const char* line)
{
    std::u16string text;
    for (size_t i = 1; i + 1 < kLegacyLineBytes; i += 2)
    {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(line[i]) |
                                                    (static_cast<unsigned char>(line[i + 1]) << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}
} // namespace

void MacroSystem::ConvertLegacyMacroLine(std::u16string_view word, std::u16string_view parameter,
                                         QMUserActionMacro& macro)
{
    const LegacyCommandRow* row = nullptr;
    for (const LegacyCommandRow& candidate : kLegacyCommands)
    {
        if (word == candidate.word)
        {
            row = &candidate;
            break;
        }
    }
    if (row == nullptr)
        return;
    int32_t type = row->type;
    uint32_t icon = row->icon;
    if (row->parameter == LegacyParameter::kTargetKind)
    {
        const LegacyTargetKind* kind = nullptr;
        for (const LegacyTargetKind& candidate : kLegacyTargetKinds)
        {
            if (parameter == candidate.name)
                kind = &candidate;
        }
        // An unknown kind names no action type: no step.
        if (kind == nullptr)
            return;
        type = kind->byColumn[row->type].type;
        icon = kind->byColumn[row->type].icon;
    }
    const LegacyVirtue* virtue = nullptr;
    if (row->parameter == LegacyParameter::kVirtue)
    {
        for (const LegacyVirtue& candidate : kLegacyVirtues)
        {
            if (parameter == candidate.name)
                virtue = &candidate;
        }
        if (virtue == nullptr)
            return;
    }
    const UserActionPtr step = macro.AddNewAction(type);
    if (step == nullptr)
        return;
    switch (row->parameter)
    {
    case LegacyParameter::kText:
        if (auto* speech = dynamic_cast<QMUserActionSpeech*>(step.get()))
            speech->SetText(std::u16string(parameter));
        break;
    case LegacyParameter::kSkill:
    {
        uint32_t index = 0;
        uint32_t skillIcon = 0;
        for (uint32_t i = 0; i < std::size(kLegacySkills); ++i)
        {
            if (parameter == kLegacySkills[i].name)
            {
                index = i;
                skillIcon = kLegacySkills[i].icon;
                break;
            }
        }
        if (IsSkillAvailable(index))
        {
            step->SetId(index);
            step->SetIconId(skillIcon);
        }
        return;
    }
    case LegacyParameter::kSpell:
        step->SetId(FindLegacySpellId(parameter));
        step->SetIconId(step->GetId());
        return;
    case LegacyParameter::kVirtue:
        step->SetId(virtue->id);
        icon = virtue->icon;
        break;
    case LegacyParameter::kHand:
        if (auto* armDisarm = dynamic_cast<QMUserActionArmDisarm*>(step.get()))
        {
            if (parameter == u"Left Hand")
                armDisarm->SetSlot(2);
            else if (parameter == u"Right Hand")
                armDisarm->SetSlot(1);
        }
        break;
    case LegacyParameter::kDelay:
        if (auto* delay = dynamic_cast<QMUserActionDelay*>(step.get()))
            delay->SetDelay(ParseLegacyDelay(parameter));
        break;
    case LegacyParameter::kStepIdOne:
    case LegacyParameter::kStepIdTwo:
    {
        const int32_t number = row->parameter == LegacyParameter::kStepIdOne ? 1 : 2;
        step->SetId(static_cast<uint32_t>(number));
        if (const uint32_t abilityIcon = FindPlayerAbilityIcon(step->GetType(), number); abilityIcon != 0)
            step->SetIconId(abilityIcon);
        return;
    }
    case LegacyParameter::kNone:
    case LegacyParameter::kTargetKind:
        break;
    }
    step->SetIconId(icon);
}

bool MacroSystem::DoLegacyMacrosExist() const
{
    return OpenLegacyMacroFile() != nullptr;
}

void MacroSystem::ImportLegacyMacros()
{
    const std::unique_ptr<CorvInputFile> file = OpenLegacyMacroFile();
    if (file == nullptr)
        return;
    std::string bytes(file->GetSize(), '\0');
    if (!bytes.empty())
        file->Read(bytes.data(), 1, bytes.size());
    ImportLegacyMacroBytes(bytes);
}

void MacroSystem::ImportLegacyMacroBytes(std::string_view bytes)
{
    TextBuffer buffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    UserActionPtr open;
    bool named = false;
    char line[kLegacyLineBytes];
    for (;;)
    {
        std::fill(std::begin(line), std::end(line), '\0');
        if (!buffer.ReadLine(line, sizeof(line)))
            break;
        if (line[0] == '+')
        {
            if (open == nullptr)
            {
                const UserActionPtr& added =
                    FindUserAction(kStaticMacroId, static_cast<int32_t>(AddMacro()), 0);
                if (added != nullptr && added->GetType() == kTypeMacro)
                    open = added;
            }
            auto* macro = static_cast<QMUserActionMacro*>(open.get());
            if (macro == nullptr)
                continue;
            const std::u16string text = LegacyLineText(line);
            if (!named)
            {
                macro->SetName(text);
                named = true;
            }
            const size_t wordStart = std::min(text.find_first_not_of(u' '), text.size());
            const size_t wordEnd = std::min(text.find(u' ', wordStart), text.size());
            const std::u16string_view view(text);
            const std::u16string_view word = view.substr(wordStart, wordEnd - wordStart);
            const std::u16string_view parameter = wordEnd < view.size() ? view.substr(wordEnd + 1) : u"";
            ConvertLegacyMacroLine(word, parameter, *macro);
        }
        else if (line[0] == '#' && open != nullptr)
        {
            const UserActionPtr& first = open->GetSubAction(1);
            if (first == nullptr)
            {
                // Found by identity: with every id taken, several macros have id 0.
                for (uint32_t position = GetNumMacros(); position >= 1; --position)
                {
                    if (GetMacroByIndex(position) == open)
                    {
                        DeleteMacro(position);
                        break;
                    }
                }
            }
            else
                open->SetIconId(first->GetIconId());
            open = nullptr;
            named = false;
        }
    }
}
} // namespace qm_actions
