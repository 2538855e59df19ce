// Shared setup of the fuzz targets that reach the hotbars' reader: a script host for their
// variables, the user-action registry that rebuilds their actions, and the hotbar system emptied
// before each input; and the check that what was read comes back from its saved form.
#pragma once

#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"

#include <tinyxml.h>

#include <cstddef>

// The hotbar system, empty, with its script host and registry made on the first call.
inline qm_hotbar::HotbarSystem& FreshFuzzHotbars()
{
    static qm_hotbar::HotbarSystem& hotbars = []() -> qm_hotbar::HotbarSystem&
    {
        static LuaScriptHost host;
        host.OpenState();
        SetScriptVarHost(&host);
        qm_actions::CreateUserActionRegistry();
        return qm_hotbar::CreateHotbarSystem();
    }();
    hotbars.Clear();
    return hotbars;
}

// Every hotbar read is saved and read back with its id; its slots come back (a reference to a
// macro that is gone may be dropped, never added).
inline void CheckHotbarsReadBack(qm_hotbar::HotbarSystem& hotbars)
{
    TiXmlElement saved("Hotbars");
    hotbars.Save(saved);
    const auto before = hotbars.GetHotbars();
    hotbars.Clear();
    hotbars.Load(saved);
    const auto& after = hotbars.GetHotbars();
    if (after.size() != before.size())
        __builtin_trap();
    for (const auto& [id, slots] : before)
    {
        const auto found = after.find(id);
        if (found == after.end() || found->second.size() > slots.size())
            __builtin_trap();
        for (const auto& [slot, action] : found->second)
        {
            if (slots.count(slot) == 0 || action == nullptr)
                __builtin_trap();
        }
    }
}
