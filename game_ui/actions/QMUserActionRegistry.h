// The one registry of user action types: one factory per type id (from the families of
// UserActionFamily.h), the rebuilding of saved actions by factory name, and the running of
// actions, one at a time, stepped once per interface update with at most one waiting behind it.
// A process-wide singleton that lives from the interface's start to its shutdown. Main thread only.
#pragma once

#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/QMUserActionFactory.h"

#include <cstdint>
#include <map>

class TiXmlElement;

namespace qm_actions
{
class QMUserActionRegistry
{
public:
    QMUserActionRegistry() = default;
    QMUserActionRegistry(const QMUserActionRegistry&) = delete;
    QMUserActionRegistry& operator=(const QMUserActionRegistry&) = delete;

    // Plugs in every family's factories, registers the script functions on the script-variable
    // host (when there is one), lets the families load, and publishes SystemData.UserAction.
    void Initialize();
    // Empty when the type has no factory (its family has not landed, or the id names no type).
    UserActionFactoryPtr GetFactory(int32_t typeId) const;
    // Runs the action from the next update on, or keeps it waiting behind the running one; a
    // later call replaces the waiting action, which is dropped without running.
    void SetActiveAction(UserActionPtr action);
    // The saved action rebuilt by the factory its "type" names; empty when none does.
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const;
    // The smallest type id whose factory has the name (case-sensitive); 0 for none.
    int32_t GetTypeIdByName(const char* name) const;
    // Steps the running action once; an ended one gives way to the waiting one, which runs from
    // the next update.
    void Update(float elapsedSeconds);
    // The running action is told at the next update that it is interrupted.
    void RequestInterrupt() { m_interruptRequested = true; }
    // A macro reference (type 96) is running.
    bool IsActiveMacroReference() const;

    const UserActionPtr& GetActiveAction() const { return m_active; }
    const UserActionPtr& GetPendingAction() const { return m_pending; }

private:
    void AddFactory(int32_t typeId, UserActionFactoryPtr factory);

    UserActionPtr m_active;
    UserActionPtr m_pending;
    bool m_interruptRequested = false;
    std::map<int32_t, UserActionFactoryPtr> m_factories;
};

// The process-wide registry; null before the interface starts and after it shuts down.
QMUserActionRegistry* GetUserActionRegistry();
// Makes and initialises the registry when there is none.
QMUserActionRegistry& CreateUserActionRegistry();
// Releases the factories and the running and waiting actions.
void DestroyUserActionRegistry();
} // namespace qm_actions
