// The one character-creation record of the run: the choices of the creation screen and the
// race-change window, the free character slot the login road found, and the equip slots the
// creation paperdoll shows. The login road writes the free slot and reads the record for its
// unattended creation; the character system fills it from the screens' script tables.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CharacterCreationData
{
public:
    // Slot number to (item type, hue).
    using EquipSlots = std::map<uint8_t, std::pair<int32_t, int32_t>>;

    static constexpr const char* kPlaceholderName = "Adventurer";
    // The equip slots with a fixed meaning: hair, the entry carrying the skin hue, facial hair.
    static constexpr uint8_t kHairSlot = 11;
    static constexpr uint8_t kSkinSlot = 15;
    static constexpr uint8_t kFacialHairSlot = 16;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& value) { m_name = value; }
    const std::string& GetSecondText() const { return m_secondText; }
    void SetSecondText(const std::string& value) { m_secondText = value; }
    uint8_t GetGender() const { return m_gender; }
    void SetGender(uint8_t value) { m_gender = value; }
    uint8_t GetStrength() const { return m_strength; }
    void SetStrength(uint8_t value) { m_strength = value; }
    uint8_t GetDexterity() const { return m_dexterity; }
    void SetDexterity(uint8_t value) { m_dexterity = value; }
    uint8_t GetIntelligence() const { return m_intelligence; }
    void SetIntelligence(uint8_t value) { m_intelligence = value; }
    uint8_t GetRace() const { return m_race; }
    void SetRace(uint8_t value) { m_race = value; }
    uint16_t GetSkinColor() const { return m_skinColor; }
    void SetSkinColor(uint16_t value) { m_skinColor = value; }
    uint16_t GetHairStyle() const { return m_hairStyle; }
    void SetHairStyle(uint16_t value) { m_hairStyle = value; }
    uint16_t GetHairColor() const { return m_hairColor; }
    void SetHairColor(uint16_t value) { m_hairColor = value; }
    uint16_t GetFacialHairStyle() const { return m_facialHairStyle; }
    void SetFacialHairStyle(uint16_t value) { m_facialHairStyle = value; }
    uint16_t GetFacialHairColor() const { return m_facialHairColor; }
    void SetFacialHairColor(uint16_t value) { m_facialHairColor = value; }
    // Skills 1 to 4 (index 0 to 3): id and value.
    uint8_t GetSkillId(int index) const { return m_skills[Clamp(index)].first; }
    void SetSkillId(int index, uint8_t value) { m_skills[Clamp(index)].first = value; }
    uint8_t GetSkillValue(int index) const { return m_skills[Clamp(index)].second; }
    void SetSkillValue(int index, uint8_t value) { m_skills[Clamp(index)].second = value; }
    uint8_t GetShard() const { return m_shard; }
    void SetShard(uint8_t value) { m_shard = value; }
    uint8_t GetLocationId() const { return m_locationId; }
    void SetLocationId(uint8_t value) { m_locationId = value; }
    int32_t GetFreeSlot() const { return m_freeSlot; }
    void SetFreeSlot(int32_t value) { m_freeSlot = value; }
    uint16_t GetShirtColor() const { return m_shirtColor; }
    void SetShirtColor(uint16_t value) { m_shirtColor = value; }
    uint16_t GetPantsColor() const { return m_pantsColor; }
    void SetPantsColor(uint16_t value) { m_pantsColor = value; }
    bool GetUseTemplate() const { return m_useTemplate; }
    void SetUseTemplate(bool value) { m_useTemplate = value; }
    uint8_t GetCharacterTemplate() const { return m_characterTemplate; }
    void SetCharacterTemplate(uint8_t value) { m_characterTemplate = value; }

    EquipSlots equipSlots;

    // Puts every field back to its first value and empties the equip slots (tests).
    void Reset() { *this = CharacterCreationData(); }

private:
    static int Clamp(int index) { return index < 0 ? 0 : (index > 3 ? 3 : index); }

    std::string m_name = kPlaceholderName;
    std::string m_secondText = "Unknown";
    uint8_t m_gender = 0;
    uint8_t m_strength = 35;
    uint8_t m_dexterity = 35;
    uint8_t m_intelligence = 10;
    uint8_t m_race = 1;
    uint16_t m_skinColor = 0;
    uint16_t m_hairStyle = 0x203D;
    uint16_t m_hairColor = 0;
    uint16_t m_facialHairStyle = 0;
    uint16_t m_facialHairColor = 0;
    std::pair<uint8_t, uint8_t> m_skills[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    uint8_t m_shard = 0;
    uint8_t m_locationId = 65;
    int32_t m_freeSlot = 0;
    uint16_t m_shirtColor = 0;
    uint16_t m_pantsColor = 0;
    bool m_useTemplate = true;
    uint8_t m_characterTemplate = 1;
};

CharacterCreationData& GetCharacterCreationData();
