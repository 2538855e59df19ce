// A login host for tests: records log lines, events, titles, script writes and the player,
// and answers the go-internal switch as told. Installs itself while it lives.
#pragma once

#include "net/login/LoginHost.h"

#include <map>
#include <string>
#include <vector>

class LoginTestHost final : public ILoginHost
{
public:
    LoginTestHost() { ServiceSlot<ILoginHost>::Install(this); }
    ~LoginTestHost() { ServiceSlot<ILoginHost>::Install(nullptr); }

    void WriteLog(const char* line) override { logs.emplace_back(line); }
    void DispatchEvent(uint32_t eventId) override { events.push_back(eventId); }
    void ChangeToPlayState() override { ++playStateChanges; }
    void SetWindowTitle(const std::string& title) override { titles.push_back(title); }
    std::string BuildWindowTitle() override { return "default title"; }
    void ClearRunFlag() override { runFlagCleared = true; }
    bool IsGoInternal() override { return goInternal; }
    void LoadCharacterSettings(const std::string& account, const std::string& shard,
                               const std::string& character) override
    {
        loadedSettings = account + "/" + shard + "/" + character;
    }
    void SaveUserSettings() override { ++saves; }
    bool CreatePlayer(const PlayerCreateInfo& info) override
    {
        player = info;
        ++playersCreated;
        return true;
    }
    bool IsSystemCountryInEU() override { return true; }
    void RegisterNumber(const std::string& name, double value) override { numbers[name] = value; }
    void RegisterString(const std::string& name, const std::string& value) override { strings[name] = value; }
    void SetNumber(const std::string& name, double value) override { numbers[name] = value; }
    void SetString(const std::string& name, const std::string& value) override { strings[name] = value; }
    void SetBooleanIfBound(const std::string& name, bool value) override { booleans[name] = value; }
    void RegisterBooleanFunction(const char* name, std::function<bool()> query) override
    {
        functions[name] = std::move(query);
    }

    bool HasEvent(uint32_t id) const
    {
        for (const uint32_t event : events)
        {
            if (event == id)
            {
                return true;
            }
        }
        return false;
    }

    bool goInternal = false;
    bool runFlagCleared = false;
    int playStateChanges = 0;
    int saves = 0;
    int playersCreated = 0;
    PlayerCreateInfo player;
    std::string loadedSettings;
    std::vector<std::string> logs;
    std::vector<uint32_t> events;
    std::vector<std::string> titles;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> booleans;
    std::map<std::string, std::function<bool()>> functions;
};
