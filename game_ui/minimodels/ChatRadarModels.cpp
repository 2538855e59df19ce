// The chat and radar models.
#include "game_ui/minimodels/ChatRadarModels.h"

#include "core/static/ServiceSlot.h"
#include "game_ui/minimodels/MiniModelFields.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentChatText.h"

#include <memory>

namespace qm_minimodels
{
bool CMM_Chat::WriteData(uint32_t id)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(static_cast<uint64_t>(id));
    if (object == nullptr)
        return false;
    const auto chat =
        std::dynamic_pointer_cast<QMObjectComponentChatText>(object->GetComponent(kComponentChatText));
    if (chat == nullptr)
        return false;
    WriteWStringField(m_path, "Text", chat->GetText());
    return true;
}

bool CMM_Radar::WriteData(uint32_t /*id*/)
{
    const IRadarTextureView* view = ServiceSlot<IRadarTextureView>::GetInstalled();
    if (view == nullptr)
        return false;
    const RadarTextureCoordinates coordinates = view->GetTextureCoordinates();
    // A view nearer the texture's edge than half its size wraps to a large number.
    WriteUnsignedField(m_path, "TexCoordX", static_cast<uint32_t>(coordinates.x));
    WriteUnsignedField(m_path, "TexCoordY", static_cast<uint32_t>(coordinates.y));
    WriteFloatField(m_path, "TexScale", coordinates.scale);
    WriteFloatField(m_path, "TexRotation", coordinates.rotation);
    return true;
}
} // namespace qm_minimodels
