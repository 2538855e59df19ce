// The factory of one user action type: makes fresh actions and rebuilds saved ones. The registry
// owns one factory per type id; a factory holds no state. Every action class has a factory named
// after it with "Factory" appended (QMUserActionCastSpellFactory makes QMUserActionCastSpell).
#pragma once

#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/UserActionTypes.h"

#include <memory>

class TiXmlElement;

namespace qm_actions
{
class QMUserActionFactory
{
public:
    virtual ~QMUserActionFactory() = default;
    // A new action of the class with the defaults of its constructor.
    virtual UserActionPtr Create() const = 0;
    // A new action filled from a saved element, empty when the element does not make one. The
    // base reads the common attributes; classes with their own call it first, then read theirs.
    virtual UserActionPtr CreateFromSettings(const TiXmlElement& element) const;
    // The name written as the saved action's "type": the type table's.
    virtual const char* GetName() const = 0;
};
using UserActionFactoryPtr = std::shared_ptr<QMUserActionFactory>;

// The factory of an action class that needs nothing but its defaults: Action has a constructor
// without arguments and a static kTypeId, a row of the type table.
template <typename Action> class UserActionFactoryFor : public QMUserActionFactory
{
public:
    UserActionPtr Create() const override { return std::make_shared<Action>(); }
    const char* GetName() const override { return GetUserActionFactoryName(Action::kTypeId); }
};
} // namespace qm_actions
