// The store of the buffs and debuffs that act on the player, one record per buff id until the
// server removes it, and the id of the buff that changed last, which the script variable
// "WindowData.BuffDebuffSystem.CurrentBuffId" and the BuffDebuff mini-model publish.
#pragma once

#include "script/LuaVariablePath.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LuaScriptHost;

struct BuffDebuffRecord
{
    // Seconds as the server sent them; -1 without a timer.
    int32_t timerSeconds = -1;
    bool hasTimer = false;
    // Already localized, one per entry of the message; the tooltips in the same order.
    std::vector<std::u16string> names;
    std::vector<std::u16string> tooltips;
    int32_t buffId = -1;
};

class BuffDebuffSystem
{
public:
    // Binds CurrentBuffId on the host with 0; the host is kept until UnregisterScriptData.
    void RegisterScriptData(LuaScriptHost* host);
    void UnregisterScriptData();

    // Stores a copy under its id (a stored record is replaced whole) and makes it current.
    void AddOrUpdateBuff(const BuffDebuffRecord& record);
    // Makes the id current, then erases its record when there is one.
    void RemoveBuff(uint32_t buffId);
    // Note the sense: false when the buff is stored (copied to out), true when it is not (out
    // untouched). The BuffDebuff mini-model reads true as "being removed" and relies on it.
    bool FindBuff(uint32_t buffId, BuffDebuffRecord& out) const;

    uint32_t GetCurrentBuffId() const { return m_currentBuffId; }
    const std::map<uint32_t, BuffDebuffRecord>& GetBuffs() const { return m_buffs; }

private:
    void PublishCurrentBuffId();

    std::map<uint32_t, BuffDebuffRecord> m_buffs;
    uint32_t m_currentBuffId = 0;
    LuaScriptHost* m_host = nullptr;
    LuaVariablePath m_path;
};

// The one store: created by the interface start, deleted by the shutdown.
BuffDebuffSystem* CreateBuffDebuffSystem();
BuffDebuffSystem* GetBuffDebuffSystem();
void DestroyBuffDebuffSystem();
