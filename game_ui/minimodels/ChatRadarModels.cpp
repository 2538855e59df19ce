// The chat and radar models.
#include "game_ui/minimodels/ChatRadarModels.h"

#include "game_ui/minimodels/MiniModelFields.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentChatText.h"

#include <memory>

namespace qm_minimodels
{
namespace
{
const RadarTextureView* g_radarView = nullptr;
} // namespace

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

void SetRadarTextureView(const RadarTextureView* view)
{
    g_radarView = view;
}

const RadarTextureView* GetRadarTextureView()
{
    return g_radarView;
}

bool CMM_Radar::WriteData(uint32_t /*id*/)
{
    const RadarTextureView* view = g_radarView;
    if (view == nullptr)
        return false;
    // 32-bit arithmetic: a centre nearer the edge than half the view wraps to a large number.
    const uint32_t texCoordX = static_cast<uint32_t>(view->centreX) - (view->viewWidth >> 1) -
                               static_cast<uint32_t>(view->firstColumn);
    const uint32_t texCoordY = static_cast<uint32_t>(view->centreY) - (view->viewHeight >> 1) -
                               static_cast<uint32_t>(view->firstRow);
    WriteUnsignedField(m_path, "TexCoordX", texCoordX);
    WriteUnsignedField(m_path, "TexCoordY", texCoordY);
    WriteFloatField(m_path, "TexScale", view->scale);
    WriteFloatField(m_path, "TexRotation", view->rotation);
    return true;
}
} // namespace qm_minimodels
