// Readers and writers of the login road's messages.
#include "net/login/LoginMessages.h"

#include "net/core/MessageFieldWriters.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kShardEntrySize = 40;
constexpr uint32_t kCharacterEntrySize = 60;
constexpr uint32_t kCityEntrySize = 89;
constexpr uint32_t kMinimumCharacterEntries = 5;

void ReadCharacter(QMNetMessageReceive& message, CharacterEntry& entry)
{
    message.ReadString(kNameFieldWidth, entry.name);
    message.ReadString(kNameFieldWidth, entry.password);
    entry.present = !entry.name.empty();
}

void WriteText(QMNetMessageSend& message, uint32_t width, const std::string& text)
{
    message.WriteBytes(width, text.data(), static_cast<uint32_t>(text.size()));
}

// A finished fixed message, or null when its length does not meet the definition table.
QMNetMessageSendPtr Finish(QMNetMessageSendPtr message)
{
    return message->FinalizeLength() ? message : nullptr;
}
} // namespace

uint32_t ShardHostAddress(const ShardEntry& entry)
{
    const uint32_t a = entry.address;
    return (a >> 24) | ((a >> 8) & 0xFF00u) | ((a << 8) & 0xFF0000u) | (a << 24);
}

bool ReadShardList(QMNetMessageReceive& message, ShardListMessage& out)
{
    out = ShardListMessage{};
    message.ReadUInt8(out.flags);
    message.ReadUInt16(out.count);
    if (uint64_t{out.count} * kShardEntrySize > message.GetRemaining())
    {
        return false;
    }
    out.shards.resize(out.count);
    for (ShardEntry& entry : out.shards)
    {
        message.ReadUInt16(entry.number);
        message.ReadString(32, entry.name);
        message.ReadUInt8(entry.percentFull);
        message.ReadUInt8(entry.timeZone);
        message.ReadUInt32(entry.address);
    }
    return true;
}

void ReadUserServer(QMNetMessageReceive& message, UserServerMessage& out)
{
    out = UserServerMessage{};
    message.ReadUInt32(out.address);
    message.ReadUInt16(out.port);
    message.ReadUInt32(out.key);
}

uint8_t ReadReasonByte(QMNetMessageReceive& message)
{
    uint8_t reason = 0;
    message.ReadUInt8(reason);
    return reason;
}

uint32_t ReadEntitlements(QMNetMessageReceive& message)
{
    uint32_t flags = 0;
    message.ReadUInt32(flags);
    return flags;
}

bool ReadCitiesAndChars(QMNetMessageReceive& message, CitiesAndCharsMessage& out)
{
    out = CitiesAndCharsMessage{};
    message.ReadUInt8(out.characterCount);
    if (uint64_t{out.characterCount} * kCharacterEntrySize + 1 > message.GetRemaining())
    {
        return false;
    }
    out.characters.resize(out.characterCount);
    for (CharacterEntry& entry : out.characters)
    {
        ReadCharacter(message, entry);
    }
    message.ReadUInt8(out.cityCount);
    if (uint64_t{out.cityCount} * kCityEntrySize > message.GetRemaining())
    {
        return false;
    }
    out.cities.resize(out.cityCount);
    for (CityEntry& city : out.cities)
    {
        message.ReadUInt8(city.index);
        message.ReadString(32, city.cityName);
        message.ReadString(32, city.placeName);
        message.ReadUInt32(city.x);
        message.ReadUInt32(city.y);
        message.ReadUInt32(city.z);
        message.ReadUInt32(city.world);
        message.ReadUInt32(city.descriptionId);
        message.ReadUInt32(city.spare);
    }
    message.ReadUInt32(out.flags);
    message.ReadUInt16(out.trailing);
    return true;
}

bool ReadAllCharacters(QMNetMessageReceive& message, AllCharactersMessage& out)
{
    out = AllCharactersMessage{};
    message.ReadUInt8(out.characterCount);
    // At least five entries; those the message lacks stay empty. A larger count must be there.
    if (out.characterCount > kMinimumCharacterEntries &&
        uint64_t{out.characterCount} * kCharacterEntrySize > message.GetRemaining())
    {
        return false;
    }
    out.characters.resize(std::max<uint32_t>(out.characterCount, kMinimumCharacterEntries));
    for (CharacterEntry& entry : out.characters)
    {
        ReadCharacter(message, entry);
    }
    message.ReadUInt16(out.trailing);
    return true;
}

void ReadLoginConfirm(QMNetMessageReceive& message, LoginConfirmMessage& out)
{
    out = LoginConfirmMessage{};
    message.ReadUInt32(out.serial);
    message.ReadUInt32(out.field1);
    message.ReadUInt16(out.body);
    message.ReadUInt16(out.x);
    message.ReadUInt16(out.y);
    message.ReadUInt16(out.z);
    message.ReadUInt8(out.direction);
    message.ReadUInt8(out.byte1);
    message.ReadUInt32(out.field2);
    for (uint16_t& word : out.words)
    {
        message.ReadUInt16(word);
    }
    message.ReadUInt32(out.field3);
    message.ReadUInt16(out.field4);
}

void ReadMessage0xEE(QMNetMessageReceive& message, Message0xEE& out)
{
    out = Message0xEE{};
    message.ReadUInt32(out.field);
    message.ReadUInt8(out.byte);
    message.ReadUInt16(out.first);
    message.ReadUInt16(out.second);
}

std::array<uint8_t, kNameFieldWidth> BuildSecondField(const std::string& text)
{
    std::array<uint8_t, kNameFieldWidth> field{};
    std::memcpy(field.data(), text.data(), std::min<size_t>(text.size(), field.size()));
    field[5] = 0xFF;
    field[6] = 0xFF;
    return field;
}

QMNetMessageSendPtr BuildAccountLogin(const std::string& account, const std::string& password)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x80, false);
    WriteText(*message, kNameFieldWidth, account);
    WriteText(*message, kNameFieldWidth, password);
    message->WriteUInt8(0);
    return Finish(message);
}

QMNetMessageSendPtr BuildShardChoice(uint16_t number)
{
    QMNetMessageSendPtr message = CreateGameMessage(0xA0, false);
    message->WriteUInt16(number);
    return Finish(message);
}

QMNetMessageSendPtr BuildGameLogin(uint32_t key, const std::string& account, const std::string& password)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x91, false);
    message->WriteUInt32(key);
    WriteText(*message, kNameFieldWidth, account);
    WriteText(*message, kNameFieldWidth, password);
    return Finish(message);
}

QMNetMessageSendPtr BuildCharacterChoice(const std::string& name, const std::string& password, int32_t slot,
                                         uint32_t clientAddress)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x5D, false);
    message->WriteUInt32(kRequestPattern);
    WriteText(*message, kNameFieldWidth, name);
    const auto field = BuildSecondField(password);
    message->WriteBytes(field.data(), static_cast<uint32_t>(field.size()));
    message->WriteUInt32(static_cast<uint32_t>(slot));
    message->WriteUInt32(clientAddress);
    return Finish(message);
}

QMNetMessageSendPtr BuildCharacterDeletion(const std::string& password, int32_t slot, uint32_t clientAddress)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x83, false);
    WriteText(*message, kNameFieldWidth, password);
    message->WriteUInt32(static_cast<uint32_t>(slot));
    message->WriteUInt32(clientAddress);
    return Finish(message);
}

QMNetMessageSendPtr BuildCreateCharacterRequest(const CreateCharacterRequest& request)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x8D, true);
    message->WriteUInt32(kRequestPattern);
    message->WriteUInt32(static_cast<uint32_t>(request.freeSlot));
    WriteText(*message, kNameFieldWidth, request.name);
    WriteText(*message, kNameFieldWidth, request.secondText);
    message->WriteUInt8(request.characterTemplate);
    message->WriteUInt8(request.locationId);
    message->WriteUInt8(request.gender);
    message->WriteUInt8(request.race);
    message->WriteUInt8(request.strength);
    message->WriteUInt8(request.dexterity);
    message->WriteUInt8(request.intelligence);
    message->WriteUInt16(request.skinColor);
    for (const SkillPair& skill : request.skills)
    {
        message->WriteUInt8(skill.id);
        message->WriteUInt8(skill.value);
    }
    static constexpr int kSentSlots[] = {11, 12, 13, 15, 16};
    for (const int slot : kSentSlots)
    {
        const auto found = request.equipSlots.find(slot);
        if (found != request.equipSlots.end())
        {
            message->WriteUInt8(static_cast<uint8_t>(slot));
            message->WriteUInt16(found->second.hue);
            message->WriteUInt16(found->second.itemType);
        }
    }
    return Finish(message);
}

QMNetMessageSendPtr BuildUnattendedCreateCharacter(const UnattendedCreateCharacter& request,
                                                   uint32_t clientAddress)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x00, false);
    message->WriteUInt32(kRequestPattern);
    message->WriteUInt16(0xFFFF);
    message->WriteUInt16(0xFFFF);
    message->WriteUInt8(0);
    WriteText(*message, kNameFieldWidth, request.name);
    auto field = BuildSecondField(request.secondText);
    if (request.useTemplate)
    {
        field[14] = request.characterTemplate;
    }
    message->WriteBytes(field.data(), static_cast<uint32_t>(field.size()));
    message->WriteUInt8(request.gender);
    message->WriteUInt8(request.strength);
    message->WriteUInt8(request.dexterity);
    message->WriteUInt8(request.intelligence);
    for (const SkillPair& skill : request.skills)
    {
        message->WriteUInt8(skill.id);
        message->WriteUInt8(skill.value);
    }
    message->WriteUInt16(0);
    message->WriteUInt16(request.skinColor);
    message->WriteUInt16(request.hairStyle);
    message->WriteUInt16(request.hairColor);
    message->WriteUInt16(request.facialHairStyle);
    message->WriteUInt16(request.facialHairColor);
    message->WriteUInt8(request.shard);
    message->WriteUInt8(request.locationId);
    message->WriteUInt32(0);
    message->WriteUInt32(clientAddress);
    message->WriteUInt16(request.shirtColor);
    message->WriteUInt16(request.pantsColor);
    return Finish(message);
}

QMNetMessageSendPtr BuildStatusRequest(uint8_t type, uint32_t serial)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x34, false);
    message->WriteUInt32(kRequestPattern);
    message->WriteUInt8(type);
    message->WriteUInt32(serial);
    return Finish(message);
}

QMNetMessageSendPtr BuildMessage0xC8(uint8_t value)
{
    QMNetMessageSendPtr message = CreateGameMessage(0xC8, false);
    message->WriteUInt8(value);
    return Finish(message);
}

QMNetMessageSendPtr BuildClientLanguage(const std::string& code)
{
    return Finish(CreateClientLanguageMessage(code));
}

QMNetMessageSendPtr BuildChatLoginRequest()
{
    QMNetMessageSendPtr message = CreateGameMessage(0xB5, false);
    message->WriteUInt8(0);
    message->WriteWideString(std::u16string(), 31);
    return Finish(message);
}
