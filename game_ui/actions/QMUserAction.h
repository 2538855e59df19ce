// One user action: what a hotbar slot, a macro step, a key binding or a script runs. Every action
// class derives from QMUserAction, carries the common fields (id, icon, how it picks its target)
// and saves and executes itself; actions are always held through shared pointers (a hotbar slot,
// a macro, the registry), so one that is released while it runs lives on until it ends.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class TiXmlElement;

namespace qm_actions
{
class QMUserAction;
using UserActionPtr = std::shared_ptr<QMUserAction>;

// The empty handle that the look-ups answering by reference give when they find nothing.
const UserActionPtr& NoUserAction();

// How an action picks the object it acts on; the names are the saved "targetType" texts.
enum UserActionTargetType : int32_t
{
    kTargetNone = 0,     // "None"
    kTargetCurrent = 1,  // "Current": the current target
    kTargetCursor = 2,   // "Cursor": sent without a target, as for None
    kTargetSelf = 3,     // "Self": the player
    kTargetObjectId = 4, // "ObjectId": the saved targetId, while the object is known
};
constexpr int32_t kTargetTypeCount = 5;

// The saved name of a target type; null for a value outside 0-4.
const char* GetTargetTypeName(int32_t targetType);
// The target type of a saved name (exact, case-sensitive); 0 when no name matches.
int32_t FindTargetTypeByName(const char* name);

// What Execute answers.
constexpr int32_t kExecuteRunning = 0;
constexpr int32_t kExecuteFinished = 1;
constexpr int32_t kExecuteNoEffect = 2;

// availableModes bits: the action may run with legacy targeting off (1) and on (2).
constexpr uint32_t kModeStandardTargeting = 1;
constexpr uint32_t kModeLegacyTargeting = 2;

class QMUserAction
{
public:
    QMUserAction() = default;
    explicit QMUserAction(uint32_t id) : m_id(id) {}
    virtual ~QMUserAction() = default;
    QMUserAction(const QMUserAction&) = delete;
    QMUserAction& operator=(const QMUserAction&) = delete;

    // Whether the class's actions use a target type at all (the UI asks before it offers one).
    virtual bool HasTargetType() const = 0;
    virtual int32_t GetTargetType() const { return m_targetType; }
    // Stored unchecked: a value outside 0-4 is kept, resolves to no target and is not saved.
    virtual void SetTargetType(int32_t targetType) { m_targetType = targetType; }
    // Reads the user setting "LegacyTargeting" at each call.
    virtual bool IsEnabled() const;
    virtual uint32_t GetId() const { return m_id; }
    virtual void SetId(uint32_t id) { m_id = id; }
    virtual uint32_t GetIconId() const { return m_iconId; }
    virtual void SetIconId(uint32_t iconId) { m_iconId = iconId; }
    // Only a macro has steps.
    virtual bool HasSubActions() const { return false; }
    // The step of that 1-based index, as the action holds it; empty past the last step.
    virtual const UserActionPtr& GetSubAction(int32_t /*stepIndex*/) const { return NoUserAction(); }
    // Writes the common attributes into the element its owner made ("UserAction"); the classes
    // add theirs after them.
    virtual bool Save(TiXmlElement& element) const;
    // The row of the type table.
    virtual int32_t GetType() const = 0;
    // One step; kExecuteRunning keeps the action running into the next frame. interrupt is true
    // while another action waits behind this one or an interrupt was asked for.
    virtual int32_t Execute(float elapsedSeconds, bool interrupt) = 0;

    uint32_t GetTargetId() const { return m_targetId; }
    void SetTargetId(uint32_t targetId) { m_targetId = targetId; }
    // Set only by code: the target is resolved even under legacy targeting. Never saved.
    void SetForceTarget(bool force) { m_forceTarget = force; }
    bool GetForceTarget() const { return m_forceTarget; }
    uint32_t GetAvailableModes() const { return m_availableModes; }

protected:
    // The classes that need a current target allow only the standard targeting mode.
    void SetAvailableModes(uint32_t modes) { m_availableModes = modes; }

private:
    int32_t m_targetType = kTargetNone;
    uint32_t m_id = 0;
    uint32_t m_iconId = 0;
    uint32_t m_targetId = 0;
    uint32_t m_availableModes = kModeStandardTargeting | kModeLegacyTargeting;
    bool m_forceTarget = false;
};

// The object an action of that target type acts on now; 0 for none (the request then goes without
// a target). Under legacy targeting only an action with forceTarget set gets one.
uint64_t ResolveTargetId(int32_t targetType, const QMUserAction& action);

// The user setting "LegacyTargeting", read at each use.
bool IsLegacyTargetingOn();
} // namespace qm_actions
