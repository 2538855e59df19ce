// The player status model's fields, its default table and its change test.
#include "game_ui/minimodels/PlayerStatusModel.h"

#include "game_ui/minimodels/MiniModelFields.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/StatusAccessors.h"

#include <initializer_list>
#include <tuple>

namespace qm_minimodels
{
namespace
{
char16_t FoldCase(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    return c;
}

bool NamesEqual(const char16_t* a, const char16_t* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

auto SheetTie(const QMPlayerCharacterSheet& s)
{
    return std::tie(s.Strength, s.Dexterity, s.Intelligence, s.Gold, s.Weight, s.MaxWeight, s.StatCap,
                    s.Followers, s.MaxFollowers, s.PhysicalResist, s.FireResist, s.ColdResist, s.PoisonResist,
                    s.EnergyResist, s.Luck, s.Damage, s.MaxDamage, s.TithingPoints, s.MaxPhysicalResist,
                    s.MaxFireResist, s.MaxColdResist, s.MaxPoisonResist, s.MaxEnergyResist,
                    s.HitChanceIncrease, s.SwingSpeedIncrease, s.DamageChanceIncrease, s.LowerReagentCost,
                    s.HitPointRegen, s.StamRegen, s.ManaRegen, s.ReflectPhysicalDamage, s.EnhancePotions,
                    s.DefenseChanceIncrease, s.MaxDefenseChanceIncrease, s.SpellDamageIncrease,
                    s.FasterCastRecovery, s.FasterCasting, s.LowerManaCost, s.IncreaseStr, s.IncreaseDex,
                    s.IncreaseInt, s.IncreaseHitPoints, s.IncreaseStam, s.IncreaseMana,
                    s.IncreaseHitPointsMax, s.IncreaseStamMax, s.IncreaseManaMax);
}

auto MobileTie(const QMMobileStatusBlock& s)
{
    return std::tie(s.CurrentHealth, s.CurrentMana, s.CurrentStamina, s.MaxHealth, s.MaxMana, s.MaxStamina,
                    s.warMode, s.flying, s.Notoriety, s.Race, s.MyPet, s.Dead, s.StatLock[0], s.StatLock[1],
                    s.StatLock[2], s.healthBarFlags[0], s.healthBarFlags[1], s.healthBarFlags[2]);
}

int16_t Signed(uint16_t value)
{
    return static_cast<int16_t>(value);
}

// StatLock[0], [1], [2] at integer keys.
void WriteStatLocks(LuaVariablePath& path, const uint8_t (&locks)[3])
{
    for (int32_t i = 0; i < 3; ++i)
        WriteIndexedUnsignedField(path, "StatLock", i, locks[i]);
}
} // namespace

bool MobileStatusEquals(const QMMobileStatusBlock& a, const QMMobileStatusBlock& b)
{
    return MobileTie(a) == MobileTie(b) && NamesEqual(a.MobName, b.MobName, QMMobileStatusBlock::kNameLength);
}

bool CharacterSheetEquals(const QMPlayerCharacterSheet& a, const QMPlayerCharacterSheet& b)
{
    return SheetTie(a) == SheetTie(b);
}

std::u16string MobileStatusName(const QMMobileStatusBlock& status)
{
    std::u16string name;
    for (size_t i = 0; i < QMMobileStatusBlock::kNameLength && status.MobName[i] != 0; ++i)
        name.push_back(status.MobName[i]);
    return name;
}

CMM_PlayerStatus::CMM_PlayerStatus() = default;
CMM_PlayerStatus::~CMM_PlayerStatus() = default;

void CMM_PlayerStatus::ReleasePlayerTexture()
{
    if (m_playerId == 0)
        return;
    m_texture.reset();
    GetMiniModelPaperdolls().ReleaseTexture(m_playerId);
    m_playerId = 0;
}

bool CMM_PlayerStatus::WriteData(uint32_t /*id*/)
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    if (player != nullptr && player->GetId() != m_playerId)
    {
        ReleasePlayerTexture();
        m_playerId = player->GetId();
        m_texture = GetMiniModelPaperdolls().GetTexture(m_playerId);
    }
    if (m_playerId != 0 && m_texture)
        m_texture->Rebuild();
    if (player == nullptr)
    {
        WriteDefaults();
        return true;
    }
    // The object model gives the player a player status; a player without one shows nothing.
    const QMObjectComponentMobileStatus* status = FindMobileStatus(player);
    if (status == nullptr)
        return false;
    static const QMPlayerCharacterSheet kNoSheet;
    const auto* playerStatus = dynamic_cast<const QMObjectComponentPlayerStatus*>(status);
    const QMPlayerCharacterSheet& sheet =
        playerStatus != nullptr ? playerStatus->GetCharacterSheet() : kNoSheet;
    const QMMobileStatusBlock& mobile = status->GetStatusBlock();
    if (MobileStatusEquals(mobile, m_lastMobile) && CharacterSheetEquals(sheet, m_lastSheet))
        return false;
    m_lastMobile = mobile;
    m_lastSheet = sheet;
    WriteStatus(mobile, sheet);
    return true;
}

void CMM_PlayerStatus::WriteStatus(const QMMobileStatusBlock& m, const QMPlayerCharacterSheet& p)
{
    LuaVariablePath& path = m_path;
    WriteObjectIdField(path, "PlayerId", m_playerId);
    WriteUnsignedField(path, "CurrentHealth", m.CurrentHealth);
    WriteUnsignedField(path, "CurrentMana", m.CurrentMana);
    WriteUnsignedField(path, "CurrentStamina", m.CurrentStamina);
    WriteUnsignedField(path, "MaxHealth", m.MaxHealth);
    WriteUnsignedField(path, "MaxMana", m.MaxMana);
    WriteUnsignedField(path, "MaxStamina", m.MaxStamina);
    WriteSignedField(path, "Race", m.Race);
    WriteUShortField(path, "Strength", p.Strength);
    WriteUShortField(path, "Dexterity", p.Dexterity);
    WriteUShortField(path, "Intelligence", p.Intelligence);
    WriteUnsignedField(path, "Gold", p.Gold);
    WriteUShortField(path, "Weight", p.Weight);
    WriteUShortField(path, "MaxWeight", p.MaxWeight);
    WriteUShortField(path, "StatCap", p.StatCap);
    WriteByteField(path, "Followers", p.Followers);
    WriteByteField(path, "MaxFollowers", p.MaxFollowers);
    WriteShortField(path, "PhysicalResist", Signed(p.PhysicalResist));
    WriteShortField(path, "FireResist", Signed(p.FireResist));
    WriteShortField(path, "ColdResist", Signed(p.ColdResist));
    WriteShortField(path, "PoisonResist", Signed(p.PoisonResist));
    WriteShortField(path, "EnergyResist", Signed(p.EnergyResist));
    WriteShortField(path, "Luck", Signed(p.Luck));
    WriteUShortField(path, "Damage", p.Damage);
    WriteUShortField(path, "MaxDamage", p.MaxDamage);
    WriteUnsignedField(path, "TithingPoints", p.TithingPoints);
    WriteBooleanField(path, "InWarMode", m.warMode == 1);
    WriteByteField(path, "Dead", m.Dead);
    WriteSignedField(path, "VisualStateId", GetHealthBarVisualState(m));
    WriteShortField(path, "MaxPhysicalResist", Signed(p.MaxPhysicalResist));
    WriteShortField(path, "MaxFireResist", Signed(p.MaxFireResist));
    WriteShortField(path, "MaxColdResist", Signed(p.MaxColdResist));
    WriteShortField(path, "MaxPoisonResist", Signed(p.MaxPoisonResist));
    WriteShortField(path, "MaxEnergyResist", Signed(p.MaxEnergyResist));
    WriteShortField(path, "HitChanceIncrease", Signed(p.HitChanceIncrease));
    WriteShortField(path, "SwingSpeedIncrease", Signed(p.SwingSpeedIncrease));
    WriteShortField(path, "DamageChanceIncrease", Signed(p.DamageChanceIncrease));
    WriteShortField(path, "LowerReagentCost", Signed(p.LowerReagentCost));
    WriteShortField(path, "HitPointRegen", Signed(p.HitPointRegen));
    WriteShortField(path, "StamRegen", Signed(p.StamRegen));
    WriteShortField(path, "ManaRegen", Signed(p.ManaRegen));
    WriteShortField(path, "ReflectPhysicalDamage", Signed(p.ReflectPhysicalDamage));
    WriteShortField(path, "EnhancePotions", Signed(p.EnhancePotions));
    WriteShortField(path, "DefenseChanceIncrease", Signed(p.DefenseChanceIncrease));
    WriteShortField(path, "MaxDefenseChanceIncrease", Signed(p.MaxDefenseChanceIncrease));
    WriteShortField(path, "SpellDamageIncrease", Signed(p.SpellDamageIncrease));
    WriteShortField(path, "FasterCastRecovery", Signed(p.FasterCastRecovery));
    WriteShortField(path, "FasterCasting", Signed(p.FasterCasting));
    WriteShortField(path, "LowerManaCost", Signed(p.LowerManaCost));
    WriteShortField(path, "IncreaseStr", Signed(p.IncreaseStr));
    WriteShortField(path, "IncreaseDex", Signed(p.IncreaseDex));
    WriteShortField(path, "IncreaseInt", Signed(p.IncreaseInt));
    WriteShortField(path, "IncreaseHitPoints", Signed(p.IncreaseHitPoints));
    WriteShortField(path, "IncreaseStam", Signed(p.IncreaseStam));
    WriteShortField(path, "IncreaseMana", Signed(p.IncreaseMana));
    WriteShortField(path, "IncreaseHitPointsMax", Signed(p.IncreaseHitPointsMax));
    WriteShortField(path, "IncreaseStamMax", Signed(p.IncreaseStamMax));
    WriteShortField(path, "IncreaseManaMax", Signed(p.IncreaseManaMax));
    WriteStatLocks(path, m.StatLock);
}

void CMM_PlayerStatus::WriteDefaults()
{
    LuaVariablePath& path = m_path;
    for (const char* key : {"PlayerId", "CurrentHealth", "CurrentMana", "CurrentStamina"})
        WriteSignedField(path, key, 0);
    for (const char* key : {"MaxHealth", "MaxMana", "MaxStamina"})
        WriteSignedField(path, key, 100);
    WriteSignedField(path, "Race", 1);
    for (const char* key : {"Strength", "Dexterity", "Intelligence", "Gold", "Weight", "MaxWeight", "StatCap",
                            "Followers", "MaxFollowers", "PhysicalResist", "FireResist", "ColdResist",
                            "PoisonResist", "EnergyResist", "Luck", "Damage", "MaxDamage", "TithingPoints"})
        WriteSignedField(path, key, 0);
    WriteBooleanField(path, "InWarMode", false);
    WriteSignedField(path, "Dead", 0);
    WriteSignedField(path, "VisualStateId", 0);
    for (const char* key : {"MaxPhysicalResist",
                            "MaxFireResist",
                            "MaxColdResist",
                            "MaxPoisonResist",
                            "MaxEnergyResist",
                            "MaxDefenseChanceIncrease",
                            "HitChanceIncrease",
                            "SwingSpeedIncrease",
                            "DamageChanceIncrease",
                            "LowerReagentCost",
                            "HitPointRegen",
                            "StamRegen",
                            "ManaRegen",
                            "ReflectPhysicalDamage",
                            "EnhancePotions",
                            "DefenseChanceIncrease",
                            "SpellDamageIncrease",
                            "FasterCastRecovery",
                            "FasterCasting",
                            "LowerManaCost",
                            "IncreaseStr",
                            "IncreaseDex",
                            "IncreaseInt",
                            "IncreaseHitPoints",
                            "IncreaseStam",
                            "IncreaseMana",
                            "IncreaseHitPointsMax",
                            "IncreaseStamMax",
                            "IncreaseManaMax"})
        WriteSignedField(path, key, 0);
    const uint8_t noLocks[3] = {0, 0, 0};
    WriteStatLocks(path, noLocks);
}

void CMM_PlayerStatus::OnUnregister(uint32_t /*id*/)
{
    ReleasePlayerTexture();
    m_lastMobile = QMMobileStatusBlock();
    m_lastSheet = QMPlayerCharacterSheet();
}
} // namespace qm_minimodels
