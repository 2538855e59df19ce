// Test doubles of the user actions: an action that records every step it is given and answers
// from a script of results, a factory of it for any row of the type table, a family that brings
// factories for every row (plugged in for the lifetime of a ScopedUserActionFamily), a macro-like
// action with steps, the hotbar and macro-list look-ups, and the "LegacyTargeting" setting.
#pragma once

#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/QMUserActionFactory.h"
#include "game_ui/actions/UserActionFamily.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/actions/UserActionTypes.h"
#include "game_ui/interface/InterfaceShell.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace useractiontest
{
using qm_actions::UserActionPtr;

// One Execute call as the action saw it.
struct RecordedStep
{
    float elapsedSeconds = 0.0f;
    bool interrupt = false;
};

class RecordingAction : public qm_actions::QMUserAction
{
public:
    explicit RecordingAction(int32_t type) : m_type(type) {}
    bool HasTargetType() const override { return hasTargetType; }
    int32_t GetType() const override { return m_type; }
    // Answers the scripted results in turn, then the last one (finished when none is scripted).
    int32_t Execute(float elapsedSeconds, bool interrupt) override
    {
        steps.push_back({elapsedSeconds, interrupt});
        if (results.empty())
            return finalResult;
        const int32_t result = results.front();
        results.pop_front();
        return result;
    }
    // Only standard targeting (the classes that need a current target), or both modes.
    void AllowOnlyStandardTargeting() { SetAvailableModes(qm_actions::kModeStandardTargeting); }

    bool hasTargetType = true;
    std::deque<int32_t> results;
    int32_t finalResult = qm_actions::kExecuteFinished;
    std::vector<RecordedStep> steps;

private:
    int32_t m_type;
};

// An action with steps, as a macro holds them.
class StepsAction final : public RecordingAction
{
public:
    StepsAction() : RecordingAction(qm_actions::kTypeMacro) {}
    bool HasSubActions() const override { return true; }
    const UserActionPtr& GetSubAction(int32_t stepIndex) const override
    {
        if (stepIndex < 1 || static_cast<size_t>(stepIndex) > subActions.size())
            return qm_actions::NoUserAction();
        return subActions[static_cast<size_t>(stepIndex) - 1];
    }
    std::vector<UserActionPtr> subActions;
};

// Makes RecordingActions of one type under the type table's name; counts what it made.
class RecordingFactory final : public qm_actions::QMUserActionFactory
{
public:
    explicit RecordingFactory(int32_t type) : m_type(type) {}
    UserActionPtr Create() const override
    {
        auto action = std::make_shared<RecordingAction>(m_type);
        if (standardTargetingOnly)
            action->AllowOnlyStandardTargeting();
        made.push_back(action);
        return action;
    }
    const char* GetName() const override
    {
        return name.empty() ? qm_actions::GetUserActionFactoryName(m_type) : name.c_str();
    }

    bool standardTargetingOnly = false;
    // Empty: the table's name.
    std::string name;
    mutable std::vector<std::weak_ptr<RecordingAction>> made;

private:
    int32_t m_type;
};

// A factory for every row of the type table (or for the rows given); notes the groups it was
// asked to register and its loading.
class RecordingFamily final : public qm_actions::UserActionFamily
{
public:
    RecordingFamily()
    {
        for (const qm_actions::UserActionTypeRow& row : qm_actions::GetUserActionTypeTable())
        {
            if (row.factoryName != nullptr)
                factories[row.id] = std::make_shared<RecordingFactory>(row.id);
        }
    }
    std::vector<qm_actions::UserActionFactoryRow> MakeFactories() const override
    {
        std::vector<qm_actions::UserActionFactoryRow> rows;
        for (const auto& [id, factory] : factories)
            rows.emplace_back(id, factory);
        for (const auto& [id, factory] : extraFactories)
            rows.emplace_back(id, factory);
        return rows;
    }
    void RegisterLuaFunctions(qm_actions::UserActionScriptGroup group, LuaScriptHost&) const override
    {
        log.push_back("group " + std::to_string(static_cast<int32_t>(group)));
    }
    void Load() const override { log.push_back("load"); }

    std::map<int32_t, std::shared_ptr<RecordingFactory>> factories;
    // Rows given after the table's (any id, any factory).
    std::vector<qm_actions::UserActionFactoryRow> extraFactories;
    mutable std::vector<std::string> log;
};

// Plugs a family in for the registries initialised during the scope.
class ScopedUserActionFamily
{
public:
    explicit ScopedUserActionFamily(const qm_actions::UserActionFamily* family) : m_family(family)
    {
        qm_actions::AddUserActionFamily(family);
    }
    ~ScopedUserActionFamily() { qm_actions::RemoveUserActionFamily(m_family); }
    ScopedUserActionFamily(const ScopedUserActionFamily&) = delete;
    ScopedUserActionFamily& operator=(const ScopedUserActionFamily&) = delete;

private:
    const qm_actions::UserActionFamily* m_family;
};

// The hotbars' items by (hotbar, item) and the macro list from 1.
class TestActionItems final : public qm_actions::IUserActionHotbarItems,
                              public qm_actions::IUserActionMacroList
{
public:
    const UserActionPtr& FindHotbarItem(int32_t hotbarId, int32_t itemIndex) override
    {
        const auto found = hotbar.find({hotbarId, itemIndex});
        return found != hotbar.end() ? found->second : qm_actions::NoUserAction();
    }
    const UserActionPtr& FindMacro(int32_t itemIndex) override
    {
        if (itemIndex < 1 || static_cast<size_t>(itemIndex) > macros.size())
            return qm_actions::NoUserAction();
        return macros[static_cast<size_t>(itemIndex) - 1];
    }

    std::map<std::pair<int32_t, int32_t>, UserActionPtr> hotbar;
    std::vector<UserActionPtr> macros;
};

// Installs the look-ups for the scope.
class ScopedActionItems
{
public:
    explicit ScopedActionItems(TestActionItems& items) : m_hotbar(&items), m_macros(&items) {}

private:
    ScopedService<qm_actions::IUserActionHotbarItems> m_hotbar;
    ScopedService<qm_actions::IUserActionMacroList> m_macros;
};

// The user setting "LegacyTargeting".
class TestTargetingSetting final : public qm_interface::IInterfaceSettings
{
public:
    bool IsLegacyTargeting() override { return legacy; }
    bool legacy = false;
};
} // namespace useractiontest
