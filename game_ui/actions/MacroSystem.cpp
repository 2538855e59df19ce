// The macro list of the character in play: ids, look-ups, key bindings, the settings' "Macros"
// element and the macro system's script functions.
#include "game_ui/actions/MacroSystem.h"

#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/SavedActionBytes.h"
#include "game_ui/actions/TargetingScripts.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/interface/LoginLuaFunctions.h"
#include "game_ui/interface/ScriptArguments.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"

#include <lua.hpp>
#include <tinyxml.h>

#include <vector>

namespace qm_actions
{
namespace
{
std::unique_ptr<MacroSystem> g_macroSystem;

// Hands the list to FindUserAction as hotbar 1001.
class MacroListLookUp final : public IUserActionMacroList
{
public:
    const UserActionPtr& FindMacro(int32_t itemIndex) override
    {
        const MacroSystem* system = GetMacroSystem();
        if (system == nullptr || itemIndex < 1)
            return NoUserAction();
        return system->GetMacroByIndex(static_cast<uint32_t>(itemIndex));
    }
};
MacroListLookUp g_macroListLookUp;

int MacroSystemPushNumber(lua_State* state, double value)
{
    lua_pushnumber(state, value);
    return 1;
}

// One number argument, truncated toward zero and held to 64 bits (far beyond any position or
// id); false (the host reported it) otherwise.
bool ReadMacroSystemNumber(lua_State* state, LuaNativeFunction function, int64_t& value)
{
    LuaData argument(LuaData::kNumber);
    if (!qm_interface::ReadSingleScriptArgument(state, function, argument))
        return false;
    value = ScriptNumberClamped<int64_t>(argument.GetNumber());
    return true;
}

int MacroSystemGetNumMacrosFunction(lua_State* state)
{
    const MacroSystem* system = GetMacroSystem();
    return MacroSystemPushNumber(state, system != nullptr ? system->GetNumMacros() : 0);
}

int MacroSystemAddMacroItemFunction(lua_State* state)
{
    MacroSystem* system = GetMacroSystem();
    return MacroSystemPushNumber(state, system != nullptr ? system->AddMacro() : 0);
}

int MacroSystemDeleteMacroItemFunction(lua_State* state)
{
    int64_t position = 0;
    if (!ReadMacroSystemNumber(state, &MacroSystemDeleteMacroItemFunction, position))
        return 0;
    MacroSystem* system = GetMacroSystem();
    if (system != nullptr && position >= 1 && position <= static_cast<int64_t>(system->GetNumMacros()))
        system->DeleteMacro(static_cast<uint32_t>(position));
    return 0;
}

int MacroSystemGetMacroIndexByIdFunction(lua_State* state)
{
    int64_t id = 0;
    if (!ReadMacroSystemNumber(state, &MacroSystemGetMacroIndexByIdFunction, id))
        return 0;
    const MacroSystem* system = GetMacroSystem();
    const uint32_t index = system != nullptr && id >= 0 && id <= kMaxMacroId
                               ? system->GetMacroIndexById(static_cast<uint32_t>(id))
                               : 0;
    return MacroSystemPushNumber(state, index);
}

int MacroSystemDoLegacyMacrosExistFunction(lua_State* state)
{
    const MacroSystem* system = GetMacroSystem();
    lua_pushboolean(state, system != nullptr && system->DoLegacyMacrosExist() ? 1 : 0);
    return 1;
}

struct MacroSystemFunction
{
    const char* name;
    LuaNativeFunction function;
};
constexpr MacroSystemFunction kMacroSystemFunctions[] = {
    {"MacroSystemGetNumMacros", &MacroSystemGetNumMacrosFunction},
    {"MacroSystemAddMacroItem", &MacroSystemAddMacroItemFunction},
    {"MacroSystemDeleteMacroItem", &MacroSystemDeleteMacroItemFunction},
    {"MacroSystemGetMacroIndexById", &MacroSystemGetMacroIndexByIdFunction},
    {"MacroSystemDoLegacyMacrosExist", &MacroSystemDoLegacyMacrosExistFunction},
};
} // namespace

void MacroSystem::Initialize()
{
    LuaScriptHost* host = GetScriptVarHost();
    if (host == nullptr)
        return;
    RegisterLuaFunctions(*host);
    LuaVariablePath path;
    if (host->MakeVariablePath(0, path, "SystemData.MacroSystem.STATIC_MACRO_ID"))
        ScriptVarSetInt(path, kStaticMacroId);
}

void MacroSystem::RegisterLuaFunctions(LuaScriptHost& host) const
{
    for (const MacroSystemFunction& entry : kMacroSystemFunctions)
        host.RegisterFunction(entry.name, entry.function);
}

const UserActionPtr& MacroSystem::GetMacroByIndex(uint32_t position) const
{
    if (position < 1 || position > m_macros.size())
        return NoUserAction();
    return m_macros[position - 1];
}

UserActionPtr MacroSystem::GetMacroById(uint32_t id) const
{
    const uint32_t index = GetMacroIndexById(id);
    return index != 0 ? m_macros[index - 1] : nullptr;
}

uint32_t MacroSystem::GetMacroIndexById(uint32_t id) const
{
    for (size_t i = 0; i < m_macros.size(); ++i)
    {
        if (m_macros[i]->GetId() == id)
            return static_cast<uint32_t>(i + 1);
    }
    return 0;
}

uint32_t MacroSystem::NextFreeMacroId() const
{
    std::vector<bool> taken(kMaxMacroId + 1, false);
    for (const UserActionPtr& macro : m_macros)
    {
        if (macro->GetId() <= kMaxMacroId)
            taken[macro->GetId()] = true;
    }
    for (uint32_t candidate = 1; candidate <= kMaxMacroId; ++candidate)
    {
        if (!taken[candidate])
            return candidate;
    }
    return 0;
}

uint32_t MacroSystem::AddMacro()
{
    auto macro = std::make_shared<QMUserActionMacro>();
    macro->SetId(NextFreeMacroId());
    m_macros.push_back(std::move(macro));
    return GetNumMacros();
}

void MacroSystem::DeleteMacro(uint32_t position)
{
    if (position < 1 || position > m_macros.size())
        return;
    const uint32_t id = m_macros[position - 1]->GetId();
    // A running macro lives on in the registry until it ends.
    m_macros.erase(m_macros.begin() + (position - 1));
    NotifyMacroChanged(id);
}

void MacroSystem::NotifyMacroChanged(uint32_t id) const
{
    ITargetingScripts& scripts = GetService<ITargetingScripts>();
    scripts.SetScriptNumber("WindowData.UpdateInstanceId", static_cast<double>(id));
    scripts.DispatchEvent(kEventMacroChanged);
}

std::shared_ptr<QMUserActionMacro> MacroSystem::FindMacroByBinding(const MacroKeyBinding& binding) const
{
    for (const UserActionPtr& action : m_macros)
    {
        auto macro = std::dynamic_pointer_cast<QMUserActionMacro>(action);
        if (macro != nullptr && SameMacroKeyBinding(macro->GetBinding(), binding))
            return macro;
    }
    return nullptr;
}

void MacroSystem::ExecuteBinding(const MacroKeyBinding& binding) const
{
    std::shared_ptr<QMUserActionMacro> macro = FindMacroByBinding(binding);
    QMUserActionRegistry* registry = GetUserActionRegistry();
    if (macro != nullptr && registry != nullptr)
        registry->SetActiveAction(std::move(macro));
}

void MacroSystem::Load(const TiXmlElement& element)
{
    const QMUserActionRegistry* registry = GetUserActionRegistry();
    if (registry == nullptr)
        return;
    for (const TiXmlElement* child = element.FirstChildElement("UserAction"); child != nullptr;
         child = child->NextSiblingElement("UserAction"))
    {
        UserActionPtr action = registry->CreateFromSettings(*child);
        if (action != nullptr && action->GetType() == kTypeMacro)
            m_macros.push_back(std::move(action));
    }
}

void MacroSystem::Save(TiXmlElement& element) const
{
    // The macros' element sits at depth 2 of the character file (CharacterSettings, Interface).
    size_t bytes = 0;
    for (const UserActionPtr& macro : m_macros)
    {
        TiXmlElement child("UserAction");
        macro->Save(child);
        bytes += SavedElementBytes(child, 3);
        if (bytes > kSavedMacrosBytes)
            break;
        element.InsertEndChild(child);
    }
}

MacroSystem* GetMacroSystem()
{
    return g_macroSystem.get();
}

MacroSystem& CreateMacroSystem()
{
    if (g_macroSystem == nullptr)
    {
        g_macroSystem = std::make_unique<MacroSystem>();
        ServiceSlot<IUserActionMacroList>::Install(&g_macroListLookUp);
    }
    return *g_macroSystem;
}

void DestroyMacroSystem()
{
    ServiceSlot<IUserActionMacroList>::Remove(&g_macroListLookUp);
    // Taken out first: a macro's destructor that asks for the system finds none.
    std::unique_ptr<MacroSystem> system = std::move(g_macroSystem);
    if (system != nullptr)
        system->Clear();
}
} // namespace qm_actions
