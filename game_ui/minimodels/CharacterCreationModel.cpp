// The character creation model.
#include "game_ui/minimodels/CharacterCreationModel.h"

#include "game_ui/minimodels/MiniModelFields.h"
#include "game_ui/minimodels/MiniModelServices.h"

#include <vector>

namespace qm_minimodels
{
CMM_CharacterCreation::CMM_CharacterCreation() = default;
CMM_CharacterCreation::~CMM_CharacterCreation() = default;

void CMM_CharacterCreation::OnRegister(uint32_t /*id*/)
{
    m_texture = GetMiniModelPaperdolls().GetCharacterCreationTexture();
    if (m_texture)
        m_texture->Rebuild();
    GetMiniModelCharacterSystem().RefreshCreationPaperdoll(kPaperdollUpdatedNumber);
}

void CMM_CharacterCreation::OnUnregister(uint32_t /*id*/)
{
    m_texture.reset();
    GetMiniModelPaperdolls().ReleaseUnusedCharacterCreationTexture();
}

bool CMM_CharacterCreation::WriteData(uint32_t /*id*/)
{
    const CharacterCreationState& state = GetMiniModelCharacterSystem().GetCreationState();
    LuaVariablePath current = m_path;
    if (!AppendFieldName(current, "Current"))
        return false;
    WriteStringField(current, "name", state.name);
    WriteByteField(current, "gender", state.gender);
    WriteByteField(current, "strength", state.strength);
    WriteByteField(current, "dexterity", state.dexterity);
    WriteByteField(current, "intelligence", state.intelligence);
    WriteByteField(current, "race", state.race);
    WriteUShortField(current, "skinColor", state.skinColor);
    WriteUShortField(current, "hairStyle", state.hairStyle);
    WriteUShortField(current, "hairColor", state.hairColor);
    WriteUShortField(current, "facialHairStyle", state.facialHairStyle);
    WriteUShortField(current, "facialHairColor", state.facialHairColor);
    static constexpr const char* kSkillKeys[4][2] = {{"skill1Id", "skill1val"},
                                                     {"skill2Id", "skill2val"},
                                                     {"skill3Id", "skill3val"},
                                                     {"skill4Id", "skill4val"}};
    for (int i = 0; i < 4; ++i)
    {
        WriteByteField(current, kSkillKeys[i][0], state.skills[i].id);
        WriteByteField(current, kSkillKeys[i][1], state.skills[i].value);
    }
    WriteUShortField(current, "shirtColor", state.shirtColor);
    WriteUShortField(current, "pantsColor", state.pantsColor);
    WriteBooleanField(current, "useCharacterTemplate", state.useCharacterTemplate);
    WriteByteField(current, "characterTemplate", state.characterTemplate);
    WriteByteField(current, "locationId", state.locationId);
    std::vector<double> layers;
    std::vector<double> types;
    std::vector<double> hues;
    for (int32_t layer = 1; layer <= kEquipmentLayers; ++layer)
    {
        const auto item = state.equipment.find(static_cast<uint8_t>(layer));
        layers.push_back(layer);
        types.push_back(item != state.equipment.end() ? item->second.type : 0);
        hues.push_back(item != state.equipment.end() ? item->second.hue : 0);
    }
    WriteNumberTableField(current, "equipSlotNum", layers);
    WriteNumberTableField(current, "equipSlotType", types);
    WriteNumberTableField(current, "equipSlotHue", hues);
    return true;
}
} // namespace qm_minimodels
