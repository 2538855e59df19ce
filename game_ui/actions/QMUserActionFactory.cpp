// The common reading of a saved user action. Saved actions come from the user's character file:
// only whole decimal numbers are taken, and a missing attribute other than "id" leaves its default.
#include "game_ui/actions/QMUserActionFactory.h"

#include "files/assets/XmlValues.h"

#include <tinyxml.h>

namespace qm_actions
{
UserActionPtr QMUserActionFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr action = Create();
    if (action == nullptr)
        return nullptr;
    // Numbers are saved signed and read unsigned: "-1" comes back as 4294967295.
    uint32_t id = 0;
    if (!ParseUInt32Text(element.Attribute("id"), id))
        return nullptr;
    action->SetId(id);
    uint32_t iconId = 0;
    if (ParseUInt32Text(element.Attribute("iconId"), iconId))
        action->SetIconId(iconId);
    const int32_t targetType = FindTargetTypeByName(element.Attribute("targetType"));
    action->SetTargetType(targetType);
    uint32_t targetId = 0;
    if (targetType == kTargetObjectId && ParseUInt32Text(element.Attribute("targetId"), targetId))
        action->SetTargetId(targetId);
    return action;
}
} // namespace qm_actions
