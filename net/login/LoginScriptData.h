// The login screens' script data: the shard, character and city lists under SystemData.Login,
// the three population constants and the four server-feature functions.
#pragma once

#include "net/login/LoginMessages.h"

#include <cstdint>
#include <vector>

class LoginManager;

constexpr int kScriptShardSlots = 50;
constexpr int kScriptCharacterSlots = 10;
constexpr int kScriptCitySlots = 20;

// Registers every list variable with its start value, the constants and the functions.
void RegisterLoginScriptData(LoginManager& manager);

void ResetShardListScriptData();
void ResetCharListScriptData();
void ResetLocListScriptData();

// 1 low (percent full up to 2), 2 medium (3 to 7), 3 high (8 and more).
int ShardPopulation(uint8_t percentFull);

void PublishShardList(const std::vector<ShardEntry>& shards);
void PublishCharList(const std::vector<CharacterEntry>& characters);
void PublishLocList(const std::vector<CityEntry>& cities);
