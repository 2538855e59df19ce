// The character system's UI events: the screens' choices copied into the creation record, the creation
// picture kept current and the character asked for.
#include "game/handlers/QMCharacterSystemEvent.h"

#include "core/events/Event.h"
#include "game/handlers/HandlerServices.h"
#include "game/handlers/PaperdollTextureSource.h"
#include "net/login/CharacterCreationData.h"
#include "net/login/LoginManager.h"
#include "net/login/LoginMessages.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace QMCharacterSystemEvent
{

namespace
{
LuaScriptHost* g_host = nullptr;
CharacterSystemEventProcessor g_processor;
// The record's share of the creation picture.
std::shared_ptr<PaperdollTextures::IPaperdollPicture> g_texture;

// Indexed by gender + 2 x race.
constexpr int32_t kBodies[8] = {400, 401, 400, 401, 605, 606, 666, 667};

constexpr const char* kCreationPrefix = "WindowData.CharacterCreation.Current.";
constexpr const char* kRaceChangePrefix = "WindowData.RaceChange.";

// A script number truncated toward zero. Scripts can hand anything over: a value that is not a
// finite number within 32 bits counts as not read.
bool ToInt(double number, int32_t& value)
{
    if (!std::isfinite(number) || number <= -2147483649.0 || number >= 2147483648.0)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

bool ReadInt(const std::string& name, int32_t& value)
{
    LuaVariablePath path;
    double number = 0.0;
    return g_host != nullptr && g_host->MakeVariablePath(0, path, name.c_str()) &&
           g_host->ReadNumber(path, number) && ToInt(number, value);
}

// A field missing from the table keeps its previous value; a read one is cut to the field.
template <typename T>
void ReadField(const char* prefix, const char* field, void (CharacterCreationData::*set)(T))
{
    int32_t value = 0;
    if (ReadInt(std::string(prefix) + field, value))
        (GetCharacterCreationData().*set)(static_cast<T>(value));
}

void ReadSkill(int index, bool id)
{
    char field[16];
    std::snprintf(field, sizeof field, id ? "skill%dId" : "skill%dval", index + 1);
    int32_t value = 0;
    if (!ReadInt(std::string(kCreationPrefix) + field, value))
        return;
    CharacterCreationData& record = GetCharacterCreationData();
    if (id)
        record.SetSkillId(index, static_cast<uint8_t>(value));
    else
        record.SetSkillValue(index, static_cast<uint8_t>(value));
}

std::vector<int32_t> ReadIntArray(const char* field)
{
    std::vector<double> numbers;
    LuaVariablePath path;
    const std::string name = std::string(kCreationPrefix) + field;
    if (g_host == nullptr || !g_host->MakeVariablePath(0, path, name.c_str()) ||
        !g_host->ReadNumberTable(path, numbers))
        return {};
    std::vector<int32_t> values(numbers.size(), 0);
    for (size_t i = 0; i < numbers.size(); ++i)
        ToInt(numbers[i], values[i]);
    return values;
}

// Reads a number of the race-change table into a field and answers the full value read (the
// field's own value when there is none), for the equip-slot entry.
template <typename T>
int32_t ReadRaceChangeField(const char* field, T (CharacterCreationData::*get)() const,
                            void (CharacterCreationData::*set)(T))
{
    CharacterCreationData& record = GetCharacterCreationData();
    int32_t value = 0;
    if (!ReadInt(std::string(kRaceChangePrefix) + field, value))
        return (record.*get)();
    (record.*set)(static_cast<T>(value));
    return value;
}
} // namespace

void CharacterSystemEventProcessor::HandleEvent(Event& event)
{
    const uint32_t id = event.GetId();
    if ((id >> 16) != 1)
        return;
    switch (id)
    {
    case kRetrieveTemplateEvent:
        GetCharacterCreationData().SetUseTemplate(true);
        SendCreateCharacter();
        break;
    case kRetrievePlayerEvent:
        GetCharacterCreationData().SetUseTemplate(false);
        SendCreateCharacter();
        break;
    case kUpdatePaperdollEvent:
        UpdatePaperdoll();
        break;
    case kTokenUpdatePaperdollEvent:
        UpdateRaceChangePaperdoll();
        break;
    default:
        break;
    }
}

CharacterSystemEventProcessor& GetEventProcessor()
{
    return g_processor;
}

void Initialize(LuaScriptHost* host)
{
    g_host = host;
    CharacterCreationData& record = GetCharacterCreationData();
    for (int slot = 0; slot < kEquipSlotCount; ++slot)
        record.equipSlots[static_cast<uint8_t>(slot)] = {0, 0};
    std::shared_ptr<PaperdollTextures::IPaperdollPicture> texture =
        GetService<PaperdollTextures::ITextureCache>().GetCharacterCreationTexture();
    if (texture != g_texture)
        g_texture = std::move(texture);
}

void DetachScriptHost()
{
    g_host = nullptr;
}

void SendCreateCharacter()
{
    if (HandlerIsInPlayState())
        return;
    CharacterCreationData& record = GetCharacterCreationData();
    char name[100];
    if (g_host != nullptr &&
        ScriptVarGetStringByName(*g_host, (std::string(kCreationPrefix) + "name").c_str(), name))
        record.SetName(name);
    ReadField(kCreationPrefix, "gender", &CharacterCreationData::SetGender);
    ReadField(kCreationPrefix, "race", &CharacterCreationData::SetRace);
    ReadField(kCreationPrefix, "skinColor", &CharacterCreationData::SetSkinColor);
    ReadField(kCreationPrefix, "hairStyle", &CharacterCreationData::SetHairStyle);
    ReadField(kCreationPrefix, "hairColor", &CharacterCreationData::SetHairColor);
    ReadField(kCreationPrefix, "facialHairStyle", &CharacterCreationData::SetFacialHairStyle);
    ReadField(kCreationPrefix, "facialHairColor", &CharacterCreationData::SetFacialHairColor);
    ReadField(kCreationPrefix, "shirtColor", &CharacterCreationData::SetShirtColor);
    ReadField(kCreationPrefix, "pantsColor", &CharacterCreationData::SetPantsColor);
    ReadField(kCreationPrefix, "locationId", &CharacterCreationData::SetLocationId);
    ReadField("", "SystemData.Login.currentShard", &CharacterCreationData::SetShard);
    if (record.GetUseTemplate())
    {
        ReadField(kCreationPrefix, "characterTemplate", &CharacterCreationData::SetCharacterTemplate);
    }
    else
    {
        record.SetCharacterTemplate(0);
        ReadField(kCreationPrefix, "strength", &CharacterCreationData::SetStrength);
        ReadField(kCreationPrefix, "dexterity", &CharacterCreationData::SetDexterity);
        ReadField(kCreationPrefix, "intelligence", &CharacterCreationData::SetIntelligence);
        for (int i = 0; i < 4; ++i)
        {
            ReadSkill(i, true);
            ReadSkill(i, false);
        }
    }

    CreateCharacterRequest request;
    request.freeSlot = record.GetFreeSlot();
    request.name = record.GetName();
    request.secondText = record.GetSecondText();
    request.characterTemplate = record.GetCharacterTemplate();
    request.locationId = record.GetLocationId();
    request.gender = record.GetGender();
    request.race = record.GetRace();
    request.strength = record.GetStrength();
    request.dexterity = record.GetDexterity();
    request.intelligence = record.GetIntelligence();
    request.skinColor = record.GetSkinColor();
    for (const auto& [slot, entry] : record.equipSlots)
        request.equipSlots[slot] =
            EquipItem{static_cast<uint16_t>(entry.second), static_cast<uint16_t>(entry.first)};
    // Skill 4 goes before skill 3.
    constexpr int kSkillOrder[4] = {0, 1, 3, 2};
    for (size_t i = 0; i < 4; ++i)
        request.skills[i] =
            SkillPair{record.GetSkillId(kSkillOrder[i]), record.GetSkillValue(kSkillOrder[i])};
    if (LoginManager* login = GetLoginManager())
        login->SendCreateCharacterRequest(request);
}

void UpdatePaperdoll()
{
    ReadField(kCreationPrefix, "gender", &CharacterCreationData::SetGender);
    ReadField(kCreationPrefix, "race", &CharacterCreationData::SetRace);
    ReadField(kCreationPrefix, "skinColor", &CharacterCreationData::SetSkinColor);
    const std::vector<int32_t> slots = ReadIntArray("equipSlotNum");
    const std::vector<int32_t> types = ReadIntArray("equipSlotType");
    const std::vector<int32_t> hues = ReadIntArray("equipSlotHue");
    if (slots.size() != types.size() || slots.size() != hues.size())
        return;
    CharacterCreationData& record = GetCharacterCreationData();
    record.equipSlots.clear();
    for (size_t i = 0; i < slots.size(); ++i)
        record.equipSlots[static_cast<uint8_t>(slots[i])] = {types[i], hues[i]};
    RefreshPaperdoll(kPaperdollUpdated);
}

void UpdateRaceChangePaperdoll()
{
    CharacterCreationData& record = GetCharacterCreationData();
    record.equipSlots.clear();
    ReadField(kRaceChangePrefix, "Gender", &CharacterCreationData::SetGender);
    ReadField(kRaceChangePrefix, "Race", &CharacterCreationData::SetRace);
    const int32_t skin = ReadRaceChangeField("SkinColor", &CharacterCreationData::GetSkinColor,
                                             &CharacterCreationData::SetSkinColor);
    record.equipSlots[CharacterCreationData::kSkinSlot] = {0, skin};
    const int32_t hair = ReadRaceChangeField("HairType", &CharacterCreationData::GetHairStyle,
                                             &CharacterCreationData::SetHairStyle);
    const int32_t hairColor = ReadRaceChangeField("HairColor", &CharacterCreationData::GetHairColor,
                                                  &CharacterCreationData::SetHairColor);
    record.equipSlots[CharacterCreationData::kHairSlot] = {hair, hairColor};
    const int32_t beard = ReadRaceChangeField("FacialHairType", &CharacterCreationData::GetFacialHairStyle,
                                              &CharacterCreationData::SetFacialHairStyle);
    const int32_t beardColor =
        ReadRaceChangeField("FacialHairColor", &CharacterCreationData::GetFacialHairColor,
                            &CharacterCreationData::SetFacialHairColor);
    record.equipSlots[CharacterCreationData::kFacialHairSlot] = {beard, beardColor};
    if (g_texture == nullptr)
        g_texture = GetService<PaperdollTextures::ITextureCache>().GetCharacterCreationTexture();
    RefreshPaperdoll(kTokenPaperdollUpdated);
}

void RefreshPaperdoll(uint32_t number)
{
    auto* texture = dynamic_cast<PaperdollTextures::ICreationPicture*>(g_texture.get());
    if (texture == nullptr)
        return;
    CharacterCreationData& record = GetCharacterCreationData();
    texture->SetBodyId(GetBodyId(record.GetGender(), record.GetRace()));
    texture->SetSkinHue(record.GetSkinColor());
    texture->SetEquipment(&record.equipSlots);
    texture->Rebuild();
    if (IHandlerInterface* ui = ServiceSlot<IHandlerInterface>::GetInstalled())
        ui->QueueInterfaceEvent((1u << 16) | number);
}

int32_t GetBodyId(uint32_t gender, uint32_t race)
{
    const uint32_t g = gender > 1 ? 0 : gender;
    const uint32_t r = race > 3 ? 1 : race;
    return kBodies[g + 2 * r];
}

int32_t GetEquipSlotType(uint8_t slot)
{
    const CharacterCreationData::EquipSlots& slots = GetCharacterCreationData().equipSlots;
    const auto found = slots.find(slot);
    return found != slots.end() ? found->second.first : 0;
}

int32_t GetEquipSlotHue(uint8_t slot)
{
    const CharacterCreationData::EquipSlots& slots = GetCharacterCreationData().equipSlots;
    const auto found = slots.find(slot);
    return found != slots.end() ? found->second.second : 0;
}

const char* GetTableName()
{
    return "CharacterCreation";
}

void Shutdown()
{
    GetCharacterCreationData().equipSlots.clear();
    g_texture.reset();
    GetService<PaperdollTextures::ITextureCache>().ReleaseCharacterCreationTextureIfUnused();
}

std::shared_ptr<PaperdollTextures::IPaperdollPicture> GetPaperdollTexture()
{
    return g_texture;
}

} // namespace QMCharacterSystemEvent

bool ScriptVarGetStringByName(LuaScriptHost& host, const char* name, char (&buffer)[100])
{
    LuaVariablePath path;
    return host.MakeVariablePath(0, path, name) && host.ReadString(path, buffer, sizeof buffer);
}
