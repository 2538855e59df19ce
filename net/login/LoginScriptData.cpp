// The login screens' script data.
#include "net/login/LoginScriptData.h"

#include "net/login/LoginConfig.h"
#include "net/login/LoginHost.h"
#include "net/login/LoginManager.h"

#include <cstdio>
#include <string>

namespace
{
std::string Path(const char* list, int index, const char* field)
{
    char buffer[100];
    std::snprintf(buffer, sizeof(buffer), "SystemData.Login.%s[%d].%s", list, index, field);
    return buffer;
}

constexpr const char* kCityNumberFields[] = {"id", "worldX", "worldY", "worldZ", "world", "tid_description"};
} // namespace

void RegisterLoginScriptData(LoginManager& manager)
{
    ILoginHost& host = GetService<ILoginHost>();
    for (int i = 1; i <= kScriptShardSlots; ++i)
    {
        host.RegisterString(Path("shardList", i, "shardName"), "");
        host.RegisterNumber(Path("shardList", i, "shardNum"), -1);
        host.RegisterNumber(Path("shardList", i, "timeZone"), -1);
        host.RegisterNumber(Path("shardList", i, "percentFull"), -1);
        host.RegisterNumber(Path("shardList", i, "population"), -1);
    }
    for (int i = 1; i <= kScriptCharacterSlots; ++i)
    {
        host.RegisterString(Path("charList", i, "charName"), "");
        host.RegisterNumber(Path("charList", i, "charSlot"), -1);
    }
    for (int i = 1; i <= kScriptCitySlots; ++i)
    {
        host.RegisterNumber(Path("locList", i, "id"), -1);
        host.RegisterString(Path("locList", i, "cityName"), "");
        host.RegisterString(Path("locList", i, "placeName"), "");
        host.RegisterNumber(Path("locList", i, "worldX"), -1);
        host.RegisterNumber(Path("locList", i, "worldY"), -1);
        host.RegisterNumber(Path("locList", i, "worldZ"), -1);
        host.RegisterNumber(Path("locList", i, "world"), -1);
        host.RegisterNumber(Path("locList", i, "tid_description"), -1);
    }
    host.RegisterNumber("SystemData.Login.LOW_POPULATION", 1);
    host.RegisterNumber("SystemData.Login.MEDIUM_POPULATION", 2);
    host.RegisterNumber("SystemData.Login.HIGH_POPULATION", 3);

    LoginManager* m = &manager;
    host.RegisterBooleanFunction("HasReceivedServerFeatures", [m] { return m->HasReceivedFeatures(); });
    host.RegisterBooleanFunction("IsConnectedToVZServer",
                                 [m] { return (m->GetServerFlags() & LoginManager::kFlagVZServer) != 0; });
    host.RegisterBooleanFunction(
        "IsOneCharPerAcct",
        [m] { return (m->GetServerFlags() & LoginManager::kFlagOneCharPerAccount) != 0; });
    host.RegisterBooleanFunction("IsConnectedToTQServer",
                                 [m] { return (m->GetServerFlags() & LoginManager::kFlagTQServer) != 0; });
    // They answer nothing until a login-server list is loaded.
    if (LuaScriptHost* script = host.GetLoginScriptHost())
        RegisterLoginConfigFunctions(*script);
}

void ResetShardListScriptData()
{
    ILoginHost& host = GetService<ILoginHost>();
    for (int i = 1; i <= kScriptShardSlots; ++i)
    {
        host.SetString(Path("shardList", i, "shardName"), "");
        host.SetNumber(Path("shardList", i, "shardNum"), -1);
        host.SetNumber(Path("shardList", i, "timeZone"), -1);
        host.SetNumber(Path("shardList", i, "percentFull"), -1);
        host.SetNumber(Path("shardList", i, "population"), -1);
    }
}

void ResetCharListScriptData()
{
    ILoginHost& host = GetService<ILoginHost>();
    for (int i = 1; i <= kScriptCharacterSlots; ++i)
    {
        host.SetString(Path("charList", i, "charName"), "");
        host.SetNumber(Path("charList", i, "charSlot"), -1);
    }
}

void ResetLocListScriptData()
{
    ILoginHost& host = GetService<ILoginHost>();
    for (int i = 1; i <= kScriptCitySlots; ++i)
    {
        for (const char* field : kCityNumberFields)
        {
            host.SetNumber(Path("locList", i, field), -1);
        }
        host.SetString(Path("locList", i, "cityName"), "");
        host.SetString(Path("locList", i, "placeName"), "");
    }
}

int ShardPopulation(uint8_t percentFull)
{
    if (percentFull <= 2)
    {
        return 1;
    }
    return percentFull <= 7 ? 2 : 3;
}

void PublishShardList(const std::vector<ShardEntry>& shards)
{
    ILoginHost& host = GetService<ILoginHost>();
    int index = 1;
    for (const ShardEntry& shard : shards)
    {
        // Entries beyond the registered slots have no variables to go to.
        if (index > kScriptShardSlots)
        {
            break;
        }
        host.SetString(Path("shardList", index, "shardName"), shard.name);
        host.SetNumber(Path("shardList", index, "shardNum"), shard.number);
        host.SetNumber(Path("shardList", index, "timeZone"), shard.timeZone);
        host.SetNumber(Path("shardList", index, "percentFull"), shard.percentFull);
        host.SetNumber(Path("shardList", index, "population"), ShardPopulation(shard.percentFull));
        ++index;
    }
    host.SetBooleanIfBound("SystemData.Login.accepted", host.IsLoginAgreementAccepted());
    host.SetBooleanIfBound("SystemData.Login.isEU", host.IsSystemCountryInEU());
}

void PublishCharList(const std::vector<CharacterEntry>& characters)
{
    ILoginHost& host = GetService<ILoginHost>();
    for (size_t i = 0; i < characters.size() && i < kScriptCharacterSlots; ++i)
    {
        const int index = static_cast<int>(i) + 1;
        const bool present = !characters[i].name.empty();
        host.SetString(Path("charList", index, "charName"), present ? characters[i].name : std::string());
        host.SetNumber(Path("charList", index, "charSlot"), present ? static_cast<double>(i) : -1.0);
    }
}

void PublishLocList(const std::vector<CityEntry>& cities)
{
    ILoginHost& host = GetService<ILoginHost>();
    for (size_t i = 0; i < cities.size() && i < kScriptCitySlots; ++i)
    {
        const int index = static_cast<int>(i) + 1;
        const CityEntry& city = cities[i];
        host.SetNumber(Path("locList", index, "id"), city.index);
        host.SetString(Path("locList", index, "cityName"), city.cityName);
        host.SetString(Path("locList", index, "placeName"), city.placeName);
        host.SetNumber(Path("locList", index, "worldX"), city.x);
        host.SetNumber(Path("locList", index, "worldY"), city.y);
        host.SetNumber(Path("locList", index, "worldZ"), city.z);
        host.SetNumber(Path("locList", index, "world"), city.world);
        host.SetNumber(Path("locList", index, "tid_description"), city.descriptionId);
    }
}
