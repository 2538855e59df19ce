// Records, readers and writers of the login road's messages: the shard list, the redirect, the
// character lists, the login confirm and the one-byte answers from the servers, and the
// account, shard, game-login, character and status requests from the client.
#pragma once

#include "net/core/QMNetMessage.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

constexpr uint32_t kRequestPattern = 0xEDEDEDED;
constexpr uint32_t kNameFieldWidth = 30;

struct ShardEntry
{
    uint16_t number = 0;
    std::string name;
    uint8_t percentFull = 0;
    uint8_t timeZone = 0;
    uint32_t address = 0; // as read: the host-order address byte-swapped
};

struct CharacterEntry
{
    std::string name;
    std::string password;
    bool present = false;
};

struct CityEntry
{
    uint8_t index = 0;
    std::string cityName;
    std::string placeName;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t world = 0;
    uint32_t descriptionId = 0;
    uint32_t spare = 0;
};

// The host-order IPv4 address of a shard entry.
uint32_t ShardHostAddress(const ShardEntry& entry);

struct ShardListMessage // 0xA8
{
    uint8_t flags = 0;
    uint16_t count = 0;
    std::vector<ShardEntry> shards;
};

struct UserServerMessage // 0x8C
{
    uint32_t address = 0;
    uint16_t port = 0;
    uint32_t key = 0;
};

struct CitiesAndCharsMessage // 0xA9
{
    uint8_t characterCount = 0;
    std::vector<CharacterEntry> characters;
    uint8_t cityCount = 0;
    std::vector<CityEntry> cities;
    uint32_t flags = 0;
    uint16_t trailing = 0;
};

struct AllCharactersMessage // 0x86
{
    uint8_t characterCount = 0;
    std::vector<CharacterEntry> characters;
    uint16_t trailing = 0;
};

struct LoginConfirmMessage // 0x1B
{
    uint32_t serial = 0;
    uint32_t field1 = 0;
    uint16_t body = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t z = 0; // signed on use
    uint8_t direction = 0;
    uint8_t byte1 = 0;
    uint32_t field2 = 0;
    std::array<uint16_t, 4> words{};
    uint32_t field3 = 0;
    uint16_t field4 = 0;
};

struct Message0xEE
{
    uint32_t field = 0;
    uint8_t byte = 0;
    uint16_t first = 0;
    uint16_t second = 0;
};

// Readers: fields beyond the end of the message keep their zero start values. A count that
// the bytes present cannot hold is cut to the entries that are there (false is returned then,
// and the record holds the whole entries only).
bool ReadShardList(QMNetMessageReceive& message, ShardListMessage& out);
void ReadUserServer(QMNetMessageReceive& message, UserServerMessage& out);
uint8_t ReadReasonByte(QMNetMessageReceive& message);
uint32_t ReadEntitlements(QMNetMessageReceive& message);
bool ReadCitiesAndChars(QMNetMessageReceive& message, CitiesAndCharsMessage& out);
bool ReadAllCharacters(QMNetMessageReceive& message, AllCharactersMessage& out);
void ReadLoginConfirm(QMNetMessageReceive& message, LoginConfirmMessage& out);
void ReadMessage0xEE(QMNetMessageReceive& message, Message0xEE& out);

// The 30-byte second field of character choice and creation: the text cut to 30 bytes, zero
// filled, with field bytes 5 and 6 set to 0xFF.
std::array<uint8_t, kNameFieldWidth> BuildSecondField(const std::string& text);

// Writers: each returns a finished message ready for BaseConnection::Send.
QMNetMessageSendPtr BuildAccountLogin(const std::string& account, const std::string& password);
QMNetMessageSendPtr BuildShardChoice(uint16_t number);
QMNetMessageSendPtr BuildGameLogin(uint32_t key, const std::string& account, const std::string& password);
QMNetMessageSendPtr BuildCharacterChoice(const std::string& name, const std::string& password, int32_t slot,
                                         uint32_t clientAddress);
QMNetMessageSendPtr BuildCharacterDeletion(const std::string& password, int32_t slot, uint32_t clientAddress);

struct SkillPair
{
    uint8_t id = 0;
    uint8_t value = 0;
};

struct EquipItem
{
    uint16_t hue = 0;
    uint16_t itemType = 0;
};

struct CreateCharacterRequest // 0x8D
{
    int32_t freeSlot = -1;
    std::string name;
    std::string secondText;
    uint8_t characterTemplate = 0;
    uint8_t locationId = 0;
    uint8_t gender = 0;
    uint8_t race = 0;
    uint8_t strength = 0;
    uint8_t dexterity = 0;
    uint8_t intelligence = 0;
    uint16_t skinColor = 0;
    std::array<SkillPair, 4> skills{};
    std::map<int, EquipItem> equipSlots;
};
QMNetMessageSendPtr BuildCreateCharacterRequest(const CreateCharacterRequest& request);

struct UnattendedCreateCharacter // 0x00
{
    std::string name;
    std::string secondText;
    bool useTemplate = false;
    uint8_t characterTemplate = 0;
    uint8_t gender = 0;
    uint8_t strength = 0;
    uint8_t dexterity = 0;
    uint8_t intelligence = 0;
    std::array<SkillPair, 3> skills{};
    uint16_t skinColor = 0;
    uint16_t hairStyle = 0;
    uint16_t hairColor = 0;
    uint16_t facialHairStyle = 0;
    uint16_t facialHairColor = 0;
    uint8_t shard = 0;
    uint8_t locationId = 0;
    uint16_t shirtColor = 0;
    uint16_t pantsColor = 0;
};
QMNetMessageSendPtr BuildUnattendedCreateCharacter(const UnattendedCreateCharacter& request,
                                                   uint32_t clientAddress);

QMNetMessageSendPtr BuildStatusRequest(uint8_t type, uint32_t serial);
QMNetMessageSendPtr BuildMessage0xC8(uint8_t value);
// 0xBF sub-command 0x0B: the language code's bytes and one zero byte.
QMNetMessageSendPtr BuildClientLanguage(const std::string& code);
// 0xB5: the byte 0 and an empty 31-character name.
QMNetMessageSendPtr BuildChatLoginRequest();
