// The user action registry: the factory table, the rebuilding of saved actions and the running
// of one action at a time.
#include "game_ui/actions/QMUserActionRegistry.h"

#include "game_ui/actions/UserActionFamily.h"
#include "game_ui/actions/UserActionLuaFunctions.h"
#include "game_ui/actions/UserActionTypes.h"
#include "game_ui/interface/InterfaceShell.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"

#include <cstring>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace qm_actions
{
namespace
{
std::unique_ptr<QMUserActionRegistry> g_registry;

// Every row with a constant under SystemData.UserAction, set or bound as a number.
void PublishUserActionConstants(LuaScriptHost& host)
{
    LuaVariablePath path;
    if (!host.MakeVariablePath(0, path, "SystemData.UserAction"))
        return;
    const int parts = path.count;
    for (const UserActionTypeRow& row : GetUserActionTypeTable())
    {
        if (row.constant == nullptr || !host.MakeVariablePath(parts, path, row.constant))
            continue;
        ScriptVarSetInt(path, row.id);
    }
}
} // namespace

void QMUserActionRegistry::Initialize()
{
    const std::vector<const UserActionFamily*> families = GetUserActionFamilies();
    for (const UserActionFamily* family : families)
    {
        for (UserActionFactoryRow& row : family->MakeFactories())
            AddFactory(row.first, std::move(row.second));
    }
    LuaScriptHost* host = GetScriptVarHost();
    if (host != nullptr)
        RegisterUserActionLuaFunctions(*host);
    for (const UserActionFamily* family : families)
        family->Load();
    if (host != nullptr)
        PublishUserActionConstants(*host);
}

void QMUserActionRegistry::AddFactory(int32_t typeId, UserActionFactoryPtr factory)
{
    // The saved "type" is the table's name: a factory that names its type otherwise could not
    // rebuild what it saved.
    const char* tableName = GetUserActionFactoryName(typeId);
    const char* name = factory != nullptr ? factory->GetName() : nullptr;
    if (tableName == nullptr || name == nullptr || std::strcmp(tableName, name) != 0)
    {
        GetService<qm_interface::IInterfaceApplication>().WriteInfoLine(
            "User actions: no factory for type " + std::to_string(typeId) + " named " +
            (name != nullptr ? name : "(none)") + "\n");
        return;
    }
    m_factories[typeId] = std::move(factory);
}

UserActionFactoryPtr QMUserActionRegistry::GetFactory(int32_t typeId) const
{
    const auto found = m_factories.find(typeId);
    return found != m_factories.end() ? found->second : nullptr;
}

void QMUserActionRegistry::SetActiveAction(UserActionPtr action)
{
    if (action == nullptr)
        return;
    if (m_active == nullptr)
        m_active = std::move(action);
    else
        m_pending = std::move(action);
}

UserActionPtr QMUserActionRegistry::CreateFromSettings(const TiXmlElement& element) const
{
    const int32_t typeId = GetTypeIdByName(element.Attribute("type"));
    const UserActionFactoryPtr factory = typeId != kTypeNone ? GetFactory(typeId) : nullptr;
    return factory != nullptr ? factory->CreateFromSettings(element) : nullptr;
}

int32_t QMUserActionRegistry::GetTypeIdByName(const char* name) const
{
    if (name == nullptr)
        return kTypeNone;
    // In ascending id: "Stop" is the pet command's (77), not the boat command's (91).
    for (const auto& [typeId, factory] : m_factories)
    {
        if (std::strcmp(factory->GetName(), name) == 0)
            return typeId;
    }
    return kTypeNone;
}

void QMUserActionRegistry::Update(float elapsedSeconds)
{
    if (m_active == nullptr)
        return;
    const bool interrupt = m_pending != nullptr || m_interruptRequested;
    m_interruptRequested = false;
    // Held here as well, so that an action whose run ends its owner's hold on it finishes its step.
    const UserActionPtr running = m_active;
    const int32_t result = running->Execute(elapsedSeconds, interrupt);
    if (result != kExecuteFinished && result != kExecuteNoEffect)
        return;
    // The waiting action runs from the next update on, not in this one.
    m_active = std::move(m_pending);
    m_pending.reset();
}

bool QMUserActionRegistry::IsActiveMacroReference() const
{
    return m_active != nullptr && m_active->GetType() == kTypeMacroReference;
}

QMUserActionRegistry* GetUserActionRegistry()
{
    return g_registry.get();
}

QMUserActionRegistry& CreateUserActionRegistry()
{
    if (g_registry == nullptr)
    {
        g_registry = std::make_unique<QMUserActionRegistry>();
        g_registry->Initialize();
    }
    return *g_registry;
}

void DestroyUserActionRegistry()
{
    // Taken out first: an action's destructor that asks for the registry finds none.
    std::unique_ptr<QMUserActionRegistry> registry = std::move(g_registry);
    registry.reset();
}
} // namespace qm_actions
